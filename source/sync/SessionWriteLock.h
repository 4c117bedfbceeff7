// Serialises the writers of one Q7Plugin session. A renderer node is a sequence of calls
// (MaxBeginNode, its meshes, MaxEndNode) and a batch ends with Q7SendRaw, so whatever else is sent
// into the session meanwhile (lights, named views, the camera from the user-interface thread) must
// not land inside a node the batch worker has open. Every writer of the continuous-sync session
// holds this lock for each whole sequence it sends: the worker for one node at a time, the
// user-interface thread for each of its sends, which therefore waits for the worker's open node
// to end and follows it.
//
// Thread-safe. The lock is recursive, so a sequence may contain another one of the same thread
// (a mesh's first use sends its material inside the node).
#pragma once

#include <mutex>

#include "Q7Plugin.h"

class SessionWriteLock {
public:
    // Blocks until no other thread writes to the session.
    explicit SessionWriteLock(SessionHandle session);
    SessionWriteLock(const SessionWriteLock&) = delete;
    SessionWriteLock& operator=(const SessionWriteLock&) = delete;

    // The mutex every writer of the session takes; one per session for the life of the process.
    static std::recursive_mutex& mutexOf(SessionHandle session);

private:
    std::unique_lock<std::recursive_mutex> lock;
};
