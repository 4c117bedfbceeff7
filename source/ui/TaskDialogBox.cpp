/*
 * Builds a Windows task dialog from a message-box-like record: title, message, icon style, a
 * button set and optional custom button texts. show resolves TaskDialogIndirect from comctl32 at
 * run time, maps the button set to custom or common buttons, and returns the pressed button's id.
 */
#include "TaskDialogBox.h"

#include <cstdint>

#include "afxwin.h"

namespace {

using TaskDialogIndirectFn = decltype(&TaskDialogIndirect);

// All bits set: not looked up yet. Written and read on the UI thread only.
const TaskDialogIndirectFn kNotLookedUp = reinterpret_cast<TaskDialogIndirectFn>(UINTPTR_MAX);
// The lookup result, null included, is kept for later calls.
TaskDialogIndirectFn taskDialogIndirect = kNotLookedUp;

// Only the three message-box icon values map to icons; any other value shows none.
const wchar_t* mainIcon(int iconStyle)
{
    switch (iconStyle) {
    case MB_ICONERROR: return TD_ERROR_ICON;
    case MB_ICONWARNING: return TD_WARNING_ICON;
    case MB_ICONINFORMATION: return TD_INFORMATION_ICON;
    default: return nullptr;
    }
}

// One possible button: the id show returns for it, its custom text in the copy, and the
// common-button flag used when that text is empty.
struct ButtonSlot {
    int id;
    const std::wstring* text;
    DWORD commonFlag;
};

} // namespace

// The four placeholder buttons are cleared by show before use.
TaskDialogBox::TaskDialogBox(HWND parentWindow_, const std::wstring& message_, const std::wstring& title_,
                             int iconStyle_)
    : parentWindow(parentWindow_), buttons(4, TASKDIALOG_BUTTON{0, nullptr}), title(title_), message(message_),
      iconStyle(iconStyle_)
{
}

void TaskDialogBox::setYesNoButtons(const std::wstring& yes, const std::wstring& no)
{
    yesText = yes;
    noText = no;
    buttonSet = MB_YESNO;
}

// Splitting happens only when no content is given.
void TaskDialogBox::setContent(std::wstring text)
{
    content = std::move(text);
    if (!content.empty())
        return;
    // "first line\n\nmore text": the first line is the instruction, the rest the content.
    const auto lineFeed = message.find(L'\n');
    if (lineFeed == std::wstring::npos || lineFeed + 1 >= message.size() || message[lineFeed + 1] != L'\n')
        return;
    // For example "Save?\n\nChanges are lost" gives message "Save?" and content "Changes are
    // lost"; a single line feed leaves the message whole.
    content = message.substr(lineFeed + 2);
    message.resize(lineFeed);
}

int TaskDialogBox::show()
{
    // The first call loads comctl32 and looks the function up.
    if (taskDialogIndirect == kNotLookedUp)
        taskDialogIndirect =
            reinterpret_cast<TaskDialogIndirectFn>(GetProcAddress(LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect"));
    // Without the function every show answers IDCANCEL.
    if (!taskDialogIndirect)
        return IDCANCEL;

    // A private copy, so the record can be shown again.
    TaskDialogBox box = *this;
    // The slots point into the copy's strings, which stay alive while the dialog runs.
    std::vector<ButtonSlot> slots;
    switch (box.buttonSet) {
    case MB_OK: slots = {{IDOK, &box.okText, TDCBF_OK_BUTTON}}; break;
    case MB_OKCANCEL:
        slots = {{IDOK, &box.okText, TDCBF_OK_BUTTON}, {IDCANCEL, &box.cancelText, TDCBF_CANCEL_BUTTON}};
        break;
    case MB_YESNOCANCEL:
        slots = {{IDYES, &box.yesText, TDCBF_YES_BUTTON},
                 {IDNO, &box.noText, TDCBF_NO_BUTTON},
                 {IDCANCEL, &box.cancelText, TDCBF_CANCEL_BUTTON}};
        break;
    case MB_YESNO:
        slots = {{IDYES, &box.yesText, TDCBF_YES_BUTTON}, {IDNO, &box.noText, TDCBF_NO_BUTTON}};
        break;
    // Any other button set gives no slots, so the dialog has no button of its own.
    default: break;
    }
    box.buttons.clear();
    DWORD commonButtons = 0;
    for (const ButtonSlot& slot : slots) {
        // An empty text uses the system's standard button and caption; a given text makes a custom
        // button returning the same id.
        if (slot.text->empty())
            commonButtons |= slot.commonFlag;
        else
            box.buttons.push_back({slot.id, slot.text->c_str()});
    }

    TASKDIALOGCONFIG config{};
    config.cbSize = 160;
    config.hwndParent = box.parentWindow;
    config.hInstance = AfxGetInstanceHandle();
    config.dwFlags = TDF_SIZE_TO_CONTENT | TDF_POSITION_RELATIVE_TO_WINDOW | TDF_EXPAND_FOOTER_AREA;
    config.pszWindowTitle = box.title.c_str();
    // With content, the message becomes the main instruction above it.
    if (!box.content.empty()) {
        config.pszMainInstruction = box.message.c_str();
        config.pszContent = box.content.c_str();
    } else {
        config.pszContent = box.message.c_str();
    }
    config.pszMainIcon = mainIcon(box.iconStyle);
    config.pButtons = box.buttons.empty() ? nullptr : box.buttons.data();
    config.cButtons = static_cast<UINT>(box.buttons.size());
    config.dwCommonButtons = commonButtons;

    int pressed = 0;
    const HRESULT hr = taskDialogIndirect(&config, &pressed, nullptr, nullptr);
    // A failing call answers IDCANCEL; otherwise the pressed id, such as IDYES.
    return hr < 0 ? IDCANCEL : pressed;
}
