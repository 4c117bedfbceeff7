// The host's own notifications: commands, document life, application settings.
#include "rhinoHost/Notifications.h"

#include <mutex>

#include "DocumentAccess.h"
#include "EventDispatch.h"
#include "rhinoSdkAppSettings.h"

namespace rhinohost {
namespace {

// The stand-in's own render plug-in, the default until a host sets another.
const ON_UUID kRhinoRender = ON_UuidFromString("b3c2a0d4-7a31-4c5e-9f38-2d1e6a7c4b90");

// Guards renderApp so that readers and setDefaultRenderApp never touch the id at the same time.
std::mutex renderAppMutex;
ON_UUID renderApp = kRhinoRender;

} // namespace

// Returns a copy taken under the lock, so a caller never sees a half-written id.
ON_UUID defaultRenderApp()
{
    std::lock_guard lock(renderAppMutex);
    return renderApp;
}

void setDefaultRenderApp(const ON_UUID& plugInId)
{
    {
        std::lock_guard lock(renderAppMutex);
        renderApp = plugInId;
    }
    // The settings object holds no id of its own. Its DefaultRenderApp, defined at the bottom of
    // this file, forwards to defaultRenderApp and so reports the value just stored.
    const CRhinoAppSettings settings;
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnAppSettingsChanged(settings); });
}

void notifyBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context)
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnBeginCommand(command, context); });
}

void notifyEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                      CRhinoCommand::result result)
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnEndCommand(command, context, result); });
}

void notifyNewDocument(CRhinoDoc& doc)
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnNewDocument(doc); });
}

void notifyBeginOpenDocument(CRhinoDoc& doc, const std::wstring& path)
{
    // The path's buffer stays valid for every watcher, since path outlives the whole dispatch; the
    // two flags are FALSE on every open.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnBeginOpenDocument(doc, path.c_str(), FALSE, FALSE); });
}

void notifyEndOpenDocument(CRhinoDoc& doc, const std::wstring& path)
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnEndOpenDocument(doc, path.c_str(), FALSE, FALSE); });
}

void notifyBeginSaveDocument(CRhinoDoc& doc, const std::wstring& path)
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnBeginSaveDocument(doc, path.c_str(), FALSE); });
}

void notifyEndSaveDocument(CRhinoDoc& doc, const std::wstring& path)
{
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnEndSaveDocument(doc, path.c_str(), FALSE); });
}

void closeDocument(CRhinoDoc& doc)
{
    // Watchers are told first and unregisterDocument runs afterwards, so the document is still
    // registered while each OnCloseDocument runs.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnCloseDocument(doc); });
    unregisterDocument(doc);
}

void notifyActiveDocumentChanged(CRhinoDoc* doc)
{
    // doc may be null and is passed through to each watcher unchanged.
    forEachEventWatcher([&](CRhinoEventWatcher& w) { w.OnActiveDocumentChanged(doc); });
}

} // namespace rhinohost

// Routes the SDK settings query to the same mutex-guarded id that setDefaultRenderApp updates.
ON_UUID CRhinoAppSettings::DefaultRenderApp() const { return rhinohost::defaultRenderApp(); }
