// Vertex formats and primitive types shared by the immediate-mode renderer and the vertex buffers,
// and the device vertex buffer that a caller fills once and draws many times.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"

class PRGBA;
class PVector2;
class PVector3;

// Which fields a vertex has. The fields lie in the order of the table below, packed; the stride is
// the sum of the sizes present. A format has either PRS_VF_XYZ or PRS_VF_XYZRHW.
enum PRS_VERTEXFORMAT : uint32_t
{
    PRS_VF_XYZ = 1,     // position x, y, z: 12 bytes
    PRS_VF_XYZRHW = 16, // screen position x, y, z, reciprocal w in device pixels: 16 bytes
    PRS_VF_NORMAL = 2,  // normal x, y, z: 12 bytes
    PRS_VF_DIFFUSE = 4, // packed colour, alpha in the top byte, then red, green, blue: 4 bytes
    PRS_VF_TEX1 = 8     // one texture pair u, v: 8 bytes
};

enum PRS_PRIMITIVETYPE : uint32_t
{
    PRS_POINTLIST = 0,
    PRS_LINELIST = 1,
    PRS_LINESTRIP = 2,
    PRS_TRIANGLELIST = 3,
    PRS_TRIANGLESTRIP = 4,
    PRS_TRIANGLEFAN = 5
};

// Screen vertices sit in the middle of the depth range, with a fixed reciprocal w.
constexpr float PRS_SCREEN_Z = 0.5f;
constexpr float PRS_SCREEN_RHW = 0.01f;

// Byte layout of one vertex of a format: the offset of each field, or -1 when the format lacks it.
struct PVertexLayout
{
    explicit PVertexLayout(uint32_t format);

    int32_t position = -1; // XYZ or XYZRHW
    int32_t normal = -1;
    int32_t diffuse = -1;
    int32_t texCoord = -1;
    uint32_t stride = 0;
};

// Bytes per vertex of the format.
uint32_t PRSVertexStride(uint32_t format);
// Whole primitives of the type made by count vertices: points count, lines count / 2, a line strip
// count - 1, triangles count / 3, strips and fans count - 2 (0 when there are too few vertices).
// Any unknown type draws points.
uint32_t PRSPrimitiveCount(uint32_t type, uint32_t count);
// The device form of a colour: alpha in the top byte, then red, green, blue, each channel times
// 255 (limited to 0..1 first).
uint32_t PRSPackColor(const PRGBA& colour);

// A device vertex buffer of the renderer. Whoever created it (PRenderSystem::CreateVertexBuffer)
// owns and deletes it. Filling: Create, Lock, per vertex its attributes then Vertex, Unlock;
// drawing: PRenderSystem::DrawPrimitive.
class PVertexBuffer
{
public:
    PVertexBuffer() = default;
    PVertexBuffer(const PVertexBuffer&) = delete;
    PVertexBuffer& operator=(const PVertexBuffer&) = delete;
    // Releases the device buffer.
    virtual ~PVertexBuffer() = default;

    // Locks the whole buffer for writing and puts the write position at its start; throws
    // PException when the device refuses.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual int IsLocked() = 0;
    // Start of the locked data.
    virtual void* GetData() = 0;
    // Number of vertices it was created for.
    virtual uint32_t GetCount() = 0;
    virtual uint32_t GetFormat() = 0;
    virtual uint32_t GetStride() = 0;
    virtual int IsDynamic() = 0;
    // Allocates the device buffer for count vertices of the format; a count of 0 does nothing.
    // Dynamic buffers are meant to be rewritten often. Throws on device failure.
    virtual void Create(uint32_t count, uint32_t format, int dynamic) = 0;
    virtual void Release() = 0;
    // Makes it the device's vertex source; PRenderSystem::DrawPrimitive calls it.
    virtual void Bind() = 0;
    // Writes the position at the write position and advances by one vertex.
    virtual void Vertex(const PVector3& pos) = 0;
    // Writes a screen position (z PRS_SCREEN_Z, reciprocal w PRS_SCREEN_RHW) and advances.
    virtual void Vertex2D(const PVector2& pos) = 0;
    // The attributes of the vertex at the write position.
    virtual void Normal(const PVector3& normal) = 0;
    virtual void Color(const PRGBA& colour) = 0;
    virtual void TexCoord(float u, float v) = 0;
    // Advances by one vertex without writing.
    virtual void NextVertex() = 0;
};

// A plain list of vertex buffers; it deletes none of them.
class PVBMgr : public PArraySTL<PVertexBuffer*>
{
};
