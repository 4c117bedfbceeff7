// The viewport of a view: a name and a camera. User-interface thread only.
#pragma once

#include "opennurbs.h"
#include "opennurbs_viewport.h"

namespace rhinohost {
class DocumentAccess;
}

class CRhinoViewport {
public:
    CRhinoViewport() = default;
    CRhinoViewport(const CRhinoViewport&) = delete;
    CRhinoViewport& operator=(const CRhinoViewport&) = delete;

    const ON_Viewport& VP() const { return m_vp; }
    const ON_wString& Name() const { return m_name; }
    ON_UUID ViewportId() const { return m_vp.ViewportId(); }

private:
    friend class rhinohost::DocumentAccess;
    ON_Viewport m_vp;
    ON_wString m_name;
};
