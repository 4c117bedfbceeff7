/*
 * Tests the renderer-session side of the client against the fake session: the busy wait, which
 * shows a modal wait dialog only while the renderer reports busy, and the reading of the plug-in
 * version out of the project's nested JSON metadata. The busy tests observe the dialog through the
 * host's dialog-shown hook, which runs inside the modal loop and there clears the fake busy flag
 * so the wait can end. The metadata tests swap in a ring-buffer logger to check which inputs log a
 * warning.
 */
#include "sync/q7Client.h"

#include <gtest/gtest.h>

#include <memory>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <wx/animate.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/toplevel.h>

#include "FakeSession.h"
#include "ModalRecorder.h"
#include "mfcHost.h"
#include "ProcessRunner.h"

namespace {

// A fixed handle passed to every session call under test.
SessionHandle const kSession = reinterpret_cast<SessionHandle>(0x5e55);

// Returns the first window named "animationctrl" under any top-level window, or null if there is
// none.
wxAnimationCtrl* findAnimation()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* ctrl = dynamic_cast<wxAnimationCtrl*>(wxWindow::FindWindowByName("animationctrl", w)))
            return ctrl;
    return nullptr;
}

class BusyWait : public ::testing::Test {
protected:
    // The fake session's state is global, so it is reset after each test; otherwise a busy flag
    // left by one test would keep the next one waiting.
    void TearDown() override
    {
        fakesession::busy = false;
        fakesession::finalCode = 0;
    }
    ModalRecorder modal;
};

TEST_F(BusyWait, ReadyRendererShowsNoDialog)
{
    int shown = 0;
    // Counts the wait dialogs shown; a ready renderer must show none.
    mfchost::setDialogShownHook([&shown](CDialog*) { ++shown; });
    // The answer is immediate; the quick waits are long enough that a loaded machine's scheduler
    // cannot push the task's answer past them (the wait ends as soon as the answer is there).
    for (int code : {0, 4, 9}) {
        // Each final code is tried with a fresh connect count, and each must make exactly one
        // connect call.
        fakesession::finalCode = code;
        fakesession::connectCalls = 0;
        waitWhileRendererBusy(kSession, std::chrono::seconds(5));
        EXPECT_EQ(fakesession::connectCalls.load(), 1) << "code " << code;
    }
    mfchost::setDialogShownHook({});
    EXPECT_EQ(shown, 0);
}

