// Objects, their attributes and meshes, and viewports of a scene file.
#include "PathText.h"
#include "RegularFile.h"
#include "SceneBuild.h"
#include "SceneModifiers.h"
#include "SceneNames.h"
#include "SceneReader.h"
#include "rhinoSdkBrepObject.h"
#include "rhinoSdkCurveObject.h"
#include "rhinoSdkExtrusionObject.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoSdkSubDObject.h"

namespace {

// Each name's position plus one is its ON::mesh_type (render 1, analysis 2, preview 3), and the
// bits of all entries are or-ed; an empty list gives 0 and a repeated name changes nothing.
unsigned int meshTypeBits(const JsonNode& list)
{
    unsigned int bits = 0;
    for (size_t i = 0; i < list.size(); ++i)
        bits |= rhinohost::meshTypeBit(static_cast<ON::mesh_type>(list.at(i).choice(scene::meshTypeNames) + 1));
    return bits;
}

} // namespace

// Starts from default attributes and sets only the members the entry has, except visibility, which
// is true when absent. Layer, material and group indices are checked against the counts of the
// tables in the document now, so those tables must be built before objects are read.
ON_3dmObjectAttributes SceneBuild::attributes(const JsonNode& node) const
{
    ON_3dmObjectAttributes a;
    a.m_uuid = node.uuid("id");
    a.m_name = ON_wString(node.wstring("name", L""));
    if (const auto v = node.get("layer"))
        a.m_layer_index = v->index(m_doc.m_layer_table.LayerCount(), "layer");
    if (const auto v = node.get("materialSource")) {
        // "parent" is position 2 but stands for ON::material_from_parent, since value 2 has no
        // name; positions 0 and 1 are cast directly.
        const int choice = v->choice(scene::materialSourceNames);
        a.SetMaterialSource(choice == 2 ? ON::material_from_parent : static_cast<ON::object_material_source>(choice));
    }
    if (const auto v = node.get("material"))
        a.m_material_index = v->index(m_doc.m_material_table.MaterialCount(), "material", true);
    a.SetVisible(node.boolean("visible", true));
    if (const auto v = node.get("space"))
        a.m_space = static_cast<ON::active_space>(v->choice(scene::spaceNames));
    if (const auto v = node.get("mode"))
        a.SetMode(static_cast<ON::object_mode>(v->choice(scene::modeNames)));
    if (const auto list = node.get("groups"))
        for (size_t i = 0; i < list->size(); ++i)
            a.AddToGroup(list->at(i).index(m_doc.m_group_table.GroupCount(), "group"));
    // Each reference names a plug-in and at least one channel; a channel without objectXform gets
    // the identity.
    if (const auto refs = node.get("mappings")) {
        for (size_t i = 0; i < refs->size(); ++i) {
            const JsonNode ref = refs->at(i);
            ref.requireObject({"plugin", "channels"});
            const ON_UUID plugIn = ref.at("plugin").uuid();
            const JsonNode channels = ref.at("channels");
            if (channels.size() == 0)
                channels.fail("a mapping reference has at least one channel");
            for (size_t c = 0; c < channels.size(); ++c) {
                const JsonNode channel = channels.at(c);
                channel.requireObject({"channel", "mapping", "objectXform"});
                const ON_Xform xform = channel.has("objectXform") ? channel.at("objectXform").xform()
                                                                  : ON_Xform::IdentityTransformation;
                a.m_rendering_attributes.AddMappingChannel(plugIn, channel.at("channel").integer(),
                                                           channel.at("mapping").uuid(), xform);
            }
        }
    }
    if (const auto list = node.get("modifiers")) {
        for (size_t i = 0; i < list->size(); ++i) {
            const JsonNode entry = list->at(i);
            entry.requireObject({"kind", "on", "settings"});
            auto modifier = scene::makeModifier(entry.at("kind").choice(scene::modifierNames));
            // A kind may appear once per object: a second entry of the same kind finds the user
            // data already attached and fails at its "kind".
            if (a.GetUserData(modifier->m_userdata_uuid))
                entry.at("kind").fail("the object has this modifier already");
            modifier->SetOn(entry.boolean("on", true));
            if (const auto settings = entry.get("settings")) {
                if (!settings->json().is_object())
                    settings->fail("must be an object of named numbers");
                // Every setting must be a number; its name goes to SetSetting as wide text.
                for (const auto& [name, value] : settings->json().items())
                    modifier->SetSetting(ON_wString(name.c_str()).str(), JsonNode(value, settings->pointer() + "/" + name).number());
            }
            a.AttachUserData(std::move(modifier));
        }
    }
    return a;
}

