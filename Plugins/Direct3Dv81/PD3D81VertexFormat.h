// The device side of the engine's vertex formats and primitive types, shared by the
// immediate-mode renderer and the vertex buffers: the flexible-vertex-format code of a format and
// the writers that put each field of a vertex at its offset.
#pragma once

#include <cstdint>

#include "Core/PVertexBuffer.h"
#include "d3d8/D3D8.h"

class PRGBA;
class PVector2;
class PVector3;

// The device primitive type of a PRS_PRIMITIVETYPE: the engine's value plus one; anything unknown
// draws points.
D3DPRIMITIVETYPE PD3D81PrimitiveType(uint32_t type);

class PD3D81VertexFormat
{
public:
    explicit PD3D81VertexFormat(uint32_t format = 0);

    uint32_t GetFormat() const { return m_format; }
    DWORD GetFVF() const { return m_fvf; }
    uint32_t GetStride() const { return m_layout.stride; }
    const PVertexLayout& GetLayout() const { return m_layout; }

    // Bytes of a vertex with every field: a screen position, a normal, a colour, a texture pair.
    static constexpr uint32_t MAX_STRIDE = 40;

    // Each writer fills its field of the vertex that starts at vertex, and writes nothing when
    // the format lacks the field. A screen position written into a 12-byte position keeps x, y and
    // z only; a 3D position written into a 16-byte one leaves its reciprocal w alone.
    void WritePosition(uint8_t* vertex, const PVector3& position) const;
    void WriteScreenPosition(uint8_t* vertex, const PVector2& position) const;
    void WriteNormal(uint8_t* vertex, const PVector3& normal) const;
    void WriteColour(uint8_t* vertex, const PRGBA& colour) const;
    void WriteTexCoord(uint8_t* vertex, float u, float v) const;

private:
    uint32_t m_format;
    PVertexLayout m_layout;
    DWORD m_fvf = 0;
};
