/*
 * Checks that crt::Atol skips leading blanks, takes a sign, stops at the first character that is
 * not a decimal digit, and clamps to the 32-bit range.
 */
#include "crt/PStdlib.h"

#include <gtest/gtest.h>

TEST(PStdlib, AtolReadsLikeThe32BitLibrary)
{
    const struct
    {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"  -17xyz", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-1", -1},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
        {"0x10", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.value, crt::Atol(c.text)) << c.text;
    }
}
