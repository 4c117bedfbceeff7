/*
 * Tests the material handler that collects textures. Each material is sent once per model under a
 * key derived from its name, each mesh names that key, and the diffuse texture is copied into the
 * model folder's textures directory. The fixture writes small files that begin with real image
 * signatures. exportMeshes puts one mesh per material, each in a node of its own, and reads back
 * the finished model. The tests cover renaming on clashing file names, which files count as
 * images, a file swapped after its check, missing textures, a model folder that cannot be made and
 * a copy that fails.
 */
#include "export/q7RhinoMtlHandlerCollectTexture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <utility>

#include <spdlog/sinks/base_sink.h>

#include "DocumentBuilder.h"
#include "ExportModel.h"
#include "IdentityMatrix.h"
#include "LogCapture.h"
#include "NamedPipe.h"
#include "Q7PluginTesting.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkFunctions.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;
using Usage = CRhRdkMaterial::ChildSlotUsage;

// Copies the UTF-8 bytes of a path into a std::string, so it compares with the paths written into
// properties and log lines.
std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Each call makes a new instance id, so two calls with the same name give two distinct materials.
// A diffuse texture is attached only when a path is given.
std::shared_ptr<CRhRdkBasicMaterial> material(const wchar_t* name, const fs::path& texture = {})
{
    auto m = std::make_shared<CRhRdkBasicMaterial>();
    m->SetInstanceId(ON_CreateId());
    m->SetInstanceName(name);
    if (!texture.empty()) {
        auto t = std::make_shared<CRhRdkTexture>();
        t->SetFilename(stdpaths::toWide(texture).c_str());
        m->SetTextureForUsage(Usage::Diffuse, t);
    }
    return m;
}

// Image files as far as the export looks: their signature, then a text of the test's.
std::string jpegBytes(const std::string& text) { return "\xFF\xD8\xFF\xE0" + text; }
std::string pngBytes(const std::string& text) { return "\x89PNG\r\n\x1a\n" + text; }

// Computing vertex normals keeps the exporter from logging its missing-normals warning, which
// tests that count log lines or expect no warnings would trip on.
ON_Mesh litTriangle()
{
    ON_Mesh mesh = triangle();
    mesh.ComputeVertexNormals();
    return mesh;
}

// Linear search by property name; returns null when the material has no such property, as expected
// of the default material's diffuse map.
const q7wire::PropertyValue* property(const q7wire::MaterialState& m, const std::string& name)
{
    for (const auto& p : m.properties)
        if (p.name == name)
            return &p.value;
    return nullptr;
}

class MtlHandlerTest : public ::testing::Test {
protected:
    // Every test gets a mesh object named "object" and three textures: two files both named
    // wood.jpg, in dir and dir/other, with different bytes, and stone.png.
    void SetUp() override
    {
        build.units(ON_UnitSystem::Meters).mesh(L"object", triangle());
        std::ofstream(dir / "wood.jpg", std::ios::binary) << jpegBytes("first wood");
        fs::create_directories(dir / "other");
        std::ofstream(dir / "other" / "wood.jpg", std::ios::binary) << jpegBytes("second wood");
        std::ofstream(dir / "stone.png", std::ios::binary) << pngBytes("stone");
    }

    // Adds one mesh per material into the model, each inside a node of its own.
    WrittenModel exportMeshes(const fs::path& folder, const std::vector<const CRhRdkMaterial*>& materials)
    {
        // A fresh model is started in the given folder on each call, so "once per model" restarts
        // with every call.
        auto model = startModel<Sub>(doc, folder);
        for (const CRhRdkMaterial* m : materials) {
            MaxBeginNode(model->session, L"node", kIdentity, true);
            ON_Mesh mesh = litTriangle();
            // The same document object is used for every mesh; only the material changes from one
            // node to the next.
            model->addMeshXform(build.object(L"object"), mesh, m, ON_Xform::IdentityTransformation);
            MaxEndNode(model->session);
        }
        return finishModel(*model, folder);
    }

    CRhinoDoc doc;
    DocumentBuilder build{doc};
    TempDir dir;
};

