/*
 * Converts between UTF-8 bytes and wide characters, one character at a time, without shared state.
 * Either direction answers 0 for an unknown code page, and an output size of 0 only measures, so a
 * caller can size its buffer first.
 */
#include "win32/Win32Text.h"

#include <string>

#include "gdi/GdiCodePage.h"

namespace
{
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
        // The terminator is counted and converted too: "abc" gives 4.
        bytes = static_cast<int>(std::char_traits<char>::length(text)) + 1;
    }
    const auto* const in = reinterpret_cast<const unsigned char*>(text);
    int written = 0;
    for (size_t at = 0; at < static_cast<size_t>(bytes);)
    {
        // The loop has no step of its own; it relies on the decoder to move at past each
        // character.
        const long code = PlatDecodeUtf8(in, static_cast<size_t>(bytes), at);
        if (code < 0)
        {
            return 0;
        }
        if (wideCount != 0)
        {
            // Characters decoded before the space ran out stay in wide, although the result is 0.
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
        PlatEncodeUtf8(static_cast<char32_t>(wide[i]), out);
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
    // Copying adds no terminator: text ends in one only if the converted input included it.
    out.copy(text, out.size());
    return needed;
}
