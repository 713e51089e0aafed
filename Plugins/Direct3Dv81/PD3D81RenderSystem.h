// The render system of the renderer plug-in: it creates the device, switches display modes, runs
// the frame, lists the adapter's modes, keeps the viewport, the transforms, the render states and
// the lights, and makes the other device objects (textures, vertex buffers, the immediate-mode
// renderer and fonts).
#pragma once

#include <cstdint>
#include <memory>

#include "Core/PArraySTL.h"
#include "Core/PRenderSystem.h"
#include "Plugins/Direct3Dv81/PD3D81Resource.h"
#include "d3d8/D3D8.h"

class PD3D81RenderWindow;

class PD3D81RenderSystem : public PRenderSystem
{
public:
    PD3D81RenderSystem();
    // Shuts the device down; the resources still registered are forgotten, not deleted.
    ~PD3D81RenderSystem() override;

    // Creates the render window and the device. Throws PException when neither the Direct3D
    // object nor a device can be had: nothing can be drawn without them.
    PRenderWindow* Init(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                        int32_t windowed, uint32_t extra1, uint32_t extra2) override;
    void Shutdown() override;
    void ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                    int32_t windowed) override;
    void GetInfo(PRenderSystemInfo& info) override;

    void DrawTriangle(const PVector2& a, const PVector2& b, const PVector2& c, const PRGBA& colourA,
                      const PRGBA& colourB, const PRGBA& colourC) override;
    void DrawSprite(const RECT& dst, float uMin, float vMin, float uMax, float vMax,
                    const PRGBA& colour, uint32_t flags) override;
    void DrawRect(const RECT& rect, const PRGBA& colour) override;
    void FillRect(const RECT& rect, const PRGBA& colour) override;

    PTextureMgr* CreateTextureMgr() override;
    PFontObj* CreateFont(const char* face, uint32_t size, uint32_t flags) override;
    void CreateIMRenderer() override;

    void BeginScene() override;
    void EndScene() override;
    void Present() override;
    void Clear(const PRGBA& colour) override;

    void SetAmbientLight(const PRGBA& colour) override;
    PRGBA GetAmbientLight() override;
    PVertexBuffer* CreateVertexBuffer() override;
    void SetViewport(const PRect& rect, int scaled) override;
    void SetTransform(uint32_t type, const PMatrix4& matrix) override;
    PMatrix4 GetTransform(uint32_t type) override;

    void AddLight(PLight* light) override;
    void RemoveLight(PLight* light) override;
    void ModifyLight(PLight* light) override;
    void RemoveAllLights() override;
    void SetMaterial(PMaterial* material) override;
    void SetTextureStageState(uint32_t state, uint32_t value) override;
    void SetBlendMode(uint32_t op, uint32_t src, uint32_t dst) override;
    void SetRenderFlag(uint32_t flag, uint32_t value) override;
    uint32_t GetRenderFlag(uint32_t flag) override;
    void DrawPrimitive(uint32_t type, PVertexBuffer* buffer, uint32_t start,
                       uint32_t count) override;
    void SetFog(const PFogDesc& fog) override;
    void SetDefaultProjection() override;
    uint32_t GetAvailableTextureMem() override;

    // The registry of default-pool objects. Adding an object that is listed already changes
    // nothing; removing one that is not listed is harmless. The list owns none of them.
    void AddResource(PD3D81Resource* resource);
    void RemoveResource(PD3D81Resource* resource);
    const PArraySTL<PD3D81Resource*>& GetResources() const { return m_resources; }
    void InvalidateResources();
    // Restores every resource, sends the held lights again and sets the alpha test function.
    void RestoreResources();

    IDirect3D8* GetDirect3D() const { return m_d3d; }
    IDirect3DDevice8* GetDevice() const { return m_device; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParams; }
    const D3DCAPS8& GetCaps() const { return m_caps; }
    // The light held by a slot, or null.
    PLight* GetLightSlot(uint32_t slot) const;

    static constexpr uint32_t LIGHT_SLOTS = 16;

private:
    // The texture-stage states that Init sets and every reset restores.
    void SetDefaultStageStates();
    void ClearAndPresent();
    void CreateDevice(HWND window);
    void SendLight(uint32_t slot);
    int32_t FindLight(const PLight* light) const;
    // Keeps the caller's projection and sends it, followed by the viewport's crop.
    void SendProjection(const D3DMATRIX& projection);

    IDirect3D8* m_d3d = nullptr;          // one reference, released by Shutdown
    IDirect3DDevice8* m_device = nullptr; // one reference, released by Shutdown
    D3DPRESENT_PARAMETERS m_presentParams{};
    D3DCAPS8 m_caps{};
    PArraySTL<PD3D81Resource*> m_resources; // not owned
    PLight* m_lights[LIGHT_SLOTS] = {};     // not owned
    std::unique_ptr<PD3D81RenderWindow> m_window;
    // The device holds no viewport beyond its back buffer: a viewport reaching past it is cut to
    // the part on the back buffer, and the projection is followed by this crop, which maps the
    // whole viewport's picture onto the cut one, so that the visible part stays where it was.
    // The crop scales projected x and y and moves them (in units of the projected w).
    struct Crop
    {
        float scaleX = 1.0f, scaleY = 1.0f, moveX = 0.0f, moveY = 0.0f;
        bool operator==(const Crop&) const = default;
    };
    D3DMATRIX m_projection{};
    Crop m_crop;
};
