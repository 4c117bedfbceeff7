// The plug-in library's MFC application object: starts wxWidgets when the library loads and ends
// it when the library unloads.
#pragma once

#include "afxwin.h"
#include "wx/msw/mfc.h"

class Q7MfcWinApp : public wxMFCApp<CWinApp> {
protected:
    // No main window to wrap: wx windows only live inside the host's dialogs.
    BOOL InitMainWnd() override;
};
