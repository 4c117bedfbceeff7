#include "sensors_analytics_sdk.h"

#include <mutex>

namespace sensors_analytics {

namespace {

// The client Init would create. This kit has no transmitter on this machine, so Init never
// creates one and every event is dropped where it arrives.
struct Client {
    std::vector<std::string> queued;
};

std::mutex clientMutex;
Client* client = nullptr; // guarded by clientMutex

} // namespace

bool Sdk::Init(const std::string&, const std::string&) { return false; }

void Sdk::Track(const std::string& eventName, const PropertiesNode&)
{
    std::lock_guard lock(clientMutex);
    if (!client)
        return;
    client->queued.push_back(eventName);
}

bool Sdk::Flush()
{
    std::lock_guard lock(clientMutex);
    return client != nullptr && !client->queued.empty();
}

size_t Sdk::QueuedEvents()
{
    std::lock_guard lock(clientMutex);
    return client ? client->queued.size() : 0;
}

} // namespace sensors_analytics