TEST_F(MtlHandlerTest, EachMaterialIsSentOncePerModelAndCopiedIntoEach)
{
    const auto stone = material(L"Walls/Stone", dir / "stone.png");
    // The journal records calls made to the plugin; it is enabled and cleared so that only these
    // two exports are counted.
    q7plugin::testing::setJournalEnabled(true);
    q7plugin::testing::clearJournal();
    const WrittenModel first = exportMeshes(dir / "a", {stone.get(), stone.get(), stone.get()});
    const WrittenModel second = exportMeshes(dir / "b", {stone.get()});
    size_t resets = 0;
    for (const auto& entry : q7plugin::testing::journal())
        resets += entry.function == "Q7ResetMaterial";
    q7plugin::testing::setJournalEnabled(false);

    EXPECT_EQ(resets, 2u);
    for (const WrittenModel* model : {&first, &second}) {
        ASSERT_EQ(model->materials.materials.size(), 1u);
        const q7wire::MaterialState& m = model->materials.materials[0];
        // The key starts with the material name, with its slash written as '@', followed by an
        // underscore and a suffix.
        EXPECT_EQ(m.key.rfind("Walls@Stone_", 0), 0u) << m.key;
        for (size_t i = 0; i < model->ops.size(); ++i)
            EXPECT_EQ(model->node(i).meshes->front().material, m.key);
        // The record keeps the source path; the copy lies in the model's folder.
        EXPECT_EQ(std::get<std::string>(*property(m, "Diffuse Map")), utf8(dir / "stone.png"));
    }
    EXPECT_EQ(readFileBytes(dir / "a" / "textures" / "stone.png"), pngBytes("stone"));
    EXPECT_EQ(readFileBytes(dir / "b" / "textures" / "stone.png"), pngBytes("stone"));
}

TEST_F(MtlHandlerTest, AMeshWithoutMaterialIsSentUnderTheEmptyKey)
{
    const WrittenModel model = exportMeshes(dir / "m", {nullptr});
    EXPECT_TRUE(model.materials.materials.empty());
    // No material record and no textures folder are made when the mesh has no material.
    EXPECT_EQ(model.node(0).meshes->front().material, "_0000");
    EXPECT_FALSE(fs::exists(dir / "m" / "textures"));
}

TEST_F(MtlHandlerTest, TheDocumentDefaultMaterialHasNoSettingsOfItsOwn)
{
    auto fallback = material(L"Default", dir / "stone.png");
    // Giving the material the document's default instance id replaces its name and key with fixed
    // values and drops its texture, so nothing is copied.
    fallback->SetInstanceId(uuidDefaultMaterialInstance);
    const WrittenModel model = exportMeshes(dir / "m", {fallback.get()});
    ASSERT_EQ(model.materials.materials.size(), 1u);
    const q7wire::MaterialState& m = model.materials.materials[0];
    EXPECT_EQ(std::get<std::string>(*property(m, "name")), "DefaultMaterial");
    EXPECT_EQ(std::get<std::string>(*property(m, "KeyForFurniture")), "_0000");
    EXPECT_EQ(property(m, "Diffuse Map"), nullptr);
    EXPECT_FALSE(fs::exists(dir / "m" / "textures"));
}

