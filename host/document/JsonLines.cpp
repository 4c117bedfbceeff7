#include "JsonLines.h"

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

class Scanner {
public:
    Scanner(std::string_view text, std::unordered_map<std::string, int>& lines) : m_text(text), m_lines(lines) {}

    void run()
    {
        skipSpace();
        value("");
    }

private:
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

    // Values nested deeper than this are passed over as one: their lines are those of the
    // enclosing value, and the scanner's own stack stays small whatever the file holds.
    static constexpr int kMaxDepth = 256;

    void skipNested()
    {
        int depth = 0;
        bool inString = false;
        for (; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '\n')
                ++m_line;
            if (inString) {
                if (c == '\\')
                    ++m_at;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                ++m_at;
                return;
            }
        }
    }

    void value(const std::string& pointer, int depth = 0)
    {
        skipSpace();
        if (m_at >= m_text.size())
            return;
        m_lines.emplace(pointer, m_line);
        if (depth >= kMaxDepth && (m_text[m_at] == '{' || m_text[m_at] == '[')) {
            skipNested();
            return;
        }
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            for (;;) {
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] == '}')
                    break;
                const std::string name = string();
                skipSpace();
                ++m_at; // colon
                value(pointer + "/" + pointerToken(name), depth + 1);
                skipSpace();
                if (m_at < m_text.size() && m_text[m_at] == ',')
                    ++m_at;
            }
            ++m_at;
        } else if (c == '[') {
            ++m_at;
            for (int index = 0;; ++index) {
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] == ']')
                    break;
                value(pointer + "/" + std::to_string(index), depth + 1);
                skipSpace();
                if (m_at < m_text.size() && m_text[m_at] == ',')
                    ++m_at;
            }
            ++m_at;
        } else if (c == '"') {
            string();
        } else {
            while (m_at < m_text.size() && std::string_view(",]} \t\r\n").find(m_text[m_at]) == std::string_view::npos)
                ++m_at;
        }
    }

    std::string_view m_text;
    std::unordered_map<std::string, int>& m_lines;
    size_t m_at = 0;
    int m_line = 1;
};

} // namespace

JsonLines::JsonLines(std::string_view text) { Scanner(text, m_lines).run(); }

int JsonLines::lineOf(const std::string& pointer) const
{
    std::string p = pointer;
    for (;;) {
        const auto it = m_lines.find(p);
        if (it != m_lines.end())
            return it->second;
        const auto slash = p.rfind('/');
        if (slash == std::string::npos)
            return 1;
        p.erase(slash);
    }
}
