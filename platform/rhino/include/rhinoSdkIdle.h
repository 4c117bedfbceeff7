// Idle notification: Rhino calls Notify on the user-interface thread whenever its message loop has
// nothing left to do, for every registered and enabled watcher.
#pragma once

#include "opennurbs.h"

class CRhinoIsIdle {
public:
    class CParameters {
    public:
        unsigned int m_count = 0;
    };

    explicit CRhinoIsIdle(const ON_UUID& plugInId);
    // A watcher may be destroyed while registered: it unhooks itself.
    virtual ~CRhinoIsIdle();
    CRhinoIsIdle(const CRhinoIsIdle&) = delete;
    CRhinoIsIdle& operator=(const CRhinoIsIdle&) = delete;

    void Register();
    void UnRegister();
    void Enable(bool enable);
    bool IsRegistered() const { return m_registered; }
    bool IsEnabled() const { return m_enabled; }
    const ON_UUID& PlugInId() const { return m_plugInId; }

    virtual void Notify(const CParameters& params) = 0;

private:
    ON_UUID m_plugInId;
    bool m_registered = false;
    bool m_enabled = false;
};
