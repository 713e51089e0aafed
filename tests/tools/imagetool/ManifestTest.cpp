/*
 * Checks how manifest text becomes image jobs, from single tokens and placeholders up to whole
 * manifests. Parse hands ParseManifest a loader that serves one small table from memory, so no
 * files are needed. The tests pick jobs by position, which makes the order of the jobs part of
 * what is checked, and read their values through Value. Bad input surfaces as std::runtime_error,
 * whose text ParseError returns for an exact comparison.
 */
#include "imagetool/Manifest.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using imagetool::ImageJob;
using imagetool::Manifest;

namespace
{

// The first line is a comment and the next names the columns. A "#" inside a row, as in the
// colours, is plain data.
const char* const TABLE = "# two buildings\n"
                          "key    sw  colour\n"
                          "Small  82  #111111\n"
                          "Large  164 #222222\n";

Manifest Parse(const std::string& text)
{
    return imagetool::ParseManifest(text,
                                    [](const std::string& name) -> std::string
                                    {
                                        // Refusing other names lets a test see what happens when a
                                        // table cannot be read.
                                        if (name != "t.tsv")
                                            throw std::runtime_error("cannot read " + name);
                                        return TABLE;
                                    });
}

std::string ParseError(const std::string& text)
{
    try
    {
        Parse(text);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    // Matches no expected message, so input that is wrongly accepted fails with a readable
    // difference.
    return "<nothing thrown>";
}

std::string Value(const ImageJob& job, const std::string& name)
{
    const auto found = job.values.find(name);
    // Keeps a value that is absent apart from one that is set but empty.
    return found == job.values.end() ? "<none>" : found->second;
}

} // namespace

TEST(ManifestTest, TokensSplitAtBlanksAndKeepQuotedBlanks)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> tokens;
    };
    // Quotes may open in the middle of a token and are dropped, keeping the blanks between them.
    // An empty pair still makes one empty token, while a line of blanks makes none.
    const Case cases[] = {
        {"a  b\tc", {"a", "b", "c"}},
        {"name=\"a b\" c", {"name=a b", "c"}},
        {"\"\"", {""}},
        {"   ", {}},
        {"x=\"Спасибо за игру!\"", {"x=Спасибо за игру!"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imagetool::Tokenize(c.line), c.tokens) << c.line;
    EXPECT_THROW(imagetool::Tokenize("a=\"open"), std::runtime_error);
}

TEST(ManifestTest, PlaceholdersTakeValuesSnippetsAndSums)
{
    const imagetool::Values values = {{"w", "100"}, {"name", "A&B"}, {"part", "snip"}};
    const auto snippets = [](const std::string& name) { return "<" + name + "/>"; };
    // With w = 100 the sums give 100 - 12 = 88 and 100 / 4 = 25, written with four decimals.
    // {name} is escaped for XML, but {@part} looks up "snip" and inserts the loader's markup
    // unescaped.
    EXPECT_EQ(imagetool::Substitute("{name}|{@part}|{=w-12}|{=w/4}", values, snippets),
              "A&amp;B|<snip/>|88.0000|25.0000");
    // Without a snippet loader (paths and values) nothing is escaped and no snippet is allowed.
    EXPECT_EQ(imagetool::Substitute("{name}.png", values, nullptr), "A&B.png");
    EXPECT_THROW(imagetool::Substitute("{@part}", values, nullptr), std::runtime_error);
    EXPECT_THROW(imagetool::Substitute("{missing}", values, snippets), std::runtime_error);
    EXPECT_THROW(imagetool::Substitute("{=w/0}", values, snippets), std::runtime_error);
    EXPECT_THROW(imagetool::Substitute("{open", values, snippets), std::runtime_error);
}

TEST(ManifestTest, KeyLinesRepeatOverTheTableRowsAndTheLineWins)
{
    // Two {key} lines over two table rows make four jobs, ordered by line and then by row:
    // Small_s, Large_s, Small_d, Large_d. Index 1 is therefore Large on the first line and index 3
    // Large on the second.
    const Manifest manifest = Parse("archive Selvan\n"
                                    "table t.tsv\n"
                                    "b_{key}_s.png estate {sw}x70 frame=frame{sw}\n"
                                    "b_{key}_d.png tile 148x86 colour=#888888\n");
    EXPECT_EQ(manifest.archive, "Selvan");
    ASSERT_EQ(manifest.jobs.size(), 4u);
    const ImageJob& large = manifest.jobs[1];
    EXPECT_EQ(large.path, "b_Large_s.png");
    EXPECT_EQ(large.templateName, "estate");
    EXPECT_EQ(large.width, 164);
    EXPECT_EQ(large.height, 70);
    EXPECT_EQ(Value(large, "frame"), "frame164");
    EXPECT_EQ(Value(large, "colour"), "#222222");
    // No line sets w; it comes from the job's size, {sw}x70 with sw = 164.
    EXPECT_EQ(Value(large, "w"), "164");
    EXPECT_EQ(manifest.jobs[3].path, "b_Large_d.png");
    // The table's row says #222222, but the line's own colour replaces it.
    EXPECT_EQ(Value(manifest.jobs[3], "colour"), "#888888");
}

TEST(ManifestTest, StylesAddTheirValuesAndTheFirstStyleWins)
{
    // Both styles set edge, and dim is named first, so #000000 stays. The line's sat=1 beats dim's
    // 0.2, and colour is found in gold alone.
    const Manifest manifest = Parse("style dim sat=0.2 edge=#000000\n"
                                    "style gold colour=#d4a63a edge=#ffd84a\n"
                                    "card.png card 80x100 style=dim,gold sat=1\n");
    ASSERT_EQ(manifest.jobs.size(), 1u);
    const ImageJob& job = manifest.jobs[0];
    EXPECT_EQ(Value(job, "sat"), "1");
    EXPECT_EQ(Value(job, "edge"), "#000000");
    EXPECT_EQ(Value(job, "colour"), "#d4a63a");
}

TEST(ManifestTest, FrameLinesNumberTheFramesAndFadeAtBothEnds)
{
    // Eleven frames span ten steps, so t is the index over 10 and reaches exactly 1 on the last
    // frame. The fade is already half at t = 0.1, full in the middle and back to 0 at the end.
    const Manifest manifest = Parse("f{frame}.png movie 32x24 frames=11\n");
    ASSERT_EQ(manifest.jobs.size(), 11u);
    struct Case
    {
        size_t index;
        const char* path;
        const char* t;
        const char* fade;
    };
    const Case cases[] = {
        {0, "f000.png", "0.0000", "0.0000"},
        {1, "f001.png", "0.1000", "0.5000"},
        {5, "f005.png", "0.5000", "1.0000"},
        {10, "f010.png", "1.0000", "0.0000"},
    };
    for (const Case& c : cases)
    {
        const ImageJob& job = manifest.jobs[c.index];
        EXPECT_EQ(job.path, c.path);
        EXPECT_EQ(Value(job, "t"), c.t) << c.path;
        EXPECT_EQ(Value(job, "fade"), c.fade) << c.path;
    }
}

TEST(ManifestTest, MalformedLinesAreRefusedWithTheirLineNumber)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"# note\na.png tile 0x10\n", "line 2: bad size \"0x10\""},
        {"a.png tile 10x10x\n", "line 1: bad size \"10x10x\""},
        {"a.png tile 5000x10\n", "line 1: bad size \"5000x10\""},
        {"a.png tile\n", "line 1: expected PATH TEMPLATE WxH [name=value]..."},
        {"a.png tile 10x10 colour\n", "line 1: expected name=value, got \"colour\""},
        {"b_{key}.png tile 10x10\n", "line 1: {key} without a table"},
        {"a.png tile 10x10 style=none\n", "line 1: unknown style \"none\""},
        {"f{frame}.png movie 10x10\n", "line 1: {frame} needs frames=N with N from 2 to 2000"},
        {"archive\n", "line 1: archive takes one name"},
        {"a.png tile 10x10 x={y}\n", "line 1: no value for {y}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text), c.message) << c.text;
    // An error thrown by the table loader comes through as it is, with no line number in front.
    EXPECT_EQ(ParseError("table other.tsv\n"), "cannot read other.tsv");
}