namespace {

// Mesh files may name further mesh files; a chain longer than this is refused like a cycle.
constexpr size_t kMaxMeshFileChain = 64;

// True when every component of folder starts file: with folder /a/b, /a/b/m.json lies in it and
// /a/bc/m.json does not, because paths are compared by component, not by character.
bool liesIn(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    return std::mismatch(folder.begin(), folder.end(), file.begin(), file.end()).first == folder.end();
}

} // namespace

// Checks the name, resolves it, guards against cycles and depth, reads and parses the file, then
// reads the mesh in it while the file is on the chain.
ON_Mesh SceneBuild::meshFromFile(const JsonNode& node) const
{
    node.requireObject({"file"});
    const JsonNode name = node.at("file");
    const std::string written = name.string();
    const std::filesystem::path relative = utf8Path(written);
    // Mesh files lie next to the scene file or below it, nowhere else.
    if (relative.is_absolute() || relative.empty() ||
        std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; }))
        name.fail("a mesh file is named relative to the scene file's folder, without \"..\"");
    const std::filesystem::path file = m_folder / relative;
    // The check goes by where the name leads, so that a link cannot lead out of the folder; the
    // file is then read by its resolved path.
    std::error_code error;
    // canonical needs the path to exist, so a missing file fails here as unreadable.
    const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::absolute(m_folder), error);
    const std::filesystem::path resolved = error ? std::filesystem::path() : std::filesystem::canonical(file, error);
    if (error)
        name.fail("cannot read the mesh file " + pathText(file));
    if (!liesIn(resolved, folder))
        name.fail("the mesh file " + pathText(file) + " leads outside the scene file's folder, to " +
                  pathText(resolved));
    // m_meshFiles holds only the files being read now, so two sibling references to the same file
    // are fine; only a file reached again through its own chain is a cycle. If a.json names b.json
    // and b.json names a.json, the message is "\"a.json\" -> \"b.json\" -> \"a.json\"".
    const auto seen = std::find_if(m_meshFiles.begin(), m_meshFiles.end(),
                                   [&](const auto& entry) { return entry.first == resolved; });
    // With 64 files already on the chain, a further one is refused.
    if (seen != m_meshFiles.end() || m_meshFiles.size() >= kMaxMeshFileChain) {
        std::string chain;
        for (auto it = seen == m_meshFiles.end() ? m_meshFiles.begin() : seen; it != m_meshFiles.end(); ++it)
            chain += "\"" + it->second + "\" -> ";
        name.fail(seen != m_meshFiles.end()
                      ? "mesh files form a cycle: " + chain + "\"" + written + "\""
                      : "mesh files name each other more than " + std::to_string(kMaxMeshFileChain) + " deep");
    }

    std::string text;
    // fail does not return, so the failing cases do not fall through.
    switch (readRegularFile(resolved, text)) {
    case FileRead::Read:
        break;
    case FileRead::NotRegular:
        name.fail("the mesh file " + pathText(file) + " is not a regular file");
    case FileRead::Unreadable:
        name.fail("cannot read the mesh file " + pathText(file));
    }
    nlohmann::json meshJson;
    try {
        meshJson = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        name.fail("the mesh file " + pathText(file) + " is not valid JSON (" + parseProblem(e) + ")");
    }
    // Pushed only after the file is read and parsed, and popped by Leave on every exit from what
    // follows, including a thrown SceneError.
    m_meshFiles.emplace_back(resolved, written);
    struct Leave {
        std::vector<std::pair<std::filesystem::path, std::string>>& files;
        ~Leave() { files.pop_back(); }
    } leave{m_meshFiles};
    try {
        // The file's mesh is read with an empty root pointer so its problems are placed within
        // that file; they are then reported again at the scene's "file" member with the file
        // named, and nested files nest these prefixes.
        return mesh(JsonNode(meshJson, ""));
    } catch (const SceneError& e) {
        name.fail("in the mesh file " + pathText(file) + ": " + e.what());
    }
}

