// Scene files: a document written and read back is the same document; a file with a problem is
// refused with its line and leaves the open document as it was.
#include <gmock/gmock.h>

#include <fstream>
#include <sys/stat.h>

#include "DocumentFixture.h"
#include "HostDocuments.h"
#include "PathText.h"
#include "SceneWriter.h"
#include "TempDir.h"
#include "rhinoHost/DocumentState.h"
#include "rhinoSdkInstanceDefinitionTable.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLayerTable.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Layers three deep, groups, nested block definitions with references, every light kind, named
// views of every projection, a texture-mapped object, and the states objects can be in.
void buildRichDocument(DocumentBuilder& build)
{
    // Mappings on the mesh "mapped" are kept per plug-in id and channel. This id and the one below
    // give two plug-ins, so the round trip must keep their channel sets apart.
    const ON_UUID renderApp = RhinoApp().GetDefaultRenderApp();
    // A second, fixed plug-in id, so channel 1 of the mapped mesh exists under two different
    // plug-ins.
    const ON_UUID otherPlugIn = ON_UuidFromString("0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0");
    // Each modifier in this chain follows the item it applies to: "Floor 1" gets sort index 1 and
    // "Windows" 0, the leg brep goes on "Walls", and only the nameless ambient light is deleted.
    // "leg 2" is scaled by -1, a mirroring transform, and two named views share the name "Corner",
    // so duplicates must survive as well.
    build.units(ON_UnitSystem::Meters)
        .material(L"Red", ON_Color(255, 0, 0))
        .material(L"Glass", ON_Color(200, 220, 255, 40))
        .layer(L"Building").layerMaterial(L"Red")
        .layer(L"Floor 1", L"Building").sortIndex(1)
        .layer(L"Walls", L"Floor 1").modelInvisible()
        .layer(L"Windows", L"Floor 1").invisible().sortIndex(0)
        .layer(L"Linked").referenceLayer()
        .group(L"Furniture")
        .group(L"Hidden group").hiddenGroup()
        .mapping(L"Planar", "plane").mapping(L"Boxy", "box")
        .definition(L"Leg").brep(L"leg").on(L"Walls").materialFromParent().endDefinition()
        .definition(L"Chair")
        .mesh(L"seat").withMaterial(L"Glass")
        .instance(L"leg 1", L"Leg", ON_Xform::TranslationTransformation(0.1, 0.1, 0))
        .instance(L"leg 2", L"Leg", ON_Xform::ScaleTransformation(ON_3dPoint::Origin, -1.0))
        .endDefinition()
        .instance(L"chair A", L"Chair").on(L"Floor 1").inGroup(L"Furniture")
        .instance(L"chair B", L"Chair", ON_Xform::TranslationTransformation(2, 0, 0)).inGroup(L"Furniture")
        .mesh(L"mapped").on(L"Walls").mapped(renderApp, 1, L"Planar")
        .mapped(renderApp, 2, L"Boxy", ON_Xform::TranslationTransformation(0, 0, 1)).mapped(otherPlugIn, 1, L"Boxy")
        .edgeSoftening(0.25)
        .brep(L"part").meshing(rhinohost::allMeshTypes, rhinohost::meshTypeBit(ON::preview_mesh), 0)
        .extrusion(L"beam").locked().space(ON::page_space)
        .subd(L"blob").hidden().selected(rhinohost::Selection::parts)
        .curve(L"path").deleted()
        .mesh(L"linked part").on(L"Linked").reference().selected()
        .light(L"bulb", ON::world_point_light).light(L"spot", ON::world_spot_light)
        .light(L"tube", ON::world_linear_light).on(L"Walls").light(L"panel", ON::world_rectangular_light)
        .light(L"sun", ON::world_directional_light).light(L"", ON::ambient_light).deleted()
        .view(L"Top", ON::parallel_view).view(L"Perspective", ON::perspective_view, true)
        .namedView(L"Plan", ON::parallel_view).namedView(L"Corner", ON::perspective_view)
        .namedView(L"Street", ON::two_point_perspective_view).namedView(L"Corner", ON::perspective_view);
    // Custom render meshes are set up outside the chain: a provider flag and one instance holding
    // a fresh id, a shared triangle mesh and a translation of one unit along y.
    rhinohost::CustomRenderMeshSetup custom;
    custom.provider = true;
    custom.instances.push_back({ON_CreateUuid(), std::make_shared<const ON_Mesh>(triangle()), nullptr,
                                ON_Xform::TranslationTransformation(0, 1, 0)});
    build.mesh(L"with custom meshes").customMeshes(custom);
    build.done();
}

