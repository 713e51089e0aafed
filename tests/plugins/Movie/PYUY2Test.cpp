#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Movie/PYUY2.h"

namespace
{
// The conversion worked out independently: each factor rounded to 16.16 fixed point, the sum
// divided exactly and rounded down, then clamped.
double Fixed(double factor)
{
    return std::round(factor * 65536.0);
}
const double RED_FROM_V = Fixed(1.371);
const double GREEN_FROM_U = Fixed(0.336);
const double GREEN_FROM_V = Fixed(0.698);
const double BLUE_FROM_U = Fixed(1.732);

uint32_t ReferenceChannel(uint8_t luma, double colour)
{
    const double value = std::floor((luma * 65536.0 + colour) / 65536.0);
    return static_cast<uint32_t>(std::fmin(std::fmax(value, 0.0), 255.0));
}

uint32_t ReferenceTexel(uint8_t luma, uint8_t u, uint8_t v)
{
    const double d = v - 128.0;
    const double e = u - 128.0;
    return ReferenceChannel(luma, RED_FROM_V * d) << 16 |
           ReferenceChannel(luma, -GREEN_FROM_U * e - GREEN_FROM_V * d) << 8 |
           ReferenceChannel(luma, BLUE_FROM_U * e);
}

struct WordCase
{
    uint8_t y0, u, y1, v;
    uint32_t first, second;
};

TEST(PYUY2, EachWordGivesTwoTexelsInFixedPoint)
{
    const WordCase cases[] = {
        // Full luminance without colour is white, none is black.
        {255, 128, 0, 128, 0x00FFFFFF, 0x00000000},
        // Red 128 + 1.371 * 127 = 302 and blue 128 - 1.732 * 128 = -94 are clamped.
        {128, 0, 128, 255, 0x00FF5200, 0x00FF5200},
        // The luminance is taken as it stands: 16 stays 16.
        {16, 128, 235, 128, 0x00101010, 0x00EBEBEB},
        // Blue-difference only: blue 100 + 1.732 * 50 = 186, green 100 - 0.336 * 50 = 83.
        {100, 178, 100, 128, 0x006453BA, 0x006453BA},
        // Red-difference only, negative: red clamps to 0, green 0.698 * 128 = 89 and
        // 50 + 89 = 139, blue stays the luminance.
        {0, 128, 50, 0, 0x00005900, 0x00008B32},
    };
    for (const WordCase& c : cases)
    {
        const uint8_t source[4] = {c.y0, c.u, c.y1, c.v};
        uint32_t texels[2] = {0xDEADBEEF, 0xDEADBEEF};
        ConvertYUY2ToRGB32(reinterpret_cast<uint8_t*>(texels), 8, source, 4, 2, 1);
        EXPECT_EQ(texels[0], c.first) << int(c.y0) << " " << int(c.u) << " " << int(c.v);
        EXPECT_EQ(texels[1], c.second) << int(c.y1) << " " << int(c.u) << " " << int(c.v);
    }
}

TEST(PYUY2, RowsAdvanceByTheirPitchesAndAnOddPixelIsLeft)
{
    // Two rows of three pixels: one word a row, the third pixel has no word of its own.
    const uint8_t source[2][6] = {{255, 128, 255, 128, 9, 9}, {0, 128, 0, 128, 9, 9}};
    uint32_t texels[2][4];
    std::memset(texels, 0xAB, sizeof texels);
    ConvertYUY2ToRGB32(reinterpret_cast<uint8_t*>(texels), 16, &source[0][0], 6, 3, 2);
    EXPECT_EQ(texels[0][0], 0x00FFFFFFu);
    EXPECT_EQ(texels[0][1], 0x00FFFFFFu);
    EXPECT_EQ(texels[0][2], 0xABABABABu);
    EXPECT_EQ(texels[1][0], 0u);
    EXPECT_EQ(texels[1][1], 0u);
    EXPECT_EQ(texels[1][2], 0xABABABABu);
}

TEST(PYUY2, EveryLuminanceAndColourPairMatchesTheReference)
{
    // A frame holds every colour pair, U along a row and V down the rows, and two luminances;
    // 128 frames cover every luminance. Both pitches are padded so that a row that overruns or
    // starts in the wrong place shows.
    constexpr uint32_t WIDTH = 2 * 256 + 1;
    constexpr uint32_t HEIGHT = 256;
    constexpr uint32_t SOURCE_PITCH = 2 * WIDTH + 10;
    constexpr uint32_t TEXELS_PER_ROW = WIDTH + 3;
    constexpr uint32_t UNTOUCHED = 0xA5A5A5A5;
    std::vector<uint8_t> source(SOURCE_PITCH * HEIGHT);
    std::vector<uint32_t> texels(TEXELS_PER_ROW * HEIGHT);
    int wrong = 0;
    for (uint32_t luma = 0; luma < 128; ++luma)
    {
        const auto first = static_cast<uint8_t>(luma);
        const auto second = static_cast<uint8_t>(255 - luma);
        std::fill(source.begin(), source.end(), uint8_t{0x5A});
        for (uint32_t v = 0; v < HEIGHT; ++v)
        {
            for (uint32_t u = 0; u < 256; ++u)
            {
                uint8_t* const word = &source[v * SOURCE_PITCH + 4 * u];
                word[0] = first;
                word[1] = static_cast<uint8_t>(u);
                word[2] = second;
                word[3] = static_cast<uint8_t>(v);
            }
        }
        std::fill(texels.begin(), texels.end(), UNTOUCHED);
        ConvertYUY2ToRGB32(reinterpret_cast<uint8_t*>(texels.data()), TEXELS_PER_ROW * 4,
                           source.data(), SOURCE_PITCH, WIDTH, HEIGHT);
        for (uint32_t v = 0; v < HEIGHT; ++v)
        {
            const uint32_t* const row = &texels[v * TEXELS_PER_ROW];
            for (uint32_t u = 0; u < 256; ++u)
            {
                const auto uByte = static_cast<uint8_t>(u);
                const auto vByte = static_cast<uint8_t>(v);
                const uint32_t expected[2] = {ReferenceTexel(first, uByte, vByte),
                                              ReferenceTexel(second, uByte, vByte)};
                for (uint32_t half = 0; half < 2; ++half)
                {
                    if (row[2 * u + half] != expected[half] && ++wrong <= 5)
                    {
                        ADD_FAILURE() << "Y " << int(half == 0 ? first : second) << " U " << u
                                      << " V " << v << ": " << std::hex << row[2 * u + half]
                                      << ", expected " << expected[half];
                    }
                }
            }
            for (uint32_t rest = 2 * 256; rest < TEXELS_PER_ROW; ++rest)
            {
                if (row[rest] != UNTOUCHED && ++wrong <= 5)
                {
                    ADD_FAILURE() << "row " << v << " texel " << rest << " was written";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}
} // namespace
