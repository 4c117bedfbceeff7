// The Sensors Analytics reporter: typed properties, handed to the kit's tracker when the event is
// sent. The plug-in never creates the kit's client, so the kit drops them.
#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "Q7ReporterBase.h"
#include "sensors_analytics_sdk.h"

class Q7ReporterSensor : public Q7ReporterBase {
public:
    explicit Q7ReporterSensor(std::string name) : Q7ReporterBase(std::move(name)) {}
    ~Q7ReporterSensor() override;

    void report() override;

    void addProperty(const std::string& key, const std::string& value) { properties.SetString(key, value); }
    void addProperty(const std::string& key, const char* value) { properties.SetString(key, value); }
    void addProperty(const std::string& key, bool value) { properties.SetBool(key, value); }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void addProperty(const std::string& key, T value)
    {
        if constexpr (std::is_signed_v<T>)
            properties.SetNumber(key, static_cast<int64_t>(value));
        else
            properties.SetNumber(key, static_cast<uint64_t>(value));
    }
    void addListProperty(const std::string& key, const std::vector<std::string>& items) { properties.SetList(key, items); }

    const sensors_analytics::PropertiesNode& getProperties() const { return properties; }

private:
    sensors_analytics::PropertiesNode properties;
    std::string prefix = "S_";
};
