/*
 * Checks the vertex buffer over the recording device, from Create through Lock, the field writers
 * and Unlock to Bind and Release. Writers work on the vertex at a write position that the buffer
 * keeps, so the order of calls decides where the bytes land. Tests copy the bytes while the lock
 * holds, since GetData answers null afterwards, and then compare them by offset. Device failures
 * are provoked by call name and checked through the message thrown.
 */
#include "Plugins/Direct3Dv81/PD3D81VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Core/PColor.h"
#include "Core/PVector.h"
#include "support/D3D81Fixture.h"
#include "support/Thrown.h"

class PD3D81VertexBufferTest : public D3D81Fixture
{
protected:
    void SetUp() override { Start(); }

    std::unique_ptr<PD3D81VertexBuffer> Make()
    {
        return std::make_unique<PD3D81VertexBuffer>(system->GetDevice());
    }
    // The bytes of a locked buffer.
    static std::vector<BYTE> Bytes(PD3D81VertexBuffer& buffer)
    {
        // Valid only under a lock: without one the pointer is null and the range built from it
        // would be invalid.
        const auto* const data = static_cast<const BYTE*>(buffer.GetData());
        return std::vector<BYTE>(data, data + buffer.GetStride() * buffer.GetCount());
    }
};

// The stride is the sum of the fields: 12 + 12 + 8 = 32 for position, normal and texture
// coordinates, and 16 + 4 + 8 = 28 with a transformed position and a colour. Dynamic buffers go to
// the default pool, because Direct3D does not take dynamic usage in the managed one.
TEST_F(PD3D81VertexBufferTest, CreateLaysOutTheFormatAndPicksThePool)
{
    struct Case
    {
        uint32_t count, format;
        int dynamic;
        UINT stride;
        DWORD fvf, usage;
        D3DPOOL pool;
    };
    const Case cases[] = {
        {100, 11, 0, 32, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DUSAGE_WRITEONLY,
         D3DPOOL_MANAGED},
        {10, 28, 1, 28, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
         D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT},
        {4, 3, 0, 24, D3DFVF_XYZ | D3DFVF_NORMAL, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        backend->ClearLog();
        auto buffer = Make();
        buffer->Create(c.count, c.format, c.dynamic);
        EXPECT_EQ(buffer->GetCount(), c.count);
        EXPECT_EQ(buffer->GetFormat(), c.format);
        EXPECT_EQ(buffer->GetStride(), c.stride);
        EXPECT_EQ(buffer->IsDynamic(), c.dynamic);
        EXPECT_EQ(buffer->GetFVF(), c.fvf);
        EXPECT_EQ(LinesNamed("CreateVertexBuffer"),
                  std::vector<std::string>{"CreateVertexBuffer(" +
                                           std::to_string(c.stride * c.count) + ", " +
                                           std::to_string(c.usage) + ", " + std::to_string(c.fvf) +
                                           ", " + std::to_string(c.pool) + ")"});
    }
}

// A count of 0 is accepted by Create without asking the device for anything; the error comes only
// at Lock, which must leave the buffer unlocked.
TEST_F(PD3D81VertexBufferTest, EmptyBufferCannotBeLocked)
{
    auto buffer = Make();
    buffer->Create(0, 11, 0);
    EXPECT_EQ(buffer->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(backend->CountCalls("CreateVertexBuffer"), 0u);
    EXPECT_EQ(ThrownMessage([&] { buffer->Lock(); }), "Direct3D: Unable to lock vertexbuffer");
    EXPECT_EQ(buffer->IsLocked(), 0);
    EXPECT_EQ(buffer->GetData(), nullptr);
}

// Vertex2D moves the write position on, so colour and texture coordinates are written before it.
// Here it fills vertex 0, NextVertex steps over vertex 1, and the second Vertex2D lands in vertex
// 2 at byte 2 * 28 = 56.
TEST_F(PD3D81VertexBufferTest, WritersFillTheVertexAtTheWritePosition)
{
    auto buffer = Make();
    buffer->Create(3, PRS_VF_XYZRHW | PRS_VF_DIFFUSE | PRS_VF_TEX1, 0);
    buffer->Lock();
    ASSERT_EQ(buffer->IsLocked(), 1);
    std::memset(buffer->GetData(), 0xAB, 3 * 28);
    buffer->Color(PRGBA(0, 1, 0, 1));
    buffer->TexCoord(0.5f, 0.25f);
    buffer->Vertex2D(PVector2(4, 5));
    buffer->NextVertex();
    buffer->Vertex2D(PVector2(6, 7));
    const std::vector<BYTE> bytes = Bytes(*buffer);
    buffer->Unlock();

    EXPECT_EQ(FloatAt(bytes, 0), 4.0f);
    EXPECT_EQ(FloatAt(bytes, 4), 5.0f);
    // Depth 0.5 and reciprocal w 0.01 come from the writer itself, as the caller gives only x and
    // y.
    EXPECT_EQ(FloatAt(bytes, 8), 0.5f);
    EXPECT_EQ(FloatAt(bytes, 12), 0.01f);
    EXPECT_EQ(DwordAt(bytes, 16), 0xFF00FF00u);
    EXPECT_EQ(FloatAt(bytes, 20), 0.5f);
    EXPECT_EQ(FloatAt(bytes, 24), 0.25f);
    // The skipped vertex keeps its bytes.
    EXPECT_EQ(DwordAt(bytes, 28), 0xABABABABu);
    EXPECT_EQ(DwordAt(bytes, 52), 0xABABABABu);
    EXPECT_EQ(FloatAt(bytes, 56), 6.0f);
    EXPECT_EQ(buffer->GetData(), nullptr);
    EXPECT_EQ(buffer->IsLocked(), 0);
}

// Two vertices of 24 bytes take the first two rounds; the other three find the write position at
// the end and change nothing. Byte 44 is the z of the second normal: 24 + 12 + 8.
TEST_F(PD3D81VertexBufferTest, WritesPastTheEndAreDropped)
{
    auto buffer = Make();
    buffer->Create(2, PRS_VF_XYZ | PRS_VF_NORMAL, 0);
    buffer->Lock();
    for (int i = 0; i < 5; ++i)
    {
        buffer->Normal(PVector3(0, 0, 1));
        buffer->Vertex(PVector3(static_cast<float>(i + 1), 0, 0));
    }
    buffer->Color(PRGBA::WHITE);
    buffer->TexCoord(1, 1);
    buffer->NextVertex();
    const std::vector<BYTE> bytes = Bytes(*buffer);
    buffer->Unlock();
    EXPECT_EQ(FloatAt(bytes, 0), 1.0f);
    EXPECT_EQ(FloatAt(bytes, 24), 2.0f);
    EXPECT_EQ(FloatAt(bytes, 44), 1.0f);

    // Writing without a lock reaches no memory either.
    buffer->Vertex(PVector3(9, 9, 9));
    EXPECT_EQ(buffer->GetData(), nullptr);
}

TEST_F(PD3D81VertexBufferTest, DeviceFailuresAreTracedAndThrown)
{
    auto buffer = Make();
    buffer->Create(4, PRS_VF_XYZ, 0);

    backend->FailCall("VertexBufferLock", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { buffer->Lock(); }), "Direct3D: Unable to lock vertexbuffer");
    EXPECT_EQ(buffer->IsLocked(), 0);

    buffer->Lock();
    backend->FailCall("VertexBufferUnlock", 1, D3DERR_INVALIDCALL);
    EXPECT_EQ(ThrownMessage([&] { buffer->Unlock(); }), "Direct3D: Unable to unlock vertexbuffer");
    // After the failed unlock a further Unlock must go through without throwing, or the test would
    // end here.
    buffer->Unlock();

    struct Case
    {
        const char* call;
        const char* message;
    };
    const Case cases[] = {{"SetStreamSource", "Direct3D: Cannot set stream source"},
                          {"SetVertexShader", "Direct3D: Cannot set vertex shader"},
                          {"CreateVertexBuffer", "Direct3D: Cannot create vertexbuffer"}};
    for (const Case& c : cases)
    {
        backend->FailCall(c.call, 1, D3DERR_INVALIDCALL);
        EXPECT_EQ(ThrownMessage(
                      [&]
                      {
                          // Only Create reaches this device call, so it needs a fresh buffer; the
                          // other two are made by Bind.
                          if (std::string(c.call) == "CreateVertexBuffer")
                          {
                              Make()->Create(4, PRS_VF_XYZ, 0);
                          }
                          else
                          {
                              buffer->Bind();
                          }
                      }),
                  c.message);
    }

    backend->ClearLog();
    buffer->Bind();
    // Direct3D 8 takes a fixed vertex format code in place of a shader handle, so the expected
    // argument is the format itself.
    EXPECT_EQ(LinesNamed("SetVertexShader"),
              std::vector<std::string>{"SetVertexShader(" + std::to_string(D3DFVF_XYZ) + ")"});
}

// Both buffers are dynamic and so live in the default pool, where any survivor would make Direct3D
// refuse a reset. The mode change at the end therefore also shows that neither was leaked. Release
// is called under a lock to check that the lock ends with it.
TEST_F(PD3D81VertexBufferTest, ReleaseDropsTheDeviceBuffer)
{
    auto buffer = Make();
    // Made again: the first device buffer goes at once.
    buffer->Create(4, PRS_VF_XYZ, 1);
    buffer->Create(4, PRS_VF_XYZ, 1);
    buffer->Lock();
    buffer->Release();
    EXPECT_EQ(buffer->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(buffer->IsLocked(), 0);
    // With the dynamic buffer gone the device may be reset.
    system->ChangeMode(nullptr, 800, 600, 1);
    EXPECT_EQ(system->GetPresentParameters().BackBufferWidth, 800u);
}
