#include "SessionWriteLock.h"

#include <map>
#include <memory>

SessionWriteLock::SessionWriteLock(SessionHandle session) : lock(mutexOf(session)) {}

std::recursive_mutex& SessionWriteLock::mutexOf(SessionHandle session)
{
    static std::mutex registryMutex;
    // Guarded by registryMutex. Entries stay: a session handle is made once per start, and a
    // handle that comes back after its session was destroyed may take the old mutex.
    static auto* registry = new std::map<SessionHandle, std::unique_ptr<std::recursive_mutex>>;
    std::lock_guard guard(registryMutex);
    auto& entry = (*registry)[session];
    if (!entry)
        entry = std::make_unique<std::recursive_mutex>();
    return *entry;
}
