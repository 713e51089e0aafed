// Cuts the engine's text files (configuration, language files) into lines, from a file on the disk
// or from a memory block. A line holds at most MAX_LINE bytes; the rest of a longer line is
// dropped, never read as a line of its own.
#pragma once

#include <cstdint>
#include <functional>

namespace PTextLines
{
constexpr uint32_t MAX_LINE = 8191;

using LineHandler = std::function<void(const char* line)>;

// Each line of the file, read as text: a carriage return right before a line feed is not part of
// the line; a zero byte ends the line's text. Throws PException "Error opening file: \"path\""
// when the file cannot be opened and "Error reading file: \"path\"" when reading it fails; then no
// line has been handed out.
void ReadFile(const char* path, const LineHandler& onLine);

// Each line of the block: a line ends at a line feed or a zero byte, or at the end of the block.
// With dropCarriageReturns a carriage return right before a line feed is not part of the line, as
// in a file read as text; without it the carriage return stays.
void ReadBuffer(const uint8_t* data, uint32_t size, bool dropCarriageReturns,
                const LineHandler& onLine);
} // namespace PTextLines
