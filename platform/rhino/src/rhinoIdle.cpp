/*
 * Idle watchers join and leave the host's watcher list. The destructor always unregisters, so a
 * destroyed watcher is dropped even if UnRegister was never called.
 */
#include "rhinoSdkIdle.h"

#include "rhinoHost/RhinoHost.h"

CRhinoIsIdle::CRhinoIsIdle(const ON_UUID& plugInId) : m_plugInId(plugInId) {}

CRhinoIsIdle::~CRhinoIsIdle() { rhinohost::unregisterIdleWatcher(this); }

void CRhinoIsIdle::Register()
{
    rhinohost::registerIdleWatcher(this);
    m_registered = true;
}

void CRhinoIsIdle::UnRegister()
{
    rhinohost::unregisterIdleWatcher(this);
    m_registered = false;
}

void CRhinoIsIdle::Enable(bool enable) { m_enabled = enable; }
