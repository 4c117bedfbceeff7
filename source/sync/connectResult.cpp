#include "connectResult.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "Q7Plugin.h"
#include "common/q7CommandLine.h"
#include "common/q7PlugInAccess.h"
#include "common/q7TextConversion.h"
#include "common/stdpaths.h"
#include "logging/q7Logging.h"
#include "rhinoSdk.h"
#include "shlobj.h"

namespace {

constexpr LANGID kChinesePrc = 2052;

struct CodeMessage {
    const wchar_t* chinese;
    const wchar_t* english; // null: no box on English systems
    UINT flags;
};

// Indexed by result code 1 to 9.
const CodeMessage kMessages[] = {
    {L"启动Q7渲染器失败! 未能找到Q7渲染器安装路径。点击\"确定\"手动指定安装目录。",
     L"Failed to start the V7 Ireduz! Failed to find the V7 Ireduz installation path. Click OK to manually "
     L"specify the installation directory.",
     MB_OKCANCEL},
    {L"未开启Q7渲染器", L"The V7 Ireduz is not opening", MB_OK},
    {L"版本不支持", L"Please install the latest version of V7 Ireduz", MB_OK},
    {L"渲染器正在工作中,请稍后重试",
     L"Please retry after exit rendering mode or finish the rendering within V7 Ireduz", MB_OK},
    {L"渲染器正在升级,请升级完成后重试", L"Please retry after V7 Ireduz finish update", MB_OK},
    {L"用户取消", nullptr, MB_OK},
    {L"请先启动Q7渲染器到欢迎页后重新联动", L"Please launch V7 Ireduz manually then sync again", MB_OK},
    {L"网络错误", L"Network error, please check the status of network connection", MB_OK},
    {L"与Q7渲染器的模型关联已断开", L"Q7The model association with the V7 Ireduz has been broken", MB_OK},
};

bool chinese() { return GetSystemDefaultLangID() == kChinesePrc; }

// The folder the user picked in the shell's folder browser; empty when none.
std::wstring browseForFolder()
{
    BROWSEINFOW info{};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;
    info.lpszTitle = L"Choose V7 Ireduz install path:";
    info.ulFlags = BIF_RETURNFSANCESTORS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item)
        return {};
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(item, path))
        path[0] = L'\0';
    CoTaskMemFree(item);
    return path;
}

} // namespace

int hostMessageBox(const wchar_t* text, const wchar_t* title, UINT flags)
{
#if Q7_RHINO_VERSION >= 8
    const std::wstring caption = std::wstring(L"Rhinoceros 8 ") + title;
    return MessageBoxW(RhinoApp().MainWnd(), text, caption.c_str(), flags);
#else
    return RhinoMessageBox(text, title, flags);
#endif
}

bool showConnectResult(int code)
{
    if (code == ConnectOk)
        return true;
    if (code < ConnectRendererNotFound || code > ConnectModelLinkBroken)
        return false;
    const CodeMessage& message = kMessages[code - 1];
    const wchar_t* text = chinese() ? message.chinese : message.english;
    if (!text)
        return false;
    const int answer = hostMessageBox(text, L"error", message.flags);
    if (code == ConnectRendererNotFound && answer == IDOK && chooseRendererFolder()) {
        hostMessageBox(chinese() ? L"成功指定安装目录。请重试。"
                                 : L"The installation directory was successfully specified. Please try again.",
                       L"", MB_OK);
    }
    return false;
}

bool chooseRendererFolder()
{
    for (;;) {
        const std::wstring path = browseForFolder();
        if (path.empty())
            return false;
        if (!SetQ7RenderPath(path.c_str())) {
            RhinoMessageBox(chinese() ? L"此安装路径不正确!" : L"This path is incorrect!", L"error", MB_OK);
            continue;
        }
        // Nothing in the plug-in reads the file back; it is written for the renderer's own tools.
        const std::filesystem::path file =
            stdpaths::fromWide(getPlugInParentFolderPath()) / "q7_render_folder.strings";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << utf8FromWide(path);
        if (!out)
            Q7_LOG_WARN("cannot write {}", file.string());
        return true;
    }
}
