// The stand-ins' windows are GTK windows on the X display named by DISPLAY.
#include "winSim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtk/gtk.h>

namespace winsim {

bool openDisplay()
{
    if (gdk_display_get_default())
        return true;
    // An X server with many clients coming and going (Xvfb under a parallel test run) now and then
    // closes a new connection before answering it. That says nothing about the display: connect
    // again, a bounded number of times, and say so.
    constexpr int kAttempts = 5;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (gdk_init_check(nullptr, nullptr))
            return true;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return false;
        std::fprintf(stderr, "the display %s closed the connection (attempt %d of %d)\n", name, attempt, kAttempts);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    }
    return false;
}

bool connectDisplay()
{
    // GTK starts on the display already open.
    return openDisplay() && gtk_init_check(nullptr, nullptr);
}

} // namespace winsim
