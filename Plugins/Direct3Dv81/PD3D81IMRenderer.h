// The immediate-mode renderer of the plug-in: vertices given one by one are gathered in one 64 KB
// dynamic vertex buffer and drawn in batches. A batch too long for the buffer is drawn in parts;
// a strip or fan goes on in the next part where the last one stopped.
#pragma once

#include <cstdint>

#include "Core/PIMRenderer.h"
#include "Plugins/Direct3Dv81/PD3D81Resource.h"
#include "Plugins/Direct3Dv81/PD3D81VertexFormat.h"

class PD3D81IMRenderer : public PIMRenderer, public PD3D81Resource
{
public:
    explicit PD3D81IMRenderer(IDirect3DDevice8* device);
    ~PD3D81IMRenderer() override;

    void SetVertexFormat(uint32_t format) override;
    // Throws PException when the buffer cannot be locked.
    void Begin(uint32_t type) override;
    // Throws PException when the device refuses the stream, the vertex shader or the draw.
    void End() override;
    void Vertex(const PVector3& pos) override;
    void Vertex2D(const PVector2& pos) override;
    void Normal(const PVector3& normal) override;
    void Color(const PRGBA& colour) override;
    void TexCoord(float u, float v) override;

    void Invalidate() override;
    // Throws PException when the buffer cannot be made.
    void Restore() override;

    // The render system takes the device away when it releases it.
    void SetDevice(IDirect3DDevice8* device) { m_device = device; }
    // The pending count, at or above which the first multiple of 6 draws the batch: the engine's
    // threshold, lowered for a format so wide that the buffer would overflow before it.
    uint32_t GetFlushThreshold() const { return m_flushThreshold; }

    static constexpr uint32_t BUFFER_SIZE = 65536;

private:
    void Commit();
    void Lock();
    // Draws the pending part of a batch that goes on, and starts the next part with the vertices
    // that a strip or fan still needs.
    void Flush();

    IDirect3DDevice8* m_device;                 // not owned
    IDirect3DVertexBuffer8* m_buffer = nullptr; // one reference; null while invalidated
    PD3D81VertexFormat m_format;
    uint32_t m_type = PRS_POINTLIST;
    uint8_t* m_start = nullptr; // the locked buffer, null when not locked
    uint8_t* m_write = nullptr; // the vertex being built
    uint32_t m_count = 0;       // committed vertices of the current part
    uint32_t m_flushThreshold = FLUSH_THRESHOLD;
};
