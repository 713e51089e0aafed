/*
 * Backs the abstract render system with the parts that need no device: the choice of scale, the
 * screen rectangle built from it, and the checks on blend arguments.
 */
#include "Core/PRenderSystem.h"

#include "Core/PIMRenderer.h"
#include "Core/PTexture.h"

PRenderSystem::~PRenderSystem()
{
    delete m_textureMgr;
    m_textureMgr = nullptr;
    delete m_imRenderer;
    m_imRenderer = nullptr;
}

PVector2 PRenderSystem::GetScale() const
{
    return m_scalingEnabled != 0 ? m_scale : PVector2::UNIT;
}

RECT PRenderSystem::GetScreenRect() const
{
    // A scale of (1.25, 1.25) gives 0, 0, 1280, 960.
    const PVector2 scale = GetScale();
    RECT screen{};
    ::SetRect(&screen, 0, 0, static_cast<int>(VIRTUAL_SCREEN_WIDTH * scale.x),
              static_cast<int>(VIRTUAL_SCREEN_HEIGHT * scale.y));
    return screen;
}

void PRenderSystem::EnableScaling(int enable)
{
    m_scalingEnabled = enable;
}

uint32_t PRenderSystem::ValidBlendOp(uint32_t op)
{
    // Falls back rather than clamps: 6 becomes 1, not 5.
    return (op >= PRS_BLENDOP_ADD && op <= PRS_BLENDOP_MAX) ? op : PRS_BLENDOP_ADD;
}

uint32_t PRenderSystem::ValidBlendFactor(uint32_t factor)
{
    return (factor >= PRS_BLEND_ZERO && factor <= PRS_BLEND_BOTHINVSRCALPHA) ? factor
                                                                             : PRS_BLEND_ZERO;
}
