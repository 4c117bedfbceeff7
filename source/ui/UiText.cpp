/*
 * Defines the plug-in's shared texts in two ways. Each plain pointer is set once, during the
 * library's dynamic initialization, by pick from the language flag read just above them, so it
 * stays fixed for the whole load. Each BilingualText pair keeps both forms and leaves the choice
 * to inSystemLanguage, which asks the system again on every call. Callers of the pointer texts see
 * a language change only at the next load; callers of the pairs follow it at once.
 */
#include "UiText.h"

#include "windows.h"

namespace {

// Chinese (PRC). Read once, when the library is attached: later changes of the system setting
// take effect at the next load.
const bool chinese = GetSystemDefaultLangID() == kChinesePrc;

// Not a constant expression here, because chinese is read at run time. Each text below is
// therefore set during dynamic initialization, in the order its definition appears in this file.
// The flag must stay defined above them: a text defined before it would read the flag while it is
// still zero-initialized and get the English form.
constexpr const wchar_t* pick(bool zh, const wchar_t* chineseText, const wchar_t* englishText)
{
    return zh ? chineseText : englishText;
}

} // namespace

// Asks the system on every call instead of using the load-time flag, so after the setting changes
// it can disagree with the forms the pointer texts were given.
bool systemLanguageIsChinese() { return GetSystemDefaultLangID() == kChinesePrc; }

const wchar_t* inSystemLanguage(const BilingualText& text)
{
    // Returns the stored pointer itself, with no copy. It refers to a string literal, which lives
    // for the whole program.
    return systemLanguageIsChinese() ? text.chinese : text.english;
}

const wchar_t* const txtExport = pick(chinese, L"导出", L"Export");
const wchar_t* const txtExportAll = pick(chinese, L"导出全部", L"Export All");
const wchar_t* const txtExportByLayer = pick(chinese, L"导出所选图层", L"Export by layer selection");
const wchar_t* const txtExportByObject = pick(chinese, L"导出所选物体", L"Export by object selection");
const wchar_t* const txtExportOptions = pick(chinese, L"导出选项", L"Export Options");
const wchar_t* const txtExportSettings = pick(chinese, L"导出设置", L"Export Settings");
const wchar_t* const txtExportSucceeded = pick(chinese, L"导出成功！", L"Export succeed!");
const wchar_t* const txtGroupOptions = pick(chinese, L"分组选项", L"Group Options");
const wchar_t* const txtKeepLayerStructure = pick(chinese, L"保留图层结构", L"Keep layer Structure");
// The layer count goes into {} through fmt; a count of 3 gives "3 layers".
const wchar_t* const txtLayers = pick(chinese, L"{}层", L"{} layers");
// The \r\n splits the text into two lines where it is shown.
const wchar_t* const txtNoLayerSelected =
    pick(chinese, L"当前图层管理器不可见或未选择图层！\r\n请在导出前，打开图层管理器并选择图层!",
         L"Layer manager window not visible or no layer has been selected!\r\nPlease open layer manager window and "
         L"select layers before export.");
const wchar_t* const txtNoObjectSelected = pick(chinese, L"当前没有物体被选中。请在选择物体后重试！",
                                                L"No objects has been selected. Please select objects and retry.");
const wchar_t* const txtNothingVisible =
    pick(chinese, L"导出失败：请确保至少有一个对象可见后重试。",
         L"Export failed：ensure at least one object is visible then retry.");
const wchar_t* const txtChooseExportMode = pick(chinese, L"请选择导出内容。", L"Choose what to export.");
// The reason goes into {}. The text is only known at run time, so callers must format it through
// fmt::runtime.
const wchar_t* const txtExportFailedBecause = pick(chinese, L"导出失败：{}", L"Export failed: {}");
const wchar_t* const txtMergeToParent = pick(chinese, L"图层内物件合并至父图层。", L"Merge layer objects to parent.");
const wchar_t* const txtKeepParent = pick(chinese, L"保留父图层和其内独立物件。", L"Keep parent layer and objects.");
const wchar_t* const txtKeepParentOuterChild =
    pick(chinese, L"保留父图层和最外子图层和其内独立物件。", L"Keep parent, outer child layer, and objects.");
const wchar_t* const txtRunRenderer = pick(chinese, L"启动Q7渲染器 ...", L"Run V7 Ireduz ...");
const wchar_t* const txtRendererTooOld =
    pick(chinese, L"当前 Q7渲染器 版本不支持 该版本的 Rhino 同步插件，请升级至 {} 及以上版本。",
         L"The current version of V7 Ireduz does not support current version of Rezod Iviv Uvizud, please upgrade "
         L"to version {} and above.");
