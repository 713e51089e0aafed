/*
 * Wraps std::string so that null pointers are accepted as text and count as empty. Construction
 * and assignment from a character pointer stop at the first NUL, while appending a character,
 * Resize and joining two PStrings can leave NULs inside. Comparisons look at the full stored
 * length, so such hidden characters matter there. The free operators are built on the constructors
 * and on +=, and share their treatment of null.
 */
#include "Core/PString.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "crt/PFormat.h"

PString::PString(const char* text)
{
    if (text != nullptr)
    {
        m_str = text;
    }
}

PString::PString(char c)
{
    if (c != '\0')
    {
        m_str.assign(1, c);
    }
}

char PString::operator[](int index) const
{
    if (m_str.empty())
    {
        return '\0';
    }
    // For a non-empty string the index must lie between 0 and the length; the length itself gives
    // NUL.
    return m_str[static_cast<size_t>(index)];
}

PString& PString::operator=(const char* text)
{
    if (text == nullptr)
    {
        m_str.clear();
    }
    else
    {
        m_str = text;
    }
    return *this;
}

PString& PString::operator=(char c)
{
    if (c == '\0')
    {
        m_str.clear();
    }
    else
    {
        m_str.assign(1, c);
    }
    return *this;
}

PString& PString::operator+=(const PString& other)
{
    m_str += other.m_str;
    return *this;
}

PString& PString::operator+=(const char* text)
{
    if (text != nullptr)
    {
        m_str += text;
    }
    return *this;
}

PString& PString::operator+=(char c)
{
    m_str.push_back(c);
    return *this;
}

PString PString::Mid(uint32_t start, uint32_t count) const
{
    // A start equal to the length gives an empty result; only a larger one makes substr throw.
    const size_t take = count == 0xffffffffu ? std::string::npos : count;
    return PString(m_str.substr(start, take).c_str());
}

// For "file.txt", Right(3) becomes Mid(5, 3) and gives "txt". Right(10) computes 8 - 10, which
// wraps to 4294967294, a start far beyond the end.
PString PString::Right(uint32_t n) const
{
    // Wraps like the unsigned arithmetic it stands for, so n beyond the length throws.
    return Mid(GetLength() - n, n);
}

void PString::Format(const char* format, ...)
{
    // The text is built in a temporary before m_str is assigned, which is why an argument may
    // point into this very string.
    va_list args;
    va_start(args, format);
    // A zero byte made by the format ends the text, as in every other way a PString is set.
    m_str = crt::FormatV(format, args, MAX_FORMAT).c_str();
    va_end(args);
}

void PString::ReplaceAll(const char* search, const char* replacement)
{
    if (search == nullptr || *search == '\0')
    {
        return;
    }
    const char* with = replacement != nullptr ? replacement : "";
    const size_t searchLength = std::strlen(search);
    const size_t withLength = std::strlen(with);
    if (std::strstr(with, search) != nullptr)
    {
        // Searching again from the start would never end: one pass from left to right instead.
        for (size_t at = m_str.find(search); at != std::string::npos;
             at = m_str.find(search, at + withLength))
        {
            // The next search starts behind the inserted text: replacing "a" by "aa" in "aba"
            // gives "aabaa".
            m_str.replace(at, searchLength, with);
        }
        return;
    }
    // Restarting also catches matches that a replacement creates: "//" replaced by "/" turns
    // "a////b" into "a/b", where a single pass would leave "a//b".
    for (size_t at = m_str.find(search); at != std::string::npos; at = m_str.find(search))
    {
        m_str.replace(at, searchLength, with);
    }
}

PString& PString::ToLower()
{
    for (char& c : m_str)
    {
        // The cast matters where char is signed: a character above 127 would reach tolower as a
        // negative value, which is undefined. The current C locale decides which characters
        // change.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return *this;
}

PString& PString::ToUpper()
{
    for (char& c : m_str)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return *this;
}

PString operator+(const PString& a, const PString& b)
{
    PString result(a);
    result += b;
    return result;
}

PString operator+(const PString& a, char b)
{
    PString result(a);
    result += b;
    return result;
}

PString operator+(char a, const PString& b)
{
    // Appending to an empty string keeps a NUL in a, which the PString(char) constructor would
    // drop.
    PString result;
    result += a;
    result += b;
    return result;
}

PString operator+(const PString& a, const char* b)
{
    PString result(a);
    result += b;
    return result;
}

PString operator+(const char* a, const PString& b)
{
    PString result(a);
    result += b;
    return result;
}

int operator==(const PString& a, const PString& b)
{
    return a.Str() == b.Str() ? 1 : 0;
}

int operator==(const PString& a, const char* b)
{
    // Null equals the empty string. A string "ab" grown by Resize(3) ends in a NUL and no longer
    // equals "ab".
    return a.Str() == (b != nullptr ? b : "") ? 1 : 0;
}

int operator==(const char* a, const PString& b)
{
    return b == a;
}

int operator!=(const PString& a, const PString& b)
{
    return !(a == b);
}

int operator!=(const PString& a, const char* b)
{
    return !(a == b);
}

int operator!=(const char* a, const PString& b)
{
    return !(b == a);
}
