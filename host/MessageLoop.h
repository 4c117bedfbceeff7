// The user-interface thread's top-level loop: GLib's default main context, with Rhino's idle
// notification and the plug-ins' MFC idle hooks run whenever nothing else is pending. Nested
// loops (modal dialogs, pumping) iterate the same context but never send idle notifications.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

class CWinApp;

class MessageLoop {
public:
    void addApplication(CWinApp* app);
    void removeApplication(CWinApp* app);

    // Runs pending work and idle notifications until the loop has nothing left to do now.
    void settle();
    // Waits for the next event, runs it, and notifies idle when the loop becomes idle.
    void runOnce();
    // Runs the loop as Rhino would for this long (timers, posted messages, idle turns), then
    // settles.
    void runFor(std::chrono::milliseconds duration);

private:
    void notifyIdle();

    std::vector<CWinApp*> apps_;
    unsigned int idleCount_ = 0;
};
