// Narrow and wide strings. Narrow text is UTF-8; wide text is wchar_t.
#pragma once

#include <string>

// Declared ahead so that ON_String can offer its explicit conversion from wide text.
class ON_wString;

class ON_String {
public:
    ON_String() = default;
    // A null pointer gives an empty string, since building a std::string from null is undefined.
    ON_String(const char* text) : m_s(text ? text : "") {}
    ON_String(const std::string& text) : m_s(text) {}
    // UTF-8 form of the wide text; unpaired surrogates become U+FFFD.
    explicit ON_String(const ON_wString& text);

    // Counts UTF-8 bytes, not characters: "é" has length 2.
    int Length() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    const char* Array() const { return m_s.c_str(); }
    // The pointer stays valid only while this string lives and is not changed.
    operator const char*() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    bool operator==(const ON_String& other) const = default;

private:
    std::string m_s;
};

class ON_wString {
public:
    ON_wString() = default;
    ON_wString(const wchar_t* text) : m_s(text ? text : L"") {}
    ON_wString(const std::wstring& text) : m_s(text) {}
    // Widened from UTF-8.
    explicit ON_wString(const char* utf8);

    // Counts wchar_t units; where wchar_t is 16 bits, a character outside the Basic Multilingual
    // Plane counts as 2.
    int Length() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const wchar_t* Array() const { return m_s.c_str(); }
    operator const wchar_t*() const { return m_s.c_str(); }
    const std::wstring& str() const { return m_s; }

    ON_wString& operator+=(const ON_wString& other)
    {
        m_s += other.m_s;
        return *this;
    }
    ON_wString& operator+=(const wchar_t* other)
    {
        // Appending null adds nothing.
        m_s += other ? other : L"";
        return *this;
    }
    // The left operand is taken by value, so a copy gets b appended and is returned.
    friend ON_wString operator+(ON_wString a, const ON_wString& b) { return a += b; }
    bool operator==(const ON_wString& other) const = default;
    // Null is compared as empty text, so ON_wString() == nullptr is true.
    bool operator==(const wchar_t* other) const { return m_s == (other ? other : L""); }

    // printf-style formatting with Windows conventions: "%s" takes a wide string.
    bool Format(const wchar_t* format, ...);

    static const ON_wString EmptyString;

private:
    std::wstring m_s;
};
