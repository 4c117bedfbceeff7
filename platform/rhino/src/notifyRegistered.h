// Calls Notify of every registered and enabled watcher of a list guarded by a mutex. The list is
// copied first and each watcher looked up again before its call: a watcher may unregister another
// (or itself) from inside Notify.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

namespace rhinohost {

template <typename Watcher, typename Mutex, typename Params>
void notifyRegistered(Mutex& mutex, const std::vector<Watcher*>& registered, const Params& params)
{
    std::vector<Watcher*> watchers;
    {
        std::lock_guard lock(mutex);
        watchers = registered;
    }
    for (Watcher* watcher : watchers) {
        bool stillThere;
        {
            std::lock_guard lock(mutex);
            stillThere = std::find(registered.begin(), registered.end(), watcher) != registered.end();
        }
        if (stillThere && watcher->IsEnabled())
            watcher->Notify(params);
    }
}

} // namespace rhinohost
