/*
 * Keeps the process's single sync state and decides, for each operation, whether it may run and
 * how it changes that state. checkOperationAllowed only reads the state and tells the user why an
 * operation is refused. updateSyncState is meant to run once the operation's work has succeeded.
 * Start and stop set both flags together, the view-sync operations change only viewSync, and the
 * remaining operations leave the state as it is.
 */
#include "SyncState.h"

#include "common/q7CommandLine.h"
#include "ui/UiText.h"

namespace {

void messageBox(const BilingualText& text) { RhinoMessageBox(inSystemLanguage(text), messageBoxTitle(), MB_OK); }

// Tells the user and then answers false, so a case can return this call's result directly.
bool refuseNotConnected()
{
    printToCommandLine("Not connected!\n");
    messageBox(txtNotConnected);
    return false;
}

} // namespace

SyncState& syncStateInstance()
{
    static SyncState state;
    return state;
}

bool checkOperationAllowed(const SyncState& state, CRhinoDoc* doc, SyncOperation op)
{
    switch (op) {
    case OpStart:
        // A start needs a document saved to disk: a null document, a null path and an empty path
        // all get the save-first message.
        if (!doc || !doc->GetPathName() || !*doc->GetPathName()) {
            messageBox(txtSaveFirst);
            return false;
        }
        if (state.connected) {
            printToCommandLine("Connected!\n");
            return false;
        }
        return true;
    case OpStop:
        return true;
    case OpSync:
    case OpSendScenes:
    case OpSendLights:
        return state.connected ? true : refuseNotConnected();
    case OpViewSyncOn:
        if (!state.connected)
            return refuseNotConnected();
        if (state.viewSync) {
            printToCommandLine("View sync on!\n");
            return false;
        }
        return true;
    case OpViewSyncOff:
        if (!state.connected)
            return refuseNotConnected();
        if (!state.viewSync) {
            printToCommandLine("View sync off!\n");
            return false;
        }
        return true;
    }
    // Reached only for a value outside the enumeration, which is refused without a message.
    return false;
}

SyncState updateSyncState(SyncState& state, SyncOperation op)
{
    switch (op) {
    case OpStart:
        // Start switches view sync on together with the connection, so a fresh session's camera
        // follows the active view.
        state = {true, true};
        break;
    case OpStop:
        state = {false, false};
        break;
    case OpViewSyncOn:
        state.viewSync = true;
        break;
    case OpViewSyncOff:
        state.viewSync = false;
        break;
    default:
        break;
    }
    return state;
}
