// Command scripts: commands separated by ";" or line ends, words separated by blanks, "double
// quotes" around a word with blanks, and lines starting with "#" left out.
#pragma once

#include <string>
#include <vector>

struct ScriptCommand {
    int line = 0;
    std::vector<std::wstring> words;
};

// Throws std::runtime_error naming the line of a syntax error.
std::vector<ScriptCommand> parseCommandScript(const std::string& utf8Text);
