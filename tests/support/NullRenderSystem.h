// A render system that draws nothing: every operation does nothing and every query answers the
// neutral value. Tests derive from it and override what they watch.
#pragma once

#include "Core/PRenderSystem.h"

// Stands in for a display where a test needs the render interface but looks at no output. Init is
// the one call with an effect: it passes its sizes and flags to the window's Setup, which keeps
// them in the window's fields, and hands that window back. The other calls leave no trace, so
// nothing depends on their order.
class NullRenderWindow : public PRenderWindow
{
public:
    void Setup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed, uint32_t extra1,
               uint32_t extra2) override
    {
        m_width = width;
        m_height = height;
        m_bpp = bpp;
        m_windowed = windowed;
        m_extra1 = extra1;
        m_extra2 = extra2;
    }
};

class NullRenderSystem : public PRenderSystem
{
public:
    // The window handle is not kept. The returned pointer is to a member, so it lives as long as
    // this render system and the caller must not delete it. A second Init overwrites the same
    // window.
    PRenderWindow* Init(HWND, uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed,
                        uint32_t extra1, uint32_t extra2) override
    {
        m_window.Setup(width, height, bpp, windowed, extra1, extra2);
        return &m_window;
    }
    void Shutdown() override {}
    void ChangeMode(PRenderWindow*, uint32_t, uint32_t, int32_t) override {}
    void GetInfo(PRenderSystemInfo&) override {}
    void DrawTriangle(const PVector2&, const PVector2&, const PVector2&, const PRGBA&, const PRGBA&,
                      const PRGBA&) override
    {
    }
    void DrawSprite(const RECT&, float, float, float, float, const PRGBA&, uint32_t) override {}
    void DrawRect(const RECT&, const PRGBA&) override {}
    void FillRect(const RECT&, const PRGBA&) override {}
    // Null here, and likewise from CreateFont and CreateVertexBuffer: a test whose code goes on to
    // use such an object has to override the call.
    PTextureMgr* CreateTextureMgr() override { return nullptr; }
    PFontObj* CreateFont(const char*, uint32_t, uint32_t) override { return nullptr; }
    void CreateIMRenderer() override {}
    void BeginScene() override {}
    void EndScene() override {}
    void Present() override {}
    void Clear(const PRGBA&) override {}
    void SetAmbientLight(const PRGBA&) override {}
    PRGBA GetAmbientLight() override { return PRGBA::WHITE; }
    PVertexBuffer* CreateVertexBuffer() override { return nullptr; }
    void SetViewport(const PRect&, int) override {}
    void SetTransform(uint32_t, const PMatrix4&) override {}
    // Identity whatever SetTransform was given, since nothing is stored.
    PMatrix4 GetTransform(uint32_t) override { return PMatrix4::IDENTITY; }
    void AddLight(PLight*) override {}
    void RemoveLight(PLight*) override {}
    void ModifyLight(PLight*) override {}
    void RemoveAllLights() override {}
    void SetMaterial(PMaterial*) override {}
    void SetTextureStageState(uint32_t, uint32_t) override {}
    void SetBlendMode(uint32_t, uint32_t, uint32_t) override {}
    void SetRenderFlag(uint32_t, uint32_t) override {}
    uint32_t GetRenderFlag(uint32_t) override { return 0; }
    void DrawPrimitive(uint32_t, PVertexBuffer*, uint32_t, uint32_t) override {}
    void SetFog(const PFogDesc&) override {}
    void SetDefaultProjection() override {}
    uint32_t GetAvailableTextureMem() override { return 0; }

private:
    NullRenderWindow m_window;
};
