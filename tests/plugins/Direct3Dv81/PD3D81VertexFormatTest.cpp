/*
 * Checks how engine vertex flags become a Direct3D format code and a stride, and how the writers
 * place fields in raw vertex bytes. No device is started, since the format object works on plain
 * memory. The second test calls every writer on every format, so a writer whose field is absent
 * must leave the bytes alone.
 */
#include "Plugins/Direct3Dv81/PD3D81VertexFormat.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/PColor.h"
#include "Core/PVector.h"
#include "support/D3D81Fixture.h"

TEST(PD3D81VertexFormatTest, UnusualFormatsGiveTheirCodesAndStrides)
{
    struct Case
    {
        uint32_t format;
        DWORD fvf;
        uint32_t stride;
    };
    // Strides add up field by field: format 30 is 16 + 12 + 4 + 8 = 40.
    const Case cases[] = {
        {28, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {30, D3DFVF_XYZRHW | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 40},
        // Both position flags: the 3D position wins, as the engine's layout has it.
        {17, D3DFVF_XYZ, 12},
        {0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const PD3D81VertexFormat format(c.format);
        EXPECT_EQ(format.GetFVF(), c.fvf) << c.format;
        EXPECT_EQ(format.GetStride(), c.stride) << c.format;
        EXPECT_LE(format.GetStride(), PD3D81VertexFormat::MAX_STRIDE) << c.format;
    }
}

TEST(PD3D81VertexFormatTest, WritersStayInsideTheirFields)
{
    struct Case
    {
        uint32_t format;
        size_t untouchedFrom; // every byte from here on keeps its filler
    };
    // Colour only, position only (a screen position keeps its twelve bytes), and no field at all.
    const Case cases[] = {{PRS_VF_DIFFUSE, 4}, {PRS_VF_XYZ, 12}, {0, 0}};
    for (const Case& c : cases)
    {
        const PD3D81VertexFormat format(c.format);
        // The filler spans the largest stride, so a write beyond a short format's own fields shows
        // up instead of leaving the vector.
        std::vector<BYTE> vertex(PD3D81VertexFormat::MAX_STRIDE, 0xCD);
        format.WritePosition(vertex.data(), PVector3(1, 2, 3));
        format.WriteScreenPosition(vertex.data(), PVector2(4, 5));
        format.WriteNormal(vertex.data(), PVector3(0, 1, 0));
        format.WriteColour(vertex.data(), PRGBA::WHITE);
        format.WriteTexCoord(vertex.data(), 0.5f, 0.5f);
        for (size_t i = c.untouchedFrom; i < vertex.size(); ++i)
        {
            EXPECT_EQ(vertex[i], 0xCD) << "format " << c.format << " byte " << i;
        }
    }
    // A transformed position takes 16 bytes: x and y, then the fixed depth and reciprocal w at 8
    // and 12.
    std::vector<BYTE> screen(16, 0);
    PD3D81VertexFormat(PRS_VF_XYZRHW).WriteScreenPosition(screen.data(), PVector2(4, 5));
    EXPECT_EQ(FloatAt(screen, 8), 0.5f);
    EXPECT_EQ(FloatAt(screen, 12), 0.01f);
}
