/*
 * Splits text into lines and hands them one at a time to a callback. Both entry points share one
 * cutter: a file is first read whole into memory, a memory block is scanned where it lies. Two
 * switches tell the cutter whether a zero byte ends a line and whether a carriage return before a
 * line feed is dropped.
 */
#include "Core/PTextLines.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Core/PException.h"
#include "crt/PFileName.h"

namespace PTextLines
{
namespace
{
// The handler's pointer leads into a buffer reused for the next line, so a handler that keeps the
// text must copy it. A 10000-byte line arrives as its first 8191 bytes.
void HandLine(const char* start, size_t length, std::string& line, const LineHandler& onLine)
{
    line.assign(start, length < MAX_LINE ? length : MAX_LINE);
    onLine(line.c_str());
}

void Cut(const char* data, size_t size, bool atZero, bool dropCarriageReturns,
         const LineHandler& onLine)
{
    std::string line;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c != '\n' && !(atZero && c == '\0'))
        {
            continue;
        }
        size_t end = i;
        // The end > start test keeps the look back inside the current line. One carriage return
        // goes at most: "a\r\r\n" gives "a\r".
        if (c == '\n' && dropCarriageReturns && end > start && data[end - 1] == '\r')
        {
            --end;
        }
        HandLine(data + start, end - start, line, onLine);
        start = i + 1;
    }
    // Text after the last terminator is still a line, but a closing terminator opens no empty one:
    // "a\nb" gives two lines, "a\n" one.
    if (start < size)
    {
        HandLine(data + start, size - start, line, onLine);
    }
}
} // namespace

void ReadFile(const char* path, const LineHandler& onLine)
{
    // The owner closes the file on every way out, including a throw from here or from the handler.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(crt::OpenFile(path, "rb"), std::fclose);
    if (file == nullptr)
    {
        PString message;
        message.Format("Error opening file: \"%s\"", path);
        PTHROW(message);
    }
    // The whole file first: the text grows with the bytes really read, never with a claim.
    std::string text;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    {
        text.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error; asking before Cut keeps a half-read file
    // from reaching the handler.
    if (std::ferror(file.get()) != 0)
    {
        PString message;
        message.Format("Error reading file: \"%s\"", path);
        PTHROW(message);
    }
    Cut(text.data(), text.size(), false, true, onLine);
}

void ReadBuffer(const uint8_t* data, uint32_t size, bool dropCarriageReturns,
                const LineHandler& onLine)
{
    Cut(reinterpret_cast<const char*>(data), size, true, dropCarriageReturns, onLine);
}
} // namespace PTextLines
