// Editing a render material as Rhino's material editor does: the content is replaced by an edited
// copy with the same instance id, then every material-table entry linked to it reports a change
// (MaterialTableEvent 3), which is how plug-ins learn of render-material edits.
#include "CommandSupport.h"
#include "RenderContentJson.h"

#include <nlohmann/json.hpp>

#include "RhRdkBasicMaterial.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "rhinoHost/RenderContent.h"

namespace doccmd {
namespace {

using nlohmann::json;

const char* const kUsage = "EditRenderMaterial MATERIAL color RED GREEN BLUE|transparency VALUE|texture FILE";

// A render material of the document's material list by instance id or name; a name that several
// share is refused.
const CRhRdkMaterial* renderMaterial(CRhinoDoc& doc, const std::wstring& reference)
{
    const std::optional<ON_UUID> id = uuid(reference);
    const CRhRdkMaterial* found = nullptr;
    int named = 0;
    for (const CRhRdkContent* content : CRhRdkDocument::Get(doc).MaterialList()) {
        const auto* material = dynamic_cast<const CRhRdkMaterial*>(content);
        if (!material)
            continue;
        if (id && material->InstanceId() == *id)
            return material;
        if (reference == material->InstanceName().Array()) {
            found = material;
            ++named;
        }
    }
    if (named > 1)
        say("Several render materials are named \"" + utf8(reference) + "\"; give its id.");
    else if (named == 0)
        say("There is no render material \"" + utf8(reference) + "\".");
    return named == 1 ? found : nullptr;
}

// The diffuse colour (basic, plain) or base colour (physically based), components 0..255.
bool setColour(const CRhRdkMaterial& material, json& entry, const Args& w)
{
    if (w.size() != 3) {
        say(std::string("Usage: ") + kUsage);
        return false;
    }
    int c[3];
    for (size_t k = 0; k < 3; ++k) {
        const auto v = integer(w[k]);
        if (!v || *v < 0 || *v > 255) {
            say("A colour component is 0..255, not \"" + utf8(w[k]) + "\".");
            return false;
        }
        c[k] = *v;
    }
    if (dynamic_cast<const CRhRdkPhysicallyBasedMaterial*>(&material)) {
        json& base = entry["physicallyBased"]["baseColor"];
        for (size_t k = 0; k < 3; ++k)
            base[k] = c[k] / 255.0;
    } else if (dynamic_cast<const CRhRdkPlainMaterial*>(&material)) {
        entry["material"]["diffuse"] = {c[0], c[1], c[2]};
    } else {
        entry["diffuse"] = {c[0], c[1], c[2]};
    }
    return true;
}

// Transparency 0..1 (physically based: opacity 1 - value).
bool setTransparency(const CRhRdkMaterial& material, json& entry, const Args& w)
{
    const auto value = w.size() == 1 ? number(w[0]) : std::nullopt;
    if (!value || *value < 0.0 || *value > 1.0) {
        say("The transparency is a number from 0 to 1.");
        return false;
    }
    if (dynamic_cast<const CRhRdkPhysicallyBasedMaterial*>(&material))
        entry["physicallyBased"]["opacity"] = 1.0 - *value;
    else if (dynamic_cast<const CRhRdkPlainMaterial*>(&material))
        entry["material"]["transparency"] = *value;
    else
        entry["transparency"] = *value;
    return true;
}

// The image file of the material's diffuse texture.
bool setTextureFile(json& entry, const Args& w)
{
    if (w.size() != 1) {
        say(std::string("Usage: ") + kUsage);
        return false;
    }
    const auto diffuse = static_cast<unsigned int>(CRhRdkMaterial::ChildSlotUsage::Diffuse);
    for (json& child : entry["children"])
        if (child["usage"] == diffuse && child["content"]["kind"] == "image-texture") {
            child["content"]["file"] = utf8(w[0]);
            return true;
        }
    say("The render material has no diffuse texture.");
    return false;
}

} // namespace

void registerRenderMaterialCommands(HostDocuments& documents)
{
    registerHostCommand(L"EditRenderMaterial", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 3, 5, kUsage))
            return false;
        const CRhRdkMaterial* material = renderMaterial(*doc, args[0]);
        if (!material)
            return false;
        const auto property = choice(args[1], {"color", "transparency", "texture"}, "property");
        if (!property)
            return false;
        json entry = rhinoimport::renderContentJson(*material);
        const Args values(args.begin() + 2, args.end());
        const bool changed = *property == 0   ? setColour(*material, entry, values)
                             : *property == 1 ? setTransparency(*material, entry, values)
                                              : setTextureFile(entry, values);
        if (!changed)
            return false;

        const ON_UUID id = material->InstanceId();
        // The old content stays alive for readers that still hold it.
        rhinohost::RenderContentAccess::attachMaterial(*doc, rhinoimport::renderContentFromJson(entry));
        return edit([&] {
            rhinohost::DocumentEditor editor(*doc);
            for (int i = 0; i < doc->m_material_table.MaterialCount(); ++i) {
                const ON_Material linked = doc->m_material_table[i];
                if (linked.RdkMaterialInstanceId() == id)
                    editor.modifyMaterial(i, linked);
            }
        });
    }, std::string(kUsage) + ": edits the render material; every material-table entry linked to it reports the change");
}

} // namespace doccmd