const wchar_t* const txtLegacyTextureWarning =
    pick(chinese, L"同步方案后，贴图 UV 信息将会不一致，需要手动修复。",
         L"When sync project,the mapping UV information will be inconsistent and will need to be fixed manually.");
const wchar_t* const txtLegacyTextureDetail =
    pick(chinese, L"新 Rhino 插件优化了贴图 UV 的传输方案，同时将不再兼容以往插件（.10.1.0001 版本之前）同步的信息。",
         L"In the new version, the sync of texture mapping is improved. However, it will not be compatible with "
         L"earlier versions of Q7 Sync plugin (prior to version .10.1.0001)");
const wchar_t* const txtInformation = pick(chinese, L"提示", L"Information");
// printf-style placeholders. promptForUpdate fills them with swprintf_s, passing the latest
// version first and the current version second, both as wide strings. A translation that reordered
// the placeholders would swap the two versions.
const wchar_t* const txtNewVersion = pick(chinese, L" 发现新版: %s \n 当前版本: %s \n\n 点击“确定”前往官网下载",
                                          L" New version: %s \n Current version: %s \n\n Click OK to download.");
const wchar_t* const txtProcessingMaterial = pick(chinese, L"处理材质 ...", L"Processing material ...");
const wchar_t* const txtBuildingArchive = pick(chinese, L"正在生成Q7a...", L"Building Q7a...");

const BilingualText txtSaveFirst{L"请保存当前文件后重试", L"Please save current file and retry"};
const BilingualText txtNotConnected{L"未连接！请先连接Q7渲染器。", L"Not connected! Connect to V7 Ireduz first."};
const BilingualText txtRendererNotFound{
    L"启动Q7渲染器失败! 未能找到Q7渲染器安装路径。点击\"确定\"手动指定安装目录。",
    L"Failed to start the V7 Ireduz! Failed to find the V7 Ireduz installation path. Click OK to manually specify "
    L"the installation directory."};
const BilingualText txtRendererNotOpen{L"未开启Q7渲染器", L"The V7 Ireduz is not opening"};
const BilingualText txtVersionUnsupported{L"版本不支持", L"Please install the latest version of V7 Ireduz"};
const BilingualText txtRendererRendering{
    L"渲染器正在工作中,请稍后重试", L"Please retry after exit rendering mode or finish the rendering within V7 Ireduz"};
const BilingualText txtRendererUpdating{L"渲染器正在升级,请升级完成后重试", L"Please retry after V7 Ireduz finish update"};
// English systems are not told.
const BilingualText txtUserCancelled{L"用户取消", nullptr};
const BilingualText txtLaunchManually{L"请先启动Q7渲染器到欢迎页后重新联动", L"Please launch V7 Ireduz manually then sync again"};
const BilingualText txtNetworkError{L"网络错误", L"Network error, please check the status of network connection"};
const BilingualText txtModelLinkBroken{L"与Q7渲染器的模型关联已断开",
                                       L"Q7The model association with the V7 Ireduz has been broken"};
const BilingualText txtInstallFolderSet{L"成功指定安装目录。请重试。",
                                        L"The installation directory was successfully specified. Please try again."};
const BilingualText txtInstallFolderIncorrect{L"此安装路径不正确!", L"This path is incorrect!"};
// Works like txtExportFailedBecause, except that the caller first picks the form and then formats
// the reason into {}.
const BilingualText txtSyncFailedBecause{L"同步失败：{}", L"Sync failed: {}"};
const BilingualText txtSyncButton{L"同步", L"Sync"};
const BilingualText txtCancelButton{L"取消", L"Cancel"};
const BilingualText txtSettingsTitle{L"Rhino Q7 设置", L"Rhino Q7 Settings"};
const BilingualText txtCheckVersion{L"检测版本", L"CHECK VERSION"};
// buildSettingsPanel formats the installed version into this text.
const BilingualText txtCurrentVersion{L"当前版本: {}", L"Current version: {}"};
// The two placeholders are filled in order: onCheckVersion passes the latest version first, then
// the installed one.
const BilingualText txtNewerPlugInVersion{L"新的可获得Q7同步插件版本: {}\n当前的Q7同步插件版本: {}",
                                          L"Latest Q7 Sync Version Available: {}\nCurrent Q7 Sync Version: {}"};
const BilingualText txtNewestAlready{L"已经是最新版本: {}", L"This is already the newest version: {}"};
