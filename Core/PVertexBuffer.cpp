/*
 * Turns vertex format flags into byte offsets, vertex counts into primitive counts, and float
 * colours into packed 32-bit values. The stride comes from the same layout that gives the offsets,
 * so code that writes fields and code that sizes buffers cannot disagree.
 */
#include "Core/PVertexBuffer.h"

#include "Core/PColor.h"

namespace
{
constexpr uint32_t POSITION_SIZE = 12;
constexpr uint32_t SCREEN_POSITION_SIZE = 16;
constexpr uint32_t NORMAL_SIZE = 12;
constexpr uint32_t DIFFUSE_SIZE = 4;
constexpr uint32_t TEXCOORD_SIZE = 8;

// Limited to 0..1 before the conversion; NaN counts as 0.
uint32_t ChannelByte(float channel)
{
    // The negated comparison catches NaN too, since every comparison with NaN is false.
    if (!(channel > 0.0f))
    {
        return 0;
    }
    if (channel >= 1.0f)
    {
        return 255;
    }
    // The fraction is dropped, so 0.5 gives 127.
    return static_cast<uint32_t>(channel * 255.0f);
}
} // namespace

PVertexLayout::PVertexLayout(uint32_t format)
{
    // The stride so far is the offset of the next field: position, diffuse and texture give
    // offsets 0, 12 and 16 and a stride of 24.
    if ((format & PRS_VF_XYZ) != 0)
    {
        position = static_cast<int32_t>(stride);
        stride += POSITION_SIZE;
    }
    else if ((format & PRS_VF_XYZRHW) != 0)
    {
        position = static_cast<int32_t>(stride);
        stride += SCREEN_POSITION_SIZE;
    }
    if ((format & PRS_VF_NORMAL) != 0)
    {
        normal = static_cast<int32_t>(stride);
        stride += NORMAL_SIZE;
    }
    if ((format & PRS_VF_DIFFUSE) != 0)
    {
        diffuse = static_cast<int32_t>(stride);
        stride += DIFFUSE_SIZE;
    }
    if ((format & PRS_VF_TEX1) != 0)
    {
        texCoord = static_cast<int32_t>(stride);
        stride += TEXCOORD_SIZE;
    }
}

uint32_t PRSVertexStride(uint32_t format)
{
    return PVertexLayout(format).stride;
}

uint32_t PRSPrimitiveCount(uint32_t type, uint32_t count)
{
    switch (type)
    {
    case PRS_LINELIST:
        return count / 2;
    case PRS_LINESTRIP:
        // The guard keeps the unsigned subtraction from wrapping to a huge count when there are no
        // vertices.
        return count > 1 ? count - 1 : 0;
    case PRS_TRIANGLELIST:
        return count / 3;
    case PRS_TRIANGLESTRIP:
    case PRS_TRIANGLEFAN:
        return count > 2 ? count - 2 : 0;
    default:
        return count;
    }
}

uint32_t PRSPackColor(const PRGBA& colour)
{
    // Opaque red packs to 0xFFFF0000.
    return (ChannelByte(colour.a) << 24) | (ChannelByte(colour.r) << 16) |
           (ChannelByte(colour.g) << 8) | ChannelByte(colour.b);
}
