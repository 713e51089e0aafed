/*
 * These tests fix the contract of a string that carries its own length and can also be read as
 * NUL-terminated text. Most checks convert to const char* and compare the text; GetLength is
 * checked as well where the two views can disagree, as after an appended NUL or a Resize.
 * Substrings, replacement, case conversion, formatting and concatenation are compared against
 * literal results.
 */
#include "Core/PString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(PString, NullTextAndNulCharacterGiveAnEmptyString)
{
    // A typed variable selects the const char* overloads, while the literal '\0' below selects the
    // char ones, so both routes to an empty string are covered.
    const char* none = nullptr;
    PString a(none);
    PString b('\0');
    PString c("x");
    c = none;
    PString d("x");
    d = '\0';
    for (const PString* s : {&a, &b, &c, &d})
    {
        EXPECT_EQ(0u, s->GetLength());
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_STREQ("", static_cast<const char*>(*s));
        EXPECT_EQ('\0', (*s)[0]);
    }
}

TEST(PString, AppendingNulCharacterLengthensTheString)
{
    PString s("ab");
    // Unlike construction from '\0', appending it counts: the length goes from 2 to 3, though the
    // C text still ends after "ab".
    s += '\0';
    EXPECT_EQ(3u, s.GetLength());
    EXPECT_STREQ("ab", static_cast<const char*>(s));
}

TEST(PString, ComparisonIsExactAndCaseSensitive)
{
    const PString abc("abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc == "abc");
    EXPECT_FALSE(abc == "ABC");
    EXPECT_TRUE(abc != "ABC");
    EXPECT_TRUE("ABC" != abc);
    EXPECT_FALSE("abc" != abc);
    EXPECT_TRUE(abc == PString("abc"));
    // A single character, made or assigned.
    PString letter('q');
    EXPECT_TRUE(letter == "q");
    letter = 'z';
    EXPECT_TRUE(letter == "z");
    // Equal texts but different lengths (an embedded NUL) are different strings.
    PString withNul("abc");
    // Now the lengths are 4 and 3 while both C texts read "abc", so a comparison by strcmp alone
    // would wrongly report equality.
    withNul += '\0';
    EXPECT_FALSE(withNul == abc);
}

TEST(PString, SubStrings)
{
    const PString hello("hello");
    struct Case
    {
        PString got;
        const char* expected;
    };
    // A count beyond the end is cut to what is left. With 0xffffffff, adding start and count in 32
    // bits would wrap to 0, yet "ello" is still expected.
    const Case cases[] = {
        {hello.Left(0), ""},     {hello.Right(0), ""},       {hello.Mid(1, 0xffffffffu), "ello"},
        {hello.Mid(5, 3), ""},   {hello.Mid(1, 99), "ello"}, {hello.Left(2), "he"},
        {hello.Right(3), "llo"}, {hello.Mid(1, 3), "ell"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.expected, static_cast<const char*>(c.got));
    }
    // Start 5, equal to the length, gave an empty string above; 6 is the first start that throws.
    EXPECT_THROW(hello.Mid(6, 1), std::out_of_range);
    EXPECT_THROW(hello.Right(6), std::out_of_range);
}

TEST(PString, MidEndsAtTheFirstNul)
{
    PString s("ab");
    s.Resize(5);
    EXPECT_EQ(5u, s.GetLength());
    EXPECT_STREQ("ab", static_cast<const char*>(s));
    EXPECT_EQ(2u, s.Mid(0, 5).GetLength());
}

TEST(PString, ReplaceAllSearchesAgainFromTheStart)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* with;
        const char* expected;
    };
    // "abb" shows the rescan: replacing "ab" by "a" leaves "ab", which matches again and leaves
    // "a".
    const Case cases[] = {
        {"a\\nb", "\\n", "\n", "a\nb"},
        {"abb", "ab", "a", "a"},
        {"xyz", "q", "r", "xyz"},
        {"aXbXc", "X", "", "abc"},
        // A replacement that contains the search text is replaced once, not forever.
        {"a-b", "-", "--", "a--b"},
        // An empty search text changes nothing.
        {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases)
    {
        PString s(c.text);
        s.ReplaceAll(c.search, c.with);
        EXPECT_STREQ(c.expected, static_cast<const char*>(s)) << c.text;
    }
}

TEST(PString, CaseConversionChangesOnlyAsciiLetters)
{
    PString s("aZ1\xe4\xc4-");
    EXPECT_STREQ("AZ1\xe4\xc4-", static_cast<const char*>(PString(s).ToUpper()));
    EXPECT_STREQ("az1\xe4\xc4-", static_cast<const char*>(PString(s).ToLower()));
}

TEST(PString, FormatIsBoundedAndMayTakeItsOwnText)
{
    PString s;
    s.Format("%d-%s", 7, "x");
    EXPECT_STREQ("7-x", static_cast<const char*>(s));
    // The arguments point into the string being overwritten, so the result must be built before
    // the old text is released or changed.
    s.Format("%s+%s", static_cast<const char*>(s), static_cast<const char*>(s));
    EXPECT_STREQ("7-x+7-x", static_cast<const char*>(s));

    const std::string longText(5000, 'q');
    // The full result would need 5002 characters; the length is expected to stop at MAX_FORMAT.
    s.Format("<%s>", longText.c_str());
    EXPECT_EQ(PString::MAX_FORMAT, s.GetLength());
    EXPECT_EQ('<', s[0]);
    EXPECT_EQ('q', s[1022]);
}

TEST(PString, ConcatenationKeepsOperandOrder)
{
    const PString a("ab");
    EXPECT_STREQ("abcd", static_cast<const char*>(a + PString("cd")));
    EXPECT_STREQ("abc", static_cast<const char*>(a + 'c'));
    EXPECT_STREQ("cab", static_cast<const char*>('c' + a));
    EXPECT_STREQ("abxy", static_cast<const char*>(a + "xy"));
    EXPECT_STREQ("xyab", static_cast<const char*>("xy" + a));
    EXPECT_EQ(3u, (a + '\0').GetLength());
}

TEST(PString, CopiesAreIndependent)
{
    PString a("one");
    PString b(a);
    b += "two";
    EXPECT_STREQ("one", static_cast<const char*>(a));
    PString* heap = new PString("x");
    PString* viaBase = heap;
    delete viaBase;
}
