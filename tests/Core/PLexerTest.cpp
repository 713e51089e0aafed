/*
 * Puts a small word lexer and parser on top of the base classes to check line reading, stepping
 * and look-ahead. Text goes from the input's line buffer through the lexer to the parser as
 * tokens, and GetNextLine has to fill the buffer before tokens can be read. Ownership follows the
 * same chain: the parser deletes its lexer, and the lexer its input.
 */
#include "Core/PLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "support/TestFiles.h"

namespace
{
// Words separated by blanks, one token kind: 1.
class WordLexer : public PLexerBase
{
public:
    using PLexerBase::PLexerBase;

    PToken GetNextToken() override
    {
        char c = GetCharAndMoveForward();
        while (c == ' ')
        {
            c = GetCharAndMoveForward();
        }
        if (c == '\0')
        {
            // Steps back onto the terminating zero, so that further calls at the end of the line
            // give the empty token again and do not run on behind the text.
            GetCharAndMoveBackward();
            return PToken();
        }
        std::string word;
        for (; c != ' ' && c != '\0'; c = GetCharAndMoveForward())
        {
            word += c;
        }
        // The loop has read one character too many. Stepping back leaves the blank or the zero for
        // the next call, which skips the one and ends at the other.
        GetCharAndMoveBackward();
        return PToken(1, word.c_str());
    }
};

class WordParser : public PParserBase
{
public:
    using PParserBase::PParserBase;

    void Parse() override
    {
        // Only one line is parsed: the token of type 0 at its end stops the loop.
        lexer->GetNextLine();
        for (token = lexer->GetNextToken(); token.type != 0; token = lexer->GetNextToken())
        {
            words += token.text.Str() + ";";
        }
    }

    std::string words;
};

// An input whose destruction is seen by the test.
class CountingInput : public PInputFile
{
public:
    CountingInput(const char* name, int* destroyed) : PInputFile(name), m_destroyed(destroyed) {}
    ~CountingInput() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};
} // namespace

TEST(PLexer, LookAheadLeavesThePositionInTheLine)
{
    const TempFolder folder;
    WriteBytes(folder / "in.txt", "alpha beta gamma\n");
    WordLexer lexer(new PInputFile((folder / "in.txt").c_str()));
    ASSERT_EQ(1, lexer.GetNextLine());

    char* const start = lexer.GetLinePtr();
    // The count starts at the token after the current position: 1 is the next one, and 0 gives an
    // empty token.
    const PToken none = lexer.GetAheadToken(0);
    EXPECT_EQ(0u, none.type);
    EXPECT_STREQ("", none.text);
    EXPECT_EQ(start, lexer.GetLinePtr());

    EXPECT_STREQ("beta", lexer.GetAheadToken(2).text);
    EXPECT_EQ(start, lexer.GetLinePtr());
    EXPECT_STREQ("alpha", lexer.GetNextToken().text);
    EXPECT_STREQ("gamma", lexer.GetAheadToken(2).text);
    EXPECT_STREQ("beta", lexer.GetNextToken().text);
    EXPECT_EQ(0u, lexer.GetAheadToken(5).type);
}

TEST(PLexer, LinesReportTheEndOfTheFile)
{
    const TempFolder folder;
    // A result of 0 marks the end of the file, but the buffer may still hold a last line without a
    // line break, as with "two". A caller that stops at 0 must use that text first. Of a line with
    // 300 characters, 255 are kept and the rest is skipped, so the next read starts at "next".
    const struct
    {
        std::string content;
        std::vector<std::pair<int, std::string>> lines;
    } cases[] = {
        {"one\ntwo", {{1, "one"}, {0, "two"}}},
        {"one\r\ntwo\n", {{1, "one"}, {1, "two"}, {0, ""}}},
        {"", {{0, ""}}},
        {std::string(300, 'x') + "\nnext\n", {{1, std::string(255, 'x')}, {1, "next"}}},
    };
    for (const auto& c : cases)
    {
        WriteBytes(folder / "in.txt", c.content);
        PInputFile input((folder / "in.txt").c_str());
        for (const auto& [result, text] : c.lines)
        {
            EXPECT_EQ(result, input.GetNextLine()) << c.content;
            EXPECT_EQ(text, std::string(input.GetLinePtr())) << c.content;
        }
    }
}

TEST(PLexer, AFileThatCannotBeOpenedReadsAsEmptyLines)
{
    const TempFolder folder;
    WriteBytes(folder / "sub/x", "x");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so an input
    // that simply opened it would hang the test.
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    for (const char* name : {"missing.txt", "sub", "pipe"})
    {
        PInputFile input((folder / name).c_str());
        // Until the first GetNextLine these inputs have no line at all, and stepping must cope
        // with the null pointer. Afterwards the line is an empty string.
        EXPECT_EQ(nullptr, input.GetLinePtr()) << name;
        EXPECT_EQ('\0', input.GetCharAndMoveForward()) << name;
        EXPECT_EQ(0, input.GetNextLine()) << name;
        EXPECT_STREQ("", input.GetLinePtr()) << name;
        EXPECT_EQ(0, input.GetNextLine()) << name;
    }
}

TEST(PLexer, SteppingGivesTheCharacterThenMovesAndStaysInsideTheLineBuffer)
{
    const TempFolder folder;
    WriteBytes(folder / "in.txt", "ab\n");
    PInputFile input((folder / "in.txt").c_str());
    input.GetNextLine();
    char* const start = input.GetLinePtr();
    EXPECT_EQ('a', input.GetCharAndMoveForward());
    EXPECT_EQ(start + 1, input.GetLinePtr());
    // This too returns the character at the current position and moves afterwards, hence 'b' and
    // not 'a'. At the start of the line it stays where it is.
    EXPECT_EQ('b', input.GetCharAndMoveBackward());
    EXPECT_EQ(start, input.GetLinePtr());
    EXPECT_EQ('a', input.GetCharAndMoveBackward());
    EXPECT_EQ(start, input.GetLinePtr());
    // More steps than the buffer is long: the position stops at LINE_SIZE, where a zero is read.
    for (uint32_t i = 0; i < PInputFile::LINE_SIZE + 10; ++i)
    {
        input.GetCharAndMoveForward();
    }
    EXPECT_EQ('\0', input.GetCharAndMoveForward());
    EXPECT_EQ(start + PInputFile::LINE_SIZE, input.GetLinePtr());
}

TEST(PLexer, TheParserOwnsItsLexerAndTheLexerItsInput)
{
    const TempFolder folder;
    WriteBytes(folder / "in.txt", "to be  parsed\n");
    // Declared outside the scope because the input's destructor writes to it. The value 1 shows
    // that the input is deleted, and not twice.
    int destroyed = 0;
    {
        WordParser parser(
            new WordLexer(new CountingInput((folder / "in.txt").c_str(), &destroyed)));
        parser.Parse();
        EXPECT_EQ("to;be;parsed;", parser.words);
    }
    EXPECT_EQ(1, destroyed);
}
