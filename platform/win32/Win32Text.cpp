#include "win32/Win32Text.h"

#include <string>

namespace
{
// The code point at text[at], advancing at; -1 for a malformed or overlong sequence.
long DecodeUtf8(const unsigned char* text, int bytes, int& at)
{
    const unsigned char lead = text[at++];
    if (lead < 0x80)
    {
        return lead;
    }
    int extra = 0;
    long code = 0;
    long minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        code = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        code = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        code = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return -1;
    }
    for (int i = 0; i < extra; ++i)
    {
        if (at >= bytes || (text[at] & 0xC0) != 0x80)
        {
            return -1;
        }
        code = (code << 6) | (text[at++] & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return (code < minimum || code > 0x10FFFF || surrogate) ? -1 : code;
}

void EncodeUtf8(unsigned long code, std::string& out)
{
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code <= 0x10FFFF)
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool KnownCodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_UTF8;
}
} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int bytes, WCHAR* wide,
                        int wideCount)
{
    if (!KnownCodePage(codePage) || text == nullptr || wideCount < 0)
    {
        return 0;
    }
    if (bytes < 0)
    {
        bytes = static_cast<int>(std::char_traits<char>::length(text)) + 1;
    }
    const auto* const in = reinterpret_cast<const unsigned char*>(text);
    int written = 0;
    for (int at = 0; at < bytes;)
    {
        const long code = DecodeUtf8(in, bytes, at);
        if (code < 0)
        {
            return 0;
        }
        if (wideCount != 0)
        {
            if (written >= wideCount)
            {
                return 0;
            }
            wide[written] = static_cast<WCHAR>(code);
        }
        ++written;
    }
    return written;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, char* text, int bytes,
                        const char*, BOOL* usedDefault)
{
    if (usedDefault != nullptr)
    {
        *usedDefault = 0;
    }
    if (!KnownCodePage(codePage) || wide == nullptr || bytes < 0)
    {
        return 0;
    }
    if (wideCount < 0)
    {
        wideCount = static_cast<int>(std::char_traits<wchar_t>::length(wide)) + 1;
    }
    std::string out;
    for (int i = 0; i < wideCount; ++i)
    {
        EncodeUtf8(static_cast<unsigned long>(wide[i]), out);
    }
    const int needed = static_cast<int>(out.size());
    if (bytes == 0)
    {
        return needed;
    }
    if (needed > bytes)
    {
        return 0;
    }
    out.copy(text, out.size());
    return needed;
}
