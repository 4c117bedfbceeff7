/*
 * Reads typed values out of a parsed scene file through JsonNode, which pairs a reference to a
 * JSON value with the JSON pointer that leads to it. Each accessor checks the value's kind, size
 * or range and on a mismatch calls fail, which throws a SceneError holding the pointer and a
 * message that starts with the value's place. Child nodes extend the parent's pointer with an
 * escaped member name or an array index, so a problem deep in the file keeps its full path.
 * parseProblem shortens the parser's messages, and the toJson overloads write values in the shapes
 * the readers accept.
 */
#include "SceneJson.h"

#include <cmath>
#include <limits>

namespace {

// Integers are tested before the general number test because is_number is also true for integers.
std::string typeName(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return "an integer";
    if (value.is_number())
        return "a number";
    if (value.is_string())
        return "a text";
    if (value.is_boolean())
        return "true or false";
    if (value.is_array())
        return "a list";
    if (value.is_object())
        return "an object";
    return "null";
}

// A member name as a JSON pointer token.
std::string token(const std::string& name)
{
    // JSON pointer escaping: "~" becomes "~0" and "/" becomes "~1", so the member "a/b" gives the
    // token "a~1b" and cannot be read as two levels.
    std::string out;
    for (char c : name)
        out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
}

std::string guidText(const ON_UUID& id)
{
    char buffer[40];
    // Lower-case 8-4-4-4-12 hexadecimal, the shape uuid() reads back; the 36 characters and the
    // terminator fit the 40-byte buffer.
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return buffer;
}

} // namespace

void JsonNode::fail(const std::string& problem) const
{
    // The root has an empty pointer and is named "the scene"; otherwise the leading "/" is
    // dropped, so "/objects/2/kind" gives "objects/2/kind: ...".
    const std::string where = m_pointer.empty() ? "the scene" : m_pointer.substr(1);
    throw SceneError(m_pointer, where + ": " + problem);
}

void JsonNode::requireObject(std::initializer_list<const char*> allowed) const
{
    if (!m_value.is_object())
        fail("must be an object, not " + typeName(m_value));
    // The first unknown member fails at its own pointer, so the message names the member, not the
    // object holding it.
    for (const auto& [name, value] : m_value.items()) {
        bool known = false;
        for (const char* a : allowed)
            known = known || name == a;
        if (!known)
            JsonNode(value, m_pointer + "/" + token(name)).fail("unknown member \"" + name + "\"");
    }
}

JsonNode JsonNode::at(const char* name) const
{
    // has is false for a value that is not an object, so asking a list or number for a member also
    // reports it as missing.
    if (!has(name))
        fail(std::string("misses the member \"") + name + "\"");
    return JsonNode(m_value.at(name), m_pointer + "/" + token(name));
}

// Absence is not an error here; the overloads with a fallback rely on this to use their default.
std::optional<JsonNode> JsonNode::get(const char* name) const
{
    if (!has(name))
        return std::nullopt;
    return JsonNode(m_value.at(name), m_pointer + "/" + token(name));
}

size_t JsonNode::size() const
{
    if (!m_value.is_array())
        fail("must be a list, not " + typeName(m_value));
    return m_value.size();
}

JsonNode JsonNode::at(size_t index) const
{
    // Called only for its check: a value that is not a list fails with a kind message before it is
    // indexed.
    size();
    return JsonNode(m_value.at(index), m_pointer + "/" + std::to_string(index));
}

std::string JsonNode::string() const
{
    if (!m_value.is_string())
        fail("must be a text, not " + typeName(m_value));
    return m_value.get<std::string>();
}

std::wstring JsonNode::wstring() const { return ON_wString(string().c_str()).str(); }

bool JsonNode::boolean() const
{
    if (!m_value.is_boolean())
        fail("must be true or false, not " + typeName(m_value));
    return m_value.get<bool>();
}

double JsonNode::number() const
{
    if (!m_value.is_number())
        fail("must be a number, not " + typeName(m_value));
    return m_value.get<double>();
}

int JsonNode::integer() const
{
    if (!m_value.is_number_integer())
        fail("must be an integer, not " + typeName(m_value));
    // Read as long long so that values beyond int are reported rather than wrapped; 3000000000
    // fails with "3000000000 is out of range".
    const auto value = m_value.get<long long>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(std::to_string(value) + " is out of range");
    return static_cast<int>(value);
}

int JsonNode::index(int count, const char* what, bool allowNone) const
{
    // With allowNone, both null and -1 mean no entry and give -1.
    if (allowNone && m_value.is_null())
        return -1;
    const int value = integer();
    if (allowNone && value == -1)
        return -1;
    // With count 2 and what "layer", the value 5 fails with "5 is not a layer index (2 layers)"; a
    // count of 1 drops the plural "s".
    if (value < 0 || value >= count)
        fail(std::to_string(value) + " is not a " + what + " index (" + std::to_string(count) + " " + what +
             (count == 1 ? "" : "s") + ")");
    return value;
}

