// The abstract graphics device of the engine, which the renderer plug-in implements, with its
// display mode, device description, render target and render window. All 2D output is laid out on
// a virtual screen of 1024 x 768 units; the scale turns it into device pixels.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PColor.h"
#include "Core/PMatrix.h"
#include "Core/PString.h"
#include "Core/PVector.h"
#include "win32/Win32Window.h"

class PFontObj;
class PIMRenderer;
class PLight;
class PMaterial;
class PTextureMgr;
class PVertexBuffer;
struct PFogDesc;

// The virtual screen that every 2D position, rectangle and font size is given in.
constexpr float VIRTUAL_SCREEN_WIDTH = 1024.0f;
constexpr float VIRTUAL_SCREEN_HEIGHT = 768.0f;

// Transform slots of SetTransform and GetTransform.
enum PRS_TRANSFORMTYPE : uint32_t
{
    PRS_WORLD = 0,
    PRS_VIEW = 1,
    PRS_PROJECTION = 2
};

// Switches of SetRenderFlag, one per call.
enum PRS_RENDERFLAG : uint32_t
{
    PRS_CULLING = 1, // value 0 none, 1 clockwise, 2 counter-clockwise
    PRS_LIGHTING = 2,
    PRS_ALPHATEST = 8,
    PRS_DEPTHTEST = 16,
    PRS_DEPTHWRITE = 32,
    PRS_ALPHABLEND = 64,
    PRS_BILINEAR = 128,
    PRS_NORMALIZE = 256,
    PRS_SPECULAR = 512,
    PRS_ALPHAREF = 2048, // value 0..255
    PRS_DEPTHBIAS = 4096,
    PRS_ANTIALIAS = 8192,
    PRS_FOG = 16384
};

// Blend operations and factors of SetBlendMode; any other value counts as 1.
enum PRS_BLENDOP : uint32_t
{
    PRS_BLENDOP_ADD = 1,
    PRS_BLENDOP_SUBTRACT = 2,
    PRS_BLENDOP_REVSUBTRACT = 3,
    PRS_BLENDOP_MIN = 4,
    PRS_BLENDOP_MAX = 5
};

enum PRS_BLEND : uint32_t
{
    PRS_BLEND_ZERO = 1,
    PRS_BLEND_ONE = 2,
    PRS_BLEND_SRCCOLOR = 3,
    PRS_BLEND_INVSRCCOLOR = 4,
    PRS_BLEND_SRCALPHA = 5,
    PRS_BLEND_INVSRCALPHA = 6,
    PRS_BLEND_DESTALPHA = 7,
    PRS_BLEND_INVDESTALPHA = 8,
    PRS_BLEND_DESTCOLOR = 9,
    PRS_BLEND_INVDESTCOLOR = 10,
    PRS_BLEND_SRCALPHASAT = 11,
    PRS_BLEND_BOTHSRCALPHA = 12,
    PRS_BLEND_BOTHINVSRCALPHA = 13
};

// Stage-0 texture states of SetTextureStageState and their values.
enum PRS_TEXTURESTAGESTATE : uint32_t
{
    PRS_TSS_ADDRESSU = 13,
    PRS_TSS_ADDRESSV = 14
};

enum PRS_TEXTUREADDRESS : uint32_t
{
    PRS_TADDRESS_WRAP = 1,
    PRS_TADDRESS_CLAMP = 3
};

// A display mode. A new one is (0, 0, 0, windowed) until its owner fills it.
struct PRenderSystemMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;
    int32_t windowed = 1; // non-zero: in a window
};

// The device's description. The modes are not deleted with it: whoever asked deletes them.
struct PRenderSystemInfo
{
    PString driverName;
    PString description;
    PArraySTL<PRenderSystemMode*> modes;
};

class PRenderTarget
{
public:
    PRenderTarget() = default;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBpp() const { return m_bpp; }

protected:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bpp = 0;
    uint32_t m_reserved = 1;
};

class PRenderWindow : public PRenderTarget
{
public:
    virtual ~PRenderWindow() = default;

    // Stores the six values; only the render system's Init calls it.
    virtual void Setup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed,
                       uint32_t extra1, uint32_t extra2) = 0;
    int32_t IsWindowed() const { return m_windowed; }
    // The size and windowed flag of a mode change, stored by the render system that makes it.
    void SetMode(uint32_t width, uint32_t height, int32_t windowed)
    {
        m_width = width;
        m_height = height;
        m_windowed = windowed;
    }

protected:
    // What every render window's Setup keeps.
    void StoreSetup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed,
                    uint32_t extra1, uint32_t extra2)
    {
        SetMode(width, height, windowed);
        m_bpp = bpp;
        m_extra1 = extra1;
        m_extra2 = extra2;
    }

    int32_t m_windowed = 0;
    uint32_t m_extra1 = 0;
    uint32_t m_extra2 = 0;
};

