/*
 * Tests TaskDialogBox, which shows a message through TaskDialogIndirect. Through the recorder it
 * checks how the message splits into main instruction and content, and which buttons, flags and
 * icon reach the task dialog. It also checks that a failing or absent task dialog answers cancel.
 * A fixture shows the real GTK dialog with an idle callback that presses the close box once and
 * then a button. Two tests call TaskDialogIndirect from the loaded library directly, without
 * TaskDialogBox.
 */
#include "ui/TaskDialogBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <gtk/gtk.h>

#include "ModalRecorder.h"

namespace {

const HWND kOwner = reinterpret_cast<HWND>(0x10000);

// A message and content given to the box, and the instruction and content the question is expected
// to show.
struct SplitCase {
    const char* name;
    const wchar_t* message;
    const wchar_t* content;
    const wchar_t* shownInstruction;
    const wchar_t* shownContent;
};

class TaskDialogBoxSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TaskDialogBoxSplit, ShowsInstructionAndContent)
{
    const SplitCase& c = GetParam();
    ModalRecorder modal;
    TaskDialogBox box(kOwner, c.message, L"Information", MB_ICONINFORMATION);
    box.setContent(c.content);
    box.show();
    const auto asked = modal.asked("TaskDialogIndirect");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].detail("mainInstruction"), c.shownInstruction);
    EXPECT_EQ(asked[0].detail("content"), c.shownContent);
    EXPECT_EQ(asked[0].title, L"Information");
}

// The cases show the rule: only a blank line splits the message, and the part before it becomes
// the main instruction. A single or trailing line feed leaves the whole message as content. Given
// content keeps the message whole as the instruction.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskDialogBoxSplit,
    ::testing::Values(SplitCase{"blank_line_splits", L"First line\n\nThe rest\nof it", L"", L"First line", L"The rest\nof it"},
                      SplitCase{"single_line_feed", L"One line\nand another", L"", L"", L"One line\nand another"},
                      SplitCase{"line_feed_last", L"Ends with a line feed\n", L"", L"", L"Ends with a line feed\n"},
                      SplitCase{"no_line_feed", L"No line feed", L"", L"", L"No line feed"},
                      SplitCase{"content_given", L"Kept whole\n\neven so", L"Given content", L"Kept whole\n\neven so",
                                L"Given content"}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return param.param.name; });

TEST(TaskDialogBox, CustomYesNoTextsAreTheOnlyButtons)
{
    ModalRecorder modal;
    TaskDialogBox box(kOwner, L"When sync project...", L"Information", MB_ICONINFORMATION);
    box.setYesNoButtons(L"Sync", L"Cancel");
    box.setContent(L"In the new version...");
    // No answer is queued, so the recorder falls back to the question's first button, IDYES here.
    EXPECT_EQ(box.show(), IDYES) << "the first button is a script's default";
    modal.queue("TaskDialogIndirect", IDNO);
    EXPECT_EQ(box.show(), IDNO) << "a record can be shown again";

    const auto asked = modal.asked("TaskDialogIndirect");
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& q : asked) {
        // Custom buttons are reported as id:text pairs, and no common buttons are requested
        // alongside them.
        EXPECT_EQ(q.detail("buttons"), L"6:Sync|7:Cancel");
        EXPECT_EQ(q.detail("dwCommonButtons"), L"0");
        EXPECT_EQ(q.detail("dwFlags"), std::to_wstring(0x1001040));
        EXPECT_EQ(q.detail("icon"), L"information");
        EXPECT_EQ(q.detail("mainInstruction"), L"When sync project...");
        EXPECT_EQ(q.detail("content"), L"In the new version...");
        // The question still carries message-box flags, so the recorder's default answer follows
        // MB_YESNO.
        EXPECT_EQ(q.flags, MB_YESNO | MB_ICONINFORMATION);
    }
}

TEST(TaskDialogBox, EmptyTextsUseTheSystemButtons)
{
    ModalRecorder modal;
    modal.queue("TaskDialogIndirect", IDNO);
    TaskDialogBox box(kOwner, L"Question", L"Title", MB_ICONWARNING);
    // Empty texts switch to the common Yes and No buttons, which are still reported with their
    // texts.
    box.setYesNoButtons(L"", L"");
    EXPECT_EQ(box.show(), IDNO);
    const auto asked = modal.asked("TaskDialogIndirect");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].detail("dwCommonButtons"), std::to_wstring(TDCBF_YES_BUTTON | TDCBF_NO_BUTTON));
    EXPECT_EQ(asked[0].detail("buttons"), L"6:Yes|7:No");
}

TEST(TaskDialogBox, IconStylesMapToTaskDialogIcons)
{
    const struct {
        int iconStyle;
        const wchar_t* icon;
    } cases[] = {{MB_ICONERROR, L"error"},
                 {MB_ICONWARNING, L"warning"},
                 {MB_ICONINFORMATION, L"information"},
                 {MB_ICONQUESTION, L""},
                 {0, L""}};
    // A question icon style and no icon style both give no task dialog icon; each case has its own
    // recorder so it is asked once.
    for (const auto& c : cases) {
        ModalRecorder modal;
        TaskDialogBox box(kOwner, L"Text", L"Title", c.iconStyle);
        EXPECT_EQ(box.show(), IDOK) << "the default button set is OK";
        const auto asked = modal.asked("TaskDialogIndirect");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].detail("icon"), c.icon) << "icon style " << c.iconStyle;
        EXPECT_EQ(asked[0].detail("dwCommonButtons"), std::to_wstring(TDCBF_OK_BUTTON));
    }
}

