// The class library's text string: a value type of 8-bit characters in the program's code page.
// It converts to a C string on its own, so it can be handed to every function that takes one.
#pragma once

#include <compare>
#include <cstdarg>
#include <string>

#include "win32/Win32Types.h"

class CString
{
public:
    CString() = default;
    // A null text gives an empty string.
    CString(const char* text);
    // The first length bytes of text, zero bytes included.
    CString(const char* text, int length);
    CString(char c, int repeat = 1);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty() ? 1 : 0; }
    void Empty() { m_text.clear(); }

    // Never null: an empty string gives an empty text. Valid until the string changes.
    operator const char*() const { return m_text.c_str(); }

    // The character at index; an index outside 0..GetLength()-1 throws std::out_of_range.
    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char c);

    CString& operator=(const char* text);
    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char c);

    // Like strcmp: below 0, 0 or above 0. CompareNoCase ignores the case of ASCII letters only.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    // Parts of the string. A start before 0 counts from 0, a negative count takes nothing, and a
    // part that reaches past the end stops there, so no index can fall outside the string.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const { return Mid(0, count); }
    CString Right(int count) const;

    // printf-style; the text is measured first, so it is never cut and never overruns. The
    // string's own text may be one of the arguments.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b)
    {
        return a.m_text <=> b.m_text;
    }
    friend std::strong_ordering operator<=>(const CString& a, const char* b)
    {
        return a.Compare(b) <=> 0;
    }

private:
    std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);