class PRenderSystem
{
public:
    PRenderSystem() = default;
    // A copy would share the owned texture manager and immediate-mode renderer, and both copies
    // would delete them.
    PRenderSystem(const PRenderSystem&) = delete;
    PRenderSystem& operator=(const PRenderSystem&) = delete;
    // Deletes the texture manager and the immediate-mode renderer. Virtual so that the plug-in
    // that created the render system can delete it whole.
    virtual ~PRenderSystem();

    PTextureMgr* GetTextureMgr() const { return m_textureMgr; }
    PIMRenderer* GetIMRenderer() const { return m_imRenderer; }
    // The scale while scaling is enabled, else (1, 1) whatever scale is stored.
    PVector2 GetScale() const;
    void EnableScaling(int enable);
    // The whole virtual screen in device pixels (truncated): while scaling is on, the back buffer
    // the window really has, whatever size the configuration names.
    RECT GetScreenRect() const;

    // The blend operation or factor that a device uses for a SetBlendMode argument: anything
    // outside 1..5 (operations) or 1..13 (factors) counts as 1.
    static uint32_t ValidBlendOp(uint32_t op);
    static uint32_t ValidBlendFactor(uint32_t factor);

    // Creates the render window and the device for it in the given mode; sets the scale to
    // (width / 1024, height / 768).
    virtual PRenderWindow* Init(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                                int32_t windowed, uint32_t extra1, uint32_t extra2) = 0;
    // Releases the device and everything made on it; a second call releases nothing twice.
    virtual void Shutdown() = 0;
    // Switches the device to a new size or windowed state (a zero size only stores).
    virtual void ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                            int32_t windowed) = 0;
    virtual void GetInfo(PRenderSystemInfo& info) = 0;
    // An untextured triangle in device pixels, one colour per corner.
    virtual void DrawTriangle(const PVector2& a, const PVector2& b, const PVector2& c,
                              const PRGBA& colourA, const PRGBA& colourB, const PRGBA& colourC) = 0;
    // A quad over dst (device pixels) textured with the last bound texture; bit 0 of flags
    // selects bilinear filtering.
    virtual void DrawSprite(const RECT& dst, float uMin, float vMin, float uMax, float vMax,
                            const PRGBA& colour, uint32_t flags) = 0;
    virtual void DrawRect(const RECT& rect, const PRGBA& colour) = 0;
    virtual void FillRect(const RECT& rect, const PRGBA& colour) = 0;
    virtual PTextureMgr* CreateTextureMgr() = 0;
    // A new font object for the face, size in device pixels and flags; the caller owns it.
    virtual PFontObj* CreateFont(const char* face, uint32_t size, uint32_t flags) = 0;
    virtual void CreateIMRenderer() = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void Present() = 0;
    virtual void Clear(const PRGBA& colour) = 0;
    virtual void SetAmbientLight(const PRGBA& colour) = 0;
    virtual PRGBA GetAmbientLight() = 0;
    // A new, empty vertex buffer; the caller owns it.
    virtual PVertexBuffer* CreateVertexBuffer() = 0;
    // In virtual units times the scale when scaled is non-zero, else device pixels; an empty
    // rectangle leaves the viewport as it is.
    virtual void SetViewport(const PRect& rect, int scaled) = 0;
    virtual void SetTransform(uint32_t type, const PMatrix4& matrix) = 0;
    virtual PMatrix4 GetTransform(uint32_t type) = 0;
    // Throws PException when no light slot is free.
    virtual void AddLight(PLight* light) = 0;
    virtual void RemoveLight(PLight* light) = 0;
    // Throws PException for a light that holds no slot.
    virtual void ModifyLight(PLight* light) = 0;
    virtual void RemoveAllLights() = 0;
    virtual void SetMaterial(PMaterial* material) = 0;
    virtual void SetTextureStageState(uint32_t state, uint32_t value) = 0;
    virtual void SetBlendMode(uint32_t op, uint32_t src, uint32_t dst) = 0;
    virtual void SetRenderFlag(uint32_t flag, uint32_t value) = 0;
    virtual uint32_t GetRenderFlag(uint32_t flag) = 0;
    // A null buffer draws nothing.
    virtual void DrawPrimitive(uint32_t type, PVertexBuffer* buffer, uint32_t start,
                               uint32_t count) = 0;
    virtual void SetFog(const PFogDesc& fog) = 0;
    virtual void SetDefaultProjection() = 0;
    // Free texture memory in bytes.
    virtual uint32_t GetAvailableTextureMem() = 0;

protected:
    PTextureMgr* m_textureMgr = nullptr; // owned
    PIMRenderer* m_imRenderer = nullptr; // owned
    PVector2 m_scale = PVector2::UNIT;   // device pixels per virtual unit
    int32_t m_scalingEnabled = 0;
};