// Adds to DocumentTest a temporary folder that the scene files are saved to and opened from.
class SceneFileTest : public DocumentTest {
protected:
    TempDir folder{"scene"};
};

} // namespace

TEST_F(SceneFileTest, ARichDocumentComesBackTheSameAfterSavingAndOpening)
{
    // HostDocuments holds the open documents; saveAs and open return no value on success and the
    // problem text otherwise.
    HostDocuments documents;
    CRhinoDoc& original = documents.newDocument();
    DocumentBuilder rich(original);
    buildRichDocument(rich);
    const auto scene = folder / "house.json";
    ASSERT_EQ(documents.saveAs(scene), std::nullopt);
    // Saving sets the document's path to the absolute form of the file name, compared here as
    // narrow text through pathText.
    EXPECT_EQ(ON_String(ON_wString(original.GetPathName())).str(), pathText(std::filesystem::absolute(scene)));

    ASSERT_EQ(documents.open(scene), std::nullopt);
    CRhinoDoc& reopened = *documents.active();
    // Opening builds a new document and makes it active instead of loading into the original, so
    // the two can be compared.
    ASSERT_NE(&reopened, &original);
    // sceneJson renders a whole document as JSON; equal output means every state built above
    // survived the save and the open.
    EXPECT_EQ(sceneJson(reopened), sceneJson(original));

    // A few of the states, read through the SDK.
    const auto& layers = reopened.m_layer_table;
    const int walls = layers.FindLayerFromName(L"Walls", true);
    // ParentLayer(true) is expected to give the topmost ancestor: Walls sits under Floor 1, which
    // sits under Building, and the test expects Building.
    ASSERT_NE(layers[walls].ParentLayer(true), nullptr);
    EXPECT_EQ(layers[walls].ParentLayer(true)->Name(), ON_wString(L"Building"));
    // modelInvisible() hid Walls only in model views, so the layer as a whole stays visible while
    // ModelIsVisible is false.
    EXPECT_TRUE(layers[walls].IsVisible());
    EXPECT_FALSE(layers[walls].ModelIsVisible());
    EXPECT_TRUE(layers[layers.FindLayerFromName(L"Linked", true)].IsReference());
    const auto& definitions = reopened.m_instance_definition_table;
    const CRhinoInstanceDefinition& leg = *definitions[definitions.FindInstanceDefinition(L"Leg", true)];
    ON_SimpleArray<const CRhinoInstanceDefinition*> containers;
    // Leg is referenced only from inside Chair, so it has exactly one containing definition.
    EXPECT_EQ(leg.GetContainers(containers), 1);
    // The test expects 0 at depth 0, because no top-level object refers to Leg, and 1 at depth 1,
    // where Leg is reached through the chairs.
    EXPECT_EQ(leg.InUse(0), 0);
    EXPECT_EQ(leg.InUse(1), 1);
    // The leg brep was put on Walls inside the definition, so the definition uses that layer.
    EXPECT_TRUE(leg.UsesLayer(walls));
    std::vector<ON::light_style> styles;
    // Lights come back in the order they were built, the deleted one included, so the style list
    // is compared in order.
    for (int i = 0; i < reopened.m_light_table.LightCount(); ++i)
        styles.push_back(reopened.m_light_table[i].Light().Style());
    EXPECT_THAT(styles, ElementsAre(ON::world_point_light, ON::world_spot_light, ON::world_linear_light,
                                    ON::world_rectangular_light, ON::world_directional_light, ON::ambient_light));
    // Index 5 is the nameless ambient light, the sixth one built and the one marked deleted.
    EXPECT_TRUE(reopened.m_light_table[5].IsDeleted());
    std::vector<ON::view_projection> projections;
    // Named views keep their order and the second "Corner" entry, which gives four projections.
    for (int i = 0; i < reopened.Properties().NamedViewCount(); ++i)
        projections.push_back(reopened.Properties().NamedView(i)->m_vp.Projection());
    EXPECT_THAT(projections, ElementsAre(ON::parallel_view, ON::perspective_view, ON::two_point_perspective_view,
                                         ON::perspective_view));
    // The third argument to view() marked Perspective as active, and the active view is restored
    // from the file.
    ASSERT_NE(reopened.ActiveView(), nullptr);
    EXPECT_EQ(reopened.ActiveView()->ActiveViewport().Name(), ON_wString(L"Perspective"));
    // MetersPerUnit returns its argument when the unit system is unset. NaN never equals 1.0, so a
    // lost unit system fails this check.
    EXPECT_EQ(reopened.ModelUnits().MetersPerUnit(ON_DBL_QNAN), 1.0);
}

