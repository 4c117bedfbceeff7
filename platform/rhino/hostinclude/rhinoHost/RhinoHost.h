// What the stand-in Rhino application needs from the SDK stand-in: module loading contexts, the
// command registry, idle delivery, the command-line sink and the active document. Product code
// never includes this header.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rhinoSdk.h"

namespace rhinohost {

// Static objects that a plug-in library constructs while it is being opened register here.
struct ModuleRegistration {
    std::filesystem::path file;
    CRhinoPlugIn* plugIn = nullptr;
    std::vector<CRhinoCommand*> commands;
    // "plugin" and "command" in the order the objects were constructed.
    std::vector<std::string> constructionOrder;
};
void beginModuleLoad(const std::filesystem::path& file);
ModuleRegistration endModuleLoad();

void registerPlugInObject(CRhinoPlugIn* plugIn);
void unregisterPlugInObject(CRhinoPlugIn* plugIn);
void registerCommand(CRhinoCommand* command);
void unregisterCommand(CRhinoCommand* command);

// Registered commands in registration order.
std::vector<CRhinoCommand*> commands();
// By English or local name (case-insensitive) or by UUID text; null when none matches.
CRhinoCommand* findCommand(const std::wstring& nameOrUuid);
// The plug-in file an object came from (GetPlugInFolder reads it).
std::filesystem::path plugInFile(const CRhinoPlugIn* plugIn);
void setPlugInFile(const CRhinoPlugIn* plugIn, const std::filesystem::path& file);

// Calls Notify of every registered and enabled idle watcher. UI thread, top-level loop only.
void notifyIdle(unsigned int count);
void registerIdleWatcher(CRhinoIsIdle* watcher);
void unregisterIdleWatcher(CRhinoIsIdle* watcher);

// Where command-line text goes (UTF-8). Default: standard output, flushed.
using PrintSink = std::function<void(std::string_view utf8)>;
void setPrintSink(PrintSink sink);
void print(std::string_view utf8);

void setActiveDoc(CRhinoDoc* doc);
void setMainWindow(HWND hwnd, CWnd* wnd);

// The Rhino version the host pretends to be (6, 7 or 8) and its version quartet.
int rhinoMajorVersion();
std::wstring rhinoVersionQuartet();

// The SDK's headers declare the members of every Rhino version, so that a plug-in's source
// compiles to the same text for each; a member that only some versions have starts with this
// check. In a host of another version it ends the process with a message naming the member: the
// plug-in built for that version could not have called it (in Rhino it would not even load), so
// the call is a fault of the plug-in, reported where it happens and never answered quietly.
constexpr int kLatestVersion = 8;
void requireVersionMember(const char* member, int firstVersion, int lastVersion);

} // namespace rhinohost
