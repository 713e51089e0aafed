// The render window of the renderer plug-in: the display mode the device was made for and the
// window it shows in. The engine reads the size and the windowed flag back when it asks for a
// mode change.
#pragma once

#include <cstdint>

#include "Core/PRenderSystem.h"

class PD3D81RenderWindow : public PRenderWindow
{
public:
    void Setup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed, uint32_t extra1,
               uint32_t extra2) override
    {
        StoreSetup(width, height, bpp, windowed, extra1, extra2);
    }
    void SetHandle(HWND window) { m_handle = window; }
    HWND GetHandle() const { return m_handle; }

private:
    HWND m_handle = nullptr;
};
