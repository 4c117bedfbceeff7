// The wx application object: created by wx when the MFC application starts wx; no main window,
// no loop of its own.
#pragma once

#include "wx/msw/mfc.h"

class Q7WxApp : public wxAppWithMFC {
public:
    ~Q7WxApp() override = default;
    bool OnInit() override;
};
