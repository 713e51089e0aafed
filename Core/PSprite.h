// A 2D image on the virtual 1024 x 768 screen, drawn from a texture named by its file. The sprite
// holds no texture: every operation asks the texture manager again, which loads the image on first
// use and keeps it.
#pragma once

#include <cstdint>

#include "Core/PBaseItem.h"
#include "Core/PString.h"

class PRGBA;
class PRect;
class PVector2;

// Flags of PSprite2D::Render; other bits go on to PRenderSystem::DrawSprite, which ignores them.
enum PSPRITE_FLAGS : uint32_t
{
    PSPRITE_BILINEAR = 1, // bilinear filtering with inset texture coordinates
    PSPRITE_OPAQUE = 2    // blending is neither switched on nor off
};

class PSprite2D : public PBaseItem
{
public:
    // The item's own name stays empty and its identifier 0; null gives an empty texture name.
    explicit PSprite2D(const char* textureName = nullptr);
    PSprite2D(const PSprite2D&) = default;
    PSprite2D& operator=(const PSprite2D&) = default;
    ~PSprite2D() override = default;

    // The texture at its natural size with its top left corner at pos (virtual units).
    void Render(const PVector2& pos, const PRGBA& colour, uint32_t flags) const;
    // The whole texture stretched into rect (virtual units).
    void Render(const PRect& rect, const PRGBA& colour, uint32_t flags) const;
    // (0, 0, texture width, texture height) in texels, not scaled.
    PRect GetRect() const;

    PString GetTextureName() const { return m_textureName; }

private:
    void Draw(const PRect& virtualRect, const PRGBA& colour, uint32_t flags) const;

    PString m_textureName;
};
