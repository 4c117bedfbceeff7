// Thread timers, posted messages and window handles on GLib's default main context, which is the
// user-interface thread's message loop (GTK and wxWidgets run on the same context).
#include "windows.h"
#include "winSim.h"

#include <glib.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct Timer {
    HWND hwnd;
    TIMERPROC proc;
    guint source;
};

struct Window {
    winsim::WindowProc proc;
    winsim::WindowTextSetter setText;
};

struct PostedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageQueue {
public:
    static MessageQueue& instance()
    {
        static MessageQueue queue;
        return queue;
    }

    UINT_PTR setTimer(HWND hwnd, UINT_PTR requestedId, UINT elapseMs, TIMERPROC proc)
    {
        std::lock_guard lock(mutex_);
        // A window timer keeps the id asked for; a thread timer gets one chosen here.
        const UINT_PTR id = hwnd ? requestedId : nextTimerId_++;
        if (auto it = timers_.find(id); it != timers_.end())
            g_source_remove(it->second.source);
        auto* key = new UINT_PTR(id);
        const guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, elapseMs, &MessageQueue::onTimer, key,
                                                [](gpointer p) { delete static_cast<UINT_PTR*>(p); });
        timers_[id] = Timer{hwnd, proc, source};
        return id;
    }

    bool killTimer(UINT_PTR id)
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(id);
        if (it == timers_.end())
            return false;
        g_source_remove(it->second.source);
        timers_.erase(it);
        return true;
    }

    HWND registerWindow(winsim::WindowProc proc, winsim::WindowTextSetter setText)
    {
        std::lock_guard lock(mutex_);
        const HWND hwnd = reinterpret_cast<HWND>(nextWindow_++);
        windows_[hwnd] = std::make_shared<Window>(Window{std::move(proc), std::move(setText)});
        return hwnd;
    }

    bool registerWindowHandle(HWND hwnd, winsim::WindowProc proc, winsim::WindowTextSetter setText)
    {
        std::lock_guard lock(mutex_);
        if (!hwnd || windows_.count(hwnd))
            return false;
        windows_[hwnd] = std::make_shared<Window>(Window{std::move(proc), std::move(setText)});
        return true;
    }

    void unregisterWindow(HWND hwnd)
    {
        std::lock_guard lock(mutex_);
        windows_.erase(hwnd);
    }

    std::shared_ptr<Window> window(HWND hwnd)
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second;
    }

    bool post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // GLib hands the source to the loop's thread under locks of its own, which the tools that
        // check our threads cannot see; the message is made under our lock and read under it
        // (onPosted), so the hand-over is ordered in our code as well.
        PostedMessage* posted = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!windows_.count(hwnd))
                return false;
            posted = new PostedMessage{hwnd, message, wParam, lParam};
        }
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, &MessageQueue::onPosted, posted,
                              [](gpointer p) { delete static_cast<PostedMessage*>(p); });
        g_source_attach(source, g_main_context_default());
        g_source_unref(source);
        return true;
    }

private:
    static gboolean onTimer(gpointer data)
    {
        UINT_PTR id = 0;
        Timer timer{};
        {
            auto& self = instance();
            // The key was made under the lock, perhaps on another thread (see post).
            std::lock_guard lock(self.mutex_);
            id = *static_cast<UINT_PTR*>(data);
            auto it = self.timers_.find(id);
            if (it == self.timers_.end())
                return G_SOURCE_REMOVE;
            timer = it->second;
        }
        if (timer.proc)
            timer.proc(timer.hwnd, WM_TIMER, id, GetTickCount());
        // The procedure may have killed or replaced the timer; the source stays only while it is ours.
        auto& self = instance();
        std::lock_guard lock(self.mutex_);
        auto it = self.timers_.find(id);
        return it != self.timers_.end() && it->second.source == timer.source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static gboolean onPosted(gpointer data)
    {
        PostedMessage msg{};
        {
            std::lock_guard lock(instance().mutex_);
            msg = *static_cast<PostedMessage*>(data);
        }
        // The window may have gone while the message waited; then it is dropped, as on Windows.
        if (auto w = instance().window(msg.hwnd); w && w->proc)
            w->proc(msg.message, msg.wParam, msg.lParam);
        return G_SOURCE_REMOVE;
    }

    std::mutex mutex_;
    std::map<UINT_PTR, Timer> timers_;
    UINT_PTR nextTimerId_ = 1;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows_;
    std::uintptr_t nextWindow_ = 0x10000;
};

} // namespace

namespace winsim {

HWND registerWindow(WindowProc proc, WindowTextSetter setText)
{
    return MessageQueue::instance().registerWindow(std::move(proc), std::move(setText));
}

bool registerWindowHandle(HWND hwnd, WindowProc proc, WindowTextSetter setText)
{
    return MessageQueue::instance().registerWindowHandle(hwnd, std::move(proc), std::move(setText));
}

void unregisterWindow(HWND hwnd) { MessageQueue::instance().unregisterWindow(hwnd); }

bool isWindow(HWND hwnd) { return hwnd && MessageQueue::instance().window(hwnd) != nullptr; }

} // namespace winsim

extern "C" {

UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC timerProc)
{
    return MessageQueue::instance().setTimer(hwnd, idEvent, elapseMs, timerProc);
}

BOOL KillTimer(HWND, UINT_PTR idEvent) { return MessageQueue::instance().killTimer(idEvent) ? TRUE : FALSE; }

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A thread message (no window) would wait in a queue nobody reads here: it goes nowhere.
    if (!hwnd)
        return TRUE;
    return MessageQueue::instance().post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int) {}

BOOL SetWindowTextW(HWND hwnd, const wchar_t* text)
{
    auto w = MessageQueue::instance().window(hwnd);
    if (!w)
        return FALSE;
    if (w->setText)
        w->setText(text ? text : L"");
    return TRUE;
}

} // extern "C"