TEST_F(SceneFileTest, OpeningNotifiesInsideTheInitialisingWindow)
{
    HostDocuments documents;
    CRhinoDoc& first = documents.newDocument();
    // A minimal document: one mesh and one active perspective view, so the open adds an object and
    // creates and activates a view.
    DocumentBuilder(first).mesh(L"box").view(L"Perspective", ON::perspective_view, true).done();
    const auto scene = folder / "box.json";
    ASSERT_EQ(documents.saveAs(scene), std::nullopt);
    // Drops what building and saving reported, so only the notifications of the open are checked.
    watcher.clear();

    ASSERT_EQ(documents.open(scene), std::nullopt);

    // Opening first closes the current document and switches the active document. Everything read
    // from the file then comes between OnBeginOpenDocument and OnEndOpenDocument.
    EXPECT_THAT(watcher.lines(),
                ElementsAre("OnCloseDocument", "OnActiveDocumentChanged", "OnNewDocument", "OnBeginOpenDocument",
                            "OnDocumentPropertiesChanged", "LayerTableEvent 0 0 -", "OnAddObject box",
                            "OnCreateView Perspective", "OnSetActiveView Perspective", "OnDocumentPropertiesChanged",
                            "LayerTableEvent 5 0 -", "OnEndOpenDocument"));
    const auto& n = watcher.all();
    // The close notice concerns the first document and is sent before the new document starts
    // initialising.
    EXPECT_EQ(n[0].doc, &first);
    EXPECT_FALSE(n[0].initializing);
    // From the change of active document on, the notices concern the new document.
    EXPECT_EQ(n[1].doc, documents.active());
    // Every notice from OnNewDocument through OnEndOpenDocument must be sent while the new
    // document reports itself initialising; the streamed line names any notice that fails.
    for (size_t i = 2; i < n.size(); ++i)
        EXPECT_TRUE(n[i].initializing) << n[i].line;
    // Initialising is over once open returns.
    EXPECT_FALSE(documents.active()->IsInitializing());
    // The closed document no longer answers to its serial number.
    EXPECT_EQ(CRhinoDoc::FromRuntimeSerialNumber(first.RuntimeSerialNumber()), nullptr);
}

TEST_F(SceneFileTest, NewAndCloseNotify)
{
    HostDocuments documents;
    // The first document is made before the watcher is cleared, so the second newDocument must
    // close it and report that.
    documents.newDocument();
    watcher.clear();
    documents.newDocument();
    documents.close();
    // A new document notifies like an open without the file steps. Closing the last document makes
    // no document active, shown as "-".
    EXPECT_THAT(watcher.lines(), ElementsAre("OnCloseDocument", "OnActiveDocumentChanged", "OnNewDocument",
                                             "LayerTableEvent 0 0 -", "OnCloseDocument", "OnActiveDocumentChanged -"));
    // Index 2 is OnNewDocument, sent while the new document is initialising.
    EXPECT_TRUE(watcher.all()[2].initializing);
    EXPECT_EQ(documents.active(), nullptr);
    // The host application's active document is cleared as well, not only the one HostDocuments
    // tracks.
    EXPECT_EQ(RhinoApp().ActiveDoc(), nullptr);
}

