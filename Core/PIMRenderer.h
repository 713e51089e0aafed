// The immediate-mode drawer of the renderer: a caller opens a batch of one primitive type, feeds
// vertices one by one and closes it. The render system creates the one instance and owns it.
#pragma once

#include <cstdint>

#include "Core/PVertexBuffer.h"

class PIMRenderer
{
public:
    PIMRenderer() = default;
    PIMRenderer(const PIMRenderer&) = delete;
    PIMRenderer& operator=(const PIMRenderer&) = delete;
    // Virtual so that the render system releases the implementation whole.
    virtual ~PIMRenderer() = default;

    // PRS_VERTEXFORMAT of the following vertices; set before Begin.
    virtual void SetVertexFormat(uint32_t format) = 0;
    // Opens a batch of that PRS_PRIMITIVETYPE with no vertices.
    virtual void Begin(uint32_t type) = 0;
    // Closes the batch and draws it (nothing when it holds no whole primitive).
    virtual void End() = 0;
    // Writes the position of the pending vertex and commits it.
    virtual void Vertex(const PVector3& pos) = 0;
    // The same for the screen-position format: x, y in device pixels, z PRS_SCREEN_Z, reciprocal
    // w PRS_SCREEN_RHW.
    virtual void Vertex2D(const PVector2& pos) = 0;
    // Attributes of the pending vertex, set before its Vertex or Vertex2D.
    virtual void Normal(const PVector3& normal) = 0;
    virtual void Color(const PRGBA& colour) = 0;
    virtual void TexCoord(float u, float v) = 0;

    // A batch may hold any number of vertices: an implementation draws what is pending and starts
    // again when its buffer fills. It flushes at the first pending count of at least
    // FLUSH_THRESHOLD that is a multiple of 6, so that line lists and triangle lists are never
    // split; the buffer must therefore hold FLUSH_THRESHOLD + 4 vertices of the widest format.
    static constexpr uint32_t FLUSH_THRESHOLD = 2042;
    static bool IsFlushPoint(uint32_t pending)
    {
        return pending >= FLUSH_THRESHOLD && pending % 6 == 0;
    }
};
