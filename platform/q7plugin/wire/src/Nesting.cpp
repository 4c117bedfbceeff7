/*
 * Measures how deeply a JSON or XML text nests with a light scan, before any real parser sees it,
 * and returns a message naming the limit and the byte where it was first exceeded, or nullopt when
 * it never is. Neither function checks syntax: closers are not matched to openers, and stray
 * closers at depth zero are ignored. The JSON scan counts brackets outside strings; the XML scan
 * counts start tags that are not self-closing, skipping comments, CDATA sections, processing
 * instructions and declarations.
 */
#include "q7wire/Nesting.h"

#include <fmt/format.h>

namespace q7wire {

namespace {

std::string tooDeep(size_t limit, size_t at)
{
    return fmt::format("nests deeper than {} levels at byte {}", limit, at);
}

// The position just past `terminator` from `from`, or the end of the text.
size_t skipPast(std::string_view text, size_t from, std::string_view terminator)
{
    const size_t found = text.find(terminator, from);
    // An unterminated construct swallows the rest of the text, which ends the scan.
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

} // namespace

std::optional<std::string> jsonNestingError(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return tooDeep(limit, i);
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The depth > 0 check keeps stray closers from wrapping depth below zero.
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<std::string> xmlNestingError(std::string_view text, size_t limit)
{
    size_t depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        if (open == std::string_view::npos)
            break;
        const std::string_view rest = text.substr(open);
        if (rest.substr(0, 4) == "<!--") {
            i = skipPast(text, open + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            i = skipPast(text, open + 9, "]]>");
        } else if (rest.substr(0, 2) == "<?") {
            i = skipPast(text, open + 2, "?>");
        } else if (rest.substr(0, 2) == "<!") {
            // A declaration, possibly with an internal subset in brackets.
            size_t bracket = 0;
            i = open + 2;
            // A '>' inside the bracketed subset does not end the declaration; only a '>' at
            // bracket depth zero does.
            while (i < text.size() && (text[i] != '>' || bracket > 0)) {
                bracket += text[i] == '[';
                bracket -= text[i] == ']' && bracket > 0;
                ++i;
            }
            // Steps past the '>' or, for an unterminated declaration, past the end, which ends the
            // loop.
            ++i;
        } else if (rest.substr(0, 2) == "</") {
            // End tags lower the depth whatever their name.
            i = skipPast(text, open + 2, ">");
            if (depth > 0)
                --depth;
        } else {
            // A start tag: attribute values may hold '>' and '/'.
            char quote = 0;
            i = open + 1;
            while (i < text.size() && (quote || text[i] != '>')) {
                if (quote && text[i] == quote)
                    quote = 0;
                else if (!quote && (text[i] == '"' || text[i] == '\''))
                    quote = text[i];
                ++i;
            }
            // With limit 2, "<a><b><c/>" gives depths 1 and 2 and the self-closing c is not
            // counted, so nothing is returned; "<a><b><c>" reports byte 6, where <c starts. A tag
            // cut off by the end of the text still counts.
            const bool selfClosing = i < text.size() && text[i - 1] == '/';
            ++i;
            if (!selfClosing && ++depth > limit)
                return tooDeep(limit, open);
        }
    }
    return std::nullopt;
}

} // namespace q7wire
