/*
 * Gathers vertices in a locked dynamic buffer and draws them in batches. Begin locks the buffer,
 * the attribute calls fill the slot at m_write, Vertex or Vertex2D adds the position and moves on
 * one slot, and End unlocks and draws. When a batch nears the buffer's end, Commit has Flush draw
 * the part so far and open the next. Restore must have made the buffer before Begin, and the
 * format must be set before the vertices it lays out.
 */
#include "Plugins/Direct3Dv81/PD3D81IMRenderer.h"

#include <algorithm>
#include <cstring>

#include "Core/PException.h"
#include "Core/PVector.h"

namespace
{
// A strip, fan or line strip goes on after a flush with at most this many earlier vertices.
constexpr uint32_t MAX_CARRIED = 2;
// The flush count is the first multiple of 6 at or above the threshold, at most this much above.
constexpr uint32_t FLUSH_SLACK = 5;
} // namespace

PD3D81IMRenderer::PD3D81IMRenderer(IDirect3DDevice8* device) : m_device(device) {}

PD3D81IMRenderer::~PD3D81IMRenderer()
{
    Invalidate();
}

void PD3D81IMRenderer::SetVertexFormat(uint32_t format)
{
    m_format = PD3D81VertexFormat(format);
    m_count = 0;
    const uint32_t stride = m_format.GetStride();
    const uint32_t capacity = stride != 0 ? BUFFER_SIZE / stride : BUFFER_SIZE;
    // The slack keeps the flush inside the buffer: a 28-byte stride gives 2340 slots and a limit
    // of at most 2335, whose next multiple of 6 is 2340.
    m_flushThreshold = std::min(FLUSH_THRESHOLD, capacity - FLUSH_SLACK);
}

void PD3D81IMRenderer::Lock()
{
    // Discarding hands out fresh memory, so the device may still be drawing the previous part from
    // the old one.
    BYTE* data = nullptr;
    if (m_buffer == nullptr || FAILED(m_buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) ||
        data == nullptr)
    {
        PTHROW("Direct3D: Unable to lock vertexbuffer");
    }
    m_start = data;
    m_write = data;
    m_count = 0;
}

void PD3D81IMRenderer::Begin(uint32_t type)
{
    // A batch left open is dropped undrawn: its lock is given back and its vertices are forgotten.
    if (m_start != nullptr)
    {
        m_buffer->Unlock();
        m_start = nullptr;
    }
    m_type = type;
    m_write = nullptr;
    m_count = 0;
    Lock();
}

void PD3D81IMRenderer::End()
{
    if (m_start == nullptr)
    {
        return;
    }
    // The device cannot draw from a locked buffer. Clearing both pointers first leaves the batch
    // closed even if a later step throws.
    m_buffer->Unlock();
    m_start = nullptr;
    m_write = nullptr;
    const uint32_t primitives = m_type <= PRS_TRIANGLEFAN ? PRSPrimitiveCount(m_type, m_count) : 0;
    if (primitives == 0 || m_device == nullptr)
    {
        return;
    }
    if (FAILED(m_device->SetStreamSource(0, m_buffer, m_format.GetStride())))
    {
        PTHROW("Direct3D: Cannot set stream source");
    }
    if (FAILED(m_device->SetVertexShader(m_format.GetFVF())))
    {
        PTHROW("Direct3D: Cannot set vertex shader");
    }
    if (FAILED(m_device->DrawPrimitive(PD3D81PrimitiveType(m_type), 0, primitives)))
    {
        PTHROW("Direct3D: Cannot draw primitive");
    }
}

void PD3D81IMRenderer::Flush()
{
    const uint32_t stride = m_format.GetStride();
    // Which earlier vertices the next part starts with: a strip its last two (the count is even
    // here, so the winding order stays), a fan its centre and its last vertex, a line strip its
    // last vertex.
    uint32_t carried[MAX_CARRIED] = {};
    uint32_t carriedCount = 0;
    switch (m_type)
    {
    case PRS_TRIANGLESTRIP:
        carried[carriedCount++] = m_count - 2;
        carried[carriedCount++] = m_count - 1;
        break;
    case PRS_TRIANGLEFAN:
        carried[carriedCount++] = 0;
        carried[carriedCount++] = m_count - 1;
        break;
    case PRS_LINESTRIP:
        carried[carriedCount++] = m_count - 1;
        break;
    default:
        break;
    }
    // Copied out because End gives up the lock and Begin then discards the buffer's content.
    uint8_t saved[MAX_CARRIED][PD3D81VertexFormat::MAX_STRIDE];
    for (uint32_t i = 0; i < carriedCount; ++i)
    {
        std::memcpy(saved[i], m_start + static_cast<size_t>(carried[i]) * stride, stride);
    }

    const uint32_t type = m_type;
    End();
    Begin(type);
    for (uint32_t i = 0; i < carriedCount; ++i)
    {
        // Counted here without Commit, so Flush cannot start another flush; a strip's next part
        // begins with m_count at 2.
        std::memcpy(m_write, saved[i], stride);
        m_write += stride;
        ++m_count;
    }
}

void PD3D81IMRenderer::Commit()
{
    ++m_count;
    m_write += m_format.GetStride();
    // A multiple of 6 ends on a whole line or triangle in the list types and on an even count in a
    // strip.
    if (m_count >= m_flushThreshold && m_count % 6 == 0)
    {
        Flush();
    }
}

void PD3D81IMRenderer::Vertex(const PVector3& pos)
{
    if (m_write == nullptr)
    {
        return;
    }
    m_format.WritePosition(m_write, pos);
    Commit();
}

void PD3D81IMRenderer::Vertex2D(const PVector2& pos)
{
    if (m_write == nullptr)
    {
        return;
    }
    m_format.WriteScreenPosition(m_write, pos);
    Commit();
}

void PD3D81IMRenderer::Normal(const PVector3& normal)
{
    // Goes into the slot of the vertex being built, so it must come before the Vertex call that
    // closes that vertex.
    if (m_write != nullptr)
    {
        m_format.WriteNormal(m_write, normal);
    }
}

void PD3D81IMRenderer::Color(const PRGBA& colour)
{
    if (m_write != nullptr)
    {
        m_format.WriteColour(m_write, colour);
    }
}

void PD3D81IMRenderer::TexCoord(float u, float v)
{
    if (m_write != nullptr)
    {
        m_format.WriteTexCoord(m_write, u, v);
    }
}

void PD3D81IMRenderer::Invalidate()
{
    if (m_buffer == nullptr)
    {
        return;
    }
    if (m_start != nullptr)
    {
        m_buffer->Unlock();
        m_start = nullptr;
        m_write = nullptr;
    }
    m_buffer->Release();
    m_buffer = nullptr;
}

void PD3D81IMRenderer::Restore()
{
    if (m_buffer != nullptr)
    {
        return;
    }
    // A default-pool buffer must be released before a device reset and made anew after it.
    if (m_device == nullptr ||
        FAILED(m_device->CreateVertexBuffer(BUFFER_SIZE, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                            D3DPOOL_DEFAULT, &m_buffer)) ||
        m_buffer == nullptr)
    {
        m_buffer = nullptr;
        PTHROW("Couldn't create vertex buffer for the immediate renderer");
    }
}
