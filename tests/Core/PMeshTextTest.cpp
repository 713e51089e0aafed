/*
 * Checks the tokenizer for mesh text: numbers are read from the current place and stop at the
 * first character that doesn't fit, and keywords are matched as whole tokens.
 */
#include "Core/PMeshText.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Thrown.h"

namespace
{
PMeshTextReader Reader(const std::string& text, size_t maxToken = 63)
{
    return PMeshTextReader(text.data(), text.size(), "x.txt", maxToken);
}
} // namespace

TEST(PMeshTextReader, ReadsNumbersAsScanfDoes)
{
    // A failed read stores 0. Text that is no number stays for the next token ("*KEY"), but a
    // number too large for the type is consumed, so "a" follows 2147483648.
    const struct
    {
        const char* text;
        bool read;
        int32_t value;
        const char* next; // the token after the number
    } ints[] = {
        {"  42 a", true, 42, "a"},    {"\n-7,8 a", true, -7, ",8"},    {"+3b", true, 3, "b"},
        {"*KEY 1", false, 0, "*KEY"}, {"2147483648 a", false, 0, "a"}, {"", false, 0, ""},
    };
    for (const auto& c : ints)
    {
        SCOPED_TRACE(c.text);
        PMeshTextReader reader = Reader(c.text);
        // Starts at -1 so that a 0 afterwards shows that the failed read wrote it.
        int32_t value = -1;
        EXPECT_EQ(c.read, reader.ReadInt(value));
        EXPECT_EQ(c.value, value);
        reader.NextToken();
        EXPECT_EQ(c.next, reader.Token());
    }

    PMeshTextReader floats = Reader(" 1.5e1x -0.25 . 7");
    float f = 0.0f;
    EXPECT_TRUE(floats.ReadFloat(f));
    EXPECT_FLOAT_EQ(15.0f, f);
    EXPECT_TRUE(floats.NextToken()); // "x"
    EXPECT_TRUE(floats.ReadFloat(f));
    EXPECT_FLOAT_EQ(-0.25f, f);
    EXPECT_FALSE(floats.ReadFloat(f));
    EXPECT_EQ(0.0f, f);

    uint32_t u = 9;
    EXPECT_FALSE(Reader("-1").ReadUnsigned(u));
    EXPECT_EQ(0u, u);
    PMeshTextReader large = Reader("4294967295");
    EXPECT_TRUE(large.ReadUnsigned(u));
    EXPECT_EQ(4294967295u, u);
}

TEST(PMeshTextReader, FindsWholeTokensAndRefusesLongOnes)
{
    PMeshTextReader reader = Reader("*MESH_VERTEX_LIST { *MESH_VERTEX 0 }");
    // Passes over *MESH_VERTEX_LIST, which only begins with the sought word.
    EXPECT_TRUE(reader.Find("*MESH_VERTEX"));
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_EQ("0", reader.Token());
    EXPECT_FALSE(reader.Skip(2));
    EXPECT_FALSE(reader.Find("}"));
    EXPECT_TRUE(reader.AtEnd());

    EXPECT_TRUE(Reader("abcd", 4).NextToken());
    // "abcde" is refused while it is being passed over, although "z" is sought.
    EXPECT_EQ("Damaged mesh file \"x.txt\": token longer than 4 characters",
              ThrownMessage([] { Reader("ab abcde", 4).Find("z"); }));
}
