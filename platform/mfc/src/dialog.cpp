#include "afxwin.h"

#include <algorithm>
#include <glib.h>
#include <memory>
#include <mutex>
#include <vector>

#include "dialogWindow.h"
#include "mfcHost.h"
#include "winSim.h"

namespace {

// Dialogs whose modal loops run, innermost last. UI thread.
std::vector<CDialog*>& runningDialogs()
{
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

std::function<void(CDialog*)>& dialogShownHook()
{
    static std::function<void(CDialog*)> hook;
    return hook;
}

std::mutex bridgeMutex;
mfchost::WxBridge bridge;

mfchost::WxBridge currentBridge()
{
    std::lock_guard lock(bridgeMutex);
    return bridge;
}

// A script may act on a dialog this many times before the dialog is left to itself.
constexpr int kMaxScriptedActions = 100;
// wx may ask for more idle time without end; a bounded number of rounds, then the loop waits.
constexpr int kMaxIdleRounds = 16;

} // namespace

// Friends' view of a dialog, for the host hooks below.
class CDialogAccess {
public:
    static CDialogWindow* window(const CDialog* dialog) { return dialog ? dialog->m_window : nullptr; }
};

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->pfn; ++entry) {
            if (entry->nMessage == message) {
                const LRESULT r = (this->*entry->pfn)(wParam, lParam);
                if (result)
                    *result = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}

CWnd::~CWnd() { DestroyWindow(); }

BOOL CWnd::CreateEx(DWORD, const wchar_t* className, const wchar_t*, DWORD, int, int, int, int, HWND parent, HMENU,
                    void*)
{
    // Windows with a screen presence are the dialogs' business; a window exists only once.
    if (parent != HWND_MESSAGE || !className || m_hWnd.load())
        return FALSE;
    m_hWnd = winsim::registerWindow([this](UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        OnWndMsg(message, wParam, lParam, &result);
        return result;
    });
    m_ownsRegistration = true;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_ownsRegistration)
        return FALSE;
    winsim::unregisterWindow(m_hWnd.exchange(nullptr));
    m_ownsRegistration = false;
    return TRUE;
}

const wchar_t* AfxRegisterWndClass(UINT) { return L"Afx:MessageOnly"; }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(const wchar_t* templateName, CWnd* parentWnd)
    : m_lpszTemplateName(templateName), m_pParentWnd(parentWnd)
{
}

CDialog::~CDialog() = default;

BOOL CDialog::InitModalIndirect(const void* dialogTemplate, CWnd* parentWnd, void*)
{
    m_lpDialogTemplate = dialogTemplate;
    if (parentWnd)
        m_pParentWnd = parentWnd;
    return dialogTemplate ? TRUE : FALSE;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    // Wakes the modal loop, which may be waiting for the next event.
    g_main_context_wakeup(nullptr);
}

LRESULT CDialog::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    OnWndMsg(message, wParam, lParam, &result);
    return result;
}

INT_PTR CDialog::DoModal()
{
    if (!m_lpDialogTemplate)
        return -1;
    const auto& dialogTemplate = *static_cast<const DLGTEMPLATE*>(m_lpDialogTemplate);
    std::unique_ptr<CDialogWindow> window = CDialogWindow::create(*this, dialogTemplate);
    if (!window)
        return -1;
    m_ended = false;
    m_result = IDCANCEL;
    m_window = window.get();
    m_hWnd = window->hwnd();
    runningDialogs().push_back(this);

    // However the dialog ends (an exception from its content included), wx lets go of the window
    // before it is destroyed, and the handle is gone before the window.
    struct Teardown {
        CDialog& dialog;
        std::unique_ptr<CDialogWindow>& window;
        ~Teardown()
        {
            std::erase(runningDialogs(), &dialog);
            const HWND hwnd = dialog.m_hWnd.exchange(nullptr);
            if (auto wx = currentBridge(); wx.nativeWindowDestroying)
                wx.nativeWindowDestroying(hwnd);
            dialog.m_window = nullptr;
            window.reset();
        }
    } teardown{*this, window};

    OnInitDialog();
    if (auto wx = currentBridge(); wx.nativeWindowFilled)
        wx.nativeWindowFilled(window->hwnd());
    if (!m_ended && (dialogTemplate.style & WS_VISIBLE))
        window->show();
    if (!m_ended && dialogShownHook())
        dialogShownHook()(this);
    if (!m_ended)
        runScriptedActions();
    runModalLoop();
    return m_result;
}

// A dialog with a close box is a question like any other for the modal answerer: a script says
// what to do with it (press the close box, click a control named by its name or label), a user at the screen acts on it
// directly. A dialog without one ends by itself (a wait); it takes no answer meant for another
// question.
void CDialog::runScriptedActions()
{
    constexpr int kLeaveToUser = 0;
    if (!m_window->hasCloseBox())
        return;
    for (int i = 0; i < kMaxScriptedActions && !m_ended; ++i) {
        std::wstring buttonName;
        winsim::ModalQuestion question{"CDialog", m_window->caption(), m_window->caption(), MB_OK};
        question.answerText = &buttonName;
        question.askUser = [] { return kLeaveToUser; };
        const int answer = winsim::askModal(question);
        if (answer == IDOK && !buttonName.empty()) {
            mfchost::pressWxControl(this, buttonName);
            continue;
        }
        // OK (a script's default) and Cancel press the close box.
        if (answer == IDOK || answer == IDCANCEL)
            m_window->requestClose();
        return;
    }
}

// The nested loop iterates the UI thread's context, so timers, posted messages and GTK and wx
// events keep flowing; the module's idle hook runs whenever nothing is pending.
void CDialog::runModalLoop()
{
    int idleRounds = 0;
    while (!m_ended) {
        if (!g_main_context_pending(nullptr) && idleRounds < kMaxIdleRounds) {
            CWinApp* app = AfxGetApp();
            const BOOL moreIdle = app ? app->OnIdle(idleRounds) : FALSE;
            idleRounds = moreIdle ? idleRounds + 1 : kMaxIdleRounds;
            continue;
        }
        g_main_context_iteration(nullptr, TRUE);
        idleRounds = 0;
    }
}

namespace mfchost {

void setDialogShownHook(std::function<void(CDialog*)> hook) { dialogShownHook() = std::move(hook); }

CDialog* activeDialog() { return runningDialogs().empty() ? nullptr : runningDialogs().back(); }

bool pressCloseBox(CDialog* dialog)
{
    CDialogWindow* window = CDialogAccess::window(dialog);
    if (!window || !window->hasCloseBox())
        return false;
    window->requestClose();
    return true;
}

std::wstring dialogCaption(const CDialog* dialog)
{
    const CDialogWindow* window = CDialogAccess::window(dialog);
    return window ? window->caption() : std::wstring();
}

bool hasCloseBox(const CDialog* dialog)
{
    const CDialogWindow* window = CDialogAccess::window(dialog);
    return window && window->hasCloseBox();
}

void setWxBridge(WxBridge b)
{
    std::lock_guard lock(bridgeMutex);
    bridge = std::move(b);
}

bool pressWxControl(CDialog* dialog, const std::wstring& nameOrLabel)
{
    const auto wx = currentBridge();
    return dialog && dialog->GetSafeHwnd() && wx.pressControl && wx.pressControl(dialog->GetSafeHwnd(), nameOrLabel);
}

} // namespace mfchost
