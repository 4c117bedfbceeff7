// The Ravelin reporter: every property is text, the common properties are added when the event
// is sent (the event's own value wins), and the name goes out with the prefix "S_".
#pragma once

#include <concepts>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "Q7ReporterBase.h"

class Q7ReporterGA : public Q7ReporterBase {
public:
    explicit Q7ReporterGA(std::string name) : Q7ReporterBase(std::move(name)) {}
    ~Q7ReporterGA() override;

    void report() override;

    // A key that is already there keeps its first value.
    void addProperty(const std::string& key, const std::string& value) { properties.try_emplace(key, value); }
    void addProperty(const std::string& key, const char* value) { properties.try_emplace(key, value); }
    void addProperty(const std::string& key, bool value) { properties.try_emplace(key, value ? "true" : "false"); }
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void addProperty(const std::string& key, T value)
    {
        properties.try_emplace(key, fmt::format("{}", value));
    }
    // "[a,b]": no blanks, no quotes around the items.
    void addListProperty(const std::string& key, const std::vector<std::string>& items);

    const std::unordered_map<std::string, std::string>& getProperties() const { return properties; }

private:
    std::unordered_map<std::string, std::string> properties;
    std::string prefix = "S_";
};
