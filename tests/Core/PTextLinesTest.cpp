/*
 * These tests pin down how text is split into lines that are handed one by one to a callback, from
 * a memory buffer or from a file. Two helpers collect the lines into vectors so that both readers
 * can run on the same bytes and be compared. The readers agree on line feeds and over-long lines
 * but differ on zero bytes, and only the buffer reader has a switch for carriage returns.
 */
#include "Core/PTextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PException.h"
#include "support/TestFiles.h"

namespace
{
// The callback copies each line into a std::string as it arrives, so nothing depends on the
// pointer staying valid after the call.
std::vector<std::string> FromBuffer(const std::string& text, bool dropCarriageReturns)
{
    std::vector<std::string> lines;
    PTextLines::ReadBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<uint32_t>(text.size()), dropCarriageReturns,
                           [&lines](const char* line) { lines.emplace_back(line); });
    return lines;
}

// Each call writes its text to the same name, which lets a test reuse one folder for several
// texts.
std::vector<std::string> FromFile(const TempFolder& folder, const std::string& text)
{
    WriteBytes(folder / "lines.txt", text);
    std::vector<std::string> lines;
    PTextLines::ReadFile((folder / "lines.txt").c_str(),
                         [&lines](const char* line) { lines.emplace_back(line); });
    return lines;
}
} // namespace

TEST(PTextLines, LongLinesAreCutAndTheirRestIsNoLine)
{
    // The "b" lies beyond the cut. It must vanish together with the surplus letters up to the line
    // feed instead of showing up as a line of its own.
    const std::string text = std::string(9000, 'a') + "b\r\nnext";
    const std::vector<std::string> expected = {std::string(PTextLines::MAX_LINE, 'a'), "next"};
    const TempFolder folder;
    EXPECT_EQ(expected, FromBuffer(text, true));
    EXPECT_EQ(expected, FromBuffer(text, false));
    EXPECT_EQ(expected, FromFile(folder, text));
}

TEST(PTextLines, SeparatorsDifferBetweenFilesAndMemory)
{
    // The 13 bytes are the 12 spelled out plus the literal's closing zero, so the last line ends
    // at a zero byte.
    const std::string text("a\r\nb\rc\0d\n\ne\r", 13);
    const TempFolder folder;
    // In memory a zero byte separates lines as a line feed does, giving "b\rc" and "d". A carriage
    // return is dropped only right before a line feed, so those in "b\rc" and "e\r" stay.
    EXPECT_EQ((std::vector<std::string>{"a", "b\rc", "d", "", "e\r"}), FromBuffer(text, true));
    EXPECT_EQ((std::vector<std::string>{"a\r", "b\rc", "d", "", "e\r"}), FromBuffer(text, false));
    // A zero byte in a file ends the line's text but not the line.
    EXPECT_EQ((std::vector<std::string>{"a", "b\rc", "", "e\r"}), FromFile(folder, text));
    EXPECT_TRUE(FromBuffer("", true).empty());
    EXPECT_TRUE(FromFile(folder, "").empty());
}

TEST(PTextLines, ALastLineWithoutALineEndIsALineAndALineEndStartsNone)
{
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"b", {"b"}}, {"a\nb", {"a", "b"}}, {"a\n", {"a"}},
        {"\n", {""}}, {"\na", {"", "a"}},   {"\r\n\r\n", {"", ""}},
    };
    const TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FromBuffer(c.text, true), c.lines);
        EXPECT_EQ(FromFile(folder, c.text), c.lines);
    }
}

TEST(PTextLines, AFileThatCannotBeOpenedOrReadIsAnError)
{
    const TempFolder folder;
    const struct
    {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", folder / "missing.txt", "Error opening file"},
        // The process's own memory opens but cannot be read from its start.
        {"unreadable", "/proc/self/mem", "Error reading file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool handed = false;
        try
        {
            PTextLines::ReadFile(c.path.c_str(), [&handed](const char*) { handed = true; });
            ADD_FAILURE() << "no error";
        }
        catch (const PException& e)
        {
            EXPECT_EQ(std::string(c.message) + ": \"" + c.path + "\"",
                      std::string(static_cast<const char*>(e.GetMessage())));
        }
        // The error must come before any line is handed over, so a caller never receives part of
        // such a file.
        EXPECT_FALSE(handed);
    }
}
