/*
 * Loads a scene file and turns it into document content. The constructor reads the whole file,
 * parses it as JSON and keeps the text in a JsonLines so that later errors can name a line.
 * build(), objects() and addFragment() each run a SceneBuild inside located(), which turns a
 * SceneError into a SceneFileError of the form FILE:LINE: problem. SceneBuild::run() fills an
 * empty document table by table in a fixed order, because later tables check their indices against
 * the counts of earlier ones, and it leaves every deletion to the end. Fragments skip the tables
 * and take their indices from what the editor's document already holds.
 */
#include "SceneReader.h"

#include <algorithm>
#include <set>
#include <utility>

#include "PathText.h"
#include "RegularFile.h"
#include "SceneBuild.h"
#include "SceneNames.h"
#include "rhinoHost/Notifications.h"

namespace {

// Every error message starts with this text of the path, so all of them name the file the same
// way.
std::string displayName(const std::filesystem::path& file) { return pathText(file); }

} // namespace

// Every failure throws before m_json or m_lines is set, so a reader that was constructed always
// holds parsed JSON. Read failures carry no line number; parse failures get one from the stop
// offset.
SceneReader::SceneReader(std::filesystem::path file) : m_file(std::move(file))
{
    std::string content;
    switch (readRegularFile(m_file, content)) {
    case FileRead::Read:
        break;
    case FileRead::NotRegular:
        throw SceneFileError(displayName(m_file) + ": not a regular file");
    case FileRead::Unreadable:
        throw SceneFileError(displayName(m_file) + ": cannot read the file");
    }
    try {
        m_json = nlohmann::json::parse(content);
    } catch (const nlohmann::json::parse_error& e) {
        // The byte where parsing stopped gives the line.
        const size_t at = std::min<size_t>(e.byte ? e.byte - 1 : 0, content.size());
        const int line = 1 + static_cast<int>(std::count(content.begin(), content.begin() + static_cast<long>(at), '\n'));
        throw SceneFileError(displayName(m_file) + ":" + std::to_string(line) + ": not valid JSON: " + parseProblem(e));
    }
    // Set last because the text is moved into it, so content is not used after this. located()
    // uses it to map an error's pointer back to a line.
    m_lines = JsonLines(std::move(content));
}

// Runs f and returns whatever f returns. A SceneError raised anywhere inside is rethrown as a
// SceneFileError that carries the line on which the error's pointer falls. decltype(auto) lets
// objects() hand back its vector and build() return nothing through the same wrapper.
template <typename F>
decltype(auto) SceneReader::located(F&& f) const
{
    try {
        return f();
    } catch (const SceneError& e) {
        throw SceneFileError(displayName(m_file) + ":" + std::to_string(m_lines.lineOf(e.pointer())) + ": " +
                             e.what());
    }
}

// Each call starts a fresh SceneBuild at the JSON root and passes it the file's parent folder.
void SceneReader::build(rhinohost::DocumentEditor& editor) const
{
    located([&] {
        const JsonNode root(m_json, "");
        SceneBuild(root, editor, m_file.parent_path()).run();
    });
}

// The document lives only in this call, and the editor is marked as initializing, as a real load
// would be. Any problem comes out as the same SceneFileError that build() would throw.
void SceneReader::trialBuild() const
{
    // Held until the function returns, so the trial document is built and closed with
    // notifications off.
    rhinohost::NotificationsOff silence;
    CRhinoDoc trial;
    rhinohost::DocumentEditor editor(trial);
    editor.setInitializing(true);
    build(editor);
    rhinohost::closeDocument(trial);
}

// Makes the fragment's objects without adding them. Problems are located the same way as in
// build().
std::vector<rhinohost::NewObject> SceneReader::objects(rhinohost::DocumentEditor& editor) const
{
    return located([&] {
        const JsonNode root(m_json, "");
        return SceneBuild(root, editor, m_file.parent_path()).fragmentObjects();
    });
}

// A separate SceneBuild is made here because addFragment() adds lights as well as objects, unlike
// objects().
void SceneReader::addFragment(rhinohost::DocumentEditor& editor) const
{
    located([&] {
        const JsonNode root(m_json, "");
        SceneBuild build(root, editor, m_file.parent_path());
        build.addFragment();
    });
}

// ----------------------------------------------------------------------------------------------

SceneBuild::SceneBuild(const JsonNode& root, rhinohost::DocumentEditor& editor, std::filesystem::path folder)
    : m_root(root), m_editor(editor), m_doc(editor.document()), m_folder(std::move(folder))
{
    // Fragments name the definitions the document holds already.
    const auto& table = m_doc.m_instance_definition_table;
    // Index i here is table index i. definitions() throws this list away and rebuilds it from the
    // file when a whole scene is read.
    for (int i = 0; i < table.InstanceDefinitionCount(); ++i)
        m_definitionIds.push_back(table[i]->Id());
}