// A node with a "file" member is a reference to a mesh file; any other node is an inline mesh
// whose vertices are stored as floats.
ON_Mesh SceneBuild::mesh(const JsonNode& node) const
{
    if (node.has("file"))
        return meshFromFile(node);
    node.requireObject({"vertices", "doublePrecision", "faces", "normals", "textureCoordinates"});
    ON_Mesh mesh;
    const JsonNode vertices = node.at("vertices");
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ON_3dPoint p = vertices.at(i).point();
        mesh.m_V.Append(ON_3fPoint(float(p.x), float(p.y), float(p.z)));
    }
    // The vertices are read a second time to keep their exact doubles as well.
    if (node.boolean("doublePrecision", false)) {
        ON_3dPointArray& dv = mesh.DoublePrecisionVertices();
        for (size_t i = 0; i < vertices.size(); ++i)
            dv[static_cast<int>(i)] = vertices.at(i).point();
    }
    // Faces index the vertices read above, so a face can only name a vertex of this mesh.
    const int count = mesh.VertexCount();
    if (const auto faces = node.get("faces")) {
        for (size_t f = 0; f < faces->size(); ++f) {
            const JsonNode face = faces->at(f);
            const size_t corners = face.size();
            if (corners != 3 && corners != 4)
                face.fail("a face is a list of three or four vertex indices");
            ON_MeshFace meshFace;
            for (size_t c = 0; c < corners; ++c)
                meshFace.vi[c] = face.at(c).index(count, "vertex");
            // A triangle repeats its third index as the fourth, the openNURBS form of a triangle
            // face.
            if (corners == 3)
                meshFace.vi[3] = meshFace.vi[2];
            mesh.m_F.Append(meshFace);
        }
    }
    // Normals and texture coordinates are appended as floats in the order given.
    if (const auto normals = node.get("normals")) {
        for (size_t i = 0; i < normals->size(); ++i) {
            const ON_3dVector n = normals->at(i).vector();
            mesh.m_N.Append(ON_3fVector(float(n.x), float(n.y), float(n.z)));
        }
    }
    if (const auto uv = node.get("textureCoordinates")) {
        for (size_t i = 0; i < uv->size(); ++i) {
            const JsonNode t = uv->at(i);
            if (t.size() != 2)
                t.fail("a texture coordinate is a list of two numbers");
            mesh.m_T.Append(ON_2fPoint(float(t.at(size_t(0)).number()), float(t.at(size_t(1)).number())));
        }
    }
    return mesh;
}

// Only the members present are applied, in a fixed order: projection, camera location, direction,
// up, target, frustum, then screen port.
ON_Viewport SceneBuild::viewport(const JsonNode& node) const
{
    node.requireObject({"id", "projection", "location", "direction", "up", "target", "frustum", "screenPort"});
    ON_Viewport vp;
    vp.SetViewportId(node.uuid("id"));
    if (const auto v = node.get("projection"))
        vp.SetProjection(static_cast<ON::view_projection>(v->choice(scene::projectionNames) + 1));
    if (const auto v = node.get("location"))
        vp.SetCameraLocation(v->point());
    if (const auto v = node.get("direction"))
        if (!vp.SetCameraDirection(v->vector()))
            v->fail("the camera direction must not be zero");
    if (const auto v = node.get("up"))
        if (!vp.SetCameraUp(v->vector()))
            v->fail("the camera up must not be zero");
    if (const auto v = node.get("target"))
        vp.SetTargetPoint(v->point());
    if (const auto f = node.get("frustum")) {
        if (f->size() != 6)
            f->fail("the frustum is [left, right, bottom, top, near, far]");
        double d[6];
        for (size_t i = 0; i < 6; ++i)
            d[i] = f->at(i).number();
        // The six numbers go to SetFrustum in the order left, right, bottom, top, near, far; its
        // refusal fails the whole list.
        if (!vp.SetFrustum(d[0], d[1], d[2], d[3], d[4], d[5]))
            f->fail("not a valid frustum");
    }
    if (const auto s = node.get("screenPort")) {
        if (s->size() != 2)
            s->fail("the screen port is [width, height]");
        const int width = s->at(size_t(0)).integer(), height = s->at(size_t(1)).integer();
        // The port runs from 0 to width and from 0 to height; zero or negative sizes fail before
        // SetScreenPort is tried.
        if (width <= 0 || height <= 0 || !vp.SetScreenPort(0, width, 0, height))
            s->fail("the screen port has a positive width and height");
    }
    return vp;
}

