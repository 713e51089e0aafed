/*
 * Stores the mode values the render window reports; a later mode change replaces the size and
 * windowed flag, leaving the depth and both extras as set up.
 */
#include "Plugins/Direct3Dv81/PD3D81RenderWindow.h"

void PD3D81RenderWindow::Setup(uint32_t width, uint32_t height, uint32_t bpp, int32_t windowed,
                               uint32_t extra1, uint32_t extra2)
{
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_windowed = windowed;
    m_extra1 = extra1;
    m_extra2 = extra2;
}

void PD3D81RenderWindow::SetMode(uint32_t width, uint32_t height, int32_t windowed)
{
    m_width = width;
    m_height = height;
    m_windowed = windowed;
}
