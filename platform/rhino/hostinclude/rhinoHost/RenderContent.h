// The host's side of the render contents of a document: adding and replacing render materials,
// sub-object materials and what RhRdkFindFile finds. Product code never includes this header.
// User-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RhRdkDocument.h"
#include "RhRdkFunctions.h"

class CRhinoObject;
class CRhinoLayer;

namespace rhinohost {

class RenderContentAccess {
public:
    static CRhRdkDocument& edit(const CRhinoDoc& doc);
    // Forgets the document's contents; only once nothing reads them any more.
    static void release(const CRhinoDoc& doc);

    // Appends to the material list; a content with the same instance id is replaced (the old
    // one stays alive for readers). A nil instance id gets a new one.
    static void attachMaterial(const CRhinoDoc& doc, std::shared_ptr<CRhRdkContent> content);
    static void setComponentMaterial(const CRhinoDoc& doc, const ON_UUID& objectId, const ON_COMPONENT_INDEX& component,
                                     const ON_UUID& materialInstanceId);
    static std::vector<std::pair<ON_COMPONENT_INDEX, ON_UUID>> componentMaterials(const CRhinoDoc& doc,
                                                                                  const ON_UUID& objectId);
    // Every object's sub-object materials, by object id.
    static std::map<ON_UUID, std::vector<std::pair<ON_COMPONENT_INDEX, ON_UUID>>> allComponentMaterials(
        const CRhinoDoc& doc);
    // RhRdkFindFile answers found for path.
    static void setFoundFile(const CRhinoDoc& doc, const std::wstring& path, const std::wstring& found);
    // RhRdkFindFile also looks for the file name in this folder.
    static void addSearchFolder(const CRhinoDoc& doc, const std::wstring& folder);
    static std::vector<std::pair<std::wstring, std::wstring>> foundFiles(const CRhinoDoc& doc);
    static std::vector<std::wstring> searchFolders(const CRhinoDoc& doc);
};

// What RhinoDefaultRendererId answers (it may differ from CRhinoApp::GetDefaultRenderApp).
void setDefaultRendererId(const ON_UUID& id);

// The render material of an object, as CRhinoObject::ObjectRdkMaterial answers it: for a
// component with a sub-object material, that material; for the whole object, by the object's
// material source: from the object, the material-table material at its material index; from the
// layer or from the parent, the layer's render material. Null when there is none.
const CRhRdkMaterial* objectRdkMaterial(const CRhinoObject& object, const ON_COMPONENT_INDEX& component);
bool hasSubObjectMaterials(const CRhinoObject& object);
void subObjectMaterialComponents(const CRhinoObject& object, ON_SimpleArray<ON_COMPONENT_INDEX>& components);
// The render material of the layer's material-table material; null when it has none.
const CRhRdkMaterial* layerRdkMaterial(const CRhinoLayer& layer);

} // namespace rhinohost
