// Sensors Analytics SDK: an event-tracking kit. Events go through a tracking client that only
// Sdk::Init creates; without one, Track returns at once and Flush returns false, so nothing is
// stored, queued or sent. The properties node is plain data.
//
// Thread safety: a PropertiesNode is used by one thread at a time; Sdk's functions may be called
// from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace sensors_analytics {

class PropertiesNode {
public:
    using Value = std::variant<std::string, double, int64_t, uint64_t, bool, std::vector<std::string>>;

    // A later value for the same key replaces the earlier one.
    void SetString(const std::string& key, const std::string& value) { values_[key] = value; }
    void SetNumber(const std::string& key, double value) { values_[key] = value; }
    void SetNumber(const std::string& key, int64_t value) { values_[key] = value; }
    void SetNumber(const std::string& key, uint64_t value) { values_[key] = value; }
    void SetBool(const std::string& key, bool value) { values_[key] = value; }
    void SetList(const std::string& key, const std::vector<std::string>& value) { values_[key] = value; }

    const std::map<std::string, Value>& values() const { return values_; }

private:
    std::map<std::string, Value> values_;
};

class Sdk {
public:
    // Creates the tracking client that sends to serverUrl; false when it cannot.
    static bool Init(const std::string& stagingDirectory, const std::string& serverUrl);
    static void Track(const std::string& eventName, const PropertiesNode& properties);
    // Sends what the client queued; false when there is no client or nothing could be sent.
    static bool Flush();
    // Number of events the client holds; 0 without a client.
    static size_t QueuedEvents();
};

} // namespace sensors_analytics
