// The document commands of the host, as a script runs them: each edit by id or name, between
// OnBeginCommand and OnEndCommand; mistakes refused with a message.
#include <gmock/gmock.h>

#include <fstream>

#include "CommandRunner.h"
#include "DocumentCommands.h"
#include "DocumentFixture.h"
#include "HostDocuments.h"
#include "PathText.h"
#include "ProcessRunner.h"
#include "RhRdkFunctions.h"
#include "SceneWriter.h"
#include "TempDir.h"
#include "rhinoHost/DocumentState.h"
#include "rhinoHost/RhinoHost.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// The commands are registered once per process, on one set of documents.
HostDocuments& hostDocuments()
{
    // The lambda runs once, on the first call, so registerDocumentCommands is called a single time
    // per process. The heap object is kept for the whole process and every test shares it.
    static HostDocuments* documents = [] {
        auto* d = new HostDocuments;
        registerDocumentCommands(*d);
        return d;
    }();
    return *documents;
}

// Formats the full id in lower-case hex as 8-4-4-4-12 groups, 36 characters; the 40-byte buffer
// holds them and the terminator. Commands accept this form in place of a name.
std::string idText(const ON_UUID& id)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.Data1, id.Data2, id.Data3,
                  id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return text;
}

class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink lambda captures this, so TearDown clears it before the fixture goes away; the
        // collected text lets tests check refusal messages.
        rhinohost::setPrintSink([this](std::string_view text) { printed += text; });
        CRhinoDoc& doc = hostDocuments().newDocument();
        // The cases rely on this layout. Red has material index 0 and Walls has layer index 1.
        // "twin" names two objects for the ambiguous-name case. The Chair definition holds "seat"
        // and is used by the instance "chair".
        DocumentBuilder(doc)
            .material(L"Red").material(L"Blue").layer(L"Walls").group(L"G").mapping(L"Planar", "plane")
            .mesh(L"box").mesh(L"twin").mesh(L"twin")
            .definition(L"Chair").mesh(L"seat").endDefinition().instance(L"chair", L"Chair")
            .light(L"lamp", ON::world_spot_light).view(L"Top", ON::parallel_view)
            .done();
        // Drops the build's notifications and output so each test sees only its own commands.
        watcher.clear();
        printed.clear();
    }
    void TearDown() override { rhinohost::setPrintSink({}); }

    // Follows the active document, so after a script's New, Open or Close it refers to whichever
    // document is now active.
    CRhinoDoc& doc() { return *hostDocuments().active(); }
    // Returns the first object with exactly that name, searching linearly. It throws
    // invalid_argument when none exists, which the saved-script test relies on with
    // EXPECT_NO_THROW.
    const CRhinoObject& named(const wchar_t* name)
    {
        for (const CRhinoObject* o : rhinohost::documentObjects(doc()))
            if (o->Attributes().m_name == ON_wString(name))
                return *o;
        throw std::invalid_argument("no such object");
    }
    bool run(const std::string& text) { return runner.runText(text); }

    // The loop is declared before the runner, which takes a reference to it; members are built in
    // declaration order.
    MessageLoop loop;
    CommandRunner runner{loop};
    RecordingWatcher watcher;
    std::string printed;
};

} // namespace

