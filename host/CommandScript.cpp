/*
 * Splits a UTF-8 script into commands and words in one pass per line. Each word is converted to a
 * wide string, and each command records the line it came from.
 */
#include "CommandScript.h"

#include <sstream>
#include <stdexcept>

#include "opennurbs.h"

std::vector<ScriptCommand> parseCommandScript(const std::string& utf8Text)
{
    std::vector<ScriptCommand> commands;
    std::istringstream lines(utf8Text);
    std::string lineText;
    int lineNumber = 0;
    while (std::getline(lines, lineText)) {
        ++lineNumber;
        // '\r' counts as a blank, so CRLF line ends parse like LF ones; a '#' after other text is
        // an ordinary character.
        const auto first = lineText.find_first_not_of(" \t\r");
        if (first == std::string::npos || lineText[first] == '#')
            continue;
        ScriptCommand current{lineNumber, {}};
        std::string word;
        bool inWord = false, quoted = false;
        auto endWord = [&] {
            if (inWord)
                current.words.push_back(ON_wString(word.c_str()).str());
            word.clear();
            inWord = false;
        };
        auto endCommand = [&] {
            endWord();
            if (!current.words.empty())
                commands.push_back(current);
            current = ScriptCommand{lineNumber, {}};
        };
        for (const char c : lineText) {
            if (quoted) {
                if (c == '"')
                    quoted = false;
                else
                    word += c;
            } else if (c == '"') {
                // Setting inWord here keeps an empty "" as a word, and quotes join the text around
                // them: ab"c d"e gives the single word abc de.
                quoted = true;
                inWord = true;
            } else if (c == ';') {
                endCommand();
            } else if (c == ' ' || c == '\t' || c == '\r') {
                endWord();
            } else {
                word += c;
                inWord = true;
            }
        }
        // A quotation cannot run on to the next line.
        if (quoted)
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": a quotation mark is not closed");
        endCommand();
    }
    return commands;
}