// The renderer finds textures by file name: every different file of one name is kept under a
// name of its own, which its material names; the same file, or the same bytes, share one copy.
TEST_F(MtlHandlerTest, TexturesOfOneNameAreKeptEachUnderANameOfItsOwn)
{
    for (const char* folder : {"copy", "upper", "more"})
        fs::create_directories(dir / folder);
    std::ofstream(dir / "copy" / "wood.jpg", std::ios::binary) << jpegBytes("first wood");
    std::ofstream(dir / "upper" / "WOOD.JPG", std::ios::binary) << jpegBytes("third wood");
    std::ofstream(dir / "more" / "wood_2.jpg", std::ios::binary) << jpegBytes("fourth wood");
    struct Case {
        const wchar_t* material;
        fs::path source;
        std::string reference; // the material's texture path
        std::string stored;    // the copy it names
    };
    // Trace: Oak stores wood.jpg under its own name and keeps its source path. Pine clashes with
    // different bytes and becomes wood_2.jpg. Birch is the same file and Ash has the same bytes,
    // so both share wood.jpg. Elm clashes regardless of case and becomes WOOD_3.JPG. Teak's own
    // name is already taken and it becomes wood_2_2.jpg.
    const Case cases[] = {
        {L"Oak", dir / "wood.jpg", utf8(dir / "wood.jpg"), jpegBytes("first wood")},
        {L"Pine", dir / "other" / "wood.jpg", "textures/wood_2.jpg", jpegBytes("second wood")},
        {L"Birch", dir / "wood.jpg", utf8(dir / "wood.jpg"), jpegBytes("first wood")},
        {L"Ash", dir / "copy" / "wood.jpg", utf8(dir / "copy" / "wood.jpg"), jpegBytes("first wood")},
        // Windows compares file names without case.
        {L"Elm", dir / "upper" / "WOOD.JPG", "textures/WOOD_3.JPG", jpegBytes("third wood")},
        {L"Teak", dir / "more" / "wood_2.jpg", "textures/wood_2_2.jpg", jpegBytes("fourth wood")},
    };
    std::vector<std::shared_ptr<CRhRdkBasicMaterial>> materials;
    std::vector<const CRhRdkMaterial*> used;
    for (const Case& c : cases) {
        materials.push_back(material(c.material, c.source));
        used.push_back(materials.back().get());
    }
    q7test::LogCapture log;
    const WrittenModel model = exportMeshes(dir / "m", used);

    ASSERT_EQ(model.materials.materials.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(utf8(c.source));
        const std::string reference = std::get<std::string>(*property(model.materials.materials[i], "Diffuse Map"));
        EXPECT_EQ(reference, c.reference);
        // Whichever form the reference takes, the text after its last slash is the stored file
        // name.
        const size_t slash = reference.find_last_of('/');
        EXPECT_EQ(readFileBytes(dir / "m" / "textures" / reference.substr(slash + 1)), c.stored);
    }
    std::set<std::string> stored;
    for (const auto& entry : fs::directory_iterator(dir / "m" / "textures"))
        stored.insert(utf8(entry.path().filename()));
    // Six materials leave four stored files.
    EXPECT_EQ(stored, (std::set<std::string>{"WOOD_3.JPG", "wood.jpg", "wood_2.jpg", "wood_2_2.jpg"}));
    // A renaming is logged at info level, and no line of the export is a warning.
    EXPECT_TRUE(log.contains("[info] Texture " + utf8(dir / "other" / "wood.jpg") +
                             " is stored as wood_2.jpg: another file of its name is in the model already"));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("[warning]"), std::string::npos) << line;
}

// A package is shared: of the files a document names as textures only regular files that are
// images go in (an image extension and, where the format has one, its signature; a link is
// followed to what it names). Anything else is left out with the warning of a missing texture.
TEST_F(MtlHandlerTest, OnlyRegularImageFilesArePacked)
{
    const fs::path in = dir / "in";
    // A directory named like an image, to be refused as not a regular file.
    fs::create_directories(in / "folder.png");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(in / name, std::ios::binary) << bytes;
    };
    write("private.txt", "a secret\n");
    // Restricts the text file to its owner; it is refused anyway for its extension.
    fs::permissions(in / "private.txt", fs::perms::owner_read | fs::perms::owner_write);
    write("notes.png", "just text\n");
    write("photo.jpg", jpegBytes("a photo"));
    // secret.png links to a text file and linked.jpg to a real photo; links are followed, so the
    // first is refused and the second packed.
    fs::create_symlink(in / "private.txt", in / "secret.png");
    fs::create_symlink(in / "photo.jpg", in / "linked.jpg");
    // A FIFO named like an image: opening it for reading with no writer would block, so it has to
    // be refused by its type.
    ASSERT_EQ(::mkfifo((in / "pipe.png").c_str(), 0600), 0);
    struct Case {
        std::string name; // of a file in "in", or an absolute path
        std::string bytes; // written unless empty
        bool packed;
    };
    // A case-insensitive extension passes (b.JPEG), the Targa case passes with any bytes, a PNG
    // named .jpg passes, and of the two .webp cases only the first is packed; an empty file and an
    // image without an extension are refused.
    const Case cases[] = {
        {"/etc/passwd", "", false},
        {"private.txt", "", false},
        {"notes.png", "", false},
        {"secret.png", "", false},
        {"pipe.png", "", false},
        {"folder.png", "", false},
        {"no extension", jpegBytes("x"), false},
        {"photo.jpg", "", true},
        {"linked.jpg", "", true},
        {"a.png", pngBytes("x"), true},
        {"b.JPEG", jpegBytes("x"), true},
        {"c.bmp", "BM....", true},
        {"d.gif", "GIF89a...", true},
        {"e.tif", std::string("II*\0", 4) + "...", true},
        {"f.tiff", std::string("MM\0*", 4) + "...", true},
        {"g.exr", "v/1\x01...", true},
        {"h.hdr", "#?RADIANCE\n", true},
        {"i.dds", "DDS ...", true},
        {"j.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {"k.tga", "no signature in Targa", true},
        {"png named jpg.jpg", pngBytes("x"), true},
        {"sound named webp.webp", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
        {"empty.png", "", false},
    };
    // Written here because the loop writes only non-empty byte strings.
    write("empty.png", "");
    std::vector<std::shared_ptr<CRhRdkBasicMaterial>> materials;
    std::vector<const CRhRdkMaterial*> used;
    for (const Case& c : cases) {
        // Absolute names are used as given; other names are taken from the folder "in".
        const fs::path source = c.name.front() == '/' ? fs::path(c.name) : in / c.name;
        if (!c.bytes.empty())
            write(c.name, c.bytes);
        materials.push_back(material(L"M", source));
        used.push_back(materials.back().get());
    }
    q7test::LogCapture log;
    exportMeshes(dir / "m", used);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = c.name.front() == '/' ? fs::path(c.name) : in / c.name;
        // A packed file keeps its source's file name under textures, and exactly the refused files
        // log the missing-texture warning.
        EXPECT_EQ(fs::exists(dir / "m" / "textures" / source.filename()), c.packed);
        EXPECT_EQ(log.contains("[warning] Texture " + utf8(source) + " cannot be read and is left out of the model"),
                  !c.packed);
    }
}

