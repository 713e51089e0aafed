// The drawing backend of the Direct3D 8 stand-in: OpenGL 2.1 (compatibility profile) through SDL.
// The device keeps the state and the memory; this backend turns each Clear, Draw and Present into
// OpenGL calls on the thread that made the device, and answers the adapter queries from SDL and
// OpenGL.
#pragma once

#include <memory>

#include "d3d8/D3D8Backend.h"
#include "d3d8/D3D8GLContext.h"
#include "d3d8/D3D8GLTextures.h"
#include "d3d8/D3D8GLVertices.h"

namespace d3d8gl
{
class Backend final : public d3d8::D3D8Backend
{
public:
    Backend() = default;
    ~Backend() override;

    HRESULT OnCall(const d3d8::CallInfo& call) override;

    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    std::vector<D3DDISPLAYMODE> GetModes() override;
    void GetIdentifier(D3DADAPTER_IDENTIFIER8* identifier) override;
    void GetCaps(D3DCAPS8* caps) override;
    UINT GetAvailableTextureMem() override;

    HRESULT CreateSurface(HWND window, DWORD behaviorFlags,
                          const D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT ResetSurface(const D3DPRESENT_PARAMETERS& parameters) override;
    void DestroySurface() override;

    HRESULT Clear(const d3d8::ClearCall& clear, const d3d8::DeviceState& state) override;
    HRESULT Draw(const d3d8::DrawCall& draw, const d3d8::DeviceState& state) override;
    HRESULT Present() override;

    void TextureDestroyed(uint64_t textureId) override;

    // Back-buffer pixels of a rectangle from the top-left corner as 0xAARRGGBB values, rows from
    // the top; for tests and screenshots.
    std::vector<uint32_t> ReadPixels(int32_t x, int32_t y, uint32_t width, uint32_t height);
    uint32_t BackBufferWidth() const { return m_context.Width(); }
    uint32_t BackBufferHeight() const { return m_context.Height(); }

private:
    // True when the surface exists and the caller is its thread; makes its context current.
    bool Ready();
    void ApplyRasterState(const d3d8::DeviceState& state);
    void ApplyTransforms(const VertexLayout& layout, const d3d8::DeviceState& state);
    void ApplyTextureStage(const VertexLayout& layout, const d3d8::DeviceState& state);
    void ApplyFog(const d3d8::DeviceState& state, bool fogged);
    void SetScissor(LONG x1, LONG y1, LONG x2, LONG y2);

    Context m_context;
    TextureCache m_textures;
    VertexArrays m_arrays; // reused by every draw
};

// The backend every later Direct3DCreate8 uses unless a test chooses another one.
void InstallAsDefault();
} // namespace d3d8gl
