// A message box whose buttons can say more than OK, Yes or No, on the Windows task dialog. It takes
// MessageBox's vocabulary: icon styles and button sets in, IDOK, IDCANCEL, IDYES or IDNO out.
// UI thread only; modal to the window it is given.
#pragma once

#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

class TaskDialogBox {
public:
    TaskDialogBox(HWND parentWindow, const std::wstring& message, const std::wstring& title, int iconStyle);

    // Yes and No with these texts (buttonSet MB_YESNO); an empty text keeps the system's button.
    void setYesNoButtons(const std::wstring& yesText, const std::wstring& noText);
    // The secondary text. Left empty, a message made of a first line, an empty line and more text
    // is split there into the main instruction and the content.
    void setContent(std::wstring text);
    // The id of the button pressed; IDCANCEL when the task dialog cannot be shown.
    int show();

private:
    HWND parentWindow;
    std::vector<TASKDIALOG_BUTTON> buttons;
    std::wstring title;
    std::wstring message;
    std::wstring content;
    int iconStyle;
    int buttonSet = MB_OK;
    std::wstring yesText;
    std::wstring noText;
    std::wstring okText;
    std::wstring cancelText;
};
