/*
 * Implements the string on top of one std::string. Null C strings are turned into empty text
 * before they reach it, and the substring methods clamp their arguments and all end in Mid with
 * two arguments. The concatenation operators copy the left side and append through the matching
 * operator+=, so the null handling there applies to them too.
 */
#include "mfc/MfcString.h"

#include <cstring>
#include <stdexcept>

#include "crt/PFormat.h"
#include "mfc/MfcHelpers.h"

CString::CString(const char* text) : m_text(text != nullptr ? text : "") {}

// The length is taken as given, without looking for a terminator, so text must have that many
// readable bytes. A length of zero or less gives an empty string.
CString::CString(const char* text, int length)
    : m_text(text != nullptr && length > 0 ? std::string(text, static_cast<size_t>(length))
                                           : std::string())
{
}

CString::CString(char c, int repeat) : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, c) {}

char CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
    {
        throw std::out_of_range("CString index outside the string");
    }
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char c)
{
    if (index < 0 || index >= GetLength())
    {
        throw std::out_of_range("CString index outside the string");
    }
    m_text[static_cast<size_t>(index)] = c;
}

CString& CString::operator=(const char* text)
{
    m_text = text != nullptr ? text : "";
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text != nullptr)
    {
        m_text += text;
    }
    return *this;
}

CString& CString::operator+=(char c)
{
    m_text += c;
    return *this;
}

// Stops at the first zero byte, whereas comparing two CString objects with == covers the whole
// stored length.
int CString::Compare(const char* text) const
{
    return std::strcmp(m_text.c_str(), text != nullptr ? text : "");
}

int CString::CompareNoCase(const char* text) const
{
    // Bytes are compared as unsigned, so a character such as 0xE9 counts as 233 and sorts after
    // the ASCII letters instead of as a negative number.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_text.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(mfc::LowerAscii(static_cast<char>(*a)));
        const unsigned char cb = static_cast<unsigned char>(mfc::LowerAscii(static_cast<char>(*b)));
        // The terminator ends the loop even when one text is shorter: "ab" against "abc" reaches 0
        // against 99 and returns -99.
        if (ca != cb || ca == '\0')
        {
            return ca - cb;
        }
    }
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // Start is clamped first because the available length depends on it. For "abcde", Mid(3, 10)
    // has start 3 and 2 characters available, so it returns "de".
    const int start = first < 0 ? 0 : (first > GetLength() ? GetLength() : first);
    const int available = GetLength() - start;
    const int taken = count < 0 ? 0 : (count > available ? available : count);
    return CString(m_text.data() + start, taken);
}

CString CString::Right(int count) const
{
    // Clamping before the subtraction keeps the start from going negative: Right(9) of "abcde"
    // takes 5 from index 0.
    const int taken = count < 0 ? 0 : (count > GetLength() ? GetLength() : count);
    return Mid(GetLength() - taken, taken);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    // The result is complete before m_text is replaced, so arguments that point into the old text
    // stay valid while they are read.
    m_text = crt::FormatV(format, args);
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const char* b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const char* a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, char b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(char a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}