ON_UUID JsonNode::uuid() const
{
    const std::string text = string();
    const ON_UUID id = ON_UuidFromString(text.c_str());
    // ON_UuidFromString gives the nil id for text it cannot read, so a nil result is a problem
    // unless the text spelled the nil id itself.
    if (ON_UuidIsNil(id) && text != "00000000-0000-0000-0000-000000000000")
        fail("\"" + text + "\" is not an id (8-4-4-4-12 hexadecimal digits)");
    return id;
}

ON_3dPoint JsonNode::point() const
{
    if (size() != 3)
        fail("must be a list of three numbers");
    return ON_3dPoint(at(size_t(0)).number(), at(size_t(1)).number(), at(size_t(2)).number());
}

ON_3dVector JsonNode::vector() const
{
    const ON_3dPoint p = point();
    return ON_3dVector(p.x, p.y, p.z);
}

ON_Xform JsonNode::xform() const
{
    // Rows are read in order into m_xform[row][column], the same layout toJson writes.
    if (size() != 4)
        fail("must be four rows of four numbers");
    ON_Xform xform;
    for (size_t row = 0; row < 4; ++row) {
        const JsonNode r = at(row);
        if (r.size() != 4)
            r.fail("must be a row of four numbers");
        for (size_t column = 0; column < 4; ++column)
            xform.m_xform[row][column] = r.at(column).number();
    }
    return xform;
}

ON_Color JsonNode::color() const
{
    const size_t n = size();
    if (n != 3 && n != 4)
        fail("must be [red, green, blue] or [red, green, blue, alpha]");
    // Alpha stays 0 when only three components are given.
    int c[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        c[i] = at(i).integer();
        if (c[i] < 0 || c[i] > 255)
            at(i).fail("a colour component is 0..255");
    }
    return ON_Color(c[0], c[1], c[2], c[3]);
}

// For the names {"a", "b"}, "b" gives 1 and "c" fails with "\"c\" is not one of \"a\", \"b\"".
int JsonNode::choice(std::initializer_list<const char*> names) const
{
    const std::string value = string();
    int i = 0;
    std::string list;
    for (const char* name : names) {
        if (value == name)
            return i;
        list += (i ? ", " : "") + std::string("\"") + name + "\"";
        ++i;
    }
    fail("\"" + value + "\" is not one of " + list);
}

bool JsonNode::boolean(const char* name, bool fallback) const
{
    const auto v = get(name);
    return v ? v->boolean() : fallback;
}

int JsonNode::integer(const char* name, int fallback) const
{
    const auto v = get(name);
    return v ? v->integer() : fallback;
}

double JsonNode::number(const char* name, double fallback) const
{
    const auto v = get(name);
    return v ? v->number() : fallback;
}

std::wstring JsonNode::wstring(const char* name, const std::wstring& fallback) const
{
    const auto v = get(name);
    return v ? v->wstring() : fallback;
}

// An absent member gives the nil id.
ON_UUID JsonNode::uuid(const char* name) const
{
    const auto v = get(name);
    return v ? v->uuid() : ON_nil_uuid;
}

std::string parseProblem(const nlohmann::json::parse_error& error)
{
    // "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error ..."
    std::string text = error.what();
    // Drops the library's "[json.exception...] " prefix.
    if (text.rfind("[json.exception.", 0) == 0)
        if (const size_t end = text.find("] "); end != std::string::npos)
            text.erase(0, end + 2);
    std::string column;
    if (text.rfind("parse error at line ", 0) == 0) {
        const size_t comma = text.find(", column ");
        const size_t colon = text.find(": ");
        if (comma != std::string::npos && colon != std::string::npos && comma < colon)
            column = " (" + text.substr(comma + 2, colon - comma - 2) + ")";
        if (colon != std::string::npos)
            text.erase(0, colon + 2);
    } else if (text.rfind("parse error: ", 0) == 0) {
        // 13 is the length of "parse error: ".
        text.erase(0, 13);
    }
    return text + column;
}

nlohmann::json toJson(const ON_UUID& id) { return guidText(id); }

nlohmann::json toJson(const ON_wString& text) { return ON_String(text).str(); }

nlohmann::json toJson(const ON_3dPoint& point) { return {point.x, point.y, point.z}; }

nlohmann::json toJson(const ON_3dVector& vector) { return {vector.x, vector.y, vector.z}; }

nlohmann::json toJson(const ON_Xform& xform)
{
    nlohmann::json rows = nlohmann::json::array();
    for (int row = 0; row < 4; ++row)
        rows.push_back({xform.m_xform[row][0], xform.m_xform[row][1], xform.m_xform[row][2], xform.m_xform[row][3]});
    return rows;
}

nlohmann::json toJson(const ON_Color& color)
{
    // An alpha of 0 is written as three components, which color() reads back with alpha 0, so the
    // value survives a round trip.
    if (color.Alpha() != 0)
        return {color.Red(), color.Green(), color.Blue(), color.Alpha()};
    return {color.Red(), color.Green(), color.Blue()};
}
