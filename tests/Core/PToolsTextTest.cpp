/*
 * Checks how text is broken into lines for a given font and pixel width, first through
 * PTools::DivideString and then through the PControl function that keeps the last wrapped lines.
 * The fixture owns a list of heap strings that DivideString appends to; Lines copies them into
 * standard strings so that a whole result can be compared at once. Expected widths follow from the
 * recording fonts, so a line's width is its character count times a fixed number of pixels.
 */
#include <gtest/gtest.h>

#include "Core/PControl.h"
#include "Core/PFont.h"
#include "Core/PTools.h"
#include "support/RecordingFixture.h"

namespace
{
// Arial 12 on a 1024 x 768 display: the recording fonts make every character 6 pixels wide and
// the line height 12.
class DivideStringTest : public RecordingFixture
{
protected:
    void TearDown() override
    {
        // The list holds raw pointers, so the strings are deleted one by one here, before the base
        // fixture is torn down.
        for (uint32_t i = 0; i < lines.GetSize(); ++i)
        {
            delete lines[i];
        }
        RecordingFixture::TearDown();
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < lines.GetSize(); ++i)
        {
            texts.emplace_back(*lines[i]);
        }
        return texts;
    }

    const PFontDesc font{"Arial", 12, 0};
    PArraySTL<PString*> lines;
};
} // namespace

TEST_F(DivideStringTest, WrapsWordsToTheWidth)
{
    struct Case
    {
        const char* what;
        std::string text;
        uint32_t width;
        std::vector<std::string> lines;
    };
    // A line fits only while its width stays below the limit: "abc def" is 7 * 6 = 42 pixels and
    // fits in 43, but "abcde" is exactly 30 and does not fit in 30. A word that does not fit moves
    // to a new line even when the current one is empty, which leaves the empty first entry.
    const Case cases[] = {
        {"empty text", "", 100, {""}},
        {"blank lines", "a\n\nb", 100, {"a", "", "b"}},
        {"trailing blank kept", "abc ", 100, {"abc "}},
        {"trailing line feed", "abc\n", 100, {"abc", ""}},
        {"word wider than the width", "abcdefghij", 30, {"", "abcdefghij"}},
        {"one word per line", "abc def", 30, {"abc", "def"}},
        {"both words fit", "abc def", 43, {"abc def"}},
        {"width must exceed the text", "abcde", 30, {"", "abcde"}},
        {"blanks and tabs become one blank", "a \t  b", 100, {"a b"}},
        {"carriage return belongs to the word", "a\r\nb", 100, {"a\r", "b"}},
        {"three lines", "one two three four", 50, {"one two", "three", "four"}},
    };
    for (const Case& c : cases)
    {
        // DivideString appends, so lines from the previous case must go first or they would show
        // up in both the text and the height.
        for (uint32_t i = 0; i < lines.GetSize(); ++i)
        {
            delete lines[i];
        }
        lines.Clear();
        const uint32_t height = PTools::DivideString(font, c.text.c_str(), c.width, lines);
        EXPECT_EQ(c.lines, Lines()) << c.what;
        EXPECT_EQ(12u * c.lines.size(), height) << c.what;
    }
}

TEST_F(DivideStringTest, ANullTextLeavesTheListAlone)
{
    lines.Add(new PString("kept"));
    EXPECT_EQ(0u, PTools::DivideString(font, nullptr, 100, lines));
    EXPECT_EQ(std::vector<std::string>{"kept"}, Lines());
}

TEST_F(DivideStringTest, TheHeightCountsLinesThatWereThereBefore)
{
    // The height covers the whole list: one earlier line plus one new line gives 2 * 12 = 24.
    lines.Add(new PString("earlier"));
    EXPECT_EQ(24u, PTools::DivideString(font, "a", 100, lines));
}

TEST_F(DivideStringTest, WordsOfAnyLengthStayWhole)
{
    const std::string word(1000, 'w');
    // The text is 1004 characters, or 6024 pixels, well under the limit, so only a cap on word
    // length could split it.
    PTools::DivideString(font, ("x " + word + " y").c_str(), 100000, lines);
    EXPECT_EQ(std::vector<std::string>{"x " + word + " y"}, Lines());
}

TEST_F(DivideStringTest, MeasuresWithTheFontScaledToTheDisplay)
{
    rs->UseDisplay(800, 600); // Arial 12 becomes 10 pixels high, 5 wide per character
    // Seven characters at 5 pixels make 35, just under 36. At the unscaled 6 pixels they would
    // make 42 and wrap.
    PTools::DivideString(font, "abc def", 36, lines);
    EXPECT_EQ(std::vector<std::string>{"abc def"}, Lines());
    EXPECT_EQ("CreateFont(\"Arial\", 10, 0)", rs->log.Named("CreateFont").back());
}

TEST_F(DivideStringTest, AControlShowsTheLastLinesOfItsWrappedText)
{
    // 6 pixels a character; a 40-unit control wraps at 44 device pixels on this display.
    struct Case
    {
        const char* what;
        const char* text;
        float width;
        uint32_t keep;
        const char* shown;
    };
    // Each line shown ends in a line feed. "abcdefg" is 42 pixels and fits in 44, while the 54 of
    // "abc defgh" do not. Unlike DivideString, a closing line feed in the text adds no empty line
    // here. The keep count drops lines from the front, and the empty line ahead of an overlong
    // word counts as a line.
    const Case cases[] = {
        {"empty text", "", 40, 5, "\n"},
        {"the closing line break adds no line", "abc def\n", 40, 5, "abc def\n"},
        {"exact fit plus slack", "abcdefg", 40, 5, "abcdefg\n"},
        {"one character more wraps", "abc defgh", 40, 5, "abc\ndefgh\n"},
        {"a long word stays whole", "abcdefghijkl", 40, 5, "\nabcdefghijkl\n"},
        {"several spaces are one", "ab    cd", 40, 5, "ab cd\n"},
        {"line breaks kept", "a\nb\nc\n", 40, 5, "a\nb\nc\n"},
        {"only the last lines", "one two three four", 40, 2, "three\nfour\n"},
        {"nothing kept", "one two", 40, 0, ""},
        {"a negative width wraps every word", "ab cd", -10, 5, "\nab\ncd\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(c.shown),
                  PControl::LastWrappedLines(font, c.text, c.width, c.keep).Str())
            << c.what;
    }
}
