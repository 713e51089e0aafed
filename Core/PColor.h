// The engine's one colour type: four float channels, stored alpha first.
#pragma once

#include <cstdint>

class PRGBA
{
public:
    // Opaque black.
    constexpr PRGBA() : a(1.0f), r(0.0f), g(0.0f), b(0.0f) {}
    // Red first, although alpha comes first in memory.
    constexpr PRGBA(float red, float green, float blue, float alpha)
        : a(alpha), r(red), g(green), b(blue)
    {
    }
    // Unpacks the engine's 32-bit form: the bytes from the least significant up are red, green,
    // blue and alpha, each divided by 255.
    PRGBA(const uint32_t& packed);
    constexpr PRGBA(const PRGBA&) = default;
    PRGBA& operator=(const PRGBA&) = default;

    // Packs into the engine's 32-bit form: every channel times 255, truncated toward zero, added
    // as red + green * 2^8 + blue * 2^16 + alpha * 2^24 with 32-bit wrap-around. Out-of-range
    // channels are not clamped and spill into their neighbours; stored colours and the game's
    // packed constants were made this way. A product beyond the 32-bit range saturates first.
    operator uint32_t() const;

    // Scales all four channels, alpha included, in place and returns this colour: it does not
    // make a new colour. Callers scale copies, as in PRGBA(PRGBA::WHITE) * 0.5f.
    PRGBA& operator*(float factor) { return *this *= factor; }
    // A constant colour (the named ones above all) cannot be scaled in place; without this the
    // expression would compile through the packed conversion and scale an integer.
    void operator*(float factor) const = delete;
    PRGBA& operator*=(float factor)
    {
        a *= factor;
        r *= factor;
        g *= factor;
        b *= factor;
        return *this;
    }

    // Limits every channel to 0..1.
    void Clamp();

    float a;
    float r;
    float g;
    float b;

    // Immutable and constant-initialised: static data elsewhere copies them at load time.
    static const PRGBA BLACK;
    static const PRGBA WHITE;
    static const PRGBA RED;
    static const PRGBA GREEN;
    static const PRGBA BLUE;
    static const PRGBA YELLOW;
    static const PRGBA GRAY;
    static const PRGBA DARKGRAY;
    static const PRGBA LIGHTGRAY;
    static const PRGBA LIGHTBLUE;
};

inline constexpr PRGBA PRGBA::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr PRGBA PRGBA::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr PRGBA PRGBA::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr PRGBA PRGBA::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr PRGBA PRGBA::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr PRGBA PRGBA::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr PRGBA PRGBA::GRAY{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr PRGBA PRGBA::DARKGRAY{0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr PRGBA PRGBA::LIGHTGRAY{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr PRGBA PRGBA::LIGHTBLUE{0.0f, 0.4f, 1.0f, 1.0f};
