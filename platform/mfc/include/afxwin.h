// The MFC subset the plug-in derives from: the object hierarchy, windows and the application
// object of an MFC DLL.
#pragma once

#include "windows.h"

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget : public CObject {};

class CWnd : public CCmdTarget {
public:
    HWND GetSafeHwnd() const { return m_hWnd; }

    HWND m_hWnd = nullptr;
};

class CWinThread : public CCmdTarget {
public:
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // Called by the message loop when its queue is empty; returns TRUE to ask for more idle time.
    virtual BOOL OnIdle(LONG count) { return FALSE; }
    virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }

    CWnd* m_pMainWnd = nullptr;
};

// The application object of an MFC module. Constructing it (a static object of the module)
// makes it the module's application; the host runs InitInstance after the module's static
// initialisation and ExitInstance before its static destruction.
class CWinApp : public CWinThread {
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override { return 0; }
    BOOL OnIdle(LONG count) override { return FALSE; }

    HINSTANCE m_hInstance = nullptr;
    const wchar_t* m_pszAppName = nullptr;
};

CWinApp* AfxGetApp();