// Builds one NewObject per entry, in file order, so made[i] matches entry i. addFragment() relies
// on this pairing.
std::vector<rhinohost::NewObject> SceneBuild::fragmentObjects() const
{
    m_root.requireObject({"objects", "lights"});
    std::vector<rhinohost::NewObject> made;
    const auto found = m_root.get("objects");
    const JsonNode list = found ? *found : m_root.at("objects");
    for (size_t i = 0; i < list.size(); ++i) {
        // A fragment never gets a deletion pass, so a deleted flag is refused instead of being
        // ignored.
        if (list.at(i).boolean("deleted", false))
            list.at(i).at("deleted").fail("objects are added as they are, not deleted");
        made.push_back(object(list.at(i)));
    }
    return made;
}

// Objects are made only when the file has an objects list, so a fragment with only lights adds
// only lights. made stays empty without a list, so list is dereferenced only when it exists.
void SceneBuild::addFragment()
{
    m_root.requireObject({"objects", "lights"});
    std::vector<rhinohost::NewObject> made;
    const auto list = m_root.get("objects");
    if (list)
        made = fragmentObjects();
    for (size_t i = 0; i < made.size(); ++i) {
        rhinohost::NewObject& entry = made[i];
        const JsonNode node = list->at(i);
        // Each made object goes through edit() with its own entry node, so a failure points at the
        // entry it came from.
        edit(node, [&]() -> CRhinoObject& { return m_editor.addObject(std::move(entry.object), entry.attributes); });
    }
    lights();
}

// The order is fixed. Materials come before layers, and layers before lights and document
// settings, because these check their indices against counts already in the document. Definitions
// come before objects and views after the content. Deletions run last, so entries marked deleted
// stay in their tables while everything else is built.
void SceneBuild::run()
{
    m_root.requireObject({"rhinohostScene", "units", "defaultAttributes", "materials", "renderContent", "layers",
                          "currentLayer", "layerManager", "textureMappings", "groups", "blockDefinitions",
                          "objects", "lights", "views", "activeView", "namedViews"});
    const JsonNode version = m_root.at("rhinohostScene");
    // Any version other than 1 is refused before anything is built, and the message reports the
    // version it found.
    if (version.integer() != 1)
        version.fail("this host reads version 1 of the scene format, not " + std::to_string(version.integer()));
    units();
    materials();
    renderContent();
    layers();
    mappings();
    groups();
    definitions();
    objects();
    lights();
    views();
    documentSettings();
    deletions();
}

