#include "crt/PRand.h"

namespace crt
{
namespace
{
// The C runtime starts as if seeded with 1.
uint32_t gState = 1;
} // namespace

void srand(uint32_t seed)
{
    gState = seed;
}

int rand()
{
    gState = gState * 214013u + 2531011u;
    return static_cast<int>((gState >> 16) & 0x7fff);
}
} // namespace crt