// Runs an action once, on the thread that logs it, at the first log line that holds a text.
class OnLogLine : public spdlog::sinks::base_sink<std::mutex> {
public:
    // text_ is the substring looked for and action_ the action to run once.
    OnLogLine(std::string text, std::function<void()> action) : text_(std::move(text)), action_(std::move(action)) {}

protected:
    // Matches the payload as a string_view; std::exchange empties action_ before calling it, so
    // later matching lines do nothing.
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        if (action_ && std::string_view(message.payload.data(), message.payload.size()).find(text_) != std::string::npos)
            std::exchange(action_, {})();
    }
    // Nothing is buffered, so there is nothing to flush.
    void flush_() override {}

private:
    std::string text_;
    std::function<void()> action_;
};

// The file checked is the file copied: a texture that gives its name to a named pipe after it was
// checked (here as the export says under which name it stores it) neither holds the export nor
// changes what the package carries.
TEST_F(MtlHandlerTest, ATextureSwappedForANamedPipeAfterItsCheckIsCopiedAsChecked)
{
    // other/wood.jpg clashes with wood.jpg, so the export logs "is stored as" for it after
    // checking the file and before copying it.
    const fs::path swapped = dir / "other" / "wood.jpg";
    // Swaps the checked file for a FIFO at the same path, between the check and the copy.
    auto sink = std::make_shared<OnLogLine>("is stored as", [&] {
        fs::remove(swapped);
        ASSERT_EQ(::mkfifo(swapped.c_str(), 0600), 0);
    });
    const auto previous = spdlog::default_logger();
    // The capturing sink becomes the default logger for the export only; the previous logger is
    // restored right after.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("q7plugin", sink));
    const auto oak = material(L"Oak", dir / "wood.jpg");
    const auto pine = material(L"Pine", swapped);
    WrittenModel model;
    // ended reports whether the export finished without waiting on the pipe at swapped.
    const bool ended = q7test::endsWithoutWaitingOn(swapped, [&] { model = exportMeshes(dir / "m", {oak.get(), pine.get()}); });
    spdlog::set_default_logger(previous);

    EXPECT_TRUE(ended) << "the export waited on the pipe";
    // Confirms that the swap did happen during the export.
    ASSERT_EQ(fs::status(swapped).type(), fs::file_type::fifo);
    ASSERT_EQ(model.materials.materials.size(), 2u);
    // The stored copy holds the bytes that were checked, not whatever the pipe would give.
    EXPECT_EQ(std::get<std::string>(*property(model.materials.materials[1], "Diffuse Map")), "textures/wood_2.jpg");
    EXPECT_EQ(readFileBytes(dir / "m" / "textures" / "wood_2.jpg"), jpegBytes("second wood"));
}

TEST_F(MtlHandlerTest, ATextureThatCannotBeFoundIsLeftOutWithAWarning)
{
    const auto lost = material(L"Lost", dir / "missing.png");
    q7test::LogCapture log;
    const WrittenModel model = exportMeshes(dir / "m", {lost.get()});
    // No textures folder is made, but the material is still sent.
    EXPECT_FALSE(fs::exists(dir / "m" / "textures"));
    EXPECT_TRUE(log.contains("[warning] Texture " + utf8(dir / "missing.png") + " cannot be read and is left out"));
    EXPECT_EQ(model.materials.materials.size(), 1u);
}

