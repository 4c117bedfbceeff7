// Block definitions and their members. A member is edited with the object commands (Move,
// SetMesh, Rename, ...) by its id or name: each gives OnDeleteObject and OnAddObject for the member,
// then InstanceDefinitionTableEvent(idef_modified).
#include "PathText.h"
#include "CommandSupport.h"
#include "SceneReader.h"

namespace doccmd {
namespace {

using Editor = rhinohost::DocumentEditor;

// Reads the objects of a fragment file through an editor on doc. A SceneFileError is printed and
// becomes nullopt; other exceptions pass on to the caller.
std::optional<std::vector<rhinohost::NewObject>> objectsOf(CRhinoDoc& doc, const std::wstring& file)
{
    try {
        Editor editor(doc);
        return SceneReader(widePath(file)).objects(editor);
    } catch (const SceneFileError& e) {
        say(e.what());
        return std::nullopt;
    }
}

// Takes exactly 1 + extra words. The first resolves to a definition by index, id or unique name
// (definition() says why on -1), and run receives that index and the remaining words.
template <typename F>
HostCommand onDefinition(HostDocuments& documents, size_t extra, const char* usage, F run)
{
    return [&documents, extra, usage, run](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1 + extra, 1 + extra, usage))
            return false;
        const int index = definition(*doc, args[0]);
        return index >= 0 && run(*doc, index, Args(args.begin() + 1, args.end()));
    };
}

} // namespace

void registerBlockCommands(HostDocuments& documents)
{
    registerHostCommand(L"AddBlock", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 2, 2, "AddBlock NAME FILE"))
            return false;
        // The file is read before anything changes, so a bad file adds no definition.
        auto members = objectsOf(*doc, args[1]);
        if (!members)
            return false;
        // Only the name is set; every other setting of the new definition keeps its default.
        ON_InstanceDefinition settings;
        settings.SetName(args[0].c_str());
        return edit([&] { Editor(*doc).addInstanceDefinition(settings, std::move(*members)); });
    }, "AddBlock NAME FILE: a block definition whose members are the objects of a fragment file");

    registerHostCommand(L"AddBlockMember", onDefinition(documents, 1, "AddBlockMember DEFINITION FILE", [](CRhinoDoc& doc, int index, const Args& w) {
        auto members = objectsOf(doc, w[0]);
        if (!members)
            return false;
        // The members are moved out of the vector one by one, each in its own editor call, inside
        // a single edit.
        return edit([&] {
            for (auto& member : *members)
                Editor(doc).addInstanceDefinitionMember(index, std::move(member.object), member.attributes);
        });
    }), "AddBlockMember DEFINITION FILE: add the objects of a fragment file to the definition");

    registerHostCommand(L"RemoveBlockMember", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 1, "RemoveBlockMember MEMBER"))
            return false;
        // object() also searches block-definition members, so a member can be found by id or
        // unique name.
        const CRhinoObject* member = object(*doc, args[0]);
        return member && edit([&] { Editor(*doc).removeInstanceDefinitionMember(*member); });
    }, "RemoveBlockMember MEMBER");

    registerHostCommand(L"RenameBlock", onDefinition(documents, 1, "RenameBlock DEFINITION NAME", [](CRhinoDoc& doc, int index, const Args& w) {
        // A copy of the current definition is edited, so only the name changes.
        ON_InstanceDefinition settings = *doc.m_instance_definition_table[index];
        settings.SetName(w[0].c_str());
        return edit([&] { Editor(doc).modifyInstanceDefinition(index, settings); });
    }), "RenameBlock DEFINITION NAME");
    registerHostCommand(L"SetBlockHidden", onDefinition(documents, 1, "SetBlockHidden DEFINITION on|off", [](CRhinoDoc& doc, int index, const Args& w) {
        const auto hidden = boolean(w[0]);
        if (!hidden)
            return false;
        // A copy of the current definition is edited, so only the hidden flag changes.
        ON_InstanceDefinition settings = *doc.m_instance_definition_table[index];
        settings.SetHidden(*hidden);
        return edit([&] { Editor(doc).modifyInstanceDefinition(index, settings); });
    }), "SetBlockHidden DEFINITION on|off: whether the block manager lists it");
    registerHostCommand(L"DeleteBlock", onDefinition(documents, 0, "DeleteBlock DEFINITION", [](CRhinoDoc& doc, int index, const Args&) {
        return edit([&] { Editor(doc).deleteInstanceDefinition(index); });
    }), "DeleteBlock DEFINITION: only a definition nothing references");
    registerHostCommand(L"UndeleteBlock", onDefinition(documents, 0, "UndeleteBlock DEFINITION", [](CRhinoDoc& doc, int index, const Args&) {
        return edit([&] { Editor(doc).undeleteInstanceDefinition(index); });
    }), "UndeleteBlock DEFINITION");
    registerHostCommand(L"SortBlocks", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 0, 0, "SortBlocks"))
            return false;
        return edit([&] { Editor(*doc).sortInstanceDefinitions(); });
    }, "SortBlocks: the block manager sorts its list (the table keeps its indices)");
}

} // namespace doccmd
