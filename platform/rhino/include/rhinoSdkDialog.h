// Rhino's dialog base classes, over MFC's CDialog.
#pragma once

#include "afxwin.h"

class CRhinoUiDialog : public CDialog {
public:
    CRhinoUiDialog(const wchar_t* templateName, CWnd* parentWnd);
    ~CRhinoUiDialog() override;

    DECLARE_MESSAGE_MAP()
};

// The base of a plug-in's modal dialogs: owned by Rhino's main window unless given another parent.
class CRhinoDialog : public CRhinoUiDialog {
public:
    CRhinoDialog(const wchar_t* templateName, CWnd* parentWnd);
    ~CRhinoDialog() override;

    INT_PTR DoModal() override;

    DECLARE_MESSAGE_MAP()
};
