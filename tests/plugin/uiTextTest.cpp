// Run once per system language (Q7_SYSTEM_LANGID): the texts were bound when the objects were
// initialised, before main.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <fmt/format.h>
#include <fmt/xchar.h>

#include "ui/UiText.h"
#include "winSim.h"

namespace {

// The language the process started with, as the texts saw it.
bool startedChinese()
{
    // Any value other than 2052, including an unset variable, counts as English.
    const char* id = std::getenv("Q7_SYSTEM_LANGID");
    return id && std::string(id) == "2052";
}

// One row per text: bound is what the text variable points to now, and english and chinese are the
// two forms it may hold.
struct Text {
    const char* name;
    const wchar_t* bound;
    const wchar_t* english;
    const wchar_t* chinese;
};

// Compares contents with EXPECT_STREQ, so a text bound to the wrong language fails and reports the
// text's name.
TEST(UiText, EveryTextTakesTheFormOfTheSystemLanguageAtLoad)
{
    const bool chinese = startedChinese();
    // Placeholders differ between texts: txtLayers and txtRendererTooOld hold {} for fmt, while
    // txtNewVersion holds two %s. Each text has to be filled by the matching kind of formatter.
    const Text texts[] = {
        {"txtExport", txtExport, L"Export", L"导出"},
        {"txtExportAll", txtExportAll, L"Export All", L"导出全部"},
        {"txtExportByLayer", txtExportByLayer, L"Export by layer selection", L"导出所选图层"},
        {"txtExportByObject", txtExportByObject, L"Export by object selection", L"导出所选物体"},
        {"txtExportOptions", txtExportOptions, L"Export Options", L"导出选项"},
        {"txtExportSettings", txtExportSettings, L"Export Settings", L"导出设置"},
        {"txtExportSucceeded", txtExportSucceeded, L"Export succeed!", L"导出成功！"},
        {"txtGroupOptions", txtGroupOptions, L"Group Options", L"分组选项"},
        {"txtKeepLayerStructure", txtKeepLayerStructure, L"Keep layer Structure", L"保留图层结构"},
        {"txtLayers", txtLayers, L"{} layers", L"{}层"},
        {"txtNoLayerSelected", txtNoLayerSelected, L"Layer manager window not visible or no layer has been selected!\r\nPlease open layer manager window and select layers before export.", L"当前图层管理器不可见或未选择图层！\r\n请在导出前，打开图层管理器并选择图层!"},
        {"txtNoObjectSelected", txtNoObjectSelected, L"No objects has been selected. Please select objects and retry.", L"当前没有物体被选中。请在选择物体后重试！"},
        {"txtNothingVisible", txtNothingVisible, L"Export failed：ensure at least one object is visible then retry.", L"导出失败：请确保至少有一个对象可见后重试。"},
        {"txtMergeToParent", txtMergeToParent, L"Merge layer objects to parent.", L"图层内物件合并至父图层。"},
        {"txtKeepParent", txtKeepParent, L"Keep parent layer and objects.", L"保留父图层和其内独立物件。"},
        {"txtKeepParentOuterChild", txtKeepParentOuterChild, L"Keep parent, outer child layer, and objects.", L"保留父图层和最外子图层和其内独立物件。"},
        {"txtRunRenderer", txtRunRenderer, L"Run V7 Ireduz ...", L"启动Q7渲染器 ..."},
        {"txtRendererTooOld", txtRendererTooOld, L"The current version of V7 Ireduz does not support current version of Rezod Iviv Uvizud, please upgrade to version {} and above.", L"当前 Q7渲染器 版本不支持 该版本的 Rhino 同步插件，请升级至 {} 及以上版本。"},
        {"txtLegacyTextureWarning", txtLegacyTextureWarning, L"When sync project,the mapping UV information will be inconsistent and will need to be fixed manually.", L"同步方案后，贴图 UV 信息将会不一致，需要手动修复。"},
        {"txtLegacyTextureDetail", txtLegacyTextureDetail, L"In the new version, the sync of texture mapping is improved. However, it will not be compatible with earlier versions of Q7 Sync plugin (prior to version .10.1.0001)", L"新 Rhino 插件优化了贴图 UV 的传输方案，同时将不再兼容以往插件（.10.1.0001 版本之前）同步的信息。"},
        {"txtInformation", txtInformation, L"Information", L"提示"},
        {"txtNewVersion", txtNewVersion, L" New version: %s \n Current version: %s \n\n Click OK to download.", L" 发现新版: %s \n 当前版本: %s \n\n 点击“确定”前往官网下载"},
        {"txtProcessingMaterial", txtProcessingMaterial, L"Processing material ...", L"处理材质 ..."},
        {"txtBuildingArchive", txtBuildingArchive, L"Building Q7a...", L"正在生成Q7a..."},
    };
    // Chooses one expected column for the whole table, so every text must follow the same starting
    // language.
    for (const Text& t : texts)
        EXPECT_STREQ(t.bound, chinese ? t.chinese : t.english) << t.name;

    // A later change of the system setting changes nothing until the next load.
    winsim::setSystemDefaultLangID(chinese ? 1033 : 2052);
    // txtExport stands for all the texts: read again after the change, it must still hold its
    // starting form.
    EXPECT_STREQ(txtExport, chinese ? L"导出" : L"Export");
}

TEST(UiText, LayersPlaceholderTakesTheNumber)
{
    const bool chinese = startedChinese();
    // fmt::runtime is needed because txtLayers is a wide string known only at run time. Its {}
    // takes the count in both language forms.
    EXPECT_EQ(fmt::format(fmt::runtime(txtLayers), 2), chinese ? L"2层" : L"2 layers");
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Runs every test in this one process, which started under one language, so covering both
    // forms takes two runs with different Q7_SYSTEM_LANGID.
    return RUN_ALL_TESTS();
}
