#include <gtest/gtest.h>

#include <cstring>

#include "Movie/PYUY2.h"

namespace
{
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
} // namespace
