// What the user sees of a renderer result code: the message of each code in the system's
// language, and the install-folder chooser offered when the renderer is not found; and of a
// continuous sync that failed.
// User-interface thread only.
#pragma once

#include <stdexcept>
#include <string>

#include "windows.h"

enum ConnectResult {
    ConnectOk = 0,
    ConnectRendererNotFound = 1,
    ConnectRendererNotOpen = 2,
    ConnectVersionUnsupported = 3,
    ConnectRendererRendering = 4,
    ConnectRendererUpdating = 5,
    ConnectUserCancelled = 6,
    ConnectLaunchManually = 7,
    ConnectNetworkError = 8,
    ConnectModelLinkBroken = 9,
    ConnectBusy = 10,
};

// True only for ConnectOk; shows the code's message (none for 10 and unknown codes, and none for
// 6 on an English system).
bool showConnectResult(int code);

// A send into the session that did not reach the renderer whole: the renderer's result code when
// it answered with one, else ConnectOk, and why.
class SyncFailure : public std::runtime_error {
public:
    SyncFailure(int resultCode, const std::string& reason) : std::runtime_error(reason), code(resultCode) {}
    int code;
};

// Tells the user that continuous sync failed: the message of the result code when it has one in
// the system's language, else a box with the reason.
void showSyncFailure(int code, const std::string& reason);
// The same for whatever a sync operation caught.
void showSyncFailure(const std::exception& failure);

// The message box of the result codes, owned by Rhino's main window.
int hostMessageBox(const wchar_t* text, const wchar_t* title, UINT flags);
// Asks for the renderer's install folder until Q7Plugin accepts one or the user gives up; an
// accepted folder is recorded in "q7_render_folder.strings".
bool chooseRendererFolder();
