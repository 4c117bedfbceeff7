// The content of the settings dialog: the installed version and a button that shows what the
// load-time update check said. UI thread.
#pragma once

#include <wx/event.h>

#include "ui/Q7CWxDialog.h"

void buildSettingsPanel(Q7CWxDialog::wxNativeContaienrWindowCDlg* container);
void onCheckVersion(wxCommandEvent& event);