// Works in three passes: give each entry an id and collect member references, refuse any cycle,
// then add each definition with members made through object(). Every entry's id, with a fresh one
// replacing nil, is settled before any member is made.
void SceneBuild::definitions()
{
    m_definitionIds.clear();
    const auto list = m_root.get("blockDefinitions");
    if (!list)
        return;
    const int count = static_cast<int>(list->size());
    // Which definitions each definition's members reference, to refuse a cycle before building.
    std::vector<std::vector<std::pair<int, JsonNode>>> references(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const JsonNode node = list->at(size_t(i));
        node.requireObject({"id", "name", "description", "hidden", "deleted", "objects"});
        const ON_UUID id = node.uuid("id");
        m_definitionIds.push_back(ON_UuidIsNil(id) ? ON_CreateUuid() : id);
        const auto members = node.get("objects");
        // A definition without an objects list has no members and no references.
        for (size_t m = 0; members && m < members->size(); ++m) {
            const JsonNode member = members->at(m);
            // Only members with a definition key reference another definition. The index is
            // checked against the file's count, and its node is kept so that a cycle is reported
            // where it was written.
            if (member.has("definition"))
                references[size_t(i)].emplace_back(member.at("definition").index(count, "block definition"),
                                                   member.at("definition"));
        }
    }
    // Depth-first search, with a stack of its own, for a reference back to a definition on the
    // current path.
    std::vector<int> state(static_cast<size_t>(count), 0); // 0 new, 1 on the path, 2 done
    // One step on the search path: a definition and the position of the next reference to follow,
    // so a definition resumes where it left off once a child is finished.
    struct Frame {
        int definition;
        size_t next;
    };
    for (int root = 0; root < count; ++root) {
        if (state[size_t(root)] != 0)
            continue;
        // Each definition not yet seen starts its own search. Definitions reached from earlier
        // roots are skipped.
        std::vector<Frame> path{{root, 0}};
        state[size_t(root)] = 1;
        while (!path.empty()) {
            Frame& top = path.back();
            const auto& edges = references[size_t(top.definition)];
            // All references followed: the definition is done and leaves the path.
            if (top.next == edges.size()) {
                state[size_t(top.definition)] = 2;
                path.pop_back();
                continue;
            }
            const auto& [target, where] = edges[top.next++];
            // Reaching a definition that is still on the path closes a cycle. The message lists
            // the path from that definition onward. For A to B to A it reads "A" -> "B" -> "A" and
            // is reported at B's reference.
            if (state[size_t(target)] == 1) {
                std::string cycle;
                bool inCycle = false;
                for (const Frame& f : path) {
                    inCycle = inCycle || f.definition == target;
                    if (inCycle)
                        cycle += "\"" + list->at(size_t(f.definition)).at("name").string() + "\" -> ";
                }
                where.fail("block definitions form a cycle: " + cycle + "\"" +
                           list->at(size_t(target)).at("name").string() + "\"");
            }
            // A done definition is known to be free of cycles and is not entered again, so each
            // definition is expanded once.
            if (state[size_t(target)] == 0) {
                state[size_t(target)] = 1;
                path.push_back({target, 0});
            }
        }
    }

    // Reached only when no cycle exists. Definitions are added in file order, so file index i
    // becomes table index i in an empty document.
    for (int i = 0; i < count; ++i) {
        const JsonNode node = list->at(size_t(i));
        ON_InstanceDefinition definition;
        definition.SetId(m_definitionIds[size_t(i)]);
        definition.SetName(node.at("name").wstring().c_str());
        definition.SetDescription(node.wstring("description", L"").c_str());
        definition.SetHidden(node.boolean("hidden", false));
        std::vector<rhinohost::NewObject> members;
        std::vector<JsonNode> memberNodes;
        const auto objects = node.get("objects");
        for (size_t m = 0; objects && m < objects->size(); ++m) {
            members.push_back(object(objects->at(m)));
            memberNodes.push_back(objects->at(m));
        }
        // Deleted members are checked only after all members are made, so an error inside a
        // member's own entry is reported first.
        for (size_t m = 0; m < memberNodes.size(); ++m)
            if (memberNodes[m].boolean("deleted", false))
                memberNodes[m].at("deleted").fail("members of a block definition are not deleted on their own");
        edit(node, [&] { return m_editor.addInstanceDefinition(definition, std::move(members)); });
    }
}

// Deleted entries are added like any other and only noted, so they exist in the document until
// deletions() removes them after everything else is built.
void SceneBuild::objects()
{
    const auto list = m_root.get("objects");
    for (size_t i = 0; list && i < list->size(); ++i) {
        const JsonNode node = list->at(i);
        rhinohost::NewObject entry = object(node);
        CRhinoObject& added = edit(node, [&]() -> CRhinoObject& {
            return m_editor.addObject(std::move(entry.object), entry.attributes);
        });
        if (node.boolean("deleted", false))
            m_deletedObjects.emplace_back(node, &added);
    }
}

// Shared by whole scenes and fragments. In a fragment, the layer index is checked against the
// document's existing layers.
void SceneBuild::lights()
{
    const auto list = m_root.get("lights");
    for (size_t i = 0; list && i < list->size(); ++i) {
        const JsonNode node = list->at(i);
        node.requireObject({"id", "name", "layer", "style", "on", "location", "direction", "length", "width",
                            "deleted"});
        ON_Light light;
        // Style names start at enum value 1, hence + 1. The writer subtracts the same 1.
        light.SetStyle(static_cast<ON::light_style>(node.at("style").choice(scene::lightStyleNames) + 1));
        light.Enable(node.boolean("on", true));
        if (const auto v = node.get("location"))
            light.SetLocation(v->point());
        if (const auto v = node.get("direction"))
            light.SetDirection(v->vector());
        if (const auto v = node.get("length"))
            light.SetLength(v->vector());
        if (const auto v = node.get("width"))
            light.SetWidth(v->vector());
        ON_3dmObjectAttributes attributes;
        attributes.m_uuid = node.uuid("id");
        attributes.m_name = ON_wString(node.wstring("name", L""));
        if (const auto layer = node.get("layer"))
            attributes.m_layer_index = layer->index(m_doc.m_layer_table.LayerCount(), "layer");
        // The light pointer is kept for deleted entries so that deletions() can remove this very
        // light.
        CRhinoLight& added = edit(node, [&]() -> CRhinoLight& { return m_editor.addLight(light, attributes); });
        if (node.boolean("deleted", false))
            m_deletedObjects.emplace_back(node, &added);
    }
}

