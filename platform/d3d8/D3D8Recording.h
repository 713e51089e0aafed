// The recording backend: logs every call of the Direct3D object and its device, keeps what was
// drawn with the state it was drawn in, answers adapter queries from a script, and fails the calls
// it is told to fail. It needs no display.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "d3d8/D3D8Backend.h"

namespace d3d8
{

// What the recorded adapter reports.
struct AdapterScript
{
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes{
        {640, 480, 60, D3DFMT_X8R8G8B8},  {800, 600, 60, D3DFMT_X8R8G8B8},
        {1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5},
        {800, 600, 60, D3DFMT_R5G6B5},    {1024, 768, 60, D3DFMT_R5G6B5}};
    std::string driver = "recording";
    std::string description = "Recording device";
    D3DCAPS8 caps = DefaultCaps();
    UINT textureMemory = 64u << 20;

    static D3DCAPS8 DefaultCaps();
};

struct RecordedCall
{
    std::string name;
    std::vector<double> args;
    struct Drawn
    {
        D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
        UINT primitiveCount = 0;
        DWORD fvf = 0;
        UINT stride = 0;
        std::vector<BYTE> vertices;
    };
    // Draws (DrawPrimitive, DrawPrimitiveUP) that reached the backend carry what was drawn.
    std::optional<Drawn> draw;
    // Draws and clears carry the device state they were made in.
    std::shared_ptr<const DeviceState> state;
    // Clear calls that reached the backend carry the clipped clear.
    std::optional<ClearCall> clear;

    // "Name(arg, arg, ...)"; integral arguments print as integers.
    std::string Text() const;
};

class RecordingBackend : public D3D8Backend
{
public:
    RecordingBackend() = default;
    explicit RecordingBackend(AdapterScript script) : m_script(std::move(script)) {}

    AdapterScript& Script() { return m_script; }

    // Makes the occurrence-th call of that name (1 = the first from now on; 0 = every one) fail
    // with result. With a match, only calls that it accepts count.
    void FailCall(const std::string& name, unsigned occurrence, HRESULT result,
                  std::function<bool(const CallInfo&)> match = {});
    // The next Present reports the device lost.
    void LoseDevice();

    std::vector<RecordedCall> Calls() const;
    std::vector<std::string> Lines() const;
    // The calls of that name, in order.
    std::vector<RecordedCall> CallsNamed(const std::string& name) const;
    size_t CountCalls(const std::string& name) const;
    void ClearLog();
    // The parameters the drawing surface was last made or reset with.
    std::optional<D3DPRESENT_PARAMETERS> SurfaceParameters() const;
    std::vector<uint64_t> DestroyedTextures() const;

    HRESULT OnCall(const CallInfo& call) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    std::vector<D3DDISPLAYMODE> GetModes() override;
    void GetIdentifier(D3DADAPTER_IDENTIFIER8* identifier) override;
    void GetCaps(D3DCAPS8* caps) override;
    UINT GetAvailableTextureMem() override;
    HRESULT CreateSurface(HWND window, DWORD behaviorFlags,
                          const D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT ResetSurface(const D3DPRESENT_PARAMETERS& parameters) override;
    void DestroySurface() override;
    HRESULT Clear(const ClearCall& clear, const DeviceState& state) override;
    HRESULT Draw(const DrawCall& draw, const DeviceState& state) override;
    HRESULT Present() override;
    void TextureDestroyed(uint64_t textureId) override;

private:
    struct Failure
    {
        std::string name;
        unsigned occurrence = 0;
        HRESULT result = E_FAIL;
        std::function<bool(const CallInfo&)> match;
        unsigned seen = 0;
    };

    mutable std::mutex m_mutex;
    AdapterScript m_script;
    std::vector<RecordedCall> m_calls;
    std::vector<Failure> m_failures;
    std::optional<D3DPRESENT_PARAMETERS> m_surface;
    std::vector<uint64_t> m_destroyed;
    bool m_loseDevice = false;
};

} // namespace d3d8
