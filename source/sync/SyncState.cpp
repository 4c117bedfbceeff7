#include "SyncState.h"

#include "common/q7CommandLine.h"

namespace {

constexpr LANGID kChinesePrc = 2052;

bool chinese() { return GetSystemDefaultLangID() == kChinesePrc; }

void messageBox(const wchar_t* english, const wchar_t* chinese_)
{
    RhinoMessageBox(chinese() ? chinese_ : english, messageBoxTitle(), MB_OK);
}

bool refuseNotConnected()
{
    printToCommandLine("Not connected!\n");
    messageBox(L"Not connected! Connect to V7 Ireduz first.", L"未连接！请先连接Q7渲染器。");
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
        if (!doc || !doc->GetPathName() || !*doc->GetPathName()) {
            messageBox(L"Please save current file and retry", L"请保存当前文件后重试");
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
    return false;
}

SyncState updateSyncState(SyncState& state, SyncOperation op)
{
    switch (op) {
    case OpStart:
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
