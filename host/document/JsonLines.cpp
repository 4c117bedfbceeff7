#include "JsonLines.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// Escapes a member name as a JSON pointer token.
std::string pointerToken(const std::string& name)
{
    std::string token;
    for (char c : name) {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else
            token += c;
    }
    return token;
}

// Walks the text along one pointer, counting lines, and passes every other value over whole.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    int lineOf(const std::vector<std::string>& tokens)
    {
        skipSpace();
        int line = m_line;
        for (size_t depth = 0; depth < tokens.size(); ++depth) {
            // Values nested deeper than this are passed over as one: their lines are those of the
            // enclosing value.
            if (depth >= kMaxDepth || m_at >= m_text.size() || !enter(tokens[depth]))
                return line;
            line = m_line;
        }
        return line;
    }

private:
    static constexpr size_t kMaxDepth = 256;

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '\n')
                ++m_line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++m_at;
        }
    }

    std::string string()
    {
        std::string out;
        ++m_at; // opening quote
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) {
                const char e = m_text[m_at + 1];
                // Member names with escapes other than \" and \\ are kept as written; they only
                // need to be told apart, not decoded.
                out += (e == '"' || e == '\\' || e == '/') ? e : m_text[m_at];
                if (e != '"' && e != '\\' && e != '/')
                    out += e;
                m_at += 2;
                continue;
            }
            out += m_text[m_at++];
        }
        ++m_at; // closing quote
        return out;
    }

    // Passes over one value, counting the lines in it.
    void skipValue()
    {
        skipSpace();
        if (m_at >= m_text.size())
            return;
        const char c = m_text[m_at];
        if (c == '{' || c == '[') {
            int depth = 0;
            bool inString = false;
            for (; m_at < m_text.size(); ++m_at) {
                const char d = m_text[m_at];
                if (d == '\n')
                    ++m_line;
                if (inString) {
                    if (d == '\\')
                        ++m_at;
                    else if (d == '"')
                        inString = false;
                } else if (d == '"') {
                    inString = true;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if ((d == '}' || d == ']') && --depth == 0) {
                    ++m_at;
                    return;
                }
            }
        } else if (c == '"') {
            string();
        } else {
            while (m_at < m_text.size() && std::string_view(",]} \t\r\n").find(m_text[m_at]) == std::string_view::npos)
                ++m_at;
        }
    }

    // At the start of a value: moves to the start of its member or element named by the token.
    // False when the value has none of that name (or is no object or list).
    bool enter(const std::string& token)
    {
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            for (;;) {
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] != '"')
                    return false;
                const std::string name = string();
                skipSpace();
                ++m_at; // colon
                skipSpace();
                if (pointerToken(name) == token)
                    return m_at < m_text.size();
                skipValue();
                skipSpace();
                if (m_at < m_text.size() && m_text[m_at] == ',')
                    ++m_at;
            }
        }
        if (c == '[') {
            size_t index = 0;
            if (token.empty() || token.size() > 18 || token.find_first_not_of("0123456789") != std::string::npos ||
                (token.size() > 1 && token[0] == '0'))
                return false;
            const size_t wanted = std::stoull(token);
            ++m_at;
            for (;; ++index) {
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] == ']')
                    return false;
                if (index == wanted)
                    return true;
                skipValue();
                skipSpace();
                if (m_at < m_text.size() && m_text[m_at] == ',')
                    ++m_at;
            }
        }
        return false;
    }

    std::string_view m_text;
    size_t m_at = 0;
    int m_line = 1;
};

} // namespace

JsonLines::JsonLines(std::string text) : m_text(std::move(text)) {}

int JsonLines::lineOf(const std::string& pointer) const
{
    // "" is the whole document; every other pointer starts with "/".
    std::vector<std::string> tokens;
    if (!pointer.empty() && pointer.front() != '/')
        return 1;
    for (size_t at = 1; !pointer.empty();) {
        const size_t slash = pointer.find('/', at);
        tokens.push_back(pointer.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return Scanner(m_text).lineOf(tokens);
}
