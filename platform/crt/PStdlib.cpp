#include "crt/PStdlib.h"

#include <cstdlib>

namespace crt
{
int32_t Atol(const char* text)
{
    // strtoll saturates at the 64-bit limits, which lie beyond the 32-bit ones.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
    {
        return INT32_MAX;
    }
    if (value < INT32_MIN)
    {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
} // namespace crt