TEST_F(SceneFileTest, AMalformedFileIsRefusedWithItsLineAndTheDocumentStays)
{
    // Each case holds a label for the trace, the scene text, and either the full expected message
    // or only its tail.
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string head = "{\n  \"rhinohostScene\": 1,\n";
    const Case cases[] = {
        {"truncated", head + "  \"layers\": [\n    {\"name\": \"Default\"}\n", ":5: not valid JSON"},
        {"wrong type", head + "  \"layers\": [\n    {\"name\": 7}\n  ]\n}\n", ":4: layers/0/name: must be a text, not an integer"},
        {"unknown layer index", head + "  \"layers\": [{\"name\": \"A\"}],\n  \"objects\": [\n    {\"kind\": \"curve\",\n     \"points\": [[0, 0, 0]],\n     \"layer\": 3}\n  ]\n}\n",
         ":7: objects/0/layer: 3 is not a layer index (1 layer)"},
        {"cycle of block definitions",
         head + "  \"blockDefinitions\": [\n    {\"name\": \"A\", \"objects\": [{\"kind\": \"instance\", \"definition\": 1}]},\n"
                "    {\"name\": \"B\", \"objects\": [{\"kind\": \"instance\",\n       \"definition\": 0}]}\n  ]\n}\n",
         ":6: blockDefinitions/1/objects/0/definition: block definitions form a cycle: \"A\" -> \"B\" -> \"A\""},
        {"unknown member", head + "  \"layer\": []\n}\n", ":3: layer: unknown member \"layer\""},
        {"face outside the vertices",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]],\n    \"faces\": [[0, 1, 3]]}}]\n}\n",
         ":4: objects/0/mesh/faces/0/2: 3 is not a vertex index (3 vertexs)"},
        {"layer that is its own ancestor",
         head + "  \"layers\": [{\"name\": \"A\", \"parent\": 1},\n    {\"name\": \"B\", \"parent\": 0}]\n}\n",
         ":3: layers/0/parent: the layer would be its own ancestor"},
        {"mesh file outside the folder",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"../elsewhere.json\"}}]\n}\n",
         ":3: objects/0/mesh/file: a mesh file is named relative to the scene file's folder, without \"..\""},
        {"no version", "{\"layers\": []}", ":1: the scene: misses the member \"rhinohostScene\""},
        {"mesh file that names itself", head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"loop.json\"}}]\n}\n",
         ":3: objects/0/mesh/file: in the mesh file " + pathText(folder / "loop.json") +
             ": file: mesh files form a cycle: \"loop.json\" -> \"loop.json\""},
        {"mesh files that name each other",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"ping.json\"}}]\n}\n",
         "\"ping.json\" -> \"pong.json\" -> \"ping.json\""},
        {"mesh file linked from outside the folder",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"outside.json\"}}]\n}\n",
         ":3: objects/0/mesh/file: the mesh file " + pathText(folder / "outside.json") +
             " leads outside the scene file's folder"},
        {"mesh file in a linked folder outside",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"linked/tri.json\"}}]\n}\n",
         " leads outside the scene file's folder"},
        // Opening a pipe waits for a writer and reading it for data: neither may hold Open.
        {"mesh file that is a named pipe",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"meshes/fifo.json\"}}]\n}\n",
         ":3: objects/0/mesh/file: the mesh file " + pathText(folder / "meshes/fifo.json") + " is not a regular file"},
        {"mesh file that is a folder",
         head + "  \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"meshes\"}}]\n}\n",
         ":3: objects/0/mesh/file: the mesh file " + pathText(folder / "meshes") + " is not a regular file"},
        {"render content of the wrong type",
         head + "  \"renderContent\": {\"materials\": [\n    {\"kind\": \"basic-material\", \"diffuse\": \"red\"}]}\n}\n",
         ":4: renderContent/materials/0/diffuse: must be a list, not a text"},
        {"render content missing a value",
         head + "  \"renderContent\": {\"materials\": [],\n    \"tableMaterials\": []}\n}\n",
         ":3: renderContent: misses the member \"componentMaterials\""},
        {"deeply nested", head + "  \"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "\n}\n",
         ":3: deep: unknown member \"deep\""},
    };
    // Mesh files for the cases above: one that names itself, two that name each other, and links
    // to a mesh file and a folder outside the scene's folder.
    writeText(folder / "loop.json", "{\"file\": \"loop.json\"}");
    // ping and pong name each other, a cycle of two files.
    writeText(folder / "ping.json", "{\"file\": \"pong.json\"}");
    writeText(folder / "pong.json", "{\"file\": \"ping.json\"}");
    // A second temporary folder stands for a place outside the scene's folder.
    TempDir outside{"outside"};
    writeText(outside / "tri.json", "{\"vertices\": [[0,0,0],[1,0,0],[0,1,0]], \"faces\": [[0,1,2]]}");
    // A file link whose own name is inside the folder but whose target is outside it.
    std::filesystem::create_symlink(outside / "tri.json", folder / "outside.json");
    // A folder link to the outside, so "linked/tri.json" leaves the folder through a path with no
    // "..".
    std::filesystem::create_directory_symlink(outside.path(), folder / "linked");
    std::filesystem::create_directory(folder / "meshes");
    // The named pipe for the pipe case; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo((folder / "meshes/fifo.json").c_str(), 0600), 0);

    HostDocuments documents;
    // A document with content, which must stay active and unchanged through every refused open.
    CRhinoDoc& kept = documents.newDocument();
    DocumentBuilder(kept).mesh(L"keep me").done();
    // A JSON text snapshot of that document, compared after each refused open.
    const std::string before = sceneJson(kept).dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses one file name, which is overwritten each round.
        const auto file = folder / "bad.json";
        writeText(file, c.text);
        // Cleared for each case, so an open that sends any notification before it fails is caught.
        watcher.clear();
        const auto problem = documents.open(file);
        ASSERT_TRUE(problem.has_value());
        // For a leading ':' the expected text is the absolute scene path followed by ':line: ...'.
        if (c.message.front() == ':')
            EXPECT_THAT(*problem, HasSubstr(pathText(std::filesystem::absolute(file)) + c.message));
        else
            EXPECT_THAT(*problem, HasSubstr(c.message));
        // Library error codes never reach the user.
        EXPECT_THAT(*problem, Not(HasSubstr("json.exception")));
        EXPECT_EQ(documents.active(), &kept);
        EXPECT_EQ(sceneJson(kept).dump(), before);
        EXPECT_THAT(watcher.lines(), IsEmpty());
    }
    // The scene file itself.
    const auto pipe = folder / "pipe.json";
    // The scene path itself is a named pipe; the expected message is the path and the reason, with
    // no line part.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto problem = documents.open(pipe);
    ASSERT_TRUE(problem.has_value());
    EXPECT_THAT(*problem, HasSubstr(pathText(std::filesystem::absolute(pipe)) + ": not a regular file"));
    EXPECT_EQ(documents.active(), &kept);
}

