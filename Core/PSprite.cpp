/*
 * Draws a named texture as a flat rectangle, converting virtual screen units to device pixels.
 * Both Render forms first check that the texture can be found and then go through Draw, which
 * binds it, sets blending and addressing, scales the rectangle and issues the sprite. Draw relies
 * on that check, because it uses the render system and its texture manager without testing them
 * for null.
 */
#include "Core/PSprite.h"

#include "Core/PColor.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "Core/PVector.h"

namespace
{
// Sprites are drawn pixel for pixel unless the player asks for smoothing of scaled images.
constexpr const char* BILINEAR_OPTION = "sprites.bilinearfiltering";
// Keeps bilinear filtering from sampling the texels beyond the image's edges.
constexpr float BILINEAR_INSET = 0.0001f;

PRenderSystem* RenderSystem()
{
    return PCore::GetInstance().GetRenderSystem();
}

PTexture* FindTexture(const PString& name)
{
    PRenderSystem* const system = RenderSystem();
    if (system == nullptr || system->GetTextureMgr() == nullptr)
    {
        return nullptr;
    }
    return system->GetTextureMgr()->ForceFind(name, 0);
}

// Without a configuration the option counts as off.
bool BilinearOptionOn()
{
    PConfig* const config = PCore::GetInstance().GetConfig();
    return config != nullptr && config->GetBool(BILINEAR_OPTION, 0) != 0;
}
} // namespace

PSprite2D::PSprite2D(const char* textureName) : m_textureName(textureName) {}

void PSprite2D::Render(const PVector2& pos, const PRGBA& colour, uint32_t flags) const
{
    const PTexture* const texture = FindTexture(m_textureName);
    if (texture == nullptr)
    {
        return;
    }
    // Whole virtual units: the position truncated, and the far corner truncated on its own.
    const auto left = static_cast<int32_t>(pos.x);
    const auto top = static_cast<int32_t>(pos.y);
    // Truncation goes toward zero, so the drawn width can differ from the texture's. With pos.x =
    // -0.5 and a width of 64, left becomes 0 and right 63; with pos.x = 10.5 they are 10 and 74.
    const auto right = static_cast<int32_t>(pos.x + static_cast<float>(texture->GetWidth()));
    const auto bottom = static_cast<int32_t>(pos.y + static_cast<float>(texture->GetHeight()));
    Draw(PRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
               static_cast<float>(bottom)),
         colour, flags);
}

void PSprite2D::Render(const PRect& rect, const PRGBA& colour, uint32_t flags) const
{
    if (FindTexture(m_textureName) == nullptr)
    {
        return;
    }
    Draw(rect, colour, flags);
}

PRect PSprite2D::GetRect() const
{
    const PTexture* const texture = FindTexture(m_textureName);
    if (texture == nullptr)
    {
        return PRect::EMPTY;
    }
    return PRect(0.0f, 0.0f, static_cast<float>(texture->GetWidth()),
                 static_cast<float>(texture->GetHeight()));
}

void PSprite2D::Draw(const PRect& virtualRect, const PRGBA& colour, uint32_t flags) const
{
    PRenderSystem& system = *RenderSystem();
    PTextureMgr& textures = *system.GetTextureMgr();
    textures.SetTexture(textures.ForceFind(m_textureName, 0));
    // An opaque sprite leaves the blend state as the caller set it.
    const bool blend = (flags & PSPRITE_OPAQUE) == 0;
    if (blend)
    {
        system.SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
        system.SetRenderFlag(PRS_ALPHABLEND, 1);
    }
    // With a scale of 1.25, virtual x from 100 to 200 becomes device x from 125 to 250.
    const PVector2 scale = system.GetScale();
    const PRect device(virtualRect.x1 * scale.x, virtualRect.y1 * scale.y, virtualRect.x2 * scale.x,
                       virtualRect.y2 * scale.y);
    const bool scaled = scale.x != 1.0f || scale.y != 1.0f;
    // The option only adds smoothing, and only when the scale is not exactly 1 on both axes; a
    // caller's own PSPRITE_BILINEAR stays in force either way.
    if (scaled && BilinearOptionOn())
    {
        flags |= PSPRITE_BILINEAR;
    }
    system.SetTextureStageState(PRS_TSS_ADDRESSU, PRS_TADDRESS_CLAMP);
    system.SetTextureStageState(PRS_TSS_ADDRESSV, PRS_TADDRESS_CLAMP);
    // With filtering the texture is sampled from 0.0001 to 0.9999 instead of from 0 to 1.
    const float inset = (flags & PSPRITE_BILINEAR) != 0 ? BILINEAR_INSET : 0.0f;
    system.DrawSprite(device, inset, inset, 1.0f - inset, 1.0f - inset, colour, flags);
    // Blending ends up off even if it was on before the call, and the blend mode set above stays
    // selected.
    if (blend)
    {
        system.SetRenderFlag(PRS_ALPHABLEND, 0);
    }
    textures.SetTexture(nullptr);
}
