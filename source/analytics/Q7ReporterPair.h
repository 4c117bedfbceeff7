// One usage event for both back-ends. The Sensors half is destroyed, and so reports, first.
#pragma once

#include <string>
#include <vector>

#include "Q7ReporterGA.h"
#include "Q7ReporterSensor.h"

// The members are destroyed in reverse order of declaration. So sensor, declared after ga, reports
// first.
struct Q7ReporterPair {
    explicit Q7ReporterPair(const std::string& name) : ga(name), sensor(name) {}

    template <typename T>
    void addProperty(const std::string& key, const T& value)
    {
        // Each half applies its own overload. For example, a bool becomes the text "true" for
        // Ravelin and a typed boolean for Sensors.
        ga.addProperty(key, value);
        sensor.addProperty(key, value);
    }
    void addProperty(const std::string& key, const char* value)
    {
        ga.addProperty(key, value);
        sensor.addProperty(key, value);
    }
    void addListProperty(const std::string& key, const std::vector<std::string>& items)
    {
        ga.addListProperty(key, items);
        sensor.addListProperty(key, items);
    }

    Q7ReporterGA ga;
    Q7ReporterSensor sensor;
};