TEST_F(SceneFileTest, LongChainsOfBlockDefinitionsAndLayersOpen)
{
    // 30,000 block definitions, each holding a reference to the next (or, in the second file, to
    // the one before), and 30,000 layers, each the parent of the one before it (or after it): the
    // checks for cycles and the lookups by name and id take as long for each as in a small file.
    constexpr int n = 30000;
    // A one-triangle mesh that ends each chain, so the deepest definition holds geometry rather
    // than a reference.
    const std::string mesh = "{\"kind\": \"mesh\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]], \"faces\": [[0,1,2]]}}";
    // Builds n definitions named B0..B(n-1). In forward order Bi refers to Bi+1, otherwise to
    // Bi-1, and the one whose neighbour is out of range holds the mesh.
    auto blocks = [&](bool forward) {
        std::string text = "{\"rhinohostScene\": 1, \"blockDefinitions\": [\n";
        for (int i = 0; i < n; ++i) {
            const int next = forward ? i + 1 : i - 1;
            // Each entry after the first is preceded by a comma and a newline, which puts one
            // definition on each line.
            text += (i ? ",\n" : "") + std::string("{\"name\": \"B") + std::to_string(i) + "\", \"objects\": [" +
                    (next >= 0 && next < n ? "{\"kind\": \"instance\", \"definition\": " + std::to_string(next) + "}"
                                           : mesh) +
                    "]}";
        }
        // The only top-level object refers to the head of the chain, B0 forward and B(n-1)
        // backward, so the walk below crosses all n definitions.
        return text + "],\n\"objects\": [{\"kind\": \"instance\", \"definition\": " +
               std::to_string(forward ? 0 : n - 1) + "}]}";
    };
    // Layers L0..L(n-1). With parentFirst, Li's parent is Li-1 and L0 is the root; otherwise Li's
    // parent is Li+1 and L(n-1) is the root.
    auto layers = [&](bool parentFirst) {
        std::string text = "{\"rhinohostScene\": 1, \"layers\": [\n";
        for (int i = 0; i < n; ++i) {
            const int parent = parentFirst ? i - 1 : i + 1;
            text += (i ? ",\n" : "") + std::string("{\"name\": \"L") + std::to_string(i) + "\"" +
                    (parent >= 0 && parent < n ? ", \"parent\": " + std::to_string(parent) : std::string()) + "}";
        }
        return text + "]}";
    };
    // One HostDocuments serves both loops; each open makes a new active document, which the checks
    // then read.
    HostDocuments documents;
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "each definition holds the next" : "each definition holds the one before");
        writeText(folder / "blocks.json", blocks(forward));
        ASSERT_EQ(documents.open(folder / "blocks.json"), std::nullopt);
        const auto& table = documents.active()->m_instance_definition_table;
        ASSERT_EQ(table.InstanceDefinitionCount(), n);
        // Down the chain from the top reference, one definition at a time, to the mesh.
        const auto* reference = CRhinoInstanceObject::Cast(rhinohost::documentObjects(*documents.active()).at(0));
        int depth = 0;
        // Each step follows one reference into its definition and takes that definition's only
        // object. The loop ends when that object is the mesh and the cast gives null. With n = 3
        // forward the path is top -> B0 -> B1 -> B2, whose object is the mesh, so depth is 3.
        for (; reference; ++depth) {
            const CRhinoInstanceDefinition* definition = reference->InstanceDefinition();
            ASSERT_NE(definition, nullptr);
            ASSERT_EQ(definition->ObjectCount(), 1);
            reference = CRhinoInstanceObject::Cast(definition->Object(0));
        }
        EXPECT_EQ(depth, n);
        // The test looks up the last definition by a lower-case name and expects its index, n - 1.
        EXPECT_EQ(table.FindInstanceDefinition(L"b29999", true), n - 1);
    }
    for (const bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parents come first" : "parents come after");
        writeText(folder / "layers.json", layers(parentFirst));
        ASSERT_EQ(documents.open(folder / "layers.json"), std::nullopt);
        const auto& table = documents.active()->m_layer_table;
        ASSERT_EQ(table.LayerCount(), n);
        int depth = 0;
        // Starts from the deepest layer, L(n-1) when parents come first and L0 otherwise, and
        // climbs parents to the root, counting n layers.
        for (const CRhinoLayer* layer = &table[parentFirst ? n - 1 : 0]; layer; layer = layer->ParentLayer())
            ++depth;
        EXPECT_EQ(depth, n);
    }
}

