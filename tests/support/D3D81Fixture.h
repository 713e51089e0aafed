// The renderer plug-in's render system over the recording Direct3D backend: every Direct3D object
// made during a test records into one backend that the test reads and can tell to fail calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Plugins/Direct3Dv81/PD3D81RenderSystem.h"
#include "d3d8/D3D8Recording.h"

// A float or a 32-bit value read from recorded vertex bytes. Reading past the recorded bytes
// fails the test (and gives 0) instead of reading memory the draw never handed over.
template <typename T> T ValueAt(const std::vector<BYTE>& bytes, size_t offset)
{
    T value{};
    if (offset > bytes.size() || bytes.size() - offset < sizeof value)
    {
        ADD_FAILURE() << "reading " << sizeof value << " bytes at " << offset << " of "
                      << bytes.size() << " recorded";
        return value;
    }
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}
inline float FloatAt(const std::vector<BYTE>& bytes, size_t offset)
{
    return ValueAt<float>(bytes, offset);
}
inline DWORD DwordAt(const std::vector<BYTE>& bytes, size_t offset)
{
    return ValueAt<DWORD>(bytes, offset);
}

class D3D81Fixture : public testing::Test
{
protected:
    D3D81Fixture()
    {
        d3d8::SetBackendFactory([backend = backend] { return backend; });
    }
    ~D3D81Fixture() override
    {
        system.reset();
        d3d8::SetBackendFactory({});
    }

    // Init in the given mode, then an empty call log. A start that gives no render window or no
    // device fails the test here, not at the first use of the device.
    void Start(uint32_t width = 1024, uint32_t height = 768, uint32_t bpp = 32,
               int32_t windowed = 1)
    {
        ASSERT_NE(nullptr, system->Init(nullptr, width, height, bpp, windowed, 0, 0));
        ASSERT_NE(nullptr, Device()) << "Init made no device";
        backend->ClearLog();
    }

    IDirect3DDevice8* Device() const { return system->GetDevice(); }
    DWORD RenderState(D3DRENDERSTATETYPE state) const
    {
        DWORD value = 0;
        Device()->GetRenderState(state, &value);
        return value;
    }
    DWORD StageState(D3DTEXTURESTAGESTATETYPE state) const
    {
        DWORD value = 0;
        Device()->GetTextureStageState(0, state, &value);
        return value;
    }
    // The next count calls of that name fail with the result.
    void FailNext(const std::string& name, unsigned count, HRESULT result)
    {
        backend->FailCall(name, 0, result,
                          [left = count](const d3d8::CallInfo&) mutable
                          {
                              if (left == 0)
                              {
                                  return false;
                              }
                              --left;
                              return true;
                          });
    }
    // The text lines of the calls of that name since the log was last cleared.
    std::vector<std::string> LinesNamed(const std::string& name) const
    {
        std::vector<std::string> lines;
        for (const d3d8::RecordedCall& call : backend->CallsNamed(name))
        {
            lines.push_back(call.Text());
        }
        return lines;
    }
    // A draw that reached the backend, with the device state it was made in.
    struct DrawRecord : d3d8::RecordedCall::Drawn
    {
        std::shared_ptr<const d3d8::DeviceState> state;
    };
    // The draws since the log was last cleared.
    std::vector<DrawRecord> Draws() const
    {
        std::vector<DrawRecord> draws;
        for (const d3d8::RecordedCall& call : backend->Calls())
        {
            if (call.draw)
            {
                draws.push_back(DrawRecord{*call.draw, call.state});
            }
        }
        return draws;
    }

    std::shared_ptr<d3d8::RecordingBackend> backend = std::make_shared<d3d8::RecordingBackend>();
    std::unique_ptr<PD3D81RenderSystem> system = std::make_unique<PD3D81RenderSystem>();
};