TEST_F(MtlHandlerTest, ATextureFolderThatCannotBeMadeCopiesNothing)
{
    // A regular file occupies the model folder's path, so nothing can be created under it.
    std::ofstream(dir / "blocked") << "a file where the model folder would be";
    const auto stone = material(L"Stone", dir / "stone.png");
    auto model = startModel<Sub>(doc, dir / "blocked");
    q7test::LogCapture log;
    MaxBeginNode(model->session, L"node", kIdentity, true);
    ON_Mesh mesh = litTriangle();
    model->addMeshXform(build.object(L"object"), mesh, stone.get(), ON_Xform::IdentityTransformation);
    MaxEndNode(model->session);
    // Exactly one line is logged, the warning, and no exception is thrown.
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.lines()[0], "[warning] 20 Not a directory\n");
    // The material still got a key from its name, so the mesh names it although nothing was
    // copied.
    EXPECT_EQ(model->getRdkMtlId(stone.get()).substr(0, 6), L"Stone_");
}

} // namespace

namespace {

// Through the scene walker: objects that share a render material send it once into each model,
// and their meshes name it.
TEST_F(MtlHandlerTest, ObjectsSharingAMaterialSendItOncePerModel)
{
    // The render material is registered in the document, and both table and chair use it.
    build.renderMaterial(L"Oak", RenderMaterialKind::plain)
        .texture(Usage::Diffuse, TextureSetup{stdpaths::toWide(dir / "wood.jpg")})
        .mesh(L"table", unitCube()).withMaterial(L"Oak")
        .mesh(L"chair", unitCube()).withMaterial(L"Oak");

    auto first = startModel<Sub>(doc, dir / "a");
    first->exportObject(build.object(L"table"));
    first->exportObject(build.object(L"chair"));
    const WrittenModel a = finishModel(*first, dir / "a");
    auto second = startModel<Sub>(doc, dir / "b");
    second->exportObject(build.object(L"chair"));
    const WrittenModel b = finishModel(*second, dir / "b");

    for (const WrittenModel* model : {&a, &b}) {
        ASSERT_EQ(model->materials.materials.size(), 1u);
        const std::string& key = model->materials.materials[0].key;
        EXPECT_EQ(key.rfind("Oak_", 0), 0u) << key;
        for (size_t i = 0; i < model->ops.size(); ++i)
            EXPECT_EQ(model->node(i).meshes->front().material, key);
    }
    // One node per exported object.
    EXPECT_EQ(a.ops.size(), 2u);
    // Both models hold their own copy of the texture.
    EXPECT_EQ(readFileBytes(dir / "a" / "textures" / "wood.jpg"), jpegBytes("first wood"));
    EXPECT_EQ(readFileBytes(dir / "b" / "textures" / "wood.jpg"), jpegBytes("first wood"));
}

} // namespace

namespace {

// A copy that fails ends the model with an error naming the texture, and removes nothing that
// was there before.
TEST_F(MtlHandlerTest, ACopyThatFailsThrowsAndKeepsWhatWasThere)
{
    // A directory at the copy's target path makes the copy fail.
    fs::create_directories(dir / "m" / "textures" / "wood.jpg");
    const auto oak = material(L"Oak", dir / "wood.jpg");
    auto model = startModel<Sub>(doc, dir / "m");
    MaxBeginNode(model->session, L"node", kIdentity, true);
    ON_Mesh mesh = litTriangle();
    try {
        model->addMeshXform(build.object(L"object"), mesh, oak.get(), ON_Xform::IdentityTransformation);
        // Reached only when addMeshXform returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message must begin with the source and destination paths.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to copy the texture " + utf8(dir / "wood.jpg") + " to " +
                                                  utf8(dir / "m" / "textures" / "wood.jpg"),
                                              0),
                  0u)
            << e.what();
    }
    // The node is closed after the failure so the session stays balanced.
    MaxEndNode(model->session);
    // The directory that was already there remains.
    EXPECT_TRUE(fs::is_directory(dir / "m" / "textures" / "wood.jpg"));
    // The material was neither sent nor stored.
    EXPECT_EQ(model->getRdkMtlId(oak.get()), L"_0000");
}

} // namespace
