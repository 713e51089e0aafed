/*
 * Translates the engine's vertex format flags into Direct3D's vertex format code and stores vertex
 * fields at the offsets held in the layout. The constructor derives both from the same flags,
 * since the device reads the bytes by that code. A negative offset marks a field the format lacks.
 * The writers check no bounds: the caller must pass a vertex with a full stride of room.
 */
#include "Plugins/Direct3Dv81/PD3D81VertexFormat.h"

#include <cstring>

#include "Core/PColor.h"
#include "Core/PVector.h"

namespace
{
void WriteFloats(uint8_t* vertex, int32_t offset, const float* values, size_t count)
{
    // A byte copy, so the field's address needs no float alignment.
    std::memcpy(vertex + offset, values, count * sizeof(float));
}
} // namespace

D3DPRIMITIVETYPE PD3D81PrimitiveType(uint32_t type)
{
    switch (type)
    {
    case PRS_LINELIST:
        return D3DPT_LINELIST;
    case PRS_LINESTRIP:
        return D3DPT_LINESTRIP;
    case PRS_TRIANGLELIST:
        return D3DPT_TRIANGLELIST;
    case PRS_TRIANGLESTRIP:
        return D3DPT_TRIANGLESTRIP;
    case PRS_TRIANGLEFAN:
        return D3DPT_TRIANGLEFAN;
    default:
        return D3DPT_POINTLIST;
    }
}

PD3D81VertexFormat::PD3D81VertexFormat(uint32_t format) : m_format(format), m_layout(format)
{
    // A vertex has one position, so the 3D one wins when both flags are set.
    if ((format & PRS_VF_XYZ) != 0)
    {
        m_fvf |= D3DFVF_XYZ;
    }
    else if ((format & PRS_VF_XYZRHW) != 0)
    {
        m_fvf |= D3DFVF_XYZRHW;
    }
    if ((format & PRS_VF_NORMAL) != 0)
    {
        m_fvf |= D3DFVF_NORMAL;
    }
    if ((format & PRS_VF_DIFFUSE) != 0)
    {
        m_fvf |= D3DFVF_DIFFUSE;
    }
    if ((format & PRS_VF_TEX1) != 0)
    {
        m_fvf |= D3DFVF_TEX1;
    }
}

void PD3D81VertexFormat::WritePosition(uint8_t* vertex, const PVector3& position) const
{
    if (m_layout.position < 0)
    {
        return;
    }
    const float values[] = {position.x, position.y, position.z};
    WriteFloats(vertex, m_layout.position, values, 3);
}

void PD3D81VertexFormat::WriteScreenPosition(uint8_t* vertex, const PVector2& position) const
{
    if (m_layout.position < 0)
    {
        return;
    }
    const float values[] = {position.x, position.y, PRS_SCREEN_Z, PRS_SCREEN_RHW};
    // Three floats fill a 12-byte position; a fourth would spill over the field that follows it. A
    // screen-space position takes all four, 16 bytes.
    WriteFloats(vertex, m_layout.position, values, (m_format & PRS_VF_XYZ) != 0 ? 3 : 4);
}

void PD3D81VertexFormat::WriteNormal(uint8_t* vertex, const PVector3& normal) const
{
    if (m_layout.normal < 0)
    {
        return;
    }
    const float values[] = {normal.x, normal.y, normal.z};
    WriteFloats(vertex, m_layout.normal, values, 3);
}

void PD3D81VertexFormat::WriteColour(uint8_t* vertex, const PRGBA& colour) const
{
    if (m_layout.diffuse < 0)
    {
        return;
    }
    const uint32_t packed = PRSPackColor(colour);
    std::memcpy(vertex + m_layout.diffuse, &packed, sizeof packed);
}

void PD3D81VertexFormat::WriteTexCoord(uint8_t* vertex, float u, float v) const
{
    if (m_layout.texCoord < 0)
    {
        return;
    }
    const float values[] = {u, v};
    WriteFloats(vertex, m_layout.texCoord, values, 2);
}