// Applies the settings that act on the created object rather than on its attributes; reference is
// false when absent.
void SceneBuild::objectSetup(const JsonNode& node, CRhinoObject& object) const
{
    rhinohost::setReference(object, node.boolean("reference", false));
    if (const auto v = node.get("selected"))
        rhinohost::setSelection(object, static_cast<rhinohost::Selection>(v->choice(scene::selectionNames)));
    if (const auto m = node.get("meshing")) {
        m->requireObject({"meshable", "creatable", "present"});
        // Starts from the object's current setup, so a member left out keeps its current bits.
        rhinohost::MeshingSetup setup = rhinohost::meshing(object);
        if (const auto v = m->get("meshable"))
            setup.meshable = meshTypeBits(*v);
        if (const auto v = m->get("creatable"))
            setup.creatable = meshTypeBits(*v);
        if (const auto v = m->get("present"))
            setup.present = meshTypeBits(*v);
        // A present type must be creatable or present before this setup; meshing(object) is read
        // again because setup already holds the new bits. Present render with creatable empty
        // fails unless the object already had render present.
        if (setup.present & ~setup.creatable & ~rhinohost::meshing(object).present)
            m->fail("a mesh type that is present must be creatable (or present from the start)");
        rhinohost::setMeshing(object, setup);
    }
    if (const auto c = node.get("customRenderMeshes")) {
        c->requireObject({"result", "instances"});
        rhinohost::CustomRenderMeshSetup setup;
        setup.provider = true;
        // "null" is position 0 and gives a null result; "instances" gives the listed instances.
        setup.nullResult = c->at("result").choice({"null", "instances"}) == 0;
        const auto instances = c->get("instances");
        for (size_t i = 0; instances && i < instances->size(); ++i) {
            const JsonNode entry = instances->at(i);
            entry.requireObject({"object", "mesh", "xform"});
            rhinohost::CustomRenderMeshInstance instance;
            instance.objectId = entry.at("object").uuid();
            // Each instance mesh is read like any other, inline or from a mesh file.
            instance.mesh = std::make_shared<const ON_Mesh>(mesh(entry.at("mesh")));
            if (entry.has("xform"))
                instance.xform = entry.at("xform").xform();
            setup.instances.push_back(std::move(instance));
        }
        if (setup.nullResult && !setup.instances.empty())
            c->at("instances").fail("a provider whose result is null has no instances");
        rhinohost::setCustomRenderMeshes(object, setup);
    }
}

// The kind chooses the constructor: mesh, brep, extrusion and subd are built from a mesh node, a
// curve from a list of points, and a block reference from a definition and a transform. Attributes
// and setup follow once the object exists.
rhinohost::NewObject SceneBuild::object(const JsonNode& node) const
{
    node.requireObject({"kind", "id", "name", "layer", "materialSource", "material", "visible", "space", "mode",
                        "groups", "mappings", "modifiers", "deleted", "reference", "selected", "mesh", "surface",
                        "meshing", "points", "definition", "definitionId", "xform", "customRenderMeshes"});
    rhinohost::NewObject entry;
    const int kind = node.at("kind").choice(scene::objectKindNames);
    switch (kind) {
    case 0: entry.object = std::make_unique<CRhinoMeshObject>(mesh(node.at("mesh"))); break;
    case 1: entry.object = std::make_unique<CRhinoBrepObject>(mesh(node.at("surface"))); break;
    case 2: entry.object = std::make_unique<CRhinoExtrusionObject>(mesh(node.at("surface"))); break;
    case 3: entry.object = std::make_unique<CRhinoSubDObject>(mesh(node.at("surface"))); break;
    case 4: {
        ON_SimpleArray<ON_3dPoint> points;
        const JsonNode list = node.at("points");
        for (size_t i = 0; i < list.size(); ++i)
            points.Append(list.at(i).point());
        entry.object = std::make_unique<CRhinoCurveObject>(points);
        break;
    }
    default: {
        ON_UUID definitionId;
        // definitionId wins when both are given; otherwise definition is a file index into
        // m_definitionIds, which is filled before any definition is added, so a reference may name
        // a definition that comes later in the file.
        if (node.has("definitionId")) {
            definitionId = node.at("definitionId").uuid();
        } else {
            const int definition = node.at("definition").index(static_cast<int>(m_definitionIds.size()),
                                                               "block definition");
            definitionId = m_definitionIds[size_t(definition)];
        }
        const ON_Xform xform = node.has("xform") ? node.at("xform").xform() : ON_Xform::IdentityTransformation;
        entry.object = std::make_unique<CRhinoInstanceObject>(definitionId, xform);
    }
    }
    if (kind != 5 && (node.has("definition") || node.has("definitionId")))
        node.at("definition").fail("only block references name a definition");
    // Attributes are read after the geometry, so a problem in the geometry is reported first.
    entry.attributes = attributes(node);
    objectSetup(node, *entry.object);
    return entry;
}
