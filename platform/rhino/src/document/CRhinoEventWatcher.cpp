/*
 * Keeps one process-wide list of event watchers behind a mutex and sends document notifications to
 * them. Register adds a watcher once, and UnRegister and the destructor remove it.
 * forEachEventWatcher runs on the user-interface thread and copies the list under the lock. It
 * then calls each watcher that is still registered and enabled, unless a NotificationsOff guard is
 * alive.
 */
#include "rhinoSdkEventWatcher.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <vector>

#include "EventDispatch.h"
#include "rhinoHost/Notifications.h"
#include "winSim.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<CRhinoEventWatcher*> watchers;
};

Registry& registry()
{
    // Never destroyed: plug-in statics unregister during process exit.
    static Registry* r = new Registry;
    return *r;
}

bool registered(CRhinoEventWatcher* watcher)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return std::find(r.watchers.begin(), r.watchers.end(), watcher) != r.watchers.end();
}

} // namespace

CRhinoEventWatcher::~CRhinoEventWatcher()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.watchers, this);
}

void CRhinoEventWatcher::Register()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering twice adds the watcher once, so one UnRegister removes it.
    if (std::find(r.watchers.begin(), r.watchers.end(), this) == r.watchers.end())
        r.watchers.push_back(this);
    m_registered = true;
}

void CRhinoEventWatcher::UnRegister()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.watchers, this);
    m_registered = false;
}

void CRhinoEventWatcher::Enable(bool enable)
{
    // OnEnableEventWatcher runs only when the state actually changes.
    const bool changed = enable != m_enabled;
    m_enabled = enable;
    if (changed)
        OnEnableEventWatcher(enable);
}

namespace rhinohost {
namespace {
// Guards nest: notifications stay off until every NotificationsOff is destroyed.
int mutedCount = 0;
} // namespace

NotificationsOff::NotificationsOff() { ++mutedCount; }

NotificationsOff::~NotificationsOff() { --mutedCount; }

bool notificationsOff() { return mutedCount > 0; }

void forEachEventWatcher(const std::function<void(CRhinoEventWatcher&)>& f)
{
    assert(winsim::isUiThread() && "document notifications go out on the user-interface thread");
    if (notificationsOff())
        return;
    std::vector<CRhinoEventWatcher*> watchers;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // The lock is released before callbacks run, so a callback may register or unregister
        // watchers. Watchers removed in the meantime are skipped by the registered check.
        watchers = r.watchers;
    }
    for (CRhinoEventWatcher* watcher : watchers)
        if (registered(watcher) && watcher->IsEnabled())
            f(*watcher);
}

} // namespace rhinohost
