// Where each value of a JSON text starts: the line of a value by its JSON pointer
// ("/objects/3/layer"). The text must be valid JSON (parse it first).
//
// Lines are wanted only for the message of a file that is refused, so nothing is indexed up front:
// lineOf walks the text along the pointer when it is asked. Opening a scene of a hundred thousand
// objects then costs no more than parsing it.
#pragma once

#include <string>

class JsonLines {
public:
    explicit JsonLines(std::string text);

    // Line (from 1) of the value at the pointer; the nearest enclosing value that is known when
    // the pointer itself is not; 1 for the whole document.
    int lineOf(const std::string& pointer) const;

private:
    std::string m_text;
};
