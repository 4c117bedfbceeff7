/*
 * Watches one folder through inotify for names created, moved in or moved out, and turns the
 * queued events into "word name" strings. The constructor opens and registers the watch, events()
 * drains the queue without blocking, and the destructor closes the descriptor.
 */
#include "FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

FolderWatch::FolderWatch(const std::filesystem::path& folder)
{
    // Non-blocking, so events() returns once the queue is empty instead of waiting.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM) < 0)
        throw std::runtime_error("cannot watch " + folder.string() + ": " + std::strerror(errno));
}

FolderWatch::~FolderWatch()
{
    ::close(fd_);
}

std::vector<std::string> FolderWatch::events()
{
    std::vector<std::string> out;
    // Aligned so that each record can be read through an inotify_event pointer.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // An empty queue makes read fail (EAGAIN), which ends the drain.
        if (n <= 0)
            return out;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const char* what = event->mask & IN_CREATE ? "create" : event->mask & IN_MOVED_TO ? "moved-to" : "moved-from";
            out.push_back(std::string(what) + " " + (event->len ? event->name : ""));
            // Each record is the fixed header followed by len bytes of padded name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}
