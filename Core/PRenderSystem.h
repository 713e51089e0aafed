// The abstract graphics device that the renderer plug-in implements, and its render window.
// Only what the engine core and the main loop call exists so far; the drawing interface comes
// with the rendering code.
#pragma once

#include <cstdint>

#include "win32/Win32Window.h"

// A display mode.
struct PRenderSystemMode
{
    uint32_t width;
    uint32_t height;
    uint32_t bpp;
    int32_t windowed;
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

    virtual void Setup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed,
                       uint32_t extra1, uint32_t extra2) = 0;
    int32_t IsWindowed() const { return m_windowed; }

protected:
    int32_t m_windowed = 0;
    uint32_t m_extra1 = 0;
    uint32_t m_extra2 = 0;
};

class PRenderSystem
{
public:
    PRenderSystem() = default;
    // Virtual so that the plug-in that created the render system can delete it whole.
    virtual ~PRenderSystem() = default;

    // Creates the render window and the device for it in the given mode.
    virtual PRenderWindow* Init(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                                int32_t windowed, uint32_t extra1, uint32_t extra2) = 0;
    // Releases the device and everything made on it; a second call releases nothing twice.
    virtual void Shutdown() = 0;
    // Switches the device to a new size or windowed state.
    virtual void ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                            int32_t windowed) = 0;
};
