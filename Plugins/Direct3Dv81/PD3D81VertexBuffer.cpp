/*
 * Owns one device vertex buffer and fills it vertex by vertex through a write pointer. Create
 * sizes it, Lock maps it and puts the write pointer at its start, the field writers store through
 * the vertex format, and Unlock drops the pointers. Bind then makes the buffer the source of
 * stream 0. Failures in Create, Lock, Unlock and Bind are traced and thrown.
 */
#include "Plugins/Direct3Dv81/PD3D81VertexBuffer.h"

#include "Core/PDump.h"
#include "Core/PException.h"

namespace
{
[[noreturn]] void Fail(const char* trace, const char* message)
{
    PDumpMsg("%s", trace);
    PTHROW(message);
}
} // namespace

PD3D81VertexBuffer::PD3D81VertexBuffer(IDirect3DDevice8* device) : m_device(device) {}

PD3D81VertexBuffer::~PD3D81VertexBuffer()
{
    Release();
}

void PD3D81VertexBuffer::Create(uint32_t count, uint32_t format, int dynamic)
{
    // A zero count returns before Release, so the present buffer, format and count stay as they
    // were.
    if (count == 0)
    {
        return;
    }
    Release();
    m_format = PD3D81VertexFormat(format);
    m_dynamic = dynamic;
    m_count = count;
    // Widened to 64 bits so the product cannot wrap: at a stride of 40, 107374183 vertices need
    // 4294967320 bytes, which 32 bits would turn into 24.
    const uint64_t bytes = static_cast<uint64_t>(m_format.GetStride()) * count;
    const DWORD usage = dynamic != 0 ? D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC : D3DUSAGE_WRITEONLY;
    // Direct3D refuses dynamic usage in the managed pool. A default-pool buffer must be released
    // before the device is reset.
    const D3DPOOL pool = dynamic != 0 ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    if (m_device == nullptr || bytes > UINT32_MAX ||
        FAILED(m_device->CreateVertexBuffer(static_cast<UINT>(bytes), usage, m_format.GetFVF(),
                                            pool, &m_buffer)) ||
        m_buffer == nullptr)
    {
        m_buffer = nullptr;
        Fail(" D3D: Couldn't create vertex buffer...\n", "Direct3D: Cannot create vertexbuffer");
    }
}

void PD3D81VertexBuffer::Release()
{
    if (m_buffer == nullptr)
    {
        return;
    }
    if (m_locked != 0)
    {
        m_buffer->Unlock();
        m_locked = 0;
        m_data = nullptr;
        m_write = nullptr;
    }
    m_buffer->Release();
    m_buffer = nullptr;
}

void PD3D81VertexBuffer::Lock()
{
    BYTE* data = nullptr;
    if (m_buffer == nullptr || FAILED(m_buffer->Lock(0, 0, &data, 0)) || data == nullptr)
    {
        Fail(" D3D: Couldn't lock vertex buffer...\n", "Direct3D: Unable to lock vertexbuffer");
    }
    m_locked = 1;
    m_data = data;
    m_write = data;
}

void PD3D81VertexBuffer::Unlock()
{
    // Throws before the lines below, so a refused unlock keeps the lock flag and both pointers.
    if (m_buffer == nullptr || FAILED(m_buffer->Unlock()))
    {
        Fail(" D3D: Couldn't unlock vertex buffer...\n", "Direct3D: Unable to unlock vertexbuffer");
    }
    m_locked = 0;
    m_data = nullptr;
    m_write = nullptr;
}

void PD3D81VertexBuffer::Bind()
{
    if (m_device == nullptr || FAILED(m_device->SetStreamSource(0, m_buffer, GetStride())))
    {
        Fail(" D3D: Couldn't set stream source...\n", "Direct3D: Cannot set stream source");
    }
    // Direct3D 8 accepts a flexible-vertex-format code here in place of a shader handle.
    if (FAILED(m_device->SetVertexShader(m_format.GetFVF())))
    {
        Fail(" D3D: Couldn't set vertex shader...\n", "Direct3D: Cannot set vertex shader");
    }
}

uint8_t* PD3D81VertexBuffer::Current() const
{
    if (m_write == nullptr)
    {
        return nullptr;
    }
    const size_t size = static_cast<size_t>(m_format.GetStride()) * m_count;
    const size_t offset = static_cast<size_t>(m_write - m_data);
    // The whole vertex must fit: with stride 24 and 2 vertices (48 bytes), offsets 0 and 24 pass,
    // while 48 gives null.
    return offset + m_format.GetStride() <= size ? m_write : nullptr;
}

void PD3D81VertexBuffer::Advance()
{
    if (Current() != nullptr)
    {
        m_write += m_format.GetStride();
    }
}

// Writing the position ends the vertex, so its normal, colour and texture pair must be written
// before this call. The write pointer moves on even when the format has no position.
void PD3D81VertexBuffer::Vertex(const PVector3& pos)
{
    if (uint8_t* const vertex = Current())
    {
        m_format.WritePosition(vertex, pos);
    }
    Advance();
}

void PD3D81VertexBuffer::Vertex2D(const PVector2& pos)
{
    if (uint8_t* const vertex = Current())
    {
        m_format.WriteScreenPosition(vertex, pos);
    }
    Advance();
}

void PD3D81VertexBuffer::Normal(const PVector3& normal)
{
    if (uint8_t* const vertex = Current())
    {
        m_format.WriteNormal(vertex, normal);
    }
}

void PD3D81VertexBuffer::Color(const PRGBA& colour)
{
    if (uint8_t* const vertex = Current())
    {
        m_format.WriteColour(vertex, colour);
    }
}

void PD3D81VertexBuffer::TexCoord(float u, float v)
{
    if (uint8_t* const vertex = Current())
    {
        m_format.WriteTexCoord(vertex, u, v);
    }
}

void PD3D81VertexBuffer::NextVertex()
{
    Advance();
}
