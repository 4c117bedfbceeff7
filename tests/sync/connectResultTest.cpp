// What the user sees of each renderer result code and of each refused operation, in both
// languages. The language is read at each call, so one process checks both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildVersion.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"
#include "sync/SyncState.h"
#include "sync/connectResult.h"
#include "winSim.h"

namespace {

// One modal question as shown to the user.
struct Asked {
    std::string kind;
    std::wstring text;
    std::wstring title;
    UINT flags;
};

class Messages : public ::testing::Test {
protected:
    Messages()
    {
        // Every modal question is recorded and answered with Cancel, so no call waits on a user.
        winsim::setModalAnswerer([this](const winsim::ModalQuestion& q) {
            asked.push_back({q.kind, q.text, q.title, q.flags});
            return IDCANCEL;
        });
        // Printed text is appended, so one case can print more than one line.
        rhinohost::setPrintSink([this](std::string_view text) { printed += text; });
    }
    ~Messages() override
    {
        // The global hooks are cleared and the language reset to English, so later tests do not
        // inherit this fixture's answerer or Chinese.
        winsim::setModalAnswerer({});
        rhinohost::setPrintSink({});
        winsim::setSystemDefaultLangID(1033);
    }

    std::vector<Asked> asked;
    std::string printed;
};

TEST_F(Messages, EveryResultCodeHasItsBoxInBothLanguages)
{
    // A null text means no box for that language. Code 6 is silent in English only, while 10, 11
    // and -1 are silent in both.
    const struct {
        int code;
        const wchar_t* english;
        const wchar_t* chinese;
        UINT flags;
    } cases[] = {
        {1,
         L"Failed to start the V7 Ireduz! Failed to find the V7 Ireduz installation path. Click OK to manually "
         L"specify the installation directory.",
         L"启动Q7渲染器失败! 未能找到Q7渲染器安装路径。点击\"确定\"手动指定安装目录。", MB_OKCANCEL},
        {2, L"The V7 Ireduz is not opening", L"未开启Q7渲染器", MB_OK},
        {3, L"Please install the latest version of V7 Ireduz", L"版本不支持", MB_OK},
        {4, L"Please retry after exit rendering mode or finish the rendering within V7 Ireduz",
         L"渲染器正在工作中,请稍后重试", MB_OK},
        {5, L"Please retry after V7 Ireduz finish update", L"渲染器正在升级,请升级完成后重试", MB_OK},
        {6, nullptr, L"用户取消", MB_OK},
        {7, L"Please launch V7 Ireduz manually then sync again", L"请先启动Q7渲染器到欢迎页后重新联动", MB_OK},
        {8, L"Network error, please check the status of network connection", L"网络错误", MB_OK},
        {9, L"Q7The model association with the V7 Ireduz has been broken", L"与Q7渲染器的模型关联已断开", MB_OK},
        {10, nullptr, nullptr, 0},
        {11, nullptr, nullptr, 0},
        {-1, nullptr, nullptr, 0},
    };
    for (const LANGID lang : {LANGID{1033}, LANGID{2052}}) {
        winsim::setSystemDefaultLangID(lang);
        for (const auto& c : cases) {
            asked.clear();
            // Every nonzero code in the table returns false, whether or not a box was shown.
            EXPECT_FALSE(showConnectResult(c.code)) << c.code;
            const wchar_t* text = lang == 2052 ? c.chinese : c.english;
            if (!text) {
                EXPECT_TRUE(asked.empty()) << "code " << c.code << " is silent in " << lang;
                continue;
            }
            ASSERT_EQ(asked.size(), 1u) << c.code;
            EXPECT_EQ(asked[0].kind, buildversion::kResultBoxKind);
            EXPECT_EQ(asked[0].text, text) << c.code;
            EXPECT_EQ(asked[0].title, buildversion::resultBoxTitle(std::wstring(L"error")));
            // Only code 1 offers OK and Cancel, which lets the user pick the installation folder.
            EXPECT_EQ(asked[0].flags, c.flags);
        }
    }
    asked.clear();
    // 0 is the one code that returns true, and it shows nothing.
    EXPECT_TRUE(showConnectResult(0));
    EXPECT_TRUE(asked.empty());
}

// A code with no message in the system's language says why the sync stopped, as a failure
// without a code does.
TEST_F(Messages, AStoppedSyncShowsItsCodesMessageElseItsReason)
{
    // A code with a message in the case's language gives the result box. Code 6 in English, 0, 12,
    // -3, and 10 in Chinese instead give a plain error box with the prefixed reason.
    const struct {
        int code;
        LANGID lang;
        const wchar_t* text;
        bool resultBox;
    } cases[] = {
        {2, 1033, L"The V7 Ireduz is not opening", true},
        {6, 2052, L"用户取消", true},
        {6, 1033, L"Sync failed: the renderer answered 7", false},
        {0, 1033, L"Sync failed: the renderer answered 7", false},
        {10, 2052, L"同步失败：the renderer answered 7", false},
        {12, 1033, L"Sync failed: the renderer answered 7", false},
        {-3, 1033, L"Sync failed: the renderer answered 7", false},
    };
    for (const auto& c : cases) {
        winsim::setSystemDefaultLangID(c.lang);
        asked.clear();
        showSyncFailure(c.code, "the renderer answered 7");
        // Either way exactly one box is shown.
        ASSERT_EQ(asked.size(), 1u) << c.code << " in " << c.lang;
        EXPECT_EQ(asked[0].text, c.text) << c.code << " in " << c.lang;
        if (c.resultBox) {
            EXPECT_EQ(asked[0].kind, buildversion::kResultBoxKind);
            EXPECT_EQ(asked[0].title, buildversion::resultBoxTitle(std::wstring(L"error")));
        } else {
            EXPECT_EQ(asked[0].kind, "RhinoMessageBox");
            EXPECT_EQ(asked[0].title, L"Q7 Tidelink");
            EXPECT_EQ(asked[0].flags, UINT{MB_ICONERROR});
        }
    }
}

TEST_F(Messages, RefusedOperationsSayWhyInBothLanguages)
{
    // unsaved has no path name; saved has a path with non-ASCII characters.
    CRhinoDoc unsaved;
    CRhinoDoc saved;
    saved.SetPathName(L"/models/模型.3dm");
    // The cases below compare the connected and view-sync states produced by these pairs.
    const SyncState off{false, false}, on{true, true}, connectedNoView{true, false};
    const struct {
        SyncState state;
        CRhinoDoc* doc;
        SyncOperation op;
        bool allowed;
        const char* printed;
        const wchar_t* english;
        const wchar_t* chinese;
    } cases[] = {
        {off, &unsaved, OpStart, false, "", L"Please save current file and retry", L"请保存当前文件后重试"},
        {off, nullptr, OpStart, false, "", L"Please save current file and retry", L"请保存当前文件后重试"},
        {on, &saved, OpStart, false, "Q7 Tidelink: Connected!\n", nullptr, nullptr},
        {off, &saved, OpStart, true, "", nullptr, nullptr},
        {off, nullptr, OpStop, true, "", nullptr, nullptr},
        {off, nullptr, OpSync, false, "Q7 Tidelink: Not connected!\n", L"Not connected! Connect to V7 Ireduz first.",
         L"未连接！请先连接Q7渲染器。"},
        {off, nullptr, OpSendScenes, false, "Q7 Tidelink: Not connected!\n",
         L"Not connected! Connect to V7 Ireduz first.", L"未连接！请先连接Q7渲染器。"},
        {off, nullptr, OpSendLights, false, "Q7 Tidelink: Not connected!\n",
         L"Not connected! Connect to V7 Ireduz first.", L"未连接！请先连接Q7渲染器。"},
        {off, nullptr, OpViewSyncOn, false, "Q7 Tidelink: Not connected!\n",
         L"Not connected! Connect to V7 Ireduz first.", L"未连接！请先连接Q7渲染器。"},
        {off, nullptr, OpViewSyncOff, false, "Q7 Tidelink: Not connected!\n",
         L"Not connected! Connect to V7 Ireduz first.", L"未连接！请先连接Q7渲染器。"},
        {on, nullptr, OpViewSyncOn, false, "Q7 Tidelink: View sync on!\n", nullptr, nullptr},
        {connectedNoView, nullptr, OpViewSyncOff, false, "Q7 Tidelink: View sync off!\n", nullptr, nullptr},
        {connectedNoView, nullptr, OpViewSyncOn, true, "", nullptr, nullptr},
        {on, nullptr, OpSync, true, "", nullptr, nullptr},
        // An operation of no name: 0 is the one such value the enumeration can hold (its values
        // span three bits, so 8 would be undefined).
        {on, nullptr, static_cast<SyncOperation>(0), false, "", nullptr, nullptr},
    };
    for (const LANGID lang : {LANGID{1033}, LANGID{2052}}) {
        winsim::setSystemDefaultLangID(lang);
        for (const auto& c : cases) {
            asked.clear();
            printed.clear();
            // The printed text is checked for allowed operations too, where it must be empty.
            EXPECT_EQ(checkOperationAllowed(c.state, c.doc, c.op), c.allowed) << c.op;
            EXPECT_EQ(printed, c.printed) << c.op;
            const wchar_t* text = lang == 2052 ? c.chinese : c.english;
            if (!text) {
                EXPECT_TRUE(asked.empty()) << c.op;
                continue;
            }
            ASSERT_EQ(asked.size(), 1u) << c.op;
            EXPECT_EQ(asked[0].kind, "RhinoMessageBox");
            EXPECT_EQ(asked[0].text, text);
            EXPECT_EQ(asked[0].title, L"Q7 Tidelink");
            // Refusals use a plain box with no icon or button flags.
            EXPECT_EQ(asked[0].flags, 0u);
        }
    }
}

TEST(SyncState, MovesAsTheOperationsSay)
{
    // A default state given a view-sync-off operation leaves view sync off.
    SyncState state;
    EXPECT_EQ(updateSyncState(state, OpViewSyncOff).viewSync, false);
    const struct {
        SyncOperation op;
        bool connected;
        bool viewSync;
    } steps[] = {{OpStart, true, true},      {OpSync, true, true},       {OpViewSyncOff, true, false},
                 {OpSendLights, true, false}, {OpSendScenes, true, false}, {OpViewSyncOn, true, true},
                 {OpStop, false, false},     {OpViewSyncOn, false, true}, {OpStop, false, false}};
    for (const auto& s : steps) {
        // updateSyncState changes the state in place and returns a copy that matches it after each
        // step.
        const SyncState copy = updateSyncState(state, s.op);
        // Start sets both; view sync off leaves the connection; stop clears both. View sync on
        // after a stop sets view sync without connecting, and the second stop clears it again.
        EXPECT_EQ(state.connected, s.connected) << s.op;
        EXPECT_EQ(state.viewSync, s.viewSync) << s.op;
        EXPECT_EQ(copy.connected, state.connected);
        EXPECT_EQ(copy.viewSync, state.viewSync);
    }
}

} // namespace