TEST(TaskDialogBox, FailingTaskDialogCountsAsCancel)
{
    ModalRecorder modal;
    // A queued -1 makes the task dialog call fail, and the box turns that failure into IDCANCEL.
    modal.queue("TaskDialogIndirect", -1);
    TaskDialogBox box(kOwner, L"Text", L"Title", MB_ICONINFORMATION);
    box.setYesNoButtons(L"Sync", L"Cancel");
    EXPECT_EQ(box.show(), IDCANCEL);
}

// At the screen: the task dialog is a GTK dialog; its close box is pressed first, then a button.
class TaskDialogAtTheScreen : public ::testing::Test {
protected:
    struct Script {
        int closes = 0;
        int press = 0;
    };

    // Idle callback: it takes the last visible GTK dialog among the top-level windows and keeps
    // running until one appears. On its first call that finds a dialog it closes it; on the next
    // such call it sends the scripted response and removes itself. closes counts the calls that
    // found a dialog.
    static gboolean act(gpointer data)
    {
        auto* script = static_cast<Script*>(data);
        GtkWidget* dialog = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                dialog = GTK_WIDGET(w->data);
        g_list_free(windows);
        if (!dialog)
            return G_SOURCE_CONTINUE;
        // Closing ends the dialog only if it allows cancel; either way the callback stays
        // registered to press the button on a later idle.
        if (script->closes++ == 0) {
            gtk_window_close(GTK_WINDOW(dialog));
            return G_SOURCE_CONTINUE;
        }
        gtk_dialog_response(GTK_DIALOG(dialog), script->press);
        return G_SOURCE_REMOVE;
    }

    // Shows the box as a user would see it and returns its answer.
    static int showAtScreen(TaskDialogBox& box, int press, int& closes)
    {
        Script script{0, press};
        // The idle callback is added before askUser shows the real dialog, so it runs from that
        // dialog's own loop.
        winsim::setModalAnswerer([&script](const winsim::ModalQuestion& q) {
            g_idle_add(&TaskDialogAtTheScreen::act, &script);
            return q.askUser();
        });
        const int answer = box.show();
        winsim::setModalAnswerer({});
        closes = script.closes;
        return answer;
    }
};

TEST_F(TaskDialogAtTheScreen, YesNoCannotBeClosedWithTheCloseBox)
{
    TaskDialogBox box(kOwner, L"When sync project...", L"Information", MB_ICONINFORMATION);
    box.setYesNoButtons(L"Sync", L"Cancel");
    int closes = 0;
    EXPECT_EQ(showAtScreen(box, IDNO, closes), IDNO);
    // Two finds mean the close box was pressed and the dialog stayed up until the button ended it.
    EXPECT_EQ(closes, 2) << "the close box did not end it; the button did";
}

TEST_F(TaskDialogAtTheScreen, CloseBoxCancelsWhenThereIsACancelButton)
{
    const auto taskDialogIndirect = reinterpret_cast<decltype(&TaskDialogIndirect)>(
        GetProcAddress(LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect"));
    ASSERT_NE(taskDialogIndirect, nullptr);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.pszWindowTitle = L"Title";
    config.pszContent = L"Go on?";
    config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    Script script{0, IDOK};
    winsim::setModalAnswerer([&script](const winsim::ModalQuestion& q) {
        g_idle_add(&TaskDialogAtTheScreen::act, &script);
        return q.askUser();
    });
    int pressed = 0;
    // With a Cancel button the first close ends the dialog as cancel, so the idle callback is
    // still registered when this call returns.
    EXPECT_EQ(taskDialogIndirect(&config, &pressed, nullptr, nullptr), S_OK);
    winsim::setModalAnswerer({});
    EXPECT_EQ(pressed, IDCANCEL);
    // The idle action stays until it presses a button; the next dialog takes that.
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    winsim::setModalAnswerer([](const winsim::ModalQuestion& q) { return q.askUser(); });
    // No callback is added here; the pending one finds this dialog, counts its second find and
    // presses IDOK.
    EXPECT_EQ(taskDialogIndirect(&config, &pressed, nullptr, nullptr), S_OK);
    winsim::setModalAnswerer({});
    EXPECT_EQ(pressed, IDOK);
    EXPECT_EQ(script.closes, 2);
}

TEST(TaskDialogIndirect, RefusesAConfigurationOfAnotherSize)
{
    const auto taskDialogIndirect = reinterpret_cast<decltype(&TaskDialogIndirect)>(
        GetProcAddress(LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect"));
    ASSERT_NE(taskDialogIndirect, nullptr);
    TASKDIALOGCONFIG config{};
    // 96 is used as a size the structure does not have, and the call must then return a negative
    // result.
    config.cbSize = 96;
    int pressed = 0;
    EXPECT_LT(taskDialogIndirect(&config, &pressed, nullptr, nullptr), 0);
}

// Run with the library path starting at bin/comctl32-v5 (see CMakeLists.txt): the common controls
// library found there has no task dialog.
TEST(TaskDialogBoxWithoutTaskDialog, ShowsNothingAndAnswersCancel)
{
    // Without the variable the test skips, because a normal run has the task dialog.
    if (!std::getenv("Q7_EXPECT_COMCTL32_V5"))
        GTEST_SKIP() << "runs as its own test with the older library";
    ModalRecorder modal;
    TaskDialogBox box(kOwner, L"Text", L"Title", MB_ICONINFORMATION);
    box.setYesNoButtons(L"Sync", L"Cancel");
    EXPECT_EQ(box.show(), IDCANCEL);
    // No question is asked at all: the box answers cancel without showing anything.
    EXPECT_TRUE(modal.asked("TaskDialogIndirect").empty());
}

} // namespace
