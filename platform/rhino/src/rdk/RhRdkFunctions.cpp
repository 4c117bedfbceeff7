/*
 * Answers RDK queries from the per-document store. These include the material instance id for a
 * table material, content lookup by id, file lookup for recorded paths, and which RDK material
 * applies to an object, component or layer. File lookup tries an exact recorded mapping before
 * searching folders by file name.
 */
#include "RhRdkFunctions.h"

#include <filesystem>

#include "widePath.h"
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLayerTable.h"
#include "rhinoSdkMaterialTable.h"
#include "rhinoSdkObject.h"

// Parsed once at static initialisation. The same id names the default material that each RDK
// document creates.
const ON_UUID uuidDefaultMaterialInstance = ON_UuidFromString("5a8d7b9b-cdc9-49de-8c16-2ef64fb097ab");

ON_UUID RhRdkMaterialInstanceId(const CRhinoDoc&, const ON_Material& material)
{
    // A material not in the table, or one without an RDK id, maps to the default material.
    if (material.Index() < 0 || ON_UuidIsNil(material.RdkMaterialInstanceId()))
        return uuidDefaultMaterialInstance;
    return material.RdkMaterialInstanceId();
}

const CRhRdkContent* RhRdkFindContentInstance(const CRhinoDoc* doc, const ON_UUID& instanceId)
{
    return doc ? CRhRdkDocument::Get(*doc).FindContentInstance(instanceId) : nullptr;
}

bool RhRdkFindFile(unsigned int docSerialNumber, const wchar_t* path, ON_wString& found)
{
    const CRhinoDoc* doc = CRhinoDoc::FromRuntimeSerialNumber(docSerialNumber);
    if (!doc || !path || !*path)
        return false;
    for (const auto& [from, to] : rhinohost::RenderContentAccess::foundFiles(*doc))
        if (from == path) {
            found = ON_wString(to);
            return true;
        }
    // The file name alone, whichever separator the recorded path used.
    std::wstring name(path);
    // For C:\maps\wood.png this leaves wood.png. A path ending in a separator leaves an empty name
    // and fails.
    if (size_t slash = name.find_last_of(L"/\\"); slash != std::wstring::npos)
        name = name.substr(slash + 1);
    if (name.empty())
        return false;
    // The error_code overload keeps is_regular_file from throwing. An error counts as not found,
    // and the next folder is tried.
    std::error_code error;
    for (const std::wstring& folder : rhinohost::RenderContentAccess::searchFolders(*doc)) {
        const std::filesystem::path candidate = rdk::pathFromWide(folder) / rdk::pathFromWide(name);
        if (std::filesystem::is_regular_file(candidate, error)) {
            found = ON_wString(rdk::wideFromPath(candidate));
            return true;
        }
    }
    return false;
}

namespace rhinohost {

namespace {

const CRhRdkMaterial* materialOf(const CRhinoDoc& doc, const ON_UUID& instanceId)
{
    // dynamic_cast gives nullptr when the found content is not a material.
    return dynamic_cast<const CRhRdkMaterial*>(CRhRdkDocument::Get(doc).FindContentInstance(instanceId));
}

const CRhRdkMaterial* tableMaterial(const CRhinoDoc& doc, int materialIndex)
{
    if (materialIndex < 0 || materialIndex >= doc.m_material_table.MaterialCount())
        return nullptr;
    const ON_UUID id = doc.m_material_table[materialIndex].RdkMaterialInstanceId();
    return ON_UuidIsNil(id) ? nullptr : materialOf(doc, id);
}

} // namespace

const CRhRdkMaterial* objectRdkMaterial(const CRhinoObject& object, const ON_COMPONENT_INDEX& component)
{
    const CRhinoDoc* doc = object.Document();
    if (!doc)
        return nullptr;
    // With a component set, only this object's component assignments are consulted, matched on
    // m_index alone. No match gives nullptr rather than falling back to the object's material.
    if (component.IsSet()) {
        for (const auto& [c, id] : RenderContentAccess::componentMaterials(*doc, object.Id()))
            if (c.m_index == component.m_index)
                return materialOf(*doc, id);
        return nullptr;
    }
    const ON_3dmObjectAttributes& attributes = object.Attributes();
    // Object-sourced materials come from the table index in the attributes. Every other source
    // uses the object's layer.
    if (attributes.MaterialSource() == ON::material_from_object)
        return tableMaterial(*doc, attributes.m_material_index);
    return layerRdkMaterial(object.ObjectLayer());
}

bool hasSubObjectMaterials(const CRhinoObject& object)
{
    return object.Document() && !RenderContentAccess::componentMaterials(*object.Document(), object.Id()).empty();
}

void subObjectMaterialComponents(const CRhinoObject& object, ON_SimpleArray<ON_COMPONENT_INDEX>& components)
{
    if (!object.Document())
        return;
    // Appends without clearing components first.
    for (const auto& [c, id] : RenderContentAccess::componentMaterials(*object.Document(), object.Id()))
        components.Append(c);
}

const CRhRdkMaterial* layerRdkMaterial(const CRhinoLayer& layer)
{
    const CRhinoLayerTable* table = layer.LayerTable();
    return table ? tableMaterial(table->Document(), layer.RenderMaterialIndex()) : nullptr;
}

} // namespace rhinohost
