#include "MessageLoop.h"

#include <algorithm>
#include <glib.h>

#include "afxwin.h"
#include "rhinoHost/RhinoHost.h"

namespace {
// wx may keep asking for idle time; a bounded number of idle rounds ends a settle.
constexpr int kMaxIdleRounds = 64;
} // namespace

void MessageLoop::addApplication(CWinApp* app)
{
    if (app)
        apps_.push_back(app);
}

void MessageLoop::removeApplication(CWinApp* app) { std::erase(apps_, app); }

void MessageLoop::notifyIdle()
{
    rhinohost::notifyIdle(idleCount_);
    bool moreIdle = false;
    for (CWinApp* app : apps_)
        moreIdle = app->OnIdle(static_cast<LONG>(idleCount_)) || moreIdle;
    idleCount_ = moreIdle ? idleCount_ + 1 : 0;
}

void MessageLoop::settle()
{
    for (int round = 0; round < kMaxIdleRounds; ++round) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        notifyIdle();
        if (!g_main_context_pending(nullptr) && idleCount_ == 0)
            return;
    }
}

void MessageLoop::runOnce()
{
    g_main_context_iteration(nullptr, TRUE);
    if (!g_main_context_pending(nullptr))
        notifyIdle();
}

void MessageLoop::runFor(std::chrono::milliseconds duration)
{
    bool elapsed = false;
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(duration.count()),
                       [](gpointer flag) -> gboolean {
                           *static_cast<bool*>(flag) = true;
                           return G_SOURCE_REMOVE;
                       },
                       &elapsed, nullptr);
    // Idle turns come whenever the loop runs dry, as between the commands of a script.
    settle();
    while (!elapsed)
        runOnce();
    settle();
}
