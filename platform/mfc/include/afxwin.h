// The MFC subset the plug-in derives from: the object hierarchy, windows and the application
// object of an MFC DLL.
#pragma once

#include <atomic>

#include "windows.h"

// Window names of the Windows API that only the MFC windows below use.
using HMENU = struct HMENU__*;
constexpr UINT WM_APP = 0x8000;
// Parent of a message-only window: it is never shown and only receives posted messages.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget;
class CWnd;

// Message maps: a class's table of messages it handles, chained to its base class's table.
using AFX_PMSG = LRESULT (CWnd::*)(WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                                         \
protected:                                                                                                            \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                 \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                   \
    {                                                                                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                                                                 \
        using TheBaseClass = baseClass;                                                                               \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

// A message handled by LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) {message, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},

#define END_MESSAGE_MAP()                                                                                             \
    {0, nullptr}                                                                                                      \
    }                                                                                                                 \
    ;                                                                                                                 \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};                      \
    return &messageMap;                                                                                               \
    }

class CCmdTarget : public CObject {
public:
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    // Destroys a window that CreateEx made and that is still there.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Readable from any thread: null until the window exists and after it is gone.
    HWND GetSafeHwnd() const { return m_hWnd.load(); }

    // Only message-only windows (parent HWND_MESSAGE) are made here: they have no screen presence
    // and receive the messages posted to them, dispatched through the message map on the thread
    // that created them. UI thread.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, void* param = nullptr);
    // Messages still waiting for the window are dropped. UI thread.
    BOOL DestroyWindow();

    std::atomic<HWND> m_hWnd{nullptr};

protected:
    // Finds the handler of a message in the message maps, this class's first; FALSE when none has one.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    // Set while a window that CreateEx made is registered with the message queue.
    bool m_ownsRegistration = false;
};

// A modal dialog made from a dialog template. Its window is created by DoModal, which runs a
// nested message loop until EndDialog; UI thread only.
class CDialog : public CWnd {
public:
    CDialog();
    CDialog(const wchar_t* templateName, CWnd* parentWnd);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Takes an in-memory template (DLGTEMPLATE and its three trailing words); it must stay valid
    // until DoModal returns.
    BOOL InitModalIndirect(const void* dialogTemplate, CWnd* parentWnd = nullptr, void* initParam = nullptr);
    // The code given to EndDialog; IDCANCEL when the user closed the dialog; -1 when its window
    // could not be created.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    void EndDialog(int result);

    DECLARE_MESSAGE_MAP()

private:
    friend class CDialogWindow;
    friend class CDialogAccess;

    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void runScriptedActions();
    void runModalLoop();

    const wchar_t* m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    const void* m_lpDialogTemplate = nullptr;
    class CDialogWindow* m_window = nullptr;
    bool m_ended = false;
    int m_result = IDCANCEL;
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
// The name of a window class with that style, registered on first use.
const wchar_t* AfxRegisterWndClass(UINT classStyle);
// The instance handle of the module whose application object is current.
HINSTANCE AfxGetInstanceHandle();
