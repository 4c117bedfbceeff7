/*
 * Tests the layout of one exported model folder: the text form of a product id and the info.json
 * built from it, how an instance transform is split into translation, rotation and scale, and how
 * writeModelFiles puts info.json, 1.q7Mesh and q7material.xml into a folder. The ModelFiles
 * fixture runs one small export into a session before each test, so every file test writes the
 * same one-node model. A FolderWatch records file events, which shows new files being created
 * under their own names and existing ones being replaced by a move. The error cases check that
 * each failure message names both the folder and the file.
 */
#include "export/packageLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "FolderWatch.h"
#include "TempDir.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"

namespace fs = std::filesystem;

namespace {

// Fixed id used by every test; its expected text is all lower case, while the folder name in the
// first file test is written in upper case.
const ON_UUID kId = {0x0123ABCD, 0x4F2A, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, so a missing
// file fails the comparison instead of throwing.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts from the identity so the translation column and the bottom row stay as in the identity,
// and copies only the nine arguments row by row into the upper-left 3x3 block.
ON_Xform rotation3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                     double m21, double m22)
{
    ON_Xform x = ON_Xform::IdentityTransformation;
    const double m[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            x[i][j] = m[i][j];
    return x;
}

} // namespace

TEST(GuidToString, IsTheHostsThirtySixCharacterText)
{
    // The same text appears whole inside infoJsonText, so the two functions must agree on the id
    // format.
    EXPECT_EQ(guidToString(kId), "0123abcd-4f2a-89ef-0123-456789abcdef");
    EXPECT_EQ(infoJsonText(kId), "{\"productId\": \"0123abcd-4f2a-89ef-0123-456789abcdef\"}");
}

struct QuaternionCase {
    const char* name;
    ON_Xform rotation;
    float w, x, y, z;
};

// Lets gtest print a failing case by its name instead of by its raw bytes.
void PrintTo(const QuaternionCase& c, std::ostream* os) { *os << c.name; }

class DecomposeInstanceRotation : public ::testing::TestWithParam<QuaternionCase> {};

// The scale argument affects only the translation, so it plays no part in the rotation compared
// here; each component is allowed an error of 1e-6.
TEST_P(DecomposeInstanceRotation, PicksTheLargestCandidateWithTiesToTheEarlierOne)
{
    const QuaternionCase& c = GetParam();
    const InstanceTransform t = decomposeInstanceXform(c.rotation, 100.0f);
    EXPECT_NEAR(t.rotation[0], c.w, 1e-6f);
    EXPECT_NEAR(t.rotation[1], c.x, 1e-6f);
    EXPECT_NEAR(t.rotation[2], c.y, 1e-6f);
    EXPECT_NEAR(t.rotation[3], c.z, 1e-6f);
}

constexpr float kHalfRoot2 = 0.70710678f;

// The expected components show the exporter's frame: a half turn about the host x axis lands in
// rotation[2] and one about y lands in rotation[1]. The tie cases pin which candidate wins when
// two are equal. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecomposeInstanceRotation,
    ::testing::Values(
        QuaternionCase{"identity_t", ON_Xform::IdentityTransformation, 1, 0, 0, 0},
        QuaternionCase{"half_turn_x_a", rotation3x3(1, 0, 0, 0, -1, 0, 0, 0, -1), 0, 0, -1, 0},
        QuaternionCase{"half_turn_y_b", rotation3x3(-1, 0, 0, 0, 1, 0, 0, 0, -1), 0, -1, 0, 0},
        QuaternionCase{"half_turn_z_c", rotation3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1), 0, 0, 0, 1},
        // t = c: the trace wins.
        QuaternionCase{"quarter_turn_z_tie_t_c", rotation3x3(0, -1, 0, 1, 0, 0, 0, 0, 1), kHalfRoot2, 0, 0, -kHalfRoot2},
        // t = a: the trace wins.
        QuaternionCase{"quarter_turn_x_tie_t_a", rotation3x3(1, 0, 0, 0, 0, -1, 0, 1, 0), kHalfRoot2, 0, kHalfRoot2, 0},
        // a = b: a wins.
        QuaternionCase{"half_turn_xy_tie_a_b", rotation3x3(0, 1, 0, 1, 0, 0, 0, 0, -1), 0, -kHalfRoot2, -kHalfRoot2, 0},
        // b = c: b wins.
        QuaternionCase{"half_turn_yz_tie_b_c", rotation3x3(-1, 0, 0, 0, 0, 1, 0, 1, 0), 0, -kHalfRoot2, 0, kHalfRoot2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DecomposeInstanceXform, ExchangesXAndYAndScalesTheTranslationOnly)
{
    // The product scales first and then translates, so the translation column stays (1, 2, 3) and
    // the diagonal is (2, 3, 4); the expected translation (2, 1, 3) times 2.54 and scale (3, 2, 4)
    // show x and y exchanged and only the translation multiplied by 2.54.
    const ON_Xform x = ON_Xform::TranslationTransformation(1, 2, 3) * ON_Xform::DiagonalTransformation(2, 3, 4);
    const InstanceTransform t = decomposeInstanceXform(x, 2.54f);
    EXPECT_FLOAT_EQ(t.translation[0], 2 * 2.54f);
    EXPECT_FLOAT_EQ(t.translation[1], 1 * 2.54f);
    EXPECT_FLOAT_EQ(t.translation[2], 3 * 2.54f);
    EXPECT_FLOAT_EQ(t.scale3D[0], 3.0f);
    EXPECT_FLOAT_EQ(t.scale3D[1], 2.0f);
    EXPECT_FLOAT_EQ(t.scale3D[2], 4.0f);
    EXPECT_FLOAT_EQ(t.rotation[0], 1.0f);
}

class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is created while the sync mode is 0, and the export then runs with mode 1;
        // the finished session holds one node named "node" with the identity matrix.
        int exportMode = 0;
        SetSyncMode(&exportMode);
        session = CreateSession();
        int syncMode = 1;
        SetSyncMode(&syncMode);
        ExportStart(session);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        MaxBeginNode(session, L"node", identity, true);
        MaxEndNode(session);
        ExportEnd(session);
    }
    void TearDown() override { DestroySession(session); }

    TempDir dir;
    SessionHandle session = nullptr;
};

