// The project's one pseudo-random generator: the classic linear congruence with RAND_MAX 32767 that
// the rules and the computer players were tuned against (they divide by 32767.0). One state per
// process. The C library's rand has a range of 2^31 - 1 and must never be used.
#pragma once

#include <cstdint>

namespace crt
{
inline constexpr int RAND_MAX_VALUE = 32767;

// Seeds the shared state.
void srand(uint32_t seed);

// Next value in 0..32767: state = state * 214013 + 2531011, result = bits 16..30 of the state.
int rand();
} // namespace crt
