// The host's side of MFC: module start-up, and the hooks behind the stand-in dialogs that tests,
// scripts and the wx glue use. Product code never includes this header.
#pragma once

#include <functional>
#include <string>

#include "afxwin.h"

namespace mfchost {

// The application object constructed since the last call (null when the module has none).
CWinApp* takeConstructedApp();

// The dialog whose modal loop runs innermost; null when none. UI thread.
CDialog* activeDialog();
// Called inside every dialog's modal loop once the dialog is shown (before a script acts on it);
// tests look at dialogs through it. UI thread.
void setDialogShownHook(std::function<void(CDialog*)> hook);
// Presses the dialog's close box as a user would; false when it has none or is not running.
bool pressCloseBox(CDialog* dialog);
// The text of the dialog's caption.
std::wstring dialogCaption(const CDialog* dialog);
// Whether the dialog's caption has a close box.
bool hasCloseBox(const CDialog* dialog);

// What the wx glue does for the stand-in dialogs; set while wx runs, empty otherwise.
struct WxBridge {
    // Takes over the sizing of the wx windows just built inside a native window.
    std::function<void(HWND)> nativeWindowFilled;
    // Disposes of the wx windows living in a native window that is about to be destroyed.
    std::function<void(HWND)> nativeWindowDestroying;
    // Clicks the wx control named so (its wx name, else its label) inside the native window: a
    // button is pressed, a radio button chosen, a check box toggled. False when there is none.
    std::function<bool(HWND, const std::wstring&)> pressControl;
};
void setWxBridge(WxBridge bridge);
// Clicks the wx control of that name or label in the dialog; false when there is none.
bool pressWxControl(CDialog* dialog, const std::wstring& nameOrLabel);

} // namespace mfchost
