// Where each value of a JSON text starts: the line of every value by its JSON pointer
// ("/objects/3/layer"). The text must be valid JSON (parse it first).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

class JsonLines {
public:
    explicit JsonLines(std::string_view text);

    // Line (from 1) of the value at the pointer; the nearest enclosing value that is known when
    // the pointer itself is not; 1 for the whole document.
    int lineOf(const std::string& pointer) const;

private:
    std::unordered_map<std::string, int> m_lines;
};