TEST_F(DocumentCommandsTest, EveryEditRunsBetweenBeginAndEndCommand)
{
    struct Case {
        std::string command;
        std::vector<std::string> notifications;
    };
    // The id is read before any edit. The second case still finds box by it after the first Move
    // replaced the object, so the test expects a replacement to keep the id.
    const std::string boxId = idText(named(L"box").Id());
    // The cases run in order on one document and build on each other. Undelete follows Delete,
    // SetCurrentLayer Doors follows AddLayer Doors, and Purge comes last.
    const std::vector<Case> cases = {
        {"Move box 1 0 0", {"OnReplaceObject box box", "OnDeleteObject box", "OnAddObject box"}},
        {"Move " + boxId + " 0 1 0", {"OnReplaceObject box box", "OnDeleteObject box", "OnAddObject box"}},
        {"Scale box 2", {"OnReplaceObject box box", "OnDeleteObject box", "OnAddObject box"}},
        {"Hide box", {"OnModifyObjectAttributes box"}},
        {"Show box", {"OnModifyObjectAttributes box"}},
        {"SetSpace box page", {"OnModifyObjectAttributes box"}},
        {"SetObjectLayer box Walls", {"OnModifyObjectAttributes box"}},
        {"SetMaterialSource box parent", {"OnModifyObjectAttributes box"}},
        {"SetObjectMaterial box Blue", {"OnModifyObjectAttributes box"}},
        {"AddToGroup box G", {"OnModifyObjectAttributes box"}},
        {"SetMapping box default 1 Planar", {"OnModifyObjectAttributes box"}},
        {"SetModifier box edgeSoftening softening=0.5", {"OnModifyObjectAttributes box"}},
        {"RemoveModifier box edgeSoftening", {"OnModifyObjectAttributes box"}},
        {"UpdateMesh box analysis", {"OnUpdateObjectMesh box 2"}},
        {"Delete box", {"OnDeleteObject box"}},
        {"Undelete box", {"OnUnDeleteObject box"}},
        {"SetLayerMaterial Walls Red", {"LayerTableEvent 3 1 old"}},
        {"SetLayerVisible Walls off", {"LayerTableEvent 3 1 old"}},
        {"SetLayerModelVisible Walls off", {"LayerTableEvent 3 1 old"}},
        {"AddLayer Doors Walls", {"LayerTableEvent 0 2 -"}},
        {"SetCurrentLayer Doors", {"LayerTableEvent 5 2 -"}},
        {"Move seat 0 0 1", {"OnDeleteObject seat", "OnAddObject seat", "InstanceDefinitionTableEvent 3 0 old"}},
        {"Move chair 0 0 1", {"OnReplaceObject chair chair", "OnDeleteObject chair", "OnAddObject chair"}},
        {"RenameBlock Chair Stool", {"InstanceDefinitionTableEvent 3 0 old"}},
        {"SetMaterialColor Red 0 255 0", {"MaterialTableEvent 3 0 old"}},
        {"SetMappingRepeat Planar 2 3", {"TextureMappingTableEvent 3 0 old"}},
        {"SetGroupHidden G on", {"GroupTableEvent 3 0 old"}},
        {"SetLightOn lamp off", {"LightTableEvent 3 0 old"}},
        {"SetActiveView Top", {"OnSetActiveView Top"}},
        {"SetActiveView none", {"OnSetActiveView -"}},
        {"SetUnits feet", {"OnDocumentPropertiesChanged"}},
        {"Purge box", {"OnPurgeObject box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        watcher.clear();
        EXPECT_TRUE(run(c.command)) << printed;
        // The command name is the text before the first space, e.g. "Move box 1 0 0" gives "Move".
        // The expected list wraps the case's notifications in "OnBeginCommand Move" and
        // "OnEndCommand Move 0".
        const std::string name = c.command.substr(0, c.command.find(' '));
        std::vector<std::string> expected{"OnBeginCommand " + name};
        expected.insert(expected.end(), c.notifications.begin(), c.notifications.end());
        expected.push_back("OnEndCommand " + name + " 0");
        EXPECT_THAT(watcher.lines(), ElementsAreArray(expected));
    }
    // After SetLayerMaterial Walls Red, layer 1 points at material 0, Red's index.
    EXPECT_TRUE(doc().m_layer_table[1].RenderMaterialIndex() == 0);
    EXPECT_EQ(doc().ModelUnits().UnitSystem(), ON::LengthUnitSystem::Feet);
}

TEST_F(DocumentCommandsTest, MistakesAreRefusedWithAMessageAndEndTheCommandWithFailure)
{
    struct Case {
        const char* command;
        const char* message;
    };
    // A refused command must print a message containing this text and end with result 3, with no
    // events in between.
    const Case cases[] = {
        {"Move nothing 1 0 0", "There is no object \"nothing\"."},
        {"Move twin 1 0 0", "2 objects are named \"twin\"; name one by its id."},
        {"Move box 1 0", "Usage: Move OBJ DX DY DZ"},
        {"Move box 1 0 x", "\"x\" is not a number."},
        {"SetObjectLayer box 7", "There is no layer with index 7."},
        {"SetSpace box nowhere", "\"nowhere\" is not a space (none, model, page)."},
        {"DeleteLayer Default", "layer \"Default\" is the current layer"},
        {"DeleteBlock Chair", "block definition \"Chair\" is in use"},
        {"Purge lamp", "lights are deleted, not purged"},
        {"Open /nonexistent/scene.json", "/nonexistent/scene.json: cannot read the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        watcher.clear();
        printed.clear();
        EXPECT_FALSE(run(c.command));
        EXPECT_THAT(printed, HasSubstr(c.message));
        // Same name extraction as above, through std::string because the case holds a C string.
        const std::string name = std::string(c.command).substr(0, std::string(c.command).find(' '));
        EXPECT_THAT(watcher.lines(), ElementsAre("OnBeginCommand " + name, "OnEndCommand " + name + " 3"));
    }
}

// Colour, transparency and a texture's file of each kind of render material: the linked table
// entry follows and is told of with its old settings.
TEST_F(DocumentCommandsTest, EditRenderMaterialChangesTheMaterialAndItsTableEntry)
{
    TempDir folder("render_material");
    writeText(folder / "old.png", "png");
    writeText(folder / "new.png", "png");
    using Usage = CRhRdkMaterial::ChildSlotUsage;
    DocumentBuilder build(doc());
    build.renderMaterial(L"Basic", RenderMaterialKind::basic)
        .texture(Usage::Diffuse, {pathWide(folder / "old.png")})
        .renderMaterial(L"Pbr", RenderMaterialKind::physicallyBased)
        .renderMaterial(L"Plain", RenderMaterialKind::plain)
        .done();
    // For each material kind, one run chains two edits with ";". The first names the material and
    // the second uses its instance id, so both lookups are exercised.
    for (const std::string name : {"Basic", "Pbr", "Plain"}) {
        SCOPED_TRACE(name);
        const std::wstring wide = ON_wString(name.c_str()).str();
        const int index = build.materialIndex(wide);
        const std::string id = idText(build.rdkMaterial(wide).InstanceId());
        watcher.clear();
        ASSERT_TRUE(run("EditRenderMaterial " + name + " color 10 20 30; EditRenderMaterial " + id +
                        " transparency 0.25"))
            << printed;
        // The same table event is expected for both edits, at that material's table index.
        const std::string event = "MaterialTableEvent 3 " + std::to_string(index) + " old";
        EXPECT_THAT(watcher.lines(),
                    ElementsAre("OnBeginCommand EditRenderMaterial", event, "OnEndCommand EditRenderMaterial 0",
                                "OnBeginCommand EditRenderMaterial", event, "OnEndCommand EditRenderMaterial 0"));
        // Each event holds the settings from before its own edit. The first shows the built grey
        // of 128,128,128. The second shows the first edit's 10,20,30 with transparency still 0.
        EXPECT_EQ(watcher.all()[1].oldMaterial.value().Diffuse(), ON_Color(128, 128, 128));
        EXPECT_EQ(watcher.all()[4].oldMaterial.value().Diffuse(), ON_Color(10, 20, 30));
        EXPECT_EQ(watcher.all()[4].oldMaterial.value().Transparency(), 0.0);
        // The render material itself is converted and checked, then its table entry, so both must
        // carry the edit.
        ON_Material converted;
        build.rdkMaterial(wide).ToOnMaterial(converted);
        EXPECT_EQ(converted.Diffuse(), ON_Color(10, 20, 30));
        EXPECT_DOUBLE_EQ(converted.Transparency(), 0.25);
        EXPECT_EQ(doc().m_material_table[index].Diffuse(), ON_Color(10, 20, 30));
        EXPECT_DOUBLE_EQ(doc().m_material_table[index].Transparency(), 0.25);
    }

    // The quoted path replaces the diffuse texture; the check covers both the render material's
    // texture and the table entry's bitmap texture.
    ASSERT_TRUE(run("EditRenderMaterial Basic texture diffuse \"" + pathText(folder / "new.png") + "\"")) << printed;
    const auto* texture = dynamic_cast<const CRhRdkTexture*>(build.rdkMaterial(L"Basic").GetTextureForUsage(Usage::Diffuse));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Filename(), ON_wString(pathWide(folder / "new.png")));
    const ON_Material& entry = doc().m_material_table[build.materialIndex(L"Basic")];
    // With a null file name, FindTexture matches the first bitmap texture; a negative result means
    // none.
    const int found = entry.FindTexture(nullptr, ON_Texture::TYPE::bitmap_texture);
    ASSERT_GE(found, 0);
    EXPECT_EQ(entry.m_textures[found].m_image_file_reference.FullPath(), ON_wString(pathWide(folder / "new.png")));
}

TEST_F(DocumentCommandsTest, EditRenderMaterialRefusesMistakesAndChangesNothing)
{
    TempDir folder("render_material_mistakes");
    writeText(folder / "old.png", "png");
    using Usage = CRhRdkMaterial::ChildSlotUsage;
    // "Twin" is added twice for the ambiguity case. Brick gets a diffuse texture but nothing in
    // its bump slot.
    DocumentBuilder(doc())
        .renderMaterial(L"Brick")
        .texture(Usage::Diffuse, {pathWide(folder / "old.png")})
        .renderMaterial(L"Twin")
        .renderMaterial(L"Twin")
        .done();
    const std::string missing = pathText(folder / "missing.png");
    struct Case {
        std::string command;
        std::string message;
    };
    // A fresh random id matches no material, and the default material's id is refused outright.
    const Case cases[] = {
        {"EditRenderMaterial Stone color 1 2 3", "There is no render material \"Stone\"."},
        {"EditRenderMaterial " + idText(ON_CreateUuid()) + " color 1 2 3", "There is no render material"},
        {"EditRenderMaterial " + idText(uuidDefaultMaterialInstance) + " color 1 2 3",
         "The default material cannot be changed."},
        {"EditRenderMaterial Twin color 1 2 3", "2 render materials are named \"Twin\"; name one by its id."},
        {"EditRenderMaterial Brick color 1 2 300", "A colour component is 0..255, not \"300\"."},
        {"EditRenderMaterial Brick color 1 2", "Usage: EditRenderMaterial MATERIAL color RED GREEN BLUE"},
        {"EditRenderMaterial Brick transparency 1.5", "The transparency is a number from 0 to 1."},
        {"EditRenderMaterial Brick transparency half", "The transparency is a number from 0 to 1."},
        {"EditRenderMaterial Brick shine 1", "\"shine\" is not a render material setting (color, transparency, texture)."},
        {"EditRenderMaterial Brick texture diffuse \"" + missing + "\"", "There is no file \"" + missing + "\"."},
        {"EditRenderMaterial Brick texture bump \"" + pathText(folder / "old.png") + "\"",
         "Render material \"Brick\" has no texture in its bump slot."},
        {"EditRenderMaterial Brick texture skin x.png", "\"skin\" is not a texture slot"},
    };
    // The scene is dumped once and compared after each refused command, so any partial change
    // would show.
    const std::string before = sceneJson(doc()).dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        watcher.clear();
        printed.clear();
        EXPECT_FALSE(run(c.command));
        EXPECT_THAT(printed, HasSubstr(c.message));
        EXPECT_THAT(watcher.lines(),
                    ElementsAre("OnBeginCommand EditRenderMaterial", "OnEndCommand EditRenderMaterial 3"));
        EXPECT_EQ(sceneJson(doc()).dump(), before);
    }
}

TEST_F(DocumentCommandsTest, FragmentFilesAddObjectsBlocksAndNewGeometry)
{
    TempDir folder("fragments");
    // cube.json adds a mesh on layer 1 and a directional light. bar.json is one curve, used both
    // as a new Chair member and as a new block. quad.json holds one quad face to replace box's
    // mesh.
    writeText(folder / "cube.json",
              R"({"objects": [{"kind": "mesh", "name": "added", "layer": 1, "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}],
                  "lights": [{"name": "sun", "style": "directional", "direction": [0, 0, -1]}]})");
    writeText(folder / "bar.json",
              R"({"objects": [{"kind": "curve", "name": "bar", "points": [[0,0,0],[0,0,1]]}]})");
    writeText(folder / "quad.json",
              R"({"objects": [{"kind": "mesh", "mesh": {"vertices": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]], "faces": [[0,1,2,3]]}}]})");
    ASSERT_TRUE(run("AddObjects " + pathText(folder / "cube.json"))) << printed;
    ASSERT_TRUE(run("AddBlockMember Chair " + pathText(folder / "bar.json"))) << printed;
    ASSERT_TRUE(run("AddBlock Frame " + pathText(folder / "bar.json"))) << printed;
    ASSERT_TRUE(run("SetMesh box " + pathText(folder / "quad.json"))) << printed;
    // The new light is reported at index 1 after lamp at 0. AddBlockMember changes definition 0
    // (Chair). AddBlock creates definition 1.
    EXPECT_THAT(watcher.lines(),
                ElementsAre("OnBeginCommand AddObjects", "OnAddObject added", "LightTableEvent 0 1 -",
                            "OnEndCommand AddObjects 0", "OnBeginCommand AddBlockMember", "OnAddObject bar",
                            "InstanceDefinitionTableEvent 3 0 old", "OnEndCommand AddBlockMember 0",
                            "OnBeginCommand AddBlock", "InstanceDefinitionTableEvent 0 1 -", "OnEndCommand AddBlock 0",
                            "OnBeginCommand SetMesh", "OnReplaceObject box box", "OnDeleteObject box",
                            "OnAddObject box", "OnEndCommand SetMesh 0"));
    EXPECT_EQ(named(L"added").Attributes().m_layer_index, 1);
    EXPECT_EQ(static_cast<const CRhinoMeshObject&>(named(L"box")).Mesh()->QuadCount(), 1);
    // Chair now holds seat and bar, hence 2.
    EXPECT_EQ(doc().m_instance_definition_table[0]->ObjectCount(), 2);

    printed.clear();
    // bar.json holds a curve while box is a mesh, so SetMesh refuses it.
    EXPECT_FALSE(run("SetMesh box " + pathText(folder / "bar.json")));
    EXPECT_THAT(printed, HasSubstr("The new geometry is not of the object's kind."));
}

