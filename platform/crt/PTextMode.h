// The C runtime's text mode as the Windows program had it: a line feed is written as carriage
// return and line feed, and a carriage return before a line feed is dropped when reading.
#pragma once

#include <cstddef>
#include <cstdio>

namespace crt
{
// Writes text (length bytes) to file, each LF as CR LF. Returns false when a write fails.
bool WriteText(FILE* file, const char* text, size_t length);
bool WriteText(FILE* file, const char* text);

// Appends text to the file at path in text mode, creating the file when missing; an existing file
// whose name differs only in letter case is appended to. Returns false when the file cannot be
// opened (a folder or a pipe is never opened) or written.
bool AppendText(const char* path, const char* text);

// Drops each CR that stands right before an LF in buffer[0..length); returns the new length.
size_t DropCarriageReturns(char* buffer, size_t length);
} // namespace crt
