// Groups, materials, texture mappings and lights.
#include "CommandSupport.h"
#include "SceneNames.h"

namespace doccmd {
namespace {

using Editor = rhinohost::DocumentEditor;

// A command on one table entry found by find(doc, word); run gets the document, the index and
// the remaining words.
template <typename Find, typename F>
HostCommand onEntry(HostDocuments& documents, size_t extra, const char* usage, Find find, F run)
{
    // The returned command keeps a reference to documents, so the HostDocuments must outlive it.
    // It needs exactly one entry word plus extra words, and drops the entry word before run, so
    // w[0] in each run is the first word after the entry.
    return [&documents, extra, usage, find, run](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1 + extra, 1 + extra, usage))
            return false;
        // Any negative index ends the command with false, and nothing is reported from here.
        const int index = find(*doc, args[0]);
        return index >= 0 && run(*doc, index, Args(args.begin() + 1, args.end()));
    };
}

} // namespace

void registerTableCommands(HostDocuments& documents)
{
    // Groups.
    registerHostCommand(L"AddGroup", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 1, "AddGroup NAME"))
            return false;
        // Only the name is set; every other setting keeps the default of a new ON_Group.
        ON_Group settings;
        settings.SetName(args[0].c_str());
        return edit([&] { Editor(*doc).addGroup(settings); });
    }, "AddGroup NAME");
    registerHostCommand(L"RenameGroup", onEntry(documents, 1, "RenameGroup GROUP NAME", group, [](CRhinoDoc& doc, int i, const Args& w) {
        // The stored group is copied whole and only its name is replaced, so modifyGroup gets
        // every other setting unchanged.
        ON_Group settings = *doc.m_group_table[i];
        settings.SetName(w[0].c_str());
        return edit([&] { Editor(doc).modifyGroup(i, settings); });
    }), "RenameGroup GROUP NAME");
    registerHostCommand(L"SetGroupHidden", onEntry(documents, 1, "SetGroupHidden GROUP on|off", group, [](CRhinoDoc& doc, int i, const Args& w) {
        // boolean gives no value for a word it does not accept, and the command then fails before
        // the group is touched.
        const auto hidden = boolean(w[0]);
        if (!hidden)
            return false;
        ON_Group settings = *doc.m_group_table[i];
        settings.SetHidden(*hidden);
        return edit([&] { Editor(doc).modifyGroup(i, settings); });
    }), "SetGroupHidden GROUP on|off");
    registerHostCommand(L"DeleteGroup", onEntry(documents, 0, "DeleteGroup GROUP", group, [](CRhinoDoc& doc, int i, const Args&) {
        return edit([&] { Editor(doc).deleteGroup(i); });
    }), "DeleteGroup GROUP: its members keep the group in their attributes");
    registerHostCommand(L"UndeleteGroup", onEntry(documents, 0, "UndeleteGroup GROUP", group, [](CRhinoDoc& doc, int i, const Args&) {
        return edit([&] { Editor(doc).undeleteGroup(i); });
    }), "UndeleteGroup GROUP");

    // Materials.
    auto findMaterial = [](CRhinoDoc& doc, const std::wstring& word) {
        // Only -1 gets this message; any other negative index passes through silently, and onEntry
        // rejects it the same way.
        const int index = material(doc, word);
        if (index == -1)
            say("The default material cannot be changed.");
        return index;
    };
    registerHostCommand(L"AddMaterial", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 1, "AddMaterial NAME"))
            return false;
        ON_Material settings;
        settings.SetName(args[0].c_str());
        return edit([&] { Editor(*doc).addMaterial(settings); });
    }, "AddMaterial NAME");
    registerHostCommand(L"SetMaterialColor", onEntry(documents, 3, "SetMaterialColor MATERIAL RED GREEN BLUE", findMaterial, [](CRhinoDoc& doc, int i, const Args& w) {
        int c[3];
        for (int k = 0; k < 3; ++k) {
            // The three words are checked in order, and the first that is not a whole number from
            // 0 to 255 ends the command before the material is touched. For 255 128 300 the
            // message names 300.
            const auto v = integer(w[size_t(k)]);
            if (!v || *v < 0 || *v > 255) {
                say("A colour component is 0..255, not \"" + utf8(w[size_t(k)]) + "\".");
                return false;
            }
            c[k] = *v;
        }
        // The material is copied from the table, so the diffuse colour is the only difference when
        // modifyMaterial replaces it.
        ON_Material settings = doc.m_material_table[i];
        settings.SetDiffuse(ON_Color(c[0], c[1], c[2]));
        return edit([&] { Editor(doc).modifyMaterial(i, settings); });
    }), "SetMaterialColor MATERIAL RED GREEN BLUE: the diffuse colour");
    registerHostCommand(L"SetMaterialTransparency", onEntry(documents, 1, "SetMaterialTransparency MATERIAL VALUE", findMaterial, [](CRhinoDoc& doc, int i, const Args& w) {
        const auto value = number(w[0]);
        // Both ends of the range are allowed: 0 and 1 pass, while 1.5 or -0.1 is refused.
        if (!value || *value < 0.0 || *value > 1.0) {
            say("The transparency is a number from 0 to 1.");
            return false;
        }
        ON_Material settings = doc.m_material_table[i];
        settings.SetTransparency(*value);
        return edit([&] { Editor(doc).modifyMaterial(i, settings); });
    }), "SetMaterialTransparency MATERIAL VALUE");

    // Texture mappings.
    registerHostCommand(L"AddMapping", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 2, 2, "AddMapping NAME plane|box|sphere|cylinder"))
            return false;
        // choice returns the word's position in the list, and the switch below relies on it: 0
        // plane, 1 box, 2 sphere, anything else cylinder.
        const auto kind = choice(args[1], {"plane", "box", "sphere", "cylinder"}, "mapping type");
        if (!kind)
            return false;
        // The unit primitive at the origin.
        ON_TextureMapping settings;
        settings.SetName(args[0].c_str());
        const ON_3dVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        switch (*kind) {
        case 0: settings.SetPlaneMapping(ON_3dPoint::Origin, x, y, 1.0, 1.0, 1.0); break;
        case 1: settings.SetBoxMapping(ON_3dPoint::Origin, x, y, 1.0, 1.0, 1.0); break;
        case 2: settings.SetSphereMapping(ON_3dPoint::Origin, 1.0); break;
        // The base is at z = -1 and the height is 2, so the cylinder runs from z = -1 to z = 1 and
        // is centred on the origin along z.
        default: settings.SetCylinderMapping(ON_3dPoint(0, 0, -1), z, 1.0, 2.0, false);
        }
        return edit([&] { Editor(*doc).addTextureMapping(settings); });
    }, "AddMapping NAME plane|box|sphere|cylinder: the unit primitive at the origin");
    registerHostCommand(L"SetMappingRepeat", onEntry(documents, 2, "SetMappingRepeat MAPPING U V", mapping, [](CRhinoDoc& doc, int i, const Args& w) {
        const auto u = number(w[0]), v = number(w[1]);
        if (!u || !v) {
            say("The repeats are numbers.");
            return false;
        }
        ON_TextureMapping settings = doc.m_texture_mapping_table[i];
        // The assignment replaces any earlier m_uvw rather than combining with it. With U 2 and V
        // 3, u is scaled by 2 and v by 3, w is left as it is, and earlier repeats are lost.
        settings.m_uvw = ON_Xform::DiagonalTransformation(*u, *v, 1.0);
        return edit([&] { Editor(doc).modifyTextureMapping(i, settings); });
    }), "SetMappingRepeat MAPPING U V: scale the texture coordinates");
    registerHostCommand(L"DeleteMapping", onEntry(documents, 0, "DeleteMapping MAPPING", mapping, [](CRhinoDoc& doc, int i, const Args&) {
        return edit([&] { Editor(doc).deleteTextureMapping(i); });
    }), "DeleteMapping MAPPING");
    registerHostCommand(L"UndeleteMapping", onEntry(documents, 0, "UndeleteMapping MAPPING", mapping, [](CRhinoDoc& doc, int i, const Args&) {
        return edit([&] { Editor(doc).undeleteTextureMapping(i); });
    }), "UndeleteMapping MAPPING");

    // Lights: Move, Delete, Undelete, Rename and SetObjectLayer work on lights as on objects.
    registerHostCommand(L"SetLightOn", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 2, 2, "SetLightOn LIGHT on|off"))
            return false;
        // The lookup comes first so that a name found as some other object gets its own message.
        // When nothing is found, light stays null and the command fails below with no message from
        // here.
        const CRhinoObject* found = object(*doc, args[0]);
        const auto* light = dynamic_cast<const CRhinoLight*>(found);
        if (found && !light)
            say("\"" + utf8(args[0]) + "\" is not a light.");
        // boolean is asked only for a light, so on is empty both for a non-light and for an
        // unaccepted word, and light is never dereferenced in those cases.
        const auto on = light ? boolean(args[1]) : std::nullopt;
        if (!on)
            return false;
        ON_Light settings = light->Light();
        settings.Enable(*on);
        return edit([&] { Editor(*doc).modifyLight(*light, settings); });
    }, "SetLightOn LIGHT on|off");
}

} // namespace doccmd
