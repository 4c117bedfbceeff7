// Changes of object attributes: each one OnModifyObjectAttributes (for lights and block-definition
// members, the changes of their tables).
#include <map>

#include "CommandSupport.h"
#include "SceneModifiers.h"
#include "SceneNames.h"

namespace doccmd {
namespace {

using Attributes = ON_3dmObjectAttributes;

// A command that changes the attributes of OBJ from the words after it; false from prepare
// (having said why) refuses the change.
template <typename F>
HostCommand attributeCommand(HostDocuments& documents, size_t extraMin, size_t extraMax, const char* usage,
                             F prepare)
{
    // The command keeps a reference to documents, so HostDocuments must outlive the registered
    // command. prepare works on a copy of the attributes, so a refusal leaves the object
    // unchanged.
    return [&documents, extraMin, extraMax, usage, prepare](const Args& args) {
        CRhinoDoc* doc = document(documents);
        // Counts include OBJ itself: with extraMin and extraMax of 1, exactly two words are
        // accepted.
        if (!doc || !arity(args, 1 + extraMin, 1 + extraMax, usage))
            return false;
        // The object may be named by id or by a unique name; object() says why when the lookup
        // fails.
        const CRhinoObject* found = object(*doc, args[0]);
        if (!found)
            return false;
        Attributes attributes = found->Attributes();
        if (!prepare(*doc, attributes, Args(args.begin() + 1, args.end())))
            return false;
        // The copy, as prepare changed it, replaces the object's attributes in a single
        // modification.
        return edit([&] { rhinohost::DocumentEditor(*doc).modifyAttributes(*found, attributes); });
    };
}

// "default" stands for the current default render plug-in. Otherwise the word must parse as a
// UUID, and on failure ok is false after a message; callers must test ok, because the returned id
// is then meaningless.
ON_UUID plugInId(const std::wstring& word, bool& ok)
{
    if (word == L"default") {
        ok = true;
        return RhinoApp().GetDefaultRenderApp();
    }
    const auto id = uuid(word);
    ok = id.has_value();
    if (!ok)
        say("\"" + utf8(word) + "\" is not a plug-in id (or \"default\").");
    return id.value_or(ON_nil_uuid);
}

} // namespace

void registerAttributeCommands(HostDocuments& documents)
{
    registerHostCommand(L"Rename", attributeCommand(documents, 1, 1, "Rename OBJ NAME", [](CRhinoDoc&, Attributes& a, const Args& w) {
        a.m_name = ON_wString(w[0]);
        return true;
    }), "Rename OBJ NAME");

    // layer() gives -1 after saying why; the change is then refused, so the -1 is never applied.
    registerHostCommand(L"SetObjectLayer", attributeCommand(documents, 1, 1, "SetObjectLayer OBJ LAYER", [](CRhinoDoc& doc, Attributes& a, const Args& w) {
        const int index = layer(doc, w[0]);
        a.m_layer_index = index;
        return index >= 0;
    }), "SetObjectLayer OBJ LAYER");

    // Position 2 of the names is mapped explicitly because ON::material_from_parent is 3 in
    // openNURBS; positions 0 and 1 cast directly to the from-layer and from-object sources.
    registerHostCommand(L"SetMaterialSource", attributeCommand(documents, 1, 1, "SetMaterialSource OBJ layer|object|parent", [](CRhinoDoc&, Attributes& a, const Args& w) {
        const auto source = choice(w[0], scene::materialSourceNames, "material source");
        if (source)
            a.SetMaterialSource(*source == 2 ? ON::material_from_parent : static_cast<ON::object_material_source>(*source));
        return source.has_value();
    }), "SetMaterialSource OBJ layer|object|parent");

    // material() gives -1 for "none" and -2 for an unknown material, so ">= -1" accepts none and
    // refuses an unknown material.
    registerHostCommand(L"SetObjectMaterial", attributeCommand(documents, 1, 1, "SetObjectMaterial OBJ MATERIAL|none", [](CRhinoDoc& doc, Attributes& a, const Args& w) {
        const int index = material(doc, w[0]);
        a.m_material_index = index;
        return index >= -1;
    }), "SetObjectMaterial OBJ MATERIAL|none: the material index of the attributes");

    registerHostCommand(L"SetVisible", attributeCommand(documents, 1, 1, "SetVisible OBJ on|off", [](CRhinoDoc&, Attributes& a, const Args& w) {
        const auto visible = boolean(w[0]);
        if (visible)
            a.SetVisible(*visible);
        return visible.has_value();
    }), "SetVisible OBJ on|off: the attributes' own visibility");
    registerHostCommand(L"Hide", attributeCommand(documents, 0, 0, "Hide OBJ", [](CRhinoDoc&, Attributes& a, const Args&) {
        a.SetVisible(false);
        return true;
    }), "Hide OBJ: the same as SetVisible OBJ off");
    // Unlike SetVisible, Show also takes the object out of hidden mode; a locked object keeps its
    // mode.
    registerHostCommand(L"Show", attributeCommand(documents, 0, 0, "Show OBJ", [](CRhinoDoc&, Attributes& a, const Args&) {
        a.SetVisible(true);
        if (a.Mode() == ON::hidden_object)
            a.SetMode(ON::normal_object);
        return true;
    }), "Show OBJ: visible again, and out of hidden mode");
    // The choice index is cast straight to ON::active_space, so the order of scene::spaceNames
    // must follow that enum.
    registerHostCommand(L"SetSpace", attributeCommand(documents, 1, 1, "SetSpace OBJ model|page|none", [](CRhinoDoc&, Attributes& a, const Args& w) {
        const auto space = choice(w[0], scene::spaceNames, "space");
        if (space)
            a.m_space = static_cast<ON::active_space>(*space);
        return space.has_value();
    }), "SetSpace OBJ model|page|none: the attributes' one-byte visibility flag");
    registerHostCommand(L"Lock", attributeCommand(documents, 0, 0, "Lock OBJ", [](CRhinoDoc&, Attributes& a, const Args&) {
        a.SetMode(ON::locked_object);
        return true;
    }), "Lock OBJ");
    // Unlock sets normal mode, so it also ends hidden mode.
    registerHostCommand(L"Unlock", attributeCommand(documents, 0, 0, "Unlock OBJ", [](CRhinoDoc&, Attributes& a, const Args&) {
        a.SetMode(ON::normal_object);
        return true;
    }), "Unlock OBJ");

    // The group may be given by index, id or unique name.
    registerHostCommand(L"AddToGroup", attributeCommand(documents, 1, 1, "AddToGroup OBJ GROUP", [](CRhinoDoc& doc, Attributes& a, const Args& w) {
        const int index = group(doc, w[0]);
        if (index >= 0)
            a.AddToGroup(index);
        return index >= 0;
    }), "AddToGroup OBJ GROUP: the group becomes the object's top group");
    registerHostCommand(L"RemoveFromGroup", attributeCommand(documents, 1, 1, "RemoveFromGroup OBJ GROUP", [](CRhinoDoc& doc, Attributes& a, const Args& w) {
        const int index = group(doc, w[0]);
        if (index >= 0)
            a.RemoveFromGroup(index);
        return index >= 0;
    }), "RemoveFromGroup OBJ GROUP");

    // The plug-in word is checked first, and the channel message is printed only when the plug-in
    // was accepted, so each failure prints one message.
    registerHostCommand(L"SetMapping", attributeCommand(documents, 3, 3, "SetMapping OBJ PLUGIN|default CHANNEL MAPPING", [](CRhinoDoc& doc, Attributes& a, const Args& w) {
        bool ok = false;
        const ON_UUID plugIn = plugInId(w[0], ok);
        const auto channel = integer(w[1]);
        if (ok && !channel)
            say("\"" + utf8(w[1]) + "\" is not a channel number.");
        if (!ok || !channel)
            return false;
        // A mapping the table does not hold may be named by its id.
        ON_UUID mappingId;
        // A word that parses as a UUID is taken as the mapping id without consulting the table;
        // any other word must name an entry of the mapping table.
        if (const auto id = uuid(w[2])) {
            mappingId = *id;
        } else {
            const int index = mapping(doc, w[2]);
            if (index < 0)
                return false;
            mappingId = doc.m_texture_mapping_table[index].Id();
        }
        a.m_rendering_attributes.AddMappingChannel(plugIn, *channel, mappingId);
        return true;
    }), "SetMapping OBJ PLUGIN|default CHANNEL MAPPING: use the mapping on that channel");
    registerHostCommand(L"RemoveMapping", attributeCommand(documents, 1, 2, "RemoveMapping OBJ PLUGIN|default [CHANNEL]", [](CRhinoDoc&, Attributes& a, const Args& w) {
        bool ok = false;
        const ON_UUID plugIn = plugInId(w[0], ok);
        if (!ok)
            return false;
        // With only the plug-in word, the whole mapping reference is deleted; the comma expression
        // prints the message and then yields false.
        if (w.size() == 1)
            return a.m_rendering_attributes.DeleteMappingRef(plugIn) || (say("The object has no mapping reference of that plug-in."), false);
        const auto channel = integer(w[1]);
        // A channel that is not a number gives the same message as a channel that does not exist.
        if (!channel || !a.m_rendering_attributes.DeleteMappingChannel(plugIn, *channel)) {
            say("The object has no such mapping channel.");
            return false;
        }
        return true;
    }), "RemoveMapping OBJ PLUGIN|default [CHANNEL]: without a channel, the plug-in's whole reference");

    // Up to 64 words may follow OBJ: the kind plus 63 switches or settings.
    registerHostCommand(L"SetModifier", attributeCommand(documents, 1, 64, "SetModifier OBJ KIND [on|off] [NAME=VALUE]...", [](CRhinoDoc&, Attributes& a, const Args& w) {
        const auto kind = choice(w[0], scene::modifierNames, "render-mesh modifier");
        if (!kind)
            return false;
        // A new modifier of the chosen kind is made first. The on state and settings of an
        // existing modifier are copied into it, so settings not named on the command line keep
        // their values.
        auto modifier = scene::makeModifier(*kind);
        if (const auto* existing = dynamic_cast<const ON_MeshModifierUserData*>(a.GetUserData(modifier->m_userdata_uuid))) {
            modifier->SetOn(existing->IsOn());
            for (const auto& [name, value] : existing->Settings())
                modifier->SetSetting(name, value);
        }
        // Words are applied in order and later ones win. For example, "off amount=2.5" calls
        // SetOn(false) and then SetSetting(L"amount", 2.5).
        for (size_t i = 1; i < w.size(); ++i) {
            const auto equals = w[i].find(L'=');
            if (equals == std::wstring::npos) {
                const auto on = boolean(w[i]);
                if (!on)
                    return false;
                modifier->SetOn(*on);
                continue;
            }
            const auto value = number(w[i].substr(equals + 1));
            // "=5" is refused because the name before '=' is empty.
            if (equals == 0 || !value) {
                say("\"" + utf8(w[i]) + "\" is not NAME=NUMBER.");
                return false;
            }
            modifier->SetSetting(w[i].substr(0, equals), *value);
        }
        a.AttachUserData(std::move(modifier));
        return true;
    }), "SetModifier OBJ KIND [on|off] [NAME=VALUE]...: add or change a render-mesh modifier");
    registerHostCommand(L"RemoveModifier", attributeCommand(documents, 1, 1, "RemoveModifier OBJ KIND", [](CRhinoDoc&, Attributes& a, const Args& w) {
        const auto kind = choice(w[0], scene::modifierNames, "render-mesh modifier");
        if (!kind)
            return false;
        // A temporary modifier is built only to learn the user-data id of this kind.
        if (!a.DetachUserData(scene::makeModifier(*kind)->m_userdata_uuid)) {
            say("The object has no such modifier.");
            return false;
        }
        return true;
    }), "RemoveModifier OBJ KIND");
}

} // namespace doccmd
