/*
 * Keeps the host's process-wide registry behind one recursive mutex: commands, plug-in files, idle
 * watchers, print sink, active document and main window. Loading a module is bracketed by
 * beginModuleLoad and endModuleLoad. In between, plug-in and command constructors record
 * themselves, in construction order, in a pending registration. endModuleLoad ties the first
 * plug-in object to the loaded file and hands back the record. Lookups return copies, so callers
 * can iterate without holding the lock.
 */
#include "rhinoHost/RhinoHost.h"

#include "notifyRegistered.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <mutex>
#include <utility>

namespace rhinohost {
namespace {

struct Registry {
    std::recursive_mutex mutex;
    bool loading = false;
    // Meaningful only while loading is true; it is reset at the start and end of each load.
    ModuleRegistration pending;
    std::vector<CRhinoCommand*> commands;
    std::map<const CRhinoPlugIn*, std::filesystem::path> plugInFiles;
    std::vector<CRhinoIsIdle*> idleWatchers;
    PrintSink sink;
    CRhinoDoc* activeDoc = nullptr;
    HWND mainHwnd = nullptr;
    CWnd* mainWnd = nullptr;
};

Registry& registry()
{
    // Never destroyed: plug-in statics unregister during process exit, after other statics are gone.
    static Registry* r = new Registry;
    return *r;
}

std::wstring lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

} // namespace

void beginModuleLoad(const std::filesystem::path& file)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.loading = true;
    // Clears anything left from an earlier load, so this module's record starts empty.
    r.pending = ModuleRegistration{};
    r.pending.file = file;
}

ModuleRegistration endModuleLoad()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.loading = false;
    // A module that built no plug-in object leaves no entry in the plug-in file map.
    if (r.pending.plugIn)
        r.plugInFiles[r.pending.plugIn] = r.pending.file;
    // Returns the record and empties pending in one step.
    return std::exchange(r.pending, ModuleRegistration{});
}

void registerPlugInObject(CRhinoPlugIn* plugIn)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Only the first plug-in object built during a load is kept. Construction order is recorded
    // even outside a load.
    if (r.loading && !r.pending.plugIn)
        r.pending.plugIn = plugIn;
    r.pending.constructionOrder.push_back("plugin");
}

void unregisterPlugInObject(CRhinoPlugIn* plugIn)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.plugInFiles.erase(plugIn);
}

void registerCommand(CRhinoCommand* command)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.commands.push_back(command);
    // Commands always join the global list, but join the pending record only during a load.
    if (r.loading) {
        r.pending.commands.push_back(command);
        r.pending.constructionOrder.push_back("command");
    }
}

void unregisterCommand(CRhinoCommand* command)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.commands, command);
}

std::vector<CRhinoCommand*> commands()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.commands;
}

CRhinoCommand* findCommand(const std::wstring& nameOrUuid)
{
    const ON_UUID id = ON_UuidFromString(nameOrUuid.c_str());
    const std::wstring wanted = lower(nameOrUuid);
    // Iterates a copy from commands(), so the lock is not held while command names are read. The
    // first match in registration order wins, names compare case-insensitively, and the UUID test
    // is skipped when the text parses to nil.
    for (CRhinoCommand* c : commands()) {
        if (ON_UuidIsNotNil(id) && c->CommandUUID() == id)
            return c;
        if (lower(c->EnglishCommandName()) == wanted || lower(c->LocalCommandName()) == wanted)
            return c;
    }
    return nullptr;
}

std::filesystem::path plugInFile(const CRhinoPlugIn* plugIn)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.plugInFiles.find(plugIn);
    return it == r.plugInFiles.end() ? std::filesystem::path{} : it->second;
}

void setPlugInFile(const CRhinoPlugIn* plugIn, const std::filesystem::path& file)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.plugInFiles[plugIn] = file;
}

void notifyIdle(unsigned int count)
{
    CRhinoIsIdle::CParameters params;
    params.m_count = count;
    auto& r = registry();
    notifyRegistered(r.mutex, r.idleWatchers, params);
}

void registerIdleWatcher(CRhinoIsIdle* watcher)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Duplicates are ignored, so a watcher registered twice keeps a single entry.
    if (std::find(r.idleWatchers.begin(), r.idleWatchers.end(), watcher) == r.idleWatchers.end())
        r.idleWatchers.push_back(watcher);
}

void unregisterIdleWatcher(CRhinoIsIdle* watcher)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.idleWatchers, watcher);
}

void setPrintSink(PrintSink sink)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.sink = std::move(sink);
}

void print(std::string_view utf8)
{
    PrintSink sink;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // Copies the sink out and calls it after the lock is released. Without a sink, text goes
        // straight to stdout and is flushed.
        sink = r.sink;
    }
    if (sink) {
        sink(utf8);
    } else {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }
}

void setActiveDoc(CRhinoDoc* doc)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.activeDoc = doc;
}

CRhinoDoc* activeDoc()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.activeDoc;
}

void setMainWindow(HWND hwnd, CWnd* wnd)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.mainHwnd = hwnd;
    r.mainWnd = wnd;
}

HWND mainHwnd()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.mainHwnd;
}

CWnd* mainWnd()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.mainWnd;
}

} // namespace rhinohost
