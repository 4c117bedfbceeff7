// Reading values of a scene file with their place in it: every problem is reported with the
// JSON pointer of the value, which the reader turns into a line.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "opennurbs.h"

// A problem with the value at pointer.
class SceneError : public std::runtime_error {
public:
    SceneError(std::string pointer, const std::string& problem)
        : std::runtime_error(problem), m_pointer(std::move(pointer))
    {
    }
    const std::string& pointer() const { return m_pointer; }

private:
    std::string m_pointer;
};

class JsonNode {
public:
    JsonNode(const nlohmann::json& value, std::string pointer) : m_value(value), m_pointer(std::move(pointer)) {}

    const nlohmann::json& json() const { return m_value; }
    const std::string& pointer() const { return m_pointer; }
    [[noreturn]] void fail(const std::string& problem) const;

    // An object whose members are all among the allowed names.
    void requireObject(std::initializer_list<const char*> allowed) const;
    bool has(const char* name) const { return m_value.is_object() && m_value.contains(name); }
    JsonNode at(const char* name) const;
    std::optional<JsonNode> get(const char* name) const;
    // The elements of an array.
    size_t size() const;
    JsonNode at(size_t index) const;

    std::string string() const;
    std::wstring wstring() const;
    bool boolean() const;
    double number() const;
    int integer() const;
    // An integer in [0, count), or -1 when allowNone; what names the table in messages.
    int index(int count, const char* what, bool allowNone = false) const;
    ON_UUID uuid() const;
    ON_3dPoint point() const;
    ON_3dVector vector() const;
    // Four rows of four numbers.
    ON_Xform xform() const;
    // [red, green, blue] or [red, green, blue, alpha], each 0..255.
    ON_Color color() const;
    // One of the names; its position in the list.
    int choice(std::initializer_list<const char*> names) const;

    // Member values with a default.
    bool boolean(const char* name, bool fallback) const;
    int integer(const char* name, int fallback) const;
    double number(const char* name, double fallback) const;
    std::wstring wstring(const char* name, const std::wstring& fallback) const;
    ON_UUID uuid(const char* name) const;

private:
    const nlohmann::json& m_value;
    std::string m_pointer;
};

// What the JSON parser found wrong, without the library's error code: "syntax error while
// parsing value - unexpected end of input; expected '[', '{', or a literal (column 10)". The
// caller gives the file and line.
std::string parseProblem(const nlohmann::json::parse_error& error);

// The JSON forms of values, for writing.
nlohmann::json toJson(const ON_UUID& id);
nlohmann::json toJson(const ON_wString& text);
nlohmann::json toJson(const ON_3dPoint& point);
nlohmann::json toJson(const ON_3dVector& vector);
nlohmann::json toJson(const ON_Xform& xform);
nlohmann::json toJson(const ON_Color& color);
