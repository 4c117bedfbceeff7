// Controls of the simulated Windows system. Only the stand-in host, the other stand-ins and tests
// include this header; product code sees the plain Windows API of windows.h.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "windows.h"

namespace winsim {

// System default language (GetSystemDefaultLangID). Starts from $Q7_SYSTEM_LANGID, else 1033.
// Set it before a module that binds texts at load is loaded.
void setSystemDefaultLangID(LANGID id);

// ANSI code page behind CP_ACP and CP_THREAD_ACP. Starts from $Q7_SYSTEM_ACP, else 936 (GBK) when
// the system language is 2052 and 1252 otherwise.
void setAnsiCodePage(UINT codePage);
UINT ansiCodePage();

// UTF-8 and wide text, for the stand-ins' own use (file names, GTK labels). Malformed input is
// replaced.
std::string utf8FromWide(const std::wstring& text);
std::wstring wideFromUtf8(const char* text);

// Wide printf with MSVC's rules ("%s" takes a wide string in a wide format). No length limit.
std::wstring formatWide(const wchar_t* format, va_list args);

// Windows known to the message queue. The procedure runs on the UI thread for every message
// posted to the window; setText serves SetWindowTextW. Thread-safe.
using WindowProc = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
using WindowTextSetter = std::function<void(const std::wstring& text)>;
HWND registerWindow(WindowProc proc, WindowTextSetter setText = {});
// The same for a window whose handle its creator chooses (a dialog's handle is its native
// window); false when the handle is null or taken.
bool registerWindowHandle(HWND hwnd, WindowProc proc, WindowTextSetter setText = {});
void unregisterWindow(HWND hwnd);
bool isWindow(HWND hwnd);

// Opens the X display (DISPLAY) as GDK's default display, the first time it is called, without
// starting GTK; true when the display is open. The host opens it so before a plug-in starts wx:
// wx starts GTK on that display, after telling GTK to leave the locale alone (which GTK accepts
// only before it starts).
bool openDisplay();
// Opens the display and starts GTK on it, the first time it is called; true when GTK runs. Every
// stand-in that opens a window starts GTK through this.
bool connectDisplay();

// Marks the calling thread as the user-interface thread (the one running the GLib default context).
void setUiThread();
bool isUiThread();

// Modal questions (message boxes and the like) go through one answerer, which the host sets:
// scripted answers in tests, real dialogs interactively. Without an answerer the first button wins.
struct ModalQuestion {
    std::string kind;   // "RhinoMessageBox", "MessageBoxW", ...
    std::wstring text;
    std::wstring title;
    UINT flags = 0;
    // Further parts of the question, recorded with it (a task dialog's buttons, an address).
    std::vector<std::pair<std::string, std::wstring>> details{};
    // Set by questions answered with a text as well (the folder of a folder browser, the button a
    // dialog script presses): the answerer writes the text here.
    std::wstring* answerText = nullptr;
    // How the asker itself asks a user at the screen (its own dialog); empty: the answerer's box.
    std::function<int()> askUser{};
};
using ModalAnswerer = std::function<int(const ModalQuestion&)>;
void setModalAnswerer(ModalAnswerer answerer);
int askModal(const ModalQuestion& question);
// The answer a box gives when nobody is there to press a button: its first button.
int defaultAnswer(UINT flags);

} // namespace winsim
