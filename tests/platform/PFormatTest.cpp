/*
 * Checks crt::FormatV, which formats into a string cut to at most limit characters, through a
 * helper that turns its arguments into a va_list.
 */
#include "crt/PFormat.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace
{
// The attribute lets the compiler check the arguments from the third on against the format. It
// stands on a separate declaration because GCC does not accept it there on a definition.
std::string Format(size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));

std::string Format(size_t limit, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = crt::FormatV(format, args, limit);
    va_end(args);
    return text;
}
} // namespace

TEST(PFormat, FormatsWholeOrCutAtTheLimit)
{
    const std::string longText(3000, 'x');
    // The limit counts characters of the result: "<abc>" has five, so a limit of 4 loses the ">".
    const struct
    {
        size_t limit;
        const char* text;
        std::string expected;
    } cases[] = {
        {std::string::npos, "", "<>"},
        {std::string::npos, "abc", "<abc>"},
        {4, "abc", "<abc"},
        {0, "abc", ""},
        {std::string::npos, longText.c_str(), "<" + longText + ">"},
        {2000, longText.c_str(), "<" + longText.substr(0, 1999)},
        {1023, longText.c_str(), "<" + longText.substr(0, 1022)},
        {1024, longText.c_str(), "<" + longText.substr(0, 1023)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, Format(c.limit, "<%s>", c.text)) << c.limit;
    }
}

TEST(PFormat, KeepsZeroBytesTheFormatMakes)
{
    // The length 3 is needed, since a string built from the literal alone would end at the zero
    // byte.
    EXPECT_EQ(std::string("a\0b", 3), Format(std::string::npos, "a%cb", 0));
}

TEST(PFormat, AFormatThatCannotBeUsedGivesNothing)
{
    // A wide character the "C" locale cannot convert makes vsnprintf fail.
    EXPECT_EQ("", Format(std::string::npos, "a%lcb", static_cast<wint_t>(0x4e2d)));
}
