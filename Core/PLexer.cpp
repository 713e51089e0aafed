/*
 * Reads a text file into a fixed line buffer and lets a lexer step through it by position.
 * GetNextLine must run before characters can be read. Deleting a parser deletes its lexer, which
 * in turn deletes its input.
 */
#include "Core/PLexer.h"

#include <cstring>
#include <string>

#include "crt/PFileName.h"

PInputFile::PInputFile(const char* fileName) : line{}
{
    const std::string resolved = crt::ResolveFileName(fileName);
    // A special file is left unopened, so it reads like one that failed to open.
    if (!crt::IsSpecialFile(resolved))
    {
        file.open(resolved, std::ios::in | std::ios::binary);
    }
}

PInputFile::~PInputFile() = default;

char PInputFile::GetCharAndMoveForward()
{
    if (linePtr == nullptr || linePtr >= line + LINE_SIZE)
    {
        return '\0';
    }
    return *linePtr++;
}

char PInputFile::GetCharAndMoveBackward()
{
    if (linePtr == nullptr || linePtr >= line + LINE_SIZE)
    {
        return '\0';
    }
    const char c = *linePtr;
    if (linePtr > line)
    {
        --linePtr;
    }
    return c;
}

int PInputFile::GetNextLine()
{
    std::memset(line, 0, sizeof line);
    linePtr = line;
    if (!file.is_open() || !file)
    {
        return 0;
    }
    // Read as text: a carriage return before the line feed is not part of the line.
    uint32_t length = 0;
    bool cut = false;
    int c = 0;
    while ((c = file.get()) != std::char_traits<char>::eof() && c != '\n')
    {
        if (length < LINE_SIZE - 1)
        {
            line[length++] = static_cast<char>(c);
        }
        else
        {
            cut = true;
        }
    }
    // In a cut line the last stored byte did not stand before the line feed, so it is kept.
    if (c == '\n' && !cut && length > 0 && line[length - 1] == '\r')
    {
        line[--length] = '\0';
    }
    return file.eof() ? 0 : 1;
}

PLexerBase::~PLexerBase()
{
    delete input;
}

PToken PLexerBase::GetAheadToken(uint32_t count)
{
    char* const position = GetLinePtr();
    PToken token;
    for (uint32_t i = 0; i < count; ++i)
    {
        token = GetNextToken();
    }
    SetLinePtr(position);
    return token;
}

PParserBase::~PParserBase()
{
    delete lexer;
}
