// The task dialog of our common controls library, version 6. Every task dialog is a modal
// question for the simulated system's answerer: a script answers it (and records what it asked);
// a user at the screen gets a GTK dialog with the same texts and buttons.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "winSim.h"

namespace {

// One pressable button: the id the dialog reports when it is pressed, and its caption.
struct Button {
    int id;
    std::wstring text;
};

std::string utf8(const std::wstring& text) { return winsim::utf8FromWide(text); }

// A null text pointer reads as an empty string, so callers never have to check for null.
std::wstring text(const wchar_t* s) { return s ? s : L""; }

// Custom buttons first, then the common ones in the system's order; OK when there are none.
std::vector<Button> buttonsOf(const TASKDIALOGCONFIG& config)
{
    std::vector<Button> buttons;
    // A null pButtons yields no custom buttons, whatever cButtons says.
    for (UINT i = 0; config.pButtons && i < config.cButtons; ++i)
        buttons.push_back({config.pButtons[i].nButtonID, text(config.pButtons[i].pszButtonText)});
    const struct {
        DWORD flag;
        int id;
        const wchar_t* label;
    } common[] = {{TDCBF_OK_BUTTON, IDOK, L"OK"},
                  {TDCBF_YES_BUTTON, IDYES, L"Yes"},
                  {TDCBF_NO_BUTTON, IDNO, L"No"},
                  {TDCBF_CANCEL_BUTTON, IDCANCEL, L"Cancel"}};
    // Only OK, Yes, No and Cancel are looked at; any other bits in dwCommonButtons add no button.
    for (const auto& c : common)
        if (config.dwCommonButtons & c.flag)
            buttons.push_back({c.id, c.label});
    // The list is never empty, which askAtScreen relies on when it returns buttons.front() without
    // a display.
    if (buttons.empty())
        buttons.push_back({IDOK, L"OK"});
    return buttons;
}

// Linear search by id; a duplicate id is found at its first occurrence.
bool hasButton(const std::vector<Button>& buttons, int id)
{
    for (const Button& b : buttons)
        if (b.id == id)
            return true;
    return false;
}

// The message-box form of the question: its button set and icon, for answerers that know those.
UINT messageBoxFlags(const TASKDIALOGCONFIG& config, const std::vector<Button>& buttons)
{
    UINT flags = MB_OK;
    // Yes plus No is checked first, so a dialog with OK, Yes and No maps to MB_YESNO; anything
    // else that lacks OK plus Cancel stays MB_OK.
    if (hasButton(buttons, IDYES) && hasButton(buttons, IDNO))
        flags = hasButton(buttons, IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
    else if (hasButton(buttons, IDOK) && hasButton(buttons, IDCANCEL))
        flags = MB_OKCANCEL;
    // The icon is matched by pointer identity against the resource-id values; a handle stored in
    // the union matches none of them and adds no icon flag.
    if (config.pszMainIcon == TD_ERROR_ICON)
        flags |= MB_ICONERROR;
    else if (config.pszMainIcon == TD_WARNING_ICON)
        flags |= MB_ICONWARNING;
    else if (config.pszMainIcon == TD_INFORMATION_ICON)
        flags |= MB_ICONINFORMATION;
    return flags;
}

// Names the icon for the recorded question; an unknown or absent icon gives an empty name.
const wchar_t* iconName(const TASKDIALOGCONFIG& config)
{
    if (config.pszMainIcon == TD_ERROR_ICON)
        return L"error";
    if (config.pszMainIcon == TD_WARNING_ICON)
        return L"warning";
    if (config.pszMainIcon == TD_INFORMATION_ICON)
        return L"information";
    return L"";
}

// The GTK themed icon name; null means askAtScreen shows no image.
const char* iconImage(const TASKDIALOGCONFIG& config)
{
    if (config.pszMainIcon == TD_ERROR_ICON)
        return "dialog-error";
    if (config.pszMainIcon == TD_WARNING_ICON)
        return "dialog-warning";
    if (config.pszMainIcon == TD_INFORMATION_ICON)
        return "dialog-information";
    return nullptr;
}

// Escape and the close box cancel only a dialog that has a Cancel button or allows cancelling.
bool cancellable(const TASKDIALOGCONFIG& config, const std::vector<Button>& buttons)
{
    // Any nonzero TDF_ALLOW_DIALOG_CANCELLATION bit converts to true.
    return hasButton(buttons, IDCANCEL) || (config.dwFlags & TDF_ALLOW_DIALOG_CANCELLATION);
}

GtkWidget* wrappedLabel(const std::wstring& text, bool instruction)
{
    GtkWidget* label = gtk_label_new(nullptr);
    if (instruction) {
        // The escaped printf keeps characters such as < and & in the instruction from being read
        // as markup.
        gchar* markup = g_markup_printf_escaped("<span size=\"large\" weight=\"bold\">%s</span>", utf8(text).c_str());
        gtk_label_set_markup(GTK_LABEL(label), markup);
        g_free(markup);
    } else {
        gtk_label_set_text(GTK_LABEL(label), utf8(text).c_str());
    }
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Wrapping at about 60 characters keeps long texts from widening the dialog, which cannot be
    // resized.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    return label;
}

// A GTK dialog laid out like the task dialog: caption (with a close box only when the dialog can be
// cancelled), icon, main instruction, content, then the buttons in their order.
int askAtScreen(const TASKDIALOGCONFIG& config, const std::vector<Button>& buttons)
{
    // Without a display no dialog is shown and the first button counts as pressed, which is the
    // first custom button when there is one.
    if (!winsim::connectDisplay())
        return buttons.front().id;
    const bool canCancel = cancellable(config, buttons);
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    // The window manager's close action, the header bar's close button and its decoration layout
    // all follow canCancel; ":" leaves the right side of the caption empty.
    gtk_window_set_deletable(GTK_WINDOW(dialog), canCancel);
    const std::string title = utf8(text(config.pszWindowTitle));
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    GtkWidget* caption = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(caption), title.c_str());
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(caption), canCancel);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(caption), canCancel ? ":close" : ":");
    gtk_window_set_titlebar(GTK_WINDOW(dialog), caption);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(row), 16);
    if (const char* icon = iconImage(config)) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    // An empty instruction or content adds no label, so no blank row is left in its place.
    if (config.pszMainInstruction && *config.pszMainInstruction)
        gtk_box_pack_start(GTK_BOX(texts), wrappedLabel(config.pszMainInstruction, true), FALSE, FALSE, 0);
    if (config.pszContent && *config.pszContent)
        gtk_box_pack_start(GTK_BOX(texts), wrappedLabel(config.pszContent, false), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
    // Each button's GTK response id is its task dialog id, so gtk_dialog_run returns the id
    // directly.
    for (const Button& b : buttons)
        gtk_dialog_add_button(GTK_DIALOG(dialog), utf8(b.text).c_str(), b.id);
    gtk_widget_show_all(dialog);

    int response = GTK_RESPONSE_NONE;
    // Escape and closing the window give negative GTK responses; a dialog that cannot be cancelled
    // ignores them and runs again until a button is pressed.
    do {
        response = gtk_dialog_run(GTK_DIALOG(dialog));
    } while (response < 0 && !canCancel);
    gtk_widget_destroy(dialog);
    // Any negative response left at this point comes from a cancellable dialog and is reported as
    // IDCANCEL.
    return response < 0 ? IDCANCEL : response;
}

