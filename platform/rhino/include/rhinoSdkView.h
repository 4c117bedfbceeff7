// A view window of a document, with its viewport. User-interface thread only.
#pragma once

#include "opennurbs.h"
#include "opennurbs_4irect.h"
#include "rhinoSdkViewport.h"

class CRhinoDoc;

class CRhinoView {
public:
    CRhinoView() { m_viewport.m_view = this; }
    CRhinoView(const CRhinoView&) = delete;
    CRhinoView& operator=(const CRhinoView&) = delete;

    CRhinoViewport& ActiveViewport() { return m_viewport; }
    const CRhinoViewport& ActiveViewport() const { return m_viewport; }
    CRhinoViewport& MainViewport() { return m_viewport; }
    // The client area: (0, 0) to the viewport's screen-port size.
    void GetClientRect(ON_4iRect& rect) const;
    // Null for a view of no document.
    CRhinoDoc* GetDocument() const { return m_doc; }

private:
    friend class rhinohost::DocumentAccess;
    CRhinoViewport m_viewport;
    CRhinoDoc* m_doc = nullptr;
};
