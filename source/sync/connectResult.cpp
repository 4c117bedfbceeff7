/*
 * Turns the renderer connection's result codes into messages for the user, and lets the user pick
 * the renderer's install folder when it was not found. showConnectResult maps codes 1 to 9 through
 * a table of texts and button flags. The not-found box offers OK and Cancel, and OK opens a folder
 * browser that repeats until a folder is accepted or the user cancels. showSyncFailure shows a
 * coded failure the same way and shows any other failure generically, with its reason.
 */
#include "connectResult.h"

#include <filesystem>
#include <fmt/xchar.h>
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
#include "ui/UiText.h"

namespace {

struct CodeMessage {
    const BilingualText* text;
    UINT flags;
};

// Indexed by result code 1 to 9.
const CodeMessage kMessages[] = {
    {&txtRendererNotFound, MB_OKCANCEL}, {&txtRendererNotOpen, MB_OK}, {&txtVersionUnsupported, MB_OK},
    {&txtRendererRendering, MB_OK},      {&txtRendererUpdating, MB_OK}, {&txtUserCancelled, MB_OK},
    {&txtLaunchManually, MB_OK},         {&txtNetworkError, MB_OK},     {&txtModelLinkBroken, MB_OK},
};

// The folder the user picked in the shell's folder browser; empty when none.
std::wstring browseForFolder()
{
    BROWSEINFOW info{};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;
    info.lpszTitle = L"Choose V7 Ireduz install path:";
    info.ulFlags = BIF_RETURNFSANCESTORS;
    // Null when the user cancels the browser.
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item)
        return {};
    wchar_t path[MAX_PATH] = {};
    // A choice with no file-system path gives an empty string, which counts as no choice.
    if (!SHGetPathFromIDListW(item, path))
        path[0] = L'\0';
    // The item is freed whether or not a path came out of it.
    CoTaskMemFree(item);
    return path;
}

// The message of a result code in the system's language; null when the code has none there.
const wchar_t* messageText(int code)
{
    // Codes outside the range, ConnectOk among them, have no message; those inside index the table
    // at code - 1.
    if (code < ConnectRendererNotFound || code > ConnectModelLinkBroken)
        return nullptr;
    return inSystemLanguage(*kMessages[code - 1].text);
}

} // namespace

int hostMessageBox(const wchar_t* text, const wchar_t* title, UINT flags)
{
#if Q7_RHINO_VERSION >= 8
    // On Rhino 8 the caption gets the product prefix, and the box is owned by Rhino's main window.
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
    const wchar_t* text = messageText(code);
    // An unknown code is refused without any message.
    if (!text)
        return false;
    const int answer = hostMessageBox(text, L"error", kMessages[code - 1].flags);
    // Only the not-found box has Cancel; OK opens the folder browser, and the confirmation appears
    // only when a folder was set.
    if (code == ConnectRendererNotFound && answer == IDOK && chooseRendererFolder()) {
        hostMessageBox(inSystemLanguage(txtInstallFolderSet), L"", MB_OK);
    }
    return false;
}

void showSyncFailure(int code, const std::string& reason)
{
    // A code with its own message is shown that way; any other code, ConnectOk included, shows the
    // reason text.
    if (messageText(code)) {
        showConnectResult(code);
        return;
    }
    const std::wstring text = fmt::format(fmt::runtime(inSystemLanguage(txtSyncFailedBecause)), wideFromUtf8(reason));
    RhinoMessageBox(text.c_str(), messageBoxTitle(), MB_ICONERROR);
}

void showSyncFailure(const std::exception& failure)
{
    const auto* sync = dynamic_cast<const SyncFailure*>(&failure);
    // Exceptions other than SyncFailure carry no code and pass ConnectOk, so the generic message
    // with what() is shown.
    showSyncFailure(sync ? sync->code : ConnectOk, failure.what());
}

bool chooseRendererFolder()
{
    // Repeats until the user cancels the browser or picks a folder that SetQ7RenderPath accepts.
    for (;;) {
        const std::wstring path = browseForFolder();
        if (path.empty())
            return false;
        if (!SetQ7RenderPath(path.c_str())) {
            RhinoMessageBox(inSystemLanguage(txtInstallFolderIncorrect), L"error", MB_OK);
            continue;
        }
        // Nothing in the plug-in reads the file back; it is written for the renderer's own tools.
        const std::filesystem::path file =
            stdpaths::fromWide(getPlugInParentFolderPath()) / "q7_render_folder.strings";
        // trunc replaces any earlier content; a failed write is only logged, and the folder still
        // counts as set.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << utf8FromWide(path);
        if (!out)
            Q7_LOG_WARN("cannot write {}", file.string());
        return true;
    }
}
