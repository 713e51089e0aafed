/*
 * Formats into a stack buffer first, and again straight into the string only when the kept text
 * outgrows it.
 */
#include "crt/PFormat.h"

#include <algorithm>
#include <cstdio>

namespace crt
{
std::string FormatV(const char* format, va_list args, size_t limit)
{
    // Most texts fit here, and need no second pass.
    char buffer[1024];
    va_list again;
    // The first pass uses up args, so a second needs this copy.
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (length >= 0)
    {
        const size_t kept = std::min(static_cast<size_t>(length), limit);
        // 1023 kept characters fit beside the terminator; 1024 need the second pass.
        if (kept < sizeof buffer)
        {
            text.assign(buffer, kept);
        }
        else
        {
            text.assign(kept, '\0');
            std::vsnprintf(text.data(), kept + 1, format, again);
        }
    }
    va_end(again);
    return text;
}
} // namespace crt
