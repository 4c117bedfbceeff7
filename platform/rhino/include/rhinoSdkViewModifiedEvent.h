// Notification after a view changed (camera, projection, size). Rhino calls Notify on the
// user-interface thread for every registered and enabled watcher.
#pragma once

#include <cstddef>

#include "opennurbs.h"

class CRhinoView;

class CRhinoOnViewModifiedEvent {
public:
    class CParameters {
    public:
        CRhinoView* m_view = nullptr;
    };

    explicit CRhinoOnViewModifiedEvent(const ON_UUID& plugInId) : m_plugInId(plugInId) {}
    // A watcher may be destroyed while registered: it unhooks itself.
    virtual ~CRhinoOnViewModifiedEvent();
    CRhinoOnViewModifiedEvent(const CRhinoOnViewModifiedEvent&) = delete;
    CRhinoOnViewModifiedEvent& operator=(const CRhinoOnViewModifiedEvent&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void Register();
    void Unregister();
    void Enable(bool enable) { m_enabled = enable; }
    bool IsRegistered() const { return m_registered; }
    bool IsEnabled() const { return m_enabled; }
    const ON_UUID& PlugInId() const { return m_plugInId; }

    virtual void Notify(const CParameters& params) = 0;

private:
    ON_UUID m_plugInId;
    bool m_registered = false;
    bool m_enabled = false;
};