// Joins id:text pairs with "|"; for example, buttons 101 "Save" and 102 "Discard" give
// "101:Save|102:Discard".
std::wstring buttonList(const std::vector<Button>& buttons)
{
    std::wstring list;
    for (const Button& b : buttons)
        list += (list.empty() ? L"" : L"|") + std::to_wstring(b.id) + L":" + b.text;
    return list;
}

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config,
                                                                              int* pressedButton, int* radioButton,
                                                                              BOOL* verificationChecked)
{
    // The size check rejects a structure laid out differently from the 160-byte packed record.
    if (!config || config->cbSize != sizeof(TASKDIALOGCONFIG))
        return E_INVALIDARG;
    const std::vector<Button> buttons = buttonsOf(*config);
    const std::wstring instruction = text(config->pszMainInstruction);

    // The question's text is the main instruction, or the content when the instruction is empty,
    // so a message-box answerer still sees some text.
    winsim::ModalQuestion question{"TaskDialogIndirect", instruction.empty() ? text(config->pszContent) : instruction,
                                   text(config->pszWindowTitle), messageBoxFlags(*config, buttons)};
    question.details = {{"mainInstruction", instruction},
                        {"content", text(config->pszContent)},
                        {"icon", iconName(*config)},
                        {"buttons", buttonList(buttons)},
                        {"dwFlags", std::to_wstring(config->dwFlags)},
                        {"dwCommonButtons", std::to_wstring(config->dwCommonButtons)}};
    // The lambda holds the local buttons vector by reference, so it can be used only while this
    // call is still running.
    question.askUser = [config, &buttons] { return askAtScreen(*config, buttons); };
    const int answer = winsim::askModal(question);
    // A script may make the dialog fail with a negative answer.
    if (answer < 0)
        return E_FAIL;
    // Each out pointer is optional; a null one is skipped.
    if (pressedButton)
        *pressedButton = answer;
    // This dialog shows no radio buttons and no verification box, so it always reports 0 and FALSE
    // for them.
    if (radioButton)
        *radioButton = 0;
    if (verificationChecked)
        *verificationChecked = FALSE;
    return S_OK;
}
