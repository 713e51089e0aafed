/*
 * Checks a colour of four float channels and its packed 32-bit form. Compile-time checks fix the
 * memory layout and keep the named colours constant, and the tests cover packing, unpacking,
 * scaling and clamping. Packing truncates and does not clamp, so channels outside 0 to 1 spill
 * into their neighbours unless Clamp is called first.
 */
#include "Core/PColor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace
{
// Named colours are ready before any dynamic initialisation: this only compiles when
// PRGBA::WHITE is constant-initialised.
constinit PRGBA g_textColour = PRGBA::WHITE;

// Passing a reference type as C keeps its constness, so the concept can tell a constant colour
// from a changeable one.
template <class C>
concept ScalableInPlace = requires(C c)
{
    c * 0.5f;
};

void ExpectChannels(const PRGBA& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_FLOAT_EQ(g, c.g);
    EXPECT_FLOAT_EQ(b, c.b);
    EXPECT_FLOAT_EQ(a, c.a);
}
} // namespace

// Alpha comes first in memory although the constructor takes red first, so code that reads the
// floats directly must not assume r, g, b, a.
static_assert(sizeof(PRGBA) == 16);
static_assert(offsetof(PRGBA, a) == 0 && offsetof(PRGBA, r) == 4 && offsetof(PRGBA, g) == 8 &&
              offsetof(PRGBA, b) == 12);
static_assert(std::is_const_v<decltype(PRGBA::WHITE)>);
static_assert(!ScalableInPlace<const PRGBA&>, "a named colour must not be scalable in place");
static_assert(ScalableInPlace<PRGBA&>);

TEST(PRGBA, PacksByAdditionWithoutClamping)
{
    struct Case
    {
        PRGBA colour;
        uint32_t packed;
    };
    // Each channel is multiplied by 255 and truncated: 0.25 gives 63 (0x3F), 0.5 gives 127 (0x7F)
    // and 0.999 gives 254 (0xFE). The shifted values are then added modulo 2^32, which is how the
    // last row ends at 0x7EFFFFFF.
    const Case cases[] = {
        {PRGBA(1, 1, 1, 1), 0xFFFFFFFFu},
        {PRGBA(1, 0, 0, 1), 0xFF0000FFu},
        {PRGBA(), 0xFF000000u},
        {PRGBA(0.999f, 0, 0, 0), 0x000000FEu},
        {PRGBA(0.25f, 0.5f, 0.75f, 0), 0x00BF7F3Fu},
        // 1.5 * 255 = 382 carries into the green byte.
        {PRGBA(1.5f, 0, 0, 1), 0xFF00017Eu},
        // -0.01 * 255 truncates to -2, which borrows from the bytes above it.
        {PRGBA(0, -0.01f, 0, 1), 0xFEFFFE00u},
        // A product beyond 32 bits saturates to 0x7FFFFFFF before the addition.
        {PRGBA(1e30f, 0, 0, 1), 0x7EFFFFFFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.packed, static_cast<uint32_t>(c.colour)) << std::hex << c.packed;
    }
}

TEST(PRGBA, UnpacksRedFromTheLowestByte)
{
    ExpectChannels(PRGBA(0xFF0000FFu), 1, 0, 0, 1);
    ExpectChannels(PRGBA(0x80402010u), 16 / 255.0f, 32 / 255.0f, 64 / 255.0f, 128 / 255.0f);
    // Truncation makes the round trip lossy: 0.999 comes back as 254 / 255, about 0.996.
    ExpectChannels(PRGBA(static_cast<uint32_t>(PRGBA(0.999f, 0, 0, 1))), 254 / 255.0f, 0, 0, 1);
}

TEST(PRGBA, ConstructorsTakeRedFirstAndDefaultToOpaqueBlack)
{
    ExpectChannels(PRGBA(), 0, 0, 0, 1);
    ExpectChannels(PRGBA(0.1f, 0.2f, 0.3f, 0.4f), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST(PRGBA, NamedColoursHaveTheirValues)
{
    struct Case
    {
        const PRGBA& colour;
        float r, g, b;
    };
    const Case cases[] = {
        {PRGBA::BLACK, 0, 0, 0},
        {PRGBA::WHITE, 1, 1, 1},
        {PRGBA::RED, 1, 0, 0},
        {PRGBA::GREEN, 0, 1, 0},
        {PRGBA::BLUE, 0, 0, 1},
        {PRGBA::YELLOW, 1, 1, 0},
        {PRGBA::GRAY, 0.5f, 0.5f, 0.5f},
        {PRGBA::DARKGRAY, 0.25f, 0.25f, 0.25f},
        {PRGBA::LIGHTGRAY, 0.75f, 0.75f, 0.75f},
        {PRGBA::LIGHTBLUE, 0, 0.4f, 1},
    };
    for (const Case& c : cases)
    {
        ExpectChannels(c.colour, c.r, c.g, c.b, 1);
    }
    ExpectChannels(g_textColour, 1, 1, 1, 1);
}

TEST(PRGBA, MultiplyScalesTheCopyInPlaceAlphaIncluded)
{
    PRGBA copy = PRGBA::WHITE;
    // The operator changes its left operand and returns a reference to it, unlike a usual
    // multiplication. Code that needs the old colour must copy it first, as is done here with
    // WHITE.
    PRGBA& result = copy * 0.5f;
    EXPECT_EQ(&copy, &result);
    ExpectChannels(copy, 0.5f, 0.5f, 0.5f, 0.5f);
    copy *= 2.0f;
    ExpectChannels(copy, 1, 1, 1, 1);
    ExpectChannels(PRGBA::WHITE, 1, 1, 1, 1);
}

TEST(PRGBA, ClampLimitsEveryChannelToTheUnitRange)
{
    PRGBA c(-0.2f, 1.3f, 0.5f, 2.0f);
    c.Clamp();
    ExpectChannels(c, 0, 1, 0.5f, 1);
}
