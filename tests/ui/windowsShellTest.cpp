// The shell and message stand-ins the dialogs rely on, as a script meets them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <shellapi.h>
#include <shlobj.h>

#include "ModalRecorder.h"
#include "mfcHost.h"
#include "rhinoSdkDialog.h"

namespace {

// Two queued answers are used in order: the first returns an ID list for the scripted path, the
// second, a cancel, returns null. The record keeps the title and flags that were passed in.
TEST(SHBrowseForFolderW, GivesTheScriptedFolderOrNothing)
{
    ModalRecorder modal;
    modal.queue("SHBrowseForFolderW", IDOK, L"/opt/V7 Ireduz/新");
    modal.queue("SHBrowseForFolderW", IDCANCEL);
    BROWSEINFOW info{};
    info.lpszTitle = L"Choose V7 Ireduz install path:";
    info.ulFlags = BIF_RETURNFSANCESTORS;

    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_STREQ(path, L"/opt/V7 Ireduz/新");
    // The caller must release the returned list with CoTaskMemFree.
    CoTaskMemFree(chosen);

    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
    const auto asked = modal.asked("SHBrowseForFolderW");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, L"Choose V7 Ireduz install path:");
    EXPECT_EQ(asked[0].flags, BIF_RETURNFSANCESTORS);
}

TEST(SHBrowseForFolderW, PathLongerThanMaxPathDoesNotFit)
{
    ModalRecorder modal;
    // The path is MAX_PATH + 1 characters, so with its terminator it cannot fit a MAX_PATH buffer.
    modal.queue("SHBrowseForFolderW", IDOK, L"/" + std::wstring(MAX_PATH, L'a'));
    BROWSEINFOW info{};
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    ASSERT_NE(chosen, nullptr);
    // path[0] starts as 'x', so the empty string checked below proves the failed call wrote a
    // terminator.
    wchar_t path[MAX_PATH] = {L'x'};
    EXPECT_FALSE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(path[0], L'\0');
    CoTaskMemFree(chosen);
}

TEST(ShellExecuteA, ScriptedOpenSucceedsOrFailsWithTheShellsCode)
{
    ModalRecorder modal;
    // Nothing is queued for this call, so it takes the default answer, a success value above 32.
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", "explorer.exe", "https://example.com/d", nullptr, SW_SHOW));
    modal.queue("ShellExecuteA", SE_ERR_ACCESSDENIED);
    const auto refused = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", "explorer.exe", "https://example.com/d", nullptr, SW_SHOW));
    EXPECT_GT(opened, 32) << "a script's default is the first button: opened";
    EXPECT_EQ(refused, SE_ERR_ACCESSDENIED);
    ASSERT_EQ(modal.asked("ShellExecuteA").size(), 2u);
    // The record's text is the parameters argument, widened.
    EXPECT_EQ(modal.asked("ShellExecuteA")[0].text, L"https://example.com/d");
}

// A dialog's message map receives what a worker posts to its window while it runs.
class PostedToDialog : public CRhinoDialog {
public:
    // Built with no parent and no template; the template is supplied later through
    // InitModalIndirect.
    PostedToDialog() : CRhinoDialog(nullptr, nullptr) {}
    std::atomic<int> received{0};

protected:
    LRESULT onPosted(WPARAM wParam, LPARAM lParam)
    {
        // 40 + 2 from the worker's post gives 42, and EndDialog(77) sets the value DoModal
        // returns.
        received = static_cast<int>(wParam + lParam);
        EndDialog(77);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PostedToDialog, CRhinoDialog)
ON_MESSAGE(WM_USER + 1, onPosted)
END_MESSAGE_MAP()

TEST(CDialog, MessagePostedFromAWorkerReachesTheMessageMap)
{
    ModalRecorder modal;
    PostedToDialog dialog;
    std::thread worker;
    // Inside the modal loop: a worker reads the window handle and posts to it.
    mfchost::setDialogShownHook([&](CDialog*) {
        // The worker is started from the shown hook, so the window exists and GetSafeHwnd is
        // valid. The message crosses threads into the running modal loop.
        worker = std::thread([&dialog] { PostMessageW(dialog.GetSafeHwnd(), WM_USER + 1, 40, 2); });
    });
    // A 100 by 50 dialog-unit popup with a caption, no controls and no position.
    DLGTEMPLATE t{};
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
    t.cx = 100;
    t.cy = 50;
    // The zeroed bytes after the template leave the menu, class and title words empty.
    unsigned char block[24] = {};
    std::memcpy(block, &t, sizeof(t));
    dialog.InitModalIndirect(block);
    EXPECT_EQ(dialog.DoModal(), 77);
    // The hook is cleared so later dialogs start no workers, and the thread is joined because a
    // joinable std::thread must not be destroyed.
    mfchost::setDialogShownHook({});
    worker.join();
    EXPECT_EQ(dialog.received.load(), 42);
    // Once the modal loop has ended, the window is gone and the handle reads as null.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

} // namespace