TEST_F(SceneFileTest, MeshesMayComeFromAFileNextToTheScene)
{
    std::filesystem::create_directories(folder / "meshes");
    // A mesh file holds only the mesh's members, here with per-vertex normals as well.
    writeText(folder / "meshes" / "tri.json",
              "{\"vertices\": [[0,0,0],[2,0,0],[0,2,0]], \"faces\": [[0,1,2]], \"normals\": [[0,0,1],[0,0,1],[0,0,1]]}");
    // The file member is a path relative to the scene's folder.
    writeText(folder / "scene.json",
              "{\"rhinohostScene\": 1, \"objects\": [{\"kind\": \"mesh\", \"name\": \"tri\", \"mesh\": {\"file\": "
              "\"meshes/tri.json\"}}]}");
    HostDocuments documents;
    ASSERT_EQ(documents.open(folder / "scene.json"), std::nullopt);
    const CRhinoObject* tri = rhinohost::documentObjects(*documents.active()).at(0);
    // static_cast relies on kind "mesh" having produced a mesh object.
    const auto* mesh = static_cast<const CRhinoMeshObject*>(tri)->Mesh();
    EXPECT_EQ(mesh->VertexCount(), 3);
    // Vertices are stored as single-precision points, so (2, 0, 0) compares exactly.
    EXPECT_EQ(mesh->m_V[1], ON_3fPoint(2, 0, 0));
    EXPECT_TRUE(mesh->HasVertexNormals());

    // A link that stays inside the scene's folder is followed.
    std::filesystem::create_symlink("tri.json", folder / "meshes" / "alias.json");
    writeText(folder / "alias.json",
              "{\"rhinohostScene\": 1, \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"meshes/alias.json\"}}]}");
    ASSERT_EQ(documents.open(folder / "alias.json"), std::nullopt);

    // A vertex of two numbers where three are required.
    writeText(folder / "meshes" / "broken.json", "{\"vertices\": [[0,0]]}");
    writeText(folder / "bad.json",
              "{\"rhinohostScene\": 1,\n \"objects\": [{\"kind\": \"mesh\", \"mesh\": {\"file\": \"meshes/broken.json\"}}]}");
    const auto problem = documents.open(folder / "bad.json");
    ASSERT_TRUE(problem.has_value());
    EXPECT_THAT(*problem, HasSubstr(":2: objects/0/mesh/file: in the mesh file "));
    EXPECT_THAT(*problem, HasSubstr("vertices/0: must be a list of three numbers"));
}

TEST_F(SceneFileTest, AFileThatCannotBeWrittenIsReportedAndTheFileStays)
{
    HostDocuments documents;
    documents.newDocument();
    // The parent folder is never created, so the file cannot be opened for writing.
    const auto blocked = folder / "no such folder" / "scene.json";
    const auto problem = documents.saveAs(blocked);
    ASSERT_TRUE(problem.has_value());
    EXPECT_THAT(*problem, HasSubstr("cannot write the file"));
    // A failed save leaves the document's path empty, as it was, and not set to the target.
    EXPECT_STREQ(documents.active()->GetPathName(), L"");
}