TEST_F(ModelFiles, WritesTheThreeFilesIntoANewFolder)
{
    // Neither "a" nor the id folder exists yet, so writeModelFiles must create the parent chain as
    // well.
    const fs::path folder = dir / "a" / "0123ABCD-4F2A-89EF-0123-456789ABCDEF";
    writeModelFiles(session, folder, kId);

    EXPECT_EQ(readAll(folder / "info.json"), "{\"productId\": \"0123abcd-4f2a-89ef-0123-456789abcdef\"}");
    const std::string mesh = readAll(folder / "1.q7Mesh");
    const auto ops = q7wire::readMeshFile(mesh.data(), mesh.size());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(std::get<q7wire::NodeOp>(ops[0]).id, "node");
    EXPECT_EQ(q7wire::readMaterialFile(readAll(folder / "q7material.xml")).materials.size(), 0u);
    // The model has no materials, so no textures folder is made.
    EXPECT_FALSE(fs::exists(folder / "textures"));
}

TEST_F(ModelFiles, MakesNewFilesInPlaceAndReplacesExistingOnesWhole)
{
    // The export's folder is its own: each file is made under its name, none renamed into place.
    const fs::path folder = dir / "m";
    fs::create_directories(folder);
    FolderWatch watch(folder);
    writeModelFiles(session, folder, kId);
    EXPECT_EQ(watch.events(), (std::vector<std::string>{"create info.json", "create 1.q7Mesh", "create q7material.xml"}));

    // Files that are there already are replaced through a file beside them.
    writeModelFiles(session, folder, kId);
    // The events after the second write are compared by presence only, since a replace through a
    // neighbouring file also produces events for that temporary file.
    const std::vector<std::string> again = watch.events();
    for (const char* name : {"1.q7Mesh", "q7material.xml"})
        EXPECT_NE(std::find(again.begin(), again.end(), std::string("moved-to ") + name), again.end())
            << name << " in " << testing::PrintToString(again);
    // Reading the replaced mesh back checks that the move left a whole, readable file.
    EXPECT_EQ(q7wire::readMeshFile(readAll(folder / "1.q7Mesh").data(), readAll(folder / "1.q7Mesh").size()).size(), 1u);
}

TEST_F(ModelFiles, UsesAnExistingFolderAsItIs)
{
    fs::create_directories(dir / "m");
    std::ofstream(dir / "m" / "other.txt") << "kept";
    // The old info.json is longer than the new text, so an exact match afterwards shows the file
    // was truncated rather than overwritten in place.
    std::ofstream(dir / "m" / "info.json") << "a longer text than the new one, to be truncated";
    writeModelFiles(session, dir / "m", kId);
    EXPECT_EQ(readAll(dir / "m" / "other.txt"), "kept");
    EXPECT_EQ(readAll(dir / "m" / "info.json"), infoJsonText(kId));
}

TEST_F(ModelFiles, NamesTheFolderAndTheFileThatCouldNotBeWritten)
{
    struct Case {
        const char* name;
        const char* blocked;  // what stands in the way, relative to the model folder's parent
        bool blockAsFolder;
        const char* message;
    };
    const Case cases[] = {
        {"file_in_place_of_the_folder", "m", false, "Failed to create the model folder "},
        {"folder_under_a_file", "", false, "Failed to create the model folder "},
        {"info_json_is_a_folder", "m/info.json", true, "Failed to write info.json in the model folder "},
        {"mesh_file_is_a_folder", "m/1.q7Mesh", true, "Failed to write 1.q7Mesh in the model folder "},
        {"material_file_is_a_folder", "m/q7material.xml", true, "Failed to write q7material.xml in the model folder "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir local;
        fs::path folder = local / "m";
        // An empty blocked path puts a regular file named "file" where a directory is needed, so
        // the model folder lies beneath a file and cannot be created.
        if (std::string(c.blocked).empty()) {
            std::ofstream(local / "file") << "x";
            folder = local / "file" / "m";
        } else if (c.blockAsFolder) {
            fs::create_directories(local / c.blocked);
        } else {
            std::ofstream(local / c.blocked) << "x";
        }
        // Each case gets its own TempDir, so one case's obstacle never affects the next; reaching
        // the line after the write means no exception was thrown.
        try {
            writeModelFiles(session, folder, kId);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            // rfind at position 0 is a prefix test: the message must begin with the expected text
            // and also contain the folder path.
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
        }
    }
}
