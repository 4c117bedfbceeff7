/*
 * Records each constructed CWinApp in two atomic slots: AfxGetApp reads one, and
 * mfchost::takeConstructedApp empties the other, so it yields the app only once.
 */
#include "afxwin.h"
#include "mfcHost.h"

#include <atomic>

namespace {
std::atomic<CWinApp*> constructedApp{nullptr};
std::atomic<CWinApp*> currentApp{nullptr};
} // namespace

CWinApp::CWinApp(const wchar_t* appName) : m_pszAppName(appName)
{
    constructedApp = this;
    currentApp = this;
}

CWinApp::~CWinApp()
{
    // Each slot is cleared only while it still holds this app, so a newer app stays in place.
    CWinApp* self = this;
    currentApp.compare_exchange_strong(self, nullptr);
    self = this;
    constructedApp.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return currentApp; }

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp* app = currentApp;
    return app ? app->m_hInstance : nullptr;
}

namespace mfchost {

CWinApp* takeConstructedApp() { return constructedApp.exchange(nullptr); }

} // namespace mfchost
