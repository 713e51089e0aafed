// A small framework for hand-written lexers and parsers: a character source that reads a text file
// line by line, a lexer base that can look ahead within a line, and a parser base that owns its
// lexer. Token kinds are the derived lexer's own.
#pragma once

#include <cstdint>
#include <fstream>

#include "Core/PString.h"

struct PToken
{
    explicit PToken(uint32_t tokenType = 0, const char* tokenText = nullptr)
        : type(tokenType), text(tokenText)
    {
    }

    uint32_t type; // 0 for the empty token
    PString text;
};

// A current line and a position in it.
class PLexerInput
{
public:
    virtual ~PLexerInput() = default;

    virtual char GetCharAndMoveForward() = 0;
    virtual char GetCharAndMoveBackward() = 0;
    // Reads the next line and puts the position at its start; false once the input is used up.
    virtual int GetNextLine() = 0;
    virtual char* GetLinePtr() = 0;
    virtual void SetLinePtr(char* position) = 0;
};

// A text file, a line at a time; a line holds at most LINE_SIZE - 1 characters.
class PInputFile : public PLexerInput
{
public:
    static constexpr uint32_t LINE_SIZE = 256;

    // A file that cannot be opened reads as a single empty line.
    explicit PInputFile(const char* fileName);
    ~PInputFile() override;

    // The character at the position, then the position moves one on (or back). The position
    // never leaves the line buffer: it does not move back from the buffer's start, and past the
    // buffer's end the character is 0. Before the first line the character is 0.
    char GetCharAndMoveForward() override;
    char GetCharAndMoveBackward() override;
    // False when this read met the end of the file, so a last line without a line feed is
    // delivered with false. The rest of a line too long for the buffer is skipped. A file that
    // failed to open, or a read that failed, gives an empty line and false.
    int GetNextLine() override;
    // Null before the first line.
    char* GetLinePtr() override { return linePtr; }
    // position must point into the current line (as GetLinePtr gave it).
    void SetLinePtr(char* position) override { linePtr = position; }

private:
    char line[LINE_SIZE];
    char* linePtr = nullptr;
    std::ifstream file;
};

class PLexerBase
{
public:
    // Takes the input over.
    explicit PLexerBase(PLexerInput* lexerInput) : input(lexerInput) {}
    virtual ~PLexerBase();
    PLexerBase(const PLexerBase&) = delete;
    PLexerBase& operator=(const PLexerBase&) = delete;

    virtual PToken GetNextToken() = 0;
    // The token count places ahead (the empty token for 0); the position within the current line
    // is given back afterwards, a line read further on is not.
    virtual PToken GetAheadToken(uint32_t count);

    char GetCharAndMoveForward() { return input->GetCharAndMoveForward(); }
    char GetCharAndMoveBackward() { return input->GetCharAndMoveBackward(); }
    int GetNextLine() { return input->GetNextLine(); }
    char* GetLinePtr() { return input->GetLinePtr(); }
    void SetLinePtr(char* position) { input->SetLinePtr(position); }

protected:
    PLexerInput* input; // owned
};

class PParserBase
{
public:
    // Takes the lexer over.
    explicit PParserBase(PLexerBase* parserLexer) : lexer(parserLexer) {}
    virtual ~PParserBase();
    PParserBase(const PParserBase&) = delete;
    PParserBase& operator=(const PParserBase&) = delete;

    virtual void Parse() = 0;

protected:
    PLexerBase* lexer; // owned
    PToken token;
};
