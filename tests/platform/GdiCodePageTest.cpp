/*
 * Checks the code-page and UTF-8 conversions against two references: the C library's iconv as an
 * independent reader, and hand-written tables of known letters and refusals. Single bytes are
 * compared first, then the way from character back to byte, then whole texts, and last the bare
 * UTF-8 encoder and decoder. The functions under test report failure differently, and the cases
 * lean on that: 0 for a byte without a character, -1 for a character without a byte or a malformed
 * sequence, false for a refused text.
 */
#include "gdi/GdiCodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>

namespace
{
// The C library's reading of one byte in the code page; 0 where it has none.
char32_t LibraryReading(const char* codePage, uint8_t byte)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would fill the four
    // output bytes before the character itself.
    const iconv_t converter = iconv_open("UTF-32LE", codePage);
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        ADD_FAILURE() << "no converter for " << codePage;
        return 0;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    // iconv moves the pointers and counts the sizes down as it goes, so it gets copies and the
    // buffers stay reachable.
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof(in);
    size_t outLeft = sizeof(out);
    const size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    // A byte without a character makes iconv fail; bytes left over in the output mean no whole
    // character came out. Both give 0, the same answer expected of PlatCodePageToUnicode.
    if (done == static_cast<size_t>(-1) || outLeft != 0)
    {
        return 0;
    }
    // Least significant byte first: 0x80 in CP1252 comes out as AC 20 00 00 and is put together as
    // 0x20AC, the euro sign.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}
// The C library's UTF-8 form of UTF-32LE text; empty when it refuses it.
std::string LibraryUtf8(const std::u32string& text)
{
    const iconv_t converter = iconv_open("UTF-8", "UTF-32LE");
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        ADD_FAILURE() << "no converter to UTF-8";
        return {};
    }
    std::string in(text.size() * 4, '\0');
    for (size_t i = 0; i < text.size(); ++i)
    {
        for (size_t b = 0; b < 4; ++b)
        {
            // Laid out by shifts, so the bytes are little-endian on a host of either byte order:
            // U+20AC becomes AC 20 00 00.
            in[4 * i + b] = static_cast<char>(text[i] >> (8 * b));
        }
    }
    // UTF-8 takes at most four bytes a character, so a buffer as large as the UTF-32 input cannot
    // run out.
    std::string out(text.size() * 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    const size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || inLeft != 0)
    {
        return {};
    }
    // outLeft counts the bytes not written: a lone 'A' leaves 3 of 4, and the string shrinks to 1.
    out.resize(out.size() - outLeft);
    return out;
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
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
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
    // An expected 0 marks an undefined byte. The А expected for 0xC0 in 1251 is the Cyrillic
    // U+0410, not the Latin U+0041 of the first case.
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
            // An undefined byte reads as 0, and 0 goes back to byte 0, not to the undefined one.
            // So a 0 is only followed back for byte 0 itself.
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
    // Some literals above are split because a hex escape swallows the hex digits after it: "\xDF"
    // followed directly by "e" would be read as one number.
    for (const Case& c : both)
    {
        SCOPED_TRACE(c.what);
        // The old content must be replaced, not appended to. The way back below starts from a
        // filled string as well.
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
        // An empty utf8 column picks the direction from code page to UTF-8; otherwise only utf8 is
        // read.
        const bool done = c.utf8.empty() ? PlatCodePageToUtf8(c.codePage, c.text, converted)
                                         : PlatUtf8ToCodePage(c.codePage, c.utf8, converted);
        EXPECT_FALSE(done) << c.what;
        EXPECT_EQ(converted, "kept") << c.what;
    }
}

// Every Unicode scalar value, written out and read back, against the C library's UTF-8.
TEST(GdiCodePageTest, EveryCharacterIsWrittenInUtf8AsTheCLibraryWritesItAndReadsBack)
{
    constexpr char32_t LAST = 0x10FFFF;
    std::u32string characters;
    for (char32_t c = 0; c <= LAST; ++c)
    {
        // Surrogates are no scalar values. A single one would make iconv refuse the text, and
        // LibraryUtf8 would come back empty.
        if (c < 0xD800 || c > 0xDFFF)
        {
            characters += c;
        }
    }
    std::string written;
    for (const char32_t c : characters)
    {
        PlatEncodeUtf8(c, written);
    }
    const std::string expected = LibraryUtf8(characters);
    ASSERT_FALSE(expected.empty());
    // Equal sizes are asserted first because std::mismatch below takes its end from the first
    // range alone.
    ASSERT_EQ(expected.size(), written.size());
    // Compared as a plain truth value, so that a failure prints one offset and not two strings of
    // over four megabytes.
    EXPECT_TRUE(expected == written)
        << "first difference at byte "
        << std::mismatch(expected.begin(), expected.end(), written.begin()).first -
               expected.begin();

    const auto* const bytes = reinterpret_cast<const unsigned char*>(expected.data());
    // The decoder moves this position itself and it is not reset between characters, so a wrong
    // length upsets the reads after it.
    size_t at = 0;
    size_t wrong = 0;
    for (const char32_t c : characters)
    {
        // Each misread is counted, but only the first five are reported.
        if (PlatDecodeUtf8(bytes, expected.size(), at) != static_cast<long>(c) && wrong++ < 5)
        {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c) << " read wrong";
        }
    }
    EXPECT_EQ(expected.size(), at);
}

TEST(GdiCodePageTest, MalformedUtf8ReadsAsNoCharacter)
{
    const struct
    {
        std::string bytes;
        size_t next; // where reading goes on
    } cases[] = {
        {"\x80", 1}, // a continuation without a lead
        {"\xBF", 1},
        {"\xC0\x80", 2}, // overlong forms
        {"\xC1\xBF", 2},
        {"\xE0\x9F\xBF", 3},
        {"\xF0\x8F\xBF\xBF", 4},
        {"\xED\xA0\x80", 3}, // a surrogate
        {"\xED\xBF\xBF", 3},
        {"\xF4\x90\x80\x80", 4},     // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", 1}, // no lead byte of UTF-8
        {"\xFF", 1},
        {"\xC3", 1}, // cut short
        {"\xE2\x82", 2},
        {"\xF0\x9F\x98", 3},
        {"\xC3"
         "A",
         1}, // a lead followed by no continuation
        {"\xE2\x82"
         "A",
         2},
    };
    // A malformed sequence is skipped together with the continuation bytes that belong to it. With
    // E2 82 'A', reading goes on at 2, so the 'A' is not lost.
    for (const auto& c : cases)
    {
        size_t at = 0;
        EXPECT_EQ(-1, PlatDecodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                     c.bytes.size(), at))
            << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.next, at) << testing::PrintToString(c.bytes);
    }
}
