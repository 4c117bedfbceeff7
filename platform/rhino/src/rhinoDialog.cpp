/*
 * Defines the two dialog base classes with empty message maps, so messages fall through to
 * CDialog. CRhinoDialog::DoModal runs CDialog's modal loop directly.
 */
#include "rhinoSdkDialog.h"

BEGIN_MESSAGE_MAP(CRhinoUiDialog, CDialog)
END_MESSAGE_MAP()

CRhinoUiDialog::CRhinoUiDialog(const wchar_t* templateName, CWnd* parentWnd) : CDialog(templateName, parentWnd) {}

CRhinoUiDialog::~CRhinoUiDialog() = default;

BEGIN_MESSAGE_MAP(CRhinoDialog, CRhinoUiDialog)
END_MESSAGE_MAP()

CRhinoDialog::CRhinoDialog(const wchar_t* templateName, CWnd* parentWnd) : CRhinoUiDialog(templateName, parentWnd) {}

CRhinoDialog::~CRhinoDialog() = default;

INT_PTR CRhinoDialog::DoModal() { return CDialog::DoModal(); }