TEST_F(BusyWait, BusyRendererShowsTheWaitDialogUntilItIsReady)
{
    fakesession::busy = true;
    fakesession::finalCode = 9;
    int shown = 0;
    std::wstring caption;
    bool closeBox = true;
    bool animationPlaying = false;
    wxSize animationSize;
    // Inside the dialog's modal loop: look at it, then let the renderer catch up.
    mfchost::setDialogShownHook([&](CDialog* dialog) {
        ++shown;
        caption = mfchost::dialogCaption(dialog);
        closeBox = mfchost::hasCloseBox(dialog);
        if (auto* ctrl = findAnimation()) {
            animationPlaying = ctrl->IsPlaying();
            animationSize = ctrl->GetAnimation().GetSize();
        }
        fakesession::busy = false;
    });
    waitWhileRendererBusy(kSession);
    mfchost::setDialogShownHook({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, L"Rhino Q7 Tidelink");
    EXPECT_FALSE(closeBox);
    EXPECT_TRUE(animationPlaying);
    EXPECT_EQ(animationSize, wxSize(48, 48)) << "waiting.gif loaded";
    EXPECT_TRUE(modal.asked("CDialog").empty()) << "a wait takes no answer meant for another question";
    // Once the wait returns, every top-level window is gone.
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
}

TEST(WaitingGif, IsALoopingAnimationOfEightFrames)
{
    // The GIF handler has to be registered before wxImage can count or load the frames.
    wxImage::AddHandler(new wxGIFHandler);
    const wxString gif = (binaryFolder() / "waiting.gif").wstring();
    EXPECT_EQ(wxImage::GetImageCount(gif, wxBITMAP_TYPE_GIF), 8);
    // Index 7 is the last of the eight frames, which are counted from 0.
    wxImage last(gif, wxBITMAP_TYPE_GIF, 7);
    EXPECT_TRUE(last.IsOk());
    EXPECT_EQ(last.GetSize(), wxSize(48, 48));
}

// The result is already 0 when the panel is built, so the panel ends the dialog itself through
// onFinished, DoModal returns 0, and the panel's timer is left stopped.
TEST_F(BusyWait, DialogWithResultKnownBeforeItOpenedClosesItself)
{
    // The renderer's answer came while the dialog had no window yet: its message went nowhere.
    std::atomic<int> result{0};
    wxTimer* timer = nullptr;
    Q7Client::Q7BusyDialog dialog;
    dialog.onFinished = [&dialog](int code) { dialog.EndDialog(code); };
    dialog.content = [&](Q7CWxDialog::wxNativeContaienrWindowCDlg* container) {
        buildBusyPanel(container, timer, &result, &dialog);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->IsRunning());
    // The timer made by buildBusyPanel is handed out through the reference, and the test deletes
    // it.
    delete timer;
}

TEST_F(BusyWait, FillsTemplateWithoutSystemMenu)
{
    // The Probe subclass makes the protected fillDialogTemplate callable from the test.
    struct Probe : Q7Client::Q7BusyDialog {
        using Q7Client::Q7BusyDialog::fillDialogTemplate;
    } dialog;
    DLGTEMPLATE t{};
    dialog.fillDialogTemplate(&t);
    EXPECT_EQ(t.style, 0x90C00080u);
    EXPECT_EQ(t.cx, 500);
    EXPECT_EQ(t.cy, 500);
}

struct MetaDataCase {
    const char* name;
    const wchar_t* metaData;
    std::optional<Version4> expected;
    bool warns;
};

class ProjectMetaData : public ::testing::TestWithParam<MetaDataCase> {};

TEST_P(ProjectMetaData, ReadsThePlugInVersion)
{
    const MetaDataCase& c = GetParam();
    // The 16-line ring buffer catches whatever the read logs; the previous default logger is
    // restored before the lines are checked.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("q7plugin", sink));
    fakesession::setMetaData(c.metaData);
    EXPECT_EQ(Q7Client::getQ7ProjectMetaData(kSession), c.expected);
    const auto lines = sink->last_formatted();
    spdlog::set_default_logger(previous);
    // A case counts as warning exactly when it logged at least one line, and that line must be at
    // warning level.
    EXPECT_EQ(!lines.empty(), c.warns);
    if (c.warns) {
        EXPECT_NE(lines.front().find("[warning]"), std::string::npos) << lines.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectMetaData,
    ::testing::Values(
        MetaDataCase{"current_plugin", LR"({"metadata":"{\"dccPluginInfo\":\"Rhino-1.1.3.0016-usa\"}"})", Version4{1, 1, 3, 16}, false},
        MetaDataCase{"legacy_plugin", LR"({"metadata":"{\"dccPluginInfo\":\"Rhino-0.10.1.0001\"}"})", Version4{0, 10, 1, 1}, false},
        MetaDataCase{"other_application", LR"({"metadata":"{\"dccPluginInfo\":\"Max-1.0.0.0\"}"})", std::nullopt, false},
        MetaDataCase{"short_version", LR"({"metadata":"{\"dccPluginInfo\":\"Rhino-1.1\"}"})", std::nullopt, false},
        MetaDataCase{"no_plugin_info", LR"({"metadata":"{}"})", std::nullopt, false},
        MetaDataCase{"no_metadata", LR"({"other":1})", std::nullopt, false},
        MetaDataCase{"inner_not_json", LR"({"metadata":"not json"})", std::nullopt, true},
        MetaDataCase{"inner_not_text", LR"({"metadata":7})", std::nullopt, true},
        MetaDataCase{"empty", L"", std::nullopt, true}),
    [](const ::testing::TestParamInfo<MetaDataCase>& param) { return param.param.name; });

TEST(ProjectMetaDataLong, ReadsMetaDataLongerThanTheFirstBuffer)
{
    const std::wstring padding(3000, L'x');
    fakesession::setMetaData(LR"({"pad":")" + padding + LR"(","metadata":"{\"dccPluginInfo\":\"Rhino-2.0.0.1\"}"})");
    EXPECT_EQ(Q7Client::getQ7ProjectMetaData(kSession), (Version4{2, 0, 0, 1}));
}

} // namespace
