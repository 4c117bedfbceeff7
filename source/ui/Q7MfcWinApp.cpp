#include "Q7MfcWinApp.h"

BOOL Q7MfcWinApp::InitMainWnd() { return TRUE; }

// Constructed after every other static object of the library (this file is linked last).
Q7MfcWinApp theApp;
