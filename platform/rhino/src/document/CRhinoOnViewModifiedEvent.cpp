/*
 * Keeps one process-wide list of view-modified watchers, guarded by a single mutex. Register adds
 * an object at most once, and Unregister and the destructor remove it. notifyViewModified hands
 * the view to the listed watchers through notifyRegistered unless notifications are off.
 */
#include "rhinoSdkViewModifiedEvent.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "../notifyRegistered.h"
#include "rhinoHost/Notifications.h"
#include "rhinoHost/RhinoHost.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<CRhinoOnViewModifiedEvent*> watchers;
};

Registry& registry()
{
    // The registry is allocated and never freed, so watchers destroyed late in shutdown can still
    // lock and edit it.
    static Registry* r = new Registry;
    return *r;
}

} // namespace

CRhinoOnViewModifiedEvent::~CRhinoOnViewModifiedEvent()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.watchers, this);
}

void* CRhinoOnViewModifiedEvent::operator new(std::size_t size)
{
    // A size of zero is raised to 1 so that a null return always means failure, which is then
    // reported as bad_alloc.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void CRhinoOnViewModifiedEvent::operator delete(void* p) { std::free(p); }

void CRhinoOnViewModifiedEvent::Register()
{
    // Rhino 6 has no such notification: a watcher of it cannot be hooked up there.
    rhinohost::requireVersionMember("CRhinoOnViewModifiedEvent::Register", 7, rhinohost::kLatestVersion);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Duplicates are skipped, so a watcher registered twice appears once in the list.
    if (std::find(r.watchers.begin(), r.watchers.end(), this) == r.watchers.end())
        r.watchers.push_back(this);
    m_registered = true;
}

void CRhinoOnViewModifiedEvent::Unregister()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.watchers, this);
    m_registered = false;
}

namespace rhinohost {

void notifyViewModified(CRhinoView* view)
{
    if (notificationsOff())
        return;
    CRhinoOnViewModifiedEvent::CParameters params;
    params.m_view = view;
    auto& r = registry();
    notifyRegistered(r.mutex, r.watchers, params);
}

} // namespace rhinohost
