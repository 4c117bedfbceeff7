/*
 * Sends one usage event to Ravelin when the reporter is destroyed, if autoReport is still set.
 * report merges in the common properties without overriding the event's own keys. It hands each
 * property to gaSetParam under the prefixed name, then calls gaReport. Every failure is caught and
 * logged as a warning.
 */
#include "Q7ReporterGA.h"

#include <fmt/ranges.h>

#include "analytics/commonProperties.h"
#include "analytics/ravelin.h"
#include "logging/q7Logging.h"

Q7ReporterGA::~Q7ReporterGA()
{
    if (autoReport)
        report();
}

void Q7ReporterGA::addListProperty(const std::string& key, const std::vector<std::string>& items)
{
    // The items are joined with ",", for example {"a","b"} becomes "[a,b]". An existing key keeps
    // its value.
    properties.try_emplace(key, fmt::format("[{}]", fmt::join(items, ",")));
}

void Q7ReporterGA::report()
{
    try {
        // try_emplace lets a property the event already set take precedence over the common one.
        for (const auto& [key, value] : CommonProperties)
            properties.try_emplace(key, value);
        const std::string name = prefix + eventName;
        for (const auto& [key, value] : properties)
            gaSetParam(name.c_str(), key.c_str(), value.c_str());
        gaReport(name.c_str(), false);
    } catch (const std::exception& e) {
        Q7_LOG_WARN("usage event {} not reported: {}", eventName, e.what());
    } catch (...) {
        Q7_LOG_WARN("usage event {} not reported", eventName);
    }
}
