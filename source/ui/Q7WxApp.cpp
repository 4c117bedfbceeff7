#include "Q7WxApp.h"

// The factory is registered during static initialisation; wx calls it from wxEntryStart.
wxIMPLEMENT_APP_NO_MAIN(Q7WxApp);

bool Q7WxApp::OnInit() { return true; }
