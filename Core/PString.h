// The engine's text string: a value type of 8-bit characters in the platform's ANSI code page.
#pragma once

#include <cstdint>
#include <string>

class PString
{
public:
    PString() = default;
    PString(const PString& other) = default;
    PString(const char* text);
    PString(char c);
    virtual ~PString() = default;

    uint32_t GetLength() const { return static_cast<uint32_t>(m_str.size()); }
    int IsEmpty() const { return m_str.empty() ? 1 : 0; }

    // Never null: an empty string gives an empty text. Valid until the string changes.
    operator const char*() const { return m_str.c_str(); }
    operator char*() const { return const_cast<char*>(m_str.c_str()); }

    // The character at index, or NUL for an empty string.
    char operator[](int index) const;

    PString& operator=(const PString& other) = default;
    PString& operator=(const char* text);
    PString& operator=(char c);

    PString& operator+=(const PString& other);
    PString& operator+=(const char* text);
    // Appends the character whatever its value, NUL included.
    PString& operator+=(char c);

    void Erase() { m_str.clear(); }
    void Resize(uint32_t n) { m_str.resize(n, '\0'); }

    // Up to count characters from start (count 0xffffffff: up to the end); the result ends at the
    // first NUL it holds. A start beyond the length throws std::out_of_range.
    PString Mid(uint32_t start, uint32_t count) const;
    PString Left(uint32_t n) const { return Mid(0, n); }
    PString Right(uint32_t n) const;

    // printf-style; the result is cut at MAX_FORMAT characters. The string's own text may be one
    // of the arguments.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces occurrences until none is left, searching from the start after every replacement.
    // An empty search text replaces nothing; a search text that the replacement contains is
    // replaced in a single pass from left to right (searching again would never end).
    void ReplaceAll(const char* search, const char* replacement);

    PString& ToLower();
    PString& ToUpper();

    // The underlying characters, for code that needs the length with embedded NULs.
    const std::string& Str() const { return m_str; }

    static constexpr uint32_t MAX_FORMAT = 1023;

private:
    std::string m_str;
};

PString operator+(const PString& a, const PString& b);
PString operator+(const PString& a, char b);
PString operator+(char a, const PString& b);
PString operator+(const PString& a, const char* b);
PString operator+(const char* a, const PString& b);

int operator==(const PString& a, const PString& b);
int operator==(const PString& a, const char* b);
int operator==(const char* a, const PString& b);
int operator!=(const PString& a, const PString& b);
int operator!=(const PString& a, const char* b);
int operator!=(const char* a, const PString& b);
