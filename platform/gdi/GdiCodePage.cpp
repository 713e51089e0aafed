/*
 * Converts single bytes of the two code pages to and from Unicode, and whole texts to and from
 * UTF-8. PlatCodePageToUnicode is the one place that knows the tables; the reverse lookup searches
 * through it, so the two directions cannot drift apart. Each string converter chains a code page
 * step and a UTF-8 step per character, stops at the first one that fails and hands over its result
 * only when the whole text has passed. No state is kept between calls.
 */
#include "gdi/GdiCodePage.h"

#include <utility>

namespace
{
// Bytes 0x00 to 0x7F are ASCII in both code pages; Windows-1252 takes 0xA0 to 0xFF from Latin-1
// and Windows-1251 puts the 64 letters of the Russian alphabet at 0xC0 to 0xFF in order.
constexpr uint8_t FIRST_UPPER = 0x80;
constexpr uint8_t FIRST_LATIN1 = 0xA0;
constexpr uint8_t FIRST_CYRILLIC_LETTER = 0xC0;
constexpr char32_t CYRILLIC_CAPITAL_A = 0x0410;

// Windows-1252, bytes 0x80 to 0x9F.
constexpr char32_t WESTERN_80[] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Windows-1251, bytes 0x80 to 0xBF.
constexpr char32_t CYRILLIC_80[] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The lookups index these tables by byte - 0x80 without a bounds check, so the tables must hold
// exactly 32 and 64 entries; undefined bytes keep their place as 0.
static_assert(sizeof(WESTERN_80) / sizeof(WESTERN_80[0]) == FIRST_LATIN1 - FIRST_UPPER);
static_assert(sizeof(CYRILLIC_80) / sizeof(CYRILLIC_80[0]) == FIRST_CYRILLIC_LETTER - FIRST_UPPER);
} // namespace

char32_t PlatCodePageToUnicode(uint32_t codePage, uint8_t byte)
{
    if (byte < FIRST_UPPER)
    {
        return byte;
    }
    if (codePage == CODE_PAGE_CYRILLIC)
    {
        // Byte 0x88 takes entry 8, U+20AC; byte 0xE0 lies past the table and becomes 0x0410 + 0x20
        // = U+0430.
        return byte < FIRST_CYRILLIC_LETTER ? CYRILLIC_80[byte - FIRST_UPPER]
                                            : CYRILLIC_CAPITAL_A + (byte - FIRST_CYRILLIC_LETTER);
    }
    return byte < FIRST_LATIN1 ? WESTERN_80[byte - FIRST_UPPER] : char32_t{byte};
}

int PlatUnicodeToCodePage(uint32_t codePage, char32_t character)
{
    // Answering ASCII first also keeps character 0 away from the search, where it would match the
    // first undefined byte of a table.
    if (character < FIRST_UPPER)
    {
        return static_cast<int>(character);
    }
    // The table read backwards: a code page has no two bytes of one character.
    for (int byte = FIRST_UPPER; byte <= 0xFF; ++byte)
    {
        if (PlatCodePageToUnicode(codePage, static_cast<uint8_t>(byte)) == character)
        {
            return byte;
        }
    }
    return -1;
}

long PlatDecodeUtf8(const unsigned char* text, size_t bytes, size_t& at)
{
    // The lead byte is read unchecked, so the caller must pass at < bytes. at moves on even when
    // the sequence proves malformed, but never past a byte that failed as a continuation.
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
        // A stray continuation byte (0x80 to 0xBF) or a lead from 0xF8 up ends here.
        return -1;
    }
    for (int i = 0; i < extra; ++i)
    {
        if (at >= bytes || (text[at] & 0xC0) != 0x80)
        {
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
        code = (code << 6) | (text[at++] & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes
    // must reach.
    return (code < minimum || code > 0x10FFFF || surrogate) ? -1 : code;
}

void PlatEncodeUtf8(char32_t character, std::string& out)
{
    const unsigned long code = character;
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        // U+0416 splits into 0x10 and 0x16 and is written as D0 96.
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

bool PlatCodePageToUtf8(uint32_t codePage, const std::string& text, std::string& utf8)
{
    std::string out;
    for (const char byte : text)
    {
        const char32_t character = PlatCodePageToUnicode(codePage, static_cast<uint8_t>(byte));
        // 0 stands for an undefined byte, such as 0x98 in Windows-1251, but is also the proper
        // value of a zero byte, which must pass.
        if (character == 0 && byte != '\0')
        {
            return false;
        }
        PlatEncodeUtf8(character, out);
    }
    // Assigned only here, so a failure leaves the caller's string as it was, and both parameters
    // may be the same string.
    utf8 = std::move(out);
    return true;
}

bool PlatUtf8ToCodePage(uint32_t codePage, const std::string& utf8, std::string& text)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::string out;
    // The loop has no step of its own: the decoder moves at by at least one byte, and the
    // condition meets its precondition.
    for (size_t at = 0; at < utf8.size();)
    {
        const long character = PlatDecodeUtf8(bytes, utf8.size(), at);
        const int byte = character < 0 ? -1 : PlatUnicodeToCodePage(codePage, char32_t(character));
        if (byte < 0)
        {
            return false;
        }
        out += static_cast<char>(byte);
    }
    text = std::move(out);
    return true;
}
