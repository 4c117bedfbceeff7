// The export command through rhinohost, answered by a script.
#include <fstream>
#include <iterator>

#include "SyncScenario.h"

namespace {

using nlohmann::json;

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json click(const std::string& control) { return {{"kind", "CDialog"}, {"answer", "IDOK"}, {"text", control}}; }

TEST_F(SyncScenario, AnExportStoppedInTheDialogLeavesNoLogLineAndNoEvent)
{
    const std::vector<std::vector<json>> scripts = {
        // The dialog's close box.
        {{{"kind", "CDialog"}, {"answer", "IDCANCEL"}}},
        // The file dialog cancelled, and a script that does not answer it.
        {click("Export All"), click("Export"), {{"kind", "wxFileDialog"}, {"answer", "IDCANCEL"}}},
        {click("Export All"), click("Export")},
    };
    std::ofstream(dir / "box.json")
        << R"({"objects": [{"kind": "mesh", "name": "box", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}]})";
    for (const auto& answers : scripts) {
        const auto r = run({.commands = "AddObjects " + (dir / "box.json").string() + "; Q7TidelinkExport",
                            .answers = answers});
        EXPECT_EQ(r.process.exitCode, 0) << r.process.out << r.process.err;
        for (const auto& e : r.events)
            EXPECT_NE(e.event, "S_export");
        EXPECT_EQ(fileText(dir / "logs" / "rhino.log").find("ExportMode:"), std::string::npos) << answers.size();
        EXPECT_EQ(r.printed(), std::vector<std::string>{}) << answers.size();
    }
}

} // namespace
