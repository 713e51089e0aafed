#include "game/rules/NameCodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Names across the three languages' code pages: Windows-1252 (English, German) and Windows-1251
// (Russian), each byte written out. A name shown in its own code page keeps its bytes; in the other
// its characters move to their bytes there, and the ones it lacks are spelt with letters it has.
TEST(NameCodePage, ANameKeepsItsTextWhereTheCodePageHasItAndIsSpeltInLettersWhereNot)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        uint32_t from;
        uint32_t to;
        std::string shown;
        bool exact;
    };
    const Case cases[] = {
        {"Игрок 1 in Russian", "\xC8\xE3\xF0\xEE\xEA 1", 1251, 1251, "\xC8\xE3\xF0\xEE\xEA 1",
         true},
        {"Игрок 1 in German", "\xC8\xE3\xF0\xEE\xEA 1", 1251, 1252, "Igrok 1", false},
        {"Сергей", "\xD1\xE5\xF0\xE3\xE5\xE9", 1251, 1252, "Sergey", false},
        {"Ёжик", "\xA8\xE6\xE8\xEA", 1251, 1252, "Yozhik", false},
        {"Пётр", "\xCF\xB8\xF2\xF0", 1251, 1252, "Pyotr", false},
        {"Ваня: я is the alphabet's last letter", "\xC2\xE0\xED\xFF", 1251, 1252, "Vanya", false},
        {"Ann from Russian", "Ann", 1251, 1252, "Ann", true},
        {"«Анна»: the quotes are in both", "\xAB\xC0\xED\xED\xE0\xBB", 1251, 1252,
         "\xAB"
         "Anna\xBB",
         false},
        {"Ђ has no Latin spelling", "\x80", 1251, 1252, "?", false},
        {"Jürgen in German", "J\xFCrgen", 1252, 1252, "J\xFCrgen", true},
        {"Jürgen in Russian", "J\xFCrgen", 1252, 1251, "Juergen", false},
        {"René", "Ren\xE9", 1252, 1251, "Rene", false},
        {"Straße",
         "Stra\xDF"
         "e",
         1252, 1251, "Strasse", false},
        {"Œ of the upper rows", "\x8C", 1252, 1251, "OE", false},
        {"€ moves to its Cyrillic byte", "\x80 Bob", 1252, 1251, "\x88 Bob", true},
        {"a byte Windows-1252 leaves undefined", "A\x81", 1252, 1251, "A?", false},
        {"unknown: the running language's", "\xC8\xE3", NAME_CODE_PAGE_UNKNOWN, 1252, "\xC8\xE3",
         true},
        {"a code page of no language is unknown", "\xC8\xE3", 437, 1251, "\xC8\xE3", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const StoredName name{CString(c.bytes.data(), static_cast<int>(c.bytes.size())), c.from};
        EXPECT_EQ(std::string(ShowName(name, c.to)), c.shown);
        CString converted;
        EXPECT_EQ(ConvertName(name, c.to, converted), c.exact);
        if (c.exact)
        {
            EXPECT_EQ(std::string(converted), c.shown);
        }
    }
}
} // namespace
