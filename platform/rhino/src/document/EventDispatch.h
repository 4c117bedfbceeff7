// Delivery of notifications to the registered watchers. Only the document stand-in's sources
// include this header.
#pragma once

#include <functional>

#include "rhinoSdkEventWatcher.h"

namespace rhinohost {

// Calls f for every registered and enabled watcher, in registration order. A watcher that is
// unregistered or disabled by an earlier call is skipped. User-interface thread only.
void forEachEventWatcher(const std::function<void(CRhinoEventWatcher&)>& f);

ON_UUID defaultRenderApp();

} // namespace rhinohost
