// C library conversions as the 32-bit Windows program had them, where "long" is 32 bits.
#pragma once

#include <cstdint>

namespace crt
{
// atol with a 32-bit long: white space, an optional sign and decimal digits up to the first other
// character; 0 without digits; a value beyond the 32-bit range saturates at its limit.
int32_t Atol(const char* text);
} // namespace crt
