// Q7Plugin's sync mode is one setting of the whole process: a session takes the mode that is set
// when it is made, and a sync session's calls go to the renderer only in sync mode. The packaged
// export switches to export mode for its whole run, so nothing of an open sync session may be sent,
// nor a sync session made, nor the mode switched back, until it is over. The export holds this lock
// exclusively for as long as export mode is on; the sync side holds it shared around every session
// creation with its mode switch and around every sequence it sends.
//
// Thread-safe. Lock order: this lock first, then the session's write lock (SessionWriteLock). The
// user-interface thread takes it around a whole idle flush, whose workers' nodes run inside that
// hold, and around each camera send.
#pragma once

#include <mutex>
#include <shared_mutex>

class SyncModeLock {
public:
    // Sync side, off the user-interface thread: waits until no export is in export mode.
    static std::shared_lock<std::shared_mutex> sync();
    // Sync side, user-interface thread: never waits. While an export runs it does not own the
    // lock (the export pumps messages on this thread, so a timer's send may come up in the middle
    // of it); the caller then sends later.
    static std::shared_lock<std::shared_mutex> trySync();

    // Export mode for the life of the object: waits for the sync side's running sequences, then
    // SetSyncMode (0); the destructor sets sync mode again (SetSyncMode (1)) and lets the sync side
    // go on. User-interface thread.
    class ExportMode {
    public:
        ExportMode();
        ~ExportMode();
        ExportMode(const ExportMode&) = delete;
        ExportMode& operator=(const ExportMode&) = delete;

    private:
        std::unique_lock<std::shared_mutex> hold;
    };

private:
    static std::shared_mutex& mutex();
};
