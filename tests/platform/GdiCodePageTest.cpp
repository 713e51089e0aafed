#include "gdi/GdiCodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace
{
// The C library's reading of one byte in the code page; 0 where it has none.
char32_t LibraryReading(const char* codePage, uint8_t byte)
{
    const iconv_t converter = iconv_open("UTF-32LE", codePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        ADD_FAILURE() << "no converter for " << codePage;
        return 0;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof(in);
    size_t outLeft = sizeof(out);
    const size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || outLeft != 0)
    {
        return 0;
    }
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}
} // namespace

TEST(GdiCodePageTest, EveryByteReadsAsTheCLibraryReadsIt)
{
    struct Case
    {
        uint32_t codePage;
        const char* name;
    };
    for (const Case c : {Case{CODE_PAGE_WESTERN, "CP1252"}, Case{CODE_PAGE_CYRILLIC, "CP1251"}})
    {
        SCOPED_TRACE(c.name);
        for (int byte = 0; byte < 256; ++byte)
        {
            const auto b = static_cast<uint8_t>(byte);
            EXPECT_EQ(LibraryReading(c.name, b), PlatCodePageToUnicode(c.codePage, b)) << byte;
        }
    }
}

TEST(GdiCodePageTest, KnownLettersAndUndefinedBytes)
{
    struct Case
    {
        uint32_t codePage;
        uint8_t byte;
        char32_t expected;
    };
    const Case cases[] = {
        {1252, 'A', U'A'},  {1252, 0x80, U'€'}, {1252, 0xC0, U'À'}, {1252, 0xFF, U'ÿ'},
        {1252, 0x81, 0},    {1252, 0x9D, 0},    {1251, 0xC0, U'А'}, {1251, 0xFF, U'я'},
        {1251, 0xA8, U'Ё'}, {1251, 0xB8, U'ё'}, {1251, 0xB9, U'№'}, {1251, 0x98, 0},
        {1250, 0xC0, U'À'}, // any other code page reads as Western
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, PlatCodePageToUnicode(c.codePage, c.byte))
            << c.codePage << " " << int{c.byte};
    }
}

TEST(GdiCodePageTest, EveryCharacterOfACodePageGoesBackToItsByteAndOthersToNone)
{
    for (const uint32_t codePage : {CODE_PAGE_WESTERN, CODE_PAGE_CYRILLIC})
    {
        SCOPED_TRACE(codePage);
        for (int byte = 0; byte < 256; ++byte)
        {
            const char32_t character = PlatCodePageToUnicode(codePage, static_cast<uint8_t>(byte));
            if (character != 0 || byte == 0)
            {
                EXPECT_EQ(byte, PlatUnicodeToCodePage(codePage, character)) << byte;
            }
        }
    }
    struct Case
    {
        uint32_t codePage;
        char32_t character;
    };
    // Letters of the other code page, a byte value left undefined, the first character past the
    // shared lower half (its byte holds another), and beyond both.
    const Case lacking[] = {{1252, U'Ж'},      {1252, U'ё'}, {1252, 0x81}, {1252, U'\u0080'},
                            {1252, U'😀'},      {1251, U'ü'}, {1251, U'ß'}, {1251, U'\u0098'},
                            {1251, U'\u0080'}, {1251, U'😀'}};
    for (const Case& c : lacking)
    {
        EXPECT_EQ(-1, PlatUnicodeToCodePage(c.codePage, c.character))
            << c.codePage << " " << static_cast<uint32_t>(c.character);
    }
}

TEST(GdiCodePageTest, TextsGoToUtf8AndBackAndWhatACodePageCannotHoldIsRefused)
{
    struct Case
    {
        const char* what;
        uint32_t codePage;
        std::string text;
        std::string utf8;
    };
    const Case both[] = {
        {"ASCII", 1252, "Runde 3", "Runde 3"},
        {"German", 1252,
         "Gr\xF6\xDF"
         "e \xDC"
         "berfahrt \x80",
         "Größe Überfahrt €"},
        {"Russian with Yo and the numero sign", 1251,
         "\xA8\xEB\xEA\xE0 \xB9"
         "5 \xC1",
         "Ёлка №5 Б"},
        {"empty", 1251, "", ""},
    };
    for (const Case& c : both)
    {
        SCOPED_TRACE(c.what);
        std::string converted = "stale";
        EXPECT_TRUE(PlatCodePageToUtf8(c.codePage, c.text, converted));
        EXPECT_EQ(converted, c.utf8);
        EXPECT_TRUE(PlatUtf8ToCodePage(c.codePage, c.utf8, converted));
        EXPECT_EQ(converted, c.text);
    }
    // One way or the other: what the code page leaves undefined, and what it cannot hold or is no
    // UTF-8. The output stays as it was.
    const Case refused[] = {
        {"a byte Western leaves undefined", 1252, "a\x81", ""},
        {"a byte Cyrillic leaves undefined", 1251, "\x98", ""},
        {"Cyrillic in Western", 1252, "", "Ж"},
        {"German in Cyrillic", 1251, "", "Größe"},
        {"a cut sequence", 1251, "", "\xD0"},
        {"a lone continuation byte", 1252, "", "a\xA9"},
        {"an overlong form of a slash", 1252, "", "\xC0\xAF"},
        {"an encoded surrogate", 1252, "", "\xED\xA0\x80"},
        {"code-page bytes read as UTF-8", 1251, "", "\xD1\xEE\xF5"},
    };
    for (const Case& c : refused)
    {
        std::string converted = "kept";
        const bool done = c.utf8.empty() ? PlatCodePageToUtf8(c.codePage, c.text, converted)
                                         : PlatUtf8ToCodePage(c.codePage, c.utf8, converted);
        EXPECT_FALSE(done) << c.what;
        EXPECT_EQ(converted, "kept") << c.what;
    }
}
