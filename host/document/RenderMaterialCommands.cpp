// Editing a render material as Rhino's material editor does: an edited copy takes the material's
// place under the same instance id, then every material-table entry linked to it is renewed and
// reports the change (MaterialTableEvent 3), which is how plug-ins learn of render-material edits.
#include "CommandSupport.h"

#include <filesystem>
#include <memory>

#include "PathText.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkPhysicallyBasedMaterial.h"
#include "RhRdkPlainMaterial.h"
#include "RhRdkTexture.h"

namespace doccmd {
namespace {

const char* const kUsage =
    "EditRenderMaterial MATERIAL color RED GREEN BLUE|transparency VALUE|texture [SLOT] FILE";

using Usage = CRhRdkMaterial::ChildSlotUsage;

// The texture slots a command names, in the order of their names below.
constexpr Usage textureSlots[] = {Usage::Diffuse,      Usage::Transparency, Usage::Bump,
                                  Usage::Environment,  Usage::PbrMetallic,  Usage::PbrSpecular,
                                  Usage::PbrRoughness, Usage::PbrEmission,  Usage::PbrAmbientOcclusion,
                                  Usage::PbrAlpha};

// A copy of a render material of the kinds the host knows, to be edited and put in its place;
// null for any other kind. Texture children are shared until one of them is edited.
std::shared_ptr<CRhRdkMaterial> copyOf(const CRhRdkMaterial& material)
{
    if (const auto* basic = dynamic_cast<const CRhRdkBasicMaterial*>(&material))
        return std::make_shared<CRhRdkBasicMaterial>(*basic);
    if (const auto* pbr = dynamic_cast<const CRhRdkPhysicallyBasedMaterial*>(&material))
        return std::make_shared<CRhRdkPhysicallyBasedMaterial>(*pbr);
    if (const auto* plain = dynamic_cast<const CRhRdkPlainMaterial*>(&material))
        return std::make_shared<CRhRdkPlainMaterial>(*plain);
    return nullptr;
}

// The diffuse colour (basic, plain) or base colour (physically based, keeping its alpha),
// components 0..255.
bool setColour(CRhRdkMaterial& copy, const Args& w)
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
    const ON_Color colour(c[0], c[1], c[2]);
    if (auto* basic = dynamic_cast<CRhRdkBasicMaterial*>(&copy)) {
        basic->SetDiffuseColor(colour);
    } else if (auto* pbr = dynamic_cast<CRhRdkPhysicallyBasedMaterial*>(&copy)) {
        ON_4fColor base(colour);
        base.SetAlpha(pbr->Settings().BaseColor().Alpha());
        pbr->Settings().SetBaseColor(base);
    } else if (auto* plain = dynamic_cast<CRhRdkPlainMaterial*>(&copy)) {
        ON_Material settings = plain->Material();
        settings.SetDiffuse(colour);
        plain->SetMaterial(settings);
    }
    return true;
}

// Transparency 0..1 (physically based: opacity 1 - value).
bool setTransparency(CRhRdkMaterial& copy, const Args& w)
{
    const auto value = w.size() == 1 ? number(w[0]) : std::nullopt;
    if (!value || *value < 0.0 || *value > 1.0) {
        say("The transparency is a number from 0 to 1.");
        return false;
    }
    if (auto* basic = dynamic_cast<CRhRdkBasicMaterial*>(&copy)) {
        basic->SetTransparency(*value);
    } else if (auto* pbr = dynamic_cast<CRhRdkPhysicallyBasedMaterial*>(&copy)) {
        pbr->Settings().SetOpacity(1.0 - *value);
    } else if (auto* plain = dynamic_cast<CRhRdkPlainMaterial*>(&copy)) {
        ON_Material settings = plain->Material();
        settings.SetTransparency(*value);
        plain->SetMaterial(settings);
    }
    return true;
}

// The image file of the texture in a slot (the diffuse one when no slot is named). The file must
// exist; the texture keeps its full path.
bool setTextureFile(CRhRdkMaterial& copy, const Args& w)
{
    if (w.empty() || w.size() > 2) {
        say(std::string("Usage: ") + kUsage);
        return false;
    }
    const std::wstring slotName = w.size() == 2 ? w[0] : L"diffuse";
    const auto slot = choice(slotName,
                             {"diffuse", "transparency", "bump", "environment", "metallic", "specular", "roughness",
                              "emission", "ambientOcclusion", "alpha"},
                             "texture slot");
    if (!slot)
        return false;
    const Usage usage = textureSlots[*slot];
    const auto* texture = dynamic_cast<const CRhRdkTexture*>(copy.GetTextureForUsage(usage));
    if (!texture) {
        say("Render material \"" + utf8(copy.InstanceName().str()) + "\" has no texture in its " + utf8(slotName) +
            " slot.");
        return false;
    }
    const std::wstring& fileWord = w.back();
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(widePath(fileWord), error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        say("There is no file \"" + utf8(fileWord) + "\".");
        return false;
    }
    // A new texture in the copy: the old one stays as it was with the old material.
    auto renewed = std::make_shared<CRhRdkTexture>(*texture);
    renewed->SetFilename(pathWide(file.lexically_normal()).c_str());
    copy.SetTextureForUsage(usage, std::move(renewed));
    return true;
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
        const auto property = choice(args[1], {"color", "transparency", "texture"}, "render material setting");
        if (!property)
            return false;
        std::shared_ptr<CRhRdkMaterial> copy = copyOf(*material);
        if (!copy) {
            say("Render material \"" + utf8(material->InstanceName().str()) + "\" is a " +
                utf8(material->TypeName()) + ", which cannot be edited.");
            return false;
        }
        const Args values(args.begin() + 2, args.end());
        const bool changed = *property == 0   ? setColour(*copy, values)
                             : *property == 1 ? setTransparency(*copy, values)
                                              : setTextureFile(*copy, values);
        return changed && edit([&] { rhinohost::DocumentEditor(*doc).modifyRenderMaterial(copy); });
    }, std::string(kUsage) + ": edits a render material by id or name; every material-table entry linked to it "
                             "follows and reports the change");
}

} // namespace doccmd
