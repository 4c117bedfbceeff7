// Running wxWidgets inside an MFC application: the MFC application object starts wx without a wx
// main window or main loop, feeds it idle time from the MFC idle hook and ends it on exit.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "afxwin.h"

// Ties wx to the host's dialogs (wx windows inside a closing dialog are disposed of with it) and
// to its modal answerer; the MFC application object installs them once wx runs.
void wxMFCInstallHostHooks();
void wxMFCRemoveHostHooks();

// The wx application of an MFC host: the host's loop is the only loop.
class wxAppWithMFC : public wxApp {
public:
    void ExitMainLoop() override { PostQuitMessage(0); }
    void WakeUpIdle() override
    {
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
            PostMessageW(app->m_pMainWnd->GetSafeHwnd(), WM_NULL, 0, 0);
        else
            wxApp::WakeUpIdle();
    }
};

template <typename T>
class wxMFCApp : public T {
public:
    BOOL InitInstance() override
    {
        if (!T::InitInstance())
            return FALSE;
        static int argc = 1;
        static wxChar arg0[] = wxT("rhino");
        static wxChar* argv[] = {arg0, nullptr};
        if (!wxEntryStart(argc, argv))
            return FALSE;
        if (!wxTheApp || !wxTheApp->CallOnInit())
            return FALSE;
        wxMFCInstallHostHooks();
        return InitMainWnd();
    }

    int ExitInstance() override
    {
        delete this->m_pMainWnd;
        this->m_pMainWnd = nullptr;
        wxMFCRemoveHostHooks();
        if (wxTheApp)
            wxTheApp->OnExit();
        wxEntryCleanup();
        return T::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        BOOL moreIdle = T::OnIdle(count);
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            if (wxTheApp->ProcessIdle())
                moreIdle = TRUE;
        }
        return moreIdle;
    }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Native messages of GTK windows never pass through here; wx sees them on the GLib loop.
        return T::PreTranslateMessage(msg);
    }

protected:
    // Wraps the MFC main window for wx; a module without one returns TRUE.
    virtual BOOL InitMainWnd() { return TRUE; }
};
