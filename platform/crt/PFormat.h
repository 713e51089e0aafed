// printf-style formatting into a string of the length the text needs.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace crt
{
// The text vsnprintf makes of format and args, cut to at most limit characters; empty when the
// format cannot be used. args is left for the caller to end. A short text is formatted once, a
// longer one is measured first.
std::string FormatV(const char* format, va_list args, size_t limit = std::string::npos);
} // namespace crt