// Views are created in file order, so activeView can index into created.
void SceneBuild::views()
{
    std::vector<CRhinoView*> created;
    const auto list = m_root.get("views");
    for (size_t i = 0; list && i < list->size(); ++i) {
        const JsonNode node = list->at(i);
        node.requireObject({"name", "viewport"});
        const ON_Viewport vp = node.has("viewport") ? viewport(node.at("viewport")) : ON_Viewport();
        created.push_back(&m_editor.addView(node.wstring("name", L"").c_str(), vp));
    }
    if (const auto active = m_root.get("activeView")) {
        // A negative index from index() leaves no view active. The writer stores null when the
        // document had none.
        const int index = active->index(static_cast<int>(created.size()), "view", true);
        m_editor.setActiveView(index >= 0 ? created[size_t(index)] : nullptr);
    }
    const auto named = m_root.get("namedViews");
    for (size_t i = 0; named && i < named->size(); ++i) {
        const JsonNode node = named->at(i);
        node.requireObject({"name", "id", "viewport"});
        ON_3dmView view;
        view.m_name = ON_wString(node.wstring("name", L""));
        view.m_named_view_id = node.uuid("id");
        // A nil id gets a fresh one, so each named view has an id.
        if (ON_UuidIsNil(view.m_named_view_id))
            view.m_named_view_id = ON_CreateUuid();
        if (const auto vp = node.get("viewport"))
            view.m_vp = viewport(*vp);
        m_editor.addNamedView(view);
    }
}

void SceneBuild::documentSettings()
{
    if (const auto node = m_root.get("defaultAttributes")) {
        const ON_3dmObjectAttributes defaults = attributes(*node);
        // edit() returns its callback's result, so callbacks with nothing to return give 0.
        edit(*node, [&] {
            m_editor.setDefaultObjectAttributes(defaults);
            return 0;
        });
    }
    if (const auto node = m_root.get("currentLayer")) {
        const int index = node->index(m_doc.m_layer_table.LayerCount(), "layer");
        edit(*node, [&] {
            m_editor.setCurrentLayer(index);
            return 0;
        });
    }
    if (const auto node = m_root.get("layerManager")) {
        node->requireObject({"visible", "selection"});
        std::vector<int> selection;
        const auto list = node->get("selection");
        // Every selected index must name an existing layer; the selection is applied only after
        // all of them pass.
        for (size_t i = 0; list && i < list->size(); ++i)
            selection.push_back(list->at(i).index(m_doc.m_layer_table.LayerCount(), "layer"));
        m_editor.setLayerManagerSelection(selection);
        m_editor.setLayerManagerVisible(node->boolean("visible", true));
    }
}

// Objects and lights go first, through the pointers kept when they were added. Block definitions,
// groups and texture mappings follow by file index, which equals their table index when the tables
// were filled in file order. Layers come last.
void SceneBuild::deletions()
{
    for (const auto& deleted : m_deletedObjects)
        edit(deleted.first, [&] {
            m_editor.deleteObject(*deleted.second);
            return 0;
        });
    auto deleteEntries = [&](const char* table, auto remove) {
        const auto list = m_root.get(table);
        for (size_t i = 0; list && i < list->size(); ++i) {
            const JsonNode node = list->at(i);
            if (node.boolean("deleted", false))
                edit(node.at("deleted"), [&] {
                    remove(static_cast<int>(i));
                    return 0;
                });
        }
    };
    deleteEntries("blockDefinitions", [&](int i) { m_editor.deleteInstanceDefinition(i); });
    deleteEntries("groups", [&](int i) { m_editor.deleteGroup(i); });
    deleteEntries("textureMappings", [&](int i) { m_editor.deleteTextureMapping(i); });
    // Sub-layers before their parents.
    const auto layers = m_root.get("layers");
    std::vector<int> pending;
    for (size_t i = 0; layers && i < layers->size(); ++i)
        if (layers->at(i).boolean("deleted", false))
            pending.push_back(static_cast<int>(i));
    // Counts ancestors through the document's layers, where layers() has set every parent,
    // including the deferred ones.
    auto depth = [&](int index) {
        int d = 0;
        for (const CRhinoLayer* l = m_doc.m_layer_table[index].ParentLayer(); l; l = l->ParentLayer())
            ++d;
        return d;
    };
    // Deepest first, and stable so that equal depths keep file order. Example: deleted layers 0, 1
    // and 2, where 2 is a child of 1 and 1 a child of 0, have depths 0, 1 and 2 and are removed in
    // the order 2, 1, 0.
    std::stable_sort(pending.begin(), pending.end(), [&](int a, int b) { return depth(a) > depth(b); });
    for (int i : pending)
        edit(layers->at(size_t(i)).at("deleted"), [&] {
            m_editor.deleteLayer(i);
            return 0;
        });
}
