/*
 * Checks the string class through its public calls, with each test building the strings it needs.
 * Small tables of inputs and expected results drive the comparison and substring checks; the
 * others state their cases line by line. Contents are compared in two ways: against plain
 * literals, or through a helper that copies by stored length where a null byte inside the text
 * must count.
 */
#include "mfc/MfcString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
std::string StoredBytes(const CString& s)
{
    // The explicit length matters: building from the pointer alone would stop at the first null
    // byte and hide any byte stored after it.
    return std::string(static_cast<const char*>(s), static_cast<size_t>(s.GetLength()));
}
} // namespace

TEST(MfcString, ConstructionKeepsEveryByte)
{
    EXPECT_EQ("", StoredBytes(CString()));
    EXPECT_EQ("", StoredBytes(CString(static_cast<const char*>(nullptr))));
    EXPECT_EQ("abc", StoredBytes(CString("abc")));
    // A count takes bytes past an embedded null, so three of the four are kept; a negative count,
    // as in the next line, gives an empty string.
    EXPECT_EQ(std::string("a\0b", 3), StoredBytes(CString("a\0bc", 3)));
    EXPECT_EQ("", StoredBytes(CString("abc", -1)));
    EXPECT_EQ("xxx", StoredBytes(CString('x', 3)));
    EXPECT_EQ("", StoredBytes(CString('x', 0)));

    CString s("abc");
    EXPECT_EQ(3, s.GetLength());
    EXPECT_FALSE(s.IsEmpty());
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ("", static_cast<const char*>(s));
}

TEST(MfcString, IndexingIsCheckedAndSetAtChangesOneCharacter)
{
    CString s("Rio");
    EXPECT_EQ('R', s[0]);
    EXPECT_EQ('o', s.GetAt(2));
    s.SetAt(1, 'a');
    EXPECT_EQ("Rao", s);
    EXPECT_THROW(s.GetAt(3), std::out_of_range);
    EXPECT_THROW(s.GetAt(-1), std::out_of_range);
    EXPECT_THROW(s.SetAt(3, 'x'), std::out_of_range);
    EXPECT_THROW(CString()[0], std::out_of_range);
}

TEST(MfcString, ConcatenationOfEveryForm)
{
    const CString a("ab");
    EXPECT_EQ("abcd", a + CString("cd"));
    EXPECT_EQ("abcd", a + "cd");
    EXPECT_EQ("cdab", "cd" + a);
    EXPECT_EQ("ab!", a + '!');
    EXPECT_EQ("!ab", '!' + a);

    CString s = a;
    s += a;
    s += "x";
    // A null character is a real byte and is counted, while a null pointer adds nothing: 2 + 2 + 1
    // + 1 gives the 6 bytes expected below.
    s += '\0';
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(std::string("ababx\0", 6), StoredBytes(s));
    EXPECT_EQ("ab", a);
}

TEST(MfcString, ComparisonsOrderByteByByte)
{
    const struct
    {
        const char* a;
        const char* b;
        int order;       // sign of Compare
        // "ZETA" sorts before "alpha" by byte, as 'Z' is 90 and 'a' is 97, but after it once case
        // is ignored.
        int orderNoCase; // sign of CompareNoCase
    } cases[] = {
        {"abc", "abc", 0, 0},     {"abc", "abd", -1, -1}, {"b", "a", 1, 1},
        {"ab", "abc", -1, -1},    {"", "", 0, 0},         {"Abc", "abc", -1, 0},
        {"ZETA", "alpha", -1, 1}, {"\xe4", "a", 1, 1},    {"a", "", 1, 1},
    };
    for (const auto& c : cases)
    {
        const CString a(c.a);
        const CString b(c.b);
        const int sign = a.Compare(c.b) < 0 ? -1 : (a.Compare(c.b) > 0 ? 1 : 0);
        const int signNoCase = a.CompareNoCase(c.b) < 0 ? -1 : (a.CompareNoCase(c.b) > 0 ? 1 : 0);
        EXPECT_EQ(c.order, sign) << c.a << " / " << c.b;
        EXPECT_EQ(c.orderNoCase, signNoCase) << c.a << " / " << c.b;
        EXPECT_EQ(c.order == 0, a == b) << c.a;
        EXPECT_EQ(c.order == 0, a == c.b) << c.a;
        EXPECT_EQ(c.order == 0, c.b == a) << c.a;
        EXPECT_EQ(c.order != 0, a != c.b) << c.a;
        EXPECT_EQ(c.order < 0, a < b) << c.a;
        EXPECT_EQ(c.order < 0, a < c.b) << c.a;
        EXPECT_EQ(c.order > 0, a > c.b) << c.a;
        EXPECT_EQ(c.order >= 0, a >= b) << c.a;
    }
}

TEST(MfcString, PartsAreClampedToTheString)
{
    const CString s("Colonist");
    const struct
    {
        int first;
        int count;
        // A negative start moves to 0 without shortening the count, so {-2, 3} gives "Col"; {5,
        // 100} gives just the three characters left.
        const char* mid;
    } cases[] = {
        {0, 3, "Col"}, {3, 2, "on"}, {5, 100, "ist"}, {-2, 3, "Col"},
        {8, 1, ""},    {20, 1, ""},  {2, -1, ""},     {0, 8, "Colonist"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.mid, s.Mid(c.first, c.count)) << c.first << "," << c.count;
    }
    EXPECT_EQ("nist", s.Mid(4));
    EXPECT_EQ("Colonist", s.Mid(-5));
    EXPECT_EQ("Colo", s.Left(4));
    EXPECT_EQ("", s.Left(-1));
    EXPECT_EQ("Colonist", s.Left(50));
    EXPECT_EQ("ist", s.Right(3));
    EXPECT_EQ("Colonist", s.Right(50));
    EXPECT_EQ("", s.Right(-2));
}

TEST(MfcString, FormatMeasuresTheWholeText)
{
    CString s;
    // 2.25 is exact in binary, so one decimal is a tie and rounds to the even digit, 2.2.
    s.Format("%s has %d doubloons (%.1f)", "Anna", -3, 2.25);
    EXPECT_EQ("Anna has -3 doubloons (2.2)", s);

    const std::string longName(5000, 'n');
    s.Format("[%s]", longName.c_str());
    EXPECT_EQ(5002, s.GetLength());
    EXPECT_EQ('[', s[0]);
    EXPECT_EQ(']', s[5001]);

    // The string's own text as an argument.
    s = "abc";
    // Both arguments point into the string being replaced, so its old text must stay readable
    // until formatting is done.
    s.Format("%s-%s", static_cast<const char*>(s), static_cast<const char*>(s));
    EXPECT_EQ("abc-abc", s);

    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}
