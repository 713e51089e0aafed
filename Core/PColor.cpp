#include "Core/PColor.h"

#include "Core/PMath.h"

namespace
{
// A channel's share of the packed form, before it is shifted into place.
uint32_t PackChannel(float channel)
{
    return static_cast<uint32_t>(PTruncToInt32(channel * 255.0));
}

float UnpackByte(uint32_t packed, int shift)
{
    return static_cast<float>(((packed >> shift) & 0xFFu) / 255.0);
}

float ClampChannel(float channel)
{
    if (channel < 0.0f)
    {
        return 0.0f;
    }
    return channel > 1.0f ? 1.0f : channel;
}
} // namespace

PRGBA::PRGBA(const uint32_t& packed)
    : a(UnpackByte(packed, 24)), r(UnpackByte(packed, 0)), g(UnpackByte(packed, 8)),
      b(UnpackByte(packed, 16))
{
}

PRGBA::operator uint32_t() const
{
    // Unsigned arithmetic: the carries of out-of-range channels wrap instead of overflowing.
    return PackChannel(r) + (PackChannel(g) << 8) + (PackChannel(b) << 16) + (PackChannel(a) << 24);
}

void PRGBA::Clamp()
{
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
    a = ClampChannel(a);
}
