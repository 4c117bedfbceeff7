// The task dialog of the common controls library (version 6). The library is loaded at run time:
// callers look TaskDialogIndirect up with LoadLibraryW(L"comctl32.dll") and GetProcAddress.
#pragma once

#include "windows.h"

// The records of the task dialog are packed, as the library lays them out.
#pragma pack(push, 1)

struct TASKDIALOG_BUTTON {
    int nButtonID;
    const wchar_t* pszButtonText;
};

using PFTASKDIALOGCALLBACK = HRESULT(CALLBACK*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LONG_PTR refData);
using HICON = struct HICON__*;

// Callers must set cbSize to sizeof(TASKDIALOGCONFIG); TaskDialogIndirect refuses any other value
// with E_INVALIDARG.
struct TASKDIALOGCONFIG {
    UINT cbSize;
    HWND hwndParent;
    HINSTANCE hInstance;
    DWORD dwFlags;
    DWORD dwCommonButtons;
    const wchar_t* pszWindowTitle;
    // The same slot holds either an icon handle or one of the TD_*_ICON values; the dialog reads
    // it only as pszMainIcon.
    union {
        HICON hMainIcon;
        const wchar_t* pszMainIcon;
    };
    const wchar_t* pszMainInstruction;
    const wchar_t* pszContent;
    UINT cButtons;
    const TASKDIALOG_BUTTON* pButtons;
    int nDefaultButton;
    UINT cRadioButtons;
    const TASKDIALOG_BUTTON* pRadioButtons;
    int nDefaultRadioButton;
    const wchar_t* pszVerificationText;
    const wchar_t* pszExpandedInformation;
    const wchar_t* pszExpandedControlText;
    const wchar_t* pszCollapsedControlText;
    union {
        HICON hFooterIcon;
        const wchar_t* pszFooterIcon;
    };
    const wchar_t* pszFooter;
    PFTASKDIALOGCALLBACK pfCallback;
    LONG_PTR lpCallbackData;
    UINT cxWidth;
};

#pragma pack(pop)

// With 8-byte pointers and no padding the fields add up to exactly 160 bytes (28 up to
// pszWindowTitle, 156 through lpCallbackData, plus cxWidth), so any added padding or changed field
// breaks the build.
static_assert(sizeof(TASKDIALOGCONFIG) == 160);

// dwFlags
constexpr DWORD TDF_ENABLE_HYPERLINKS = 0x0001;
// The only dwFlags bit the dialog reads; it makes Escape and the close box cancel even without a
// Cancel button.
constexpr DWORD TDF_ALLOW_DIALOG_CANCELLATION = 0x0008;
constexpr DWORD TDF_EXPAND_FOOTER_AREA = 0x0040;
constexpr DWORD TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000;
constexpr DWORD TDF_SIZE_TO_CONTENT = 0x01000000;

// dwCommonButtons
constexpr DWORD TDCBF_OK_BUTTON = 0x0001;
// Retry and Close are defined but produce no button in this dialog.
constexpr DWORD TDCBF_YES_BUTTON = 0x0002;
constexpr DWORD TDCBF_NO_BUTTON = 0x0004;
constexpr DWORD TDCBF_CANCEL_BUTTON = 0x0008;
constexpr DWORD TDCBF_RETRY_BUTTON = 0x0010;
constexpr DWORD TDCBF_CLOSE_BUTTON = 0x0020;

// Main icons
#define TD_WARNING_ICON MAKEINTRESOURCEW(-1)
// These are small integer values cast to pointers, so they are compared by identity and never
// dereferenced.
#define TD_ERROR_ICON MAKEINTRESOURCEW(-2)
#define TD_INFORMATION_ICON MAKEINTRESOURCEW(-3)

// The results of TaskDialogIndirect: E_INVALIDARG for a missing or wrongly sized config, E_FAIL
// when the answerer returns a negative answer.
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

extern "C" HRESULT WINAPI TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* pressedButton, int* radioButton,
                                              BOOL* verificationChecked);
