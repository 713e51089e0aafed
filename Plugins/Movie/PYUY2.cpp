/*
 * Turns each 4-byte source word into two texels that share its U and V and differ only in
 * luminance, using integer arithmetic only.
 */
#include "Movie/PYUY2.h"

#include <algorithm>
#include <cstring>

namespace
{
// 1.371, 0.336, 0.698 and 1.732 in 16.16 fixed point.
constexpr int32_t RED_FROM_V = 89850;
constexpr int32_t GREEN_FROM_U = 22020;
constexpr int32_t GREEN_FROM_V = 45744;
constexpr int32_t BLUE_FROM_U = 113508;

// Cutting to 0..255 before the cast keeps a negative or oversized channel from spilling into its
// neighbours when Texel shifts them together.
uint32_t Clamp(int32_t value)
{
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

// With luma 100, d 100 and e 0, red is 237, green 30 and blue 100. The largest sum, about 31
// million, fits in int32_t.
uint32_t Texel(int32_t luma, int32_t d, int32_t e)
{
    const int32_t c = luma * 65536;
    const uint32_t red = Clamp((c + RED_FROM_V * d) >> 16);
    const uint32_t green = Clamp((c - GREEN_FROM_U * e - GREEN_FROM_V * d) >> 16);
    const uint32_t blue = Clamp((c + BLUE_FROM_U * e) >> 16);
    return red << 16 | green << 8 | blue;
}
} // namespace

void ConvertYUY2ToRGB32(uint8_t* destination, uint32_t destinationPitch, const uint8_t* source,
                        uint32_t sourcePitch, uint32_t width, uint32_t height)
{
    const uint32_t words = width / 2;
    for (uint32_t row = 0; row < height; ++row)
    {
        const uint8_t* in = source;
        uint8_t* out = destination;
        for (uint32_t word = 0; word < words; ++word, in += 4, out += 8)
        {
            const int32_t d = static_cast<int32_t>(in[3]) - 128;
            const int32_t e = static_cast<int32_t>(in[1]) - 128;
            const uint32_t texels[2] = {Texel(in[0], d, e), Texel(in[2], d, e)};
            // The texture may not be aligned for 32-bit stores.
            std::memcpy(out, texels, sizeof texels);
        }
        // Pitches count bytes, so padding after a row is skipped.
        destination += destinationPitch;
        source += sourcePitch;
    }
}