TEST_F(DocumentCommandsTest, SavedScriptWorkCanBeOpenedAgain)
{
    TempDir folder("commands");
    const auto scene = pathText(folder / "scene.json");
    // One run renames, selects Walls in the layer manager, saves, starts a new document and
    // reopens the file. The checks then show that the name and the one selected layer came back.
    ASSERT_TRUE(run("Rename box cube; SetLayerManager Walls; SaveAs \"" + scene + "\"; New; Open \"" + scene + "\""))
        << printed;
    EXPECT_NO_THROW(named(L"cube"));
    ON_SimpleArray<int> selected;
    EXPECT_EQ(RhinoLayerManagerSelectedLayers(doc(), selected), 1);
    ASSERT_TRUE(run("SetLayerManager hidden"));
    // The test expects -1 once the layer manager is hidden.
    EXPECT_EQ(RhinoLayerManagerSelectedLayers(doc(), selected), -1);
    ASSERT_TRUE(run("Close"));
    printed.clear();
    // After Close there is no active document, so even a simple edit is refused.
    EXPECT_FALSE(run("AddLayer Late"));
    EXPECT_THAT(printed, HasSubstr("There is no document."));
}

TEST(RhinohostDocument, DocOpensTheSceneAndABadOneIsReportedWhileTheHostGoesOn)
{
    TempDir folder("rhinohost_doc");
    writeText(folder / "good.json",
              R"({"rhinohostScene": 1, "objects": [{"kind": "curve", "name": "c", "points": [[0,0,0],[1,1,1]]}]})");
    writeText(folder / "bad.json", "{\"rhinohostScene\": 1,\n \"objects\": [{\"kind\": \"teapot\"}]}");
    // The host runs as a separate process with a plugin path that does not exist, so only its own
    // commands are available.
    const auto host = binaryFolder() / "rhinohost";
    const ProcessResult good = runProcess(
        host, {"--plugin", "/nonexistent.rhp", "--doc", pathText(folder / "good.json"), "--run",
               "Move c 1 0 0; SaveAs " + pathText(folder / "out.json")});
    EXPECT_TRUE(std::filesystem::exists(folder / "out.json")) << good.out;

    const ProcessResult bad = runProcess(host, {"--plugin", "/nonexistent.rhp", "--doc", pathText(folder / "bad.json"),
                                                "--run", "AddLayer Still; SaveAs " + pathText(folder / "after.json")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_THAT(bad.out, HasSubstr("bad.json:2: objects/0/kind: \"teapot\" is not one of \"mesh\", \"brep\""));
    EXPECT_TRUE(std::filesystem::exists(folder / "after.json")) << bad.out;
}

// A script edits a render material of an opened scene; the saved scene holds the new colour and
// texture file in the render material and in its table entry.
TEST(RhinohostDocument, EditRenderMaterialInAScript)
{
    TempDir folder("rhinohost_render_material");
    writeText(folder / "old.png", "png");
    writeText(folder / "new.png", "png");
    {
        // The scene is built in its own document and written to a file, and that document is
        // released before the host process reads the file.
        CRhinoDoc doc;
        DocumentBuilder(doc)
            .renderMaterial(L"Brick")
            .texture(CRhRdkMaterial::ChildSlotUsage::Diffuse, {pathWide(folder / "old.png")})
            .mesh(L"wall")
            .withMaterial(L"Brick")
            .done();
        writeSceneFile(doc, folder / "scene.json");
    }
    // The texture edit here names no slot; the test expects the material's first texture child to
    // take the new file.
    const ProcessResult result = runProcess(
        binaryFolder() / "rhinohost",
        {"--plugin", "/nonexistent.rhp", "--doc", pathText(folder / "scene.json"), "--run",
         "EditRenderMaterial Brick color 10 20 30; EditRenderMaterial Brick texture \"" +
             pathText(folder / "new.png") + "\"; SaveAs \"" + pathText(folder / "out.json") + "\""});
    std::ifstream in(folder / "out.json");
    ASSERT_TRUE(in) << result.out;
    const nlohmann::json scene = nlohmann::json::parse(in);
    // The saved scene is checked in two places: the render content's material and the plain
    // materials table, including its texture file.
    const nlohmann::json& brick = scene["renderContent"]["materials"][0];
    EXPECT_EQ(brick["diffuse"], nlohmann::json({10, 20, 30}));
    EXPECT_EQ(brick["children"][0]["content"]["file"], pathText(folder / "new.png"));
    EXPECT_EQ(scene["materials"][0]["diffuse"], nlohmann::json({10, 20, 30}));
    EXPECT_EQ(scene["renderContent"]["tableMaterials"][0]["textures"][0]["file"], pathText(folder / "new.png"));
}
