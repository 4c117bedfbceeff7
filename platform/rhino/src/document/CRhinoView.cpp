/*
 * Reports a view's client area as its viewport's screen-port size at origin zero.
 */
#include "rhinoSdkView.h"

void CRhinoView::GetClientRect(ON_4iRect& rect) const
{
    const ON_Viewport& vp = m_viewport.VP();
    rect = ON_4iRect(0, 0, vp.ScreenPortWidth(), vp.ScreenPortHeight());
}
