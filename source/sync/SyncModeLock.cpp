#include "SyncModeLock.h"

#include "Q7Plugin.h"

std::shared_mutex& SyncModeLock::mutex()
{
    // Never destroyed: sends may still come from threads that outlive static destruction.
    static auto* mode = new std::shared_mutex;
    return *mode;
}

std::shared_lock<std::shared_mutex> SyncModeLock::sync() { return std::shared_lock(mutex()); }

std::shared_lock<std::shared_mutex> SyncModeLock::trySync() { return std::shared_lock(mutex(), std::try_to_lock); }

SyncModeLock::ExportMode::ExportMode() : hold(mutex())
{
    int exportMode = 0;
    SetSyncMode(&exportMode);
}

SyncModeLock::ExportMode::~ExportMode()
{
    int syncMode = 1;
    SetSyncMode(&syncMode);
}
