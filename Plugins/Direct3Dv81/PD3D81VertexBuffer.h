// A device vertex buffer that a caller sizes once, fills through the writers and draws through the
// render system. The writers never write outside the buffer: a vertex past its end is dropped.
#pragma once

#include <cstdint>

#include "Core/PVertexBuffer.h"
#include "Plugins/Direct3Dv81/PD3D81VertexFormat.h"

class PD3D81VertexBuffer : public PVertexBuffer
{
public:
    explicit PD3D81VertexBuffer(IDirect3DDevice8* device);
    ~PD3D81VertexBuffer() override;

    // Throws PException when there is no device buffer or the device refuses.
    void Lock() override;
    // Throws PException when the device refuses.
    void Unlock() override;
    int IsLocked() override { return m_locked; }
    void* GetData() override { return m_data; }
    uint32_t GetCount() override { return m_count; }
    uint32_t GetFormat() override { return m_format.GetFormat(); }
    uint32_t GetStride() override { return m_format.GetStride(); }
    int IsDynamic() override { return m_dynamic; }
    void Create(uint32_t count, uint32_t format, int dynamic) override;
    void Release() override;
    void Bind() override;
    void Vertex(const PVector3& pos) override;
    void Vertex2D(const PVector2& pos) override;
    void Normal(const PVector3& normal) override;
    void Color(const PRGBA& colour) override;
    void TexCoord(float u, float v) override;
    void NextVertex() override;

    DWORD GetFVF() const { return m_format.GetFVF(); }
    IDirect3DVertexBuffer8* GetDeviceBuffer() const { return m_buffer; }

private:
    // The vertex at the write position, or null when the buffer is not locked or is full.
    uint8_t* Current() const;
    void Advance();

    int32_t m_locked = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_count = 0;
    PD3D81VertexFormat m_format;
    int32_t m_dynamic = 0;
    IDirect3DDevice8* m_device;                 // not owned
    IDirect3DVertexBuffer8* m_buffer = nullptr; // one reference
    uint8_t* m_write = nullptr;
};
