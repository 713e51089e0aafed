// The animated water sheet of the scene.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PSceneItem.h"
#include "Core/PString.h"

// A flat sheet over the box's x and z range at the height of the box's centre, divided into
// CELLS x CELLS cells and textured with a cycle of FRAMES texture frames, one every
// FRAME_LENGTH milliseconds, blended over what lies behind it.
class PWater : public PSceneItem
{
public:
    explicit PWater(const char* name = nullptr);
    // The water owns its texture names.
    PWater(const PWater&) = delete;
    PWater& operator=(const PWater&) = delete;
    ~PWater() override;

    uint32_t GetItemType() const override { return PSIT_WATER; }

    // Appends a copy of the name as the next frame.
    void AddTexture(const PString& name);
    PArraySTL<PString*>& GetTextures() { return m_textures; }
    void SetTextureDensity(float density) { m_textureDensity = density; }
    float GetTextureDensity() const { return m_textureDensity; }
    void SetBox(const PAxisAlignedBox& box) { m_box = box; }
    uint32_t GetFrame() const { return m_frame; }
    float GetFrameTimer() const { return m_frameTimer; }

    // The box as stored, untransformed.
    PAxisAlignedBox GetBoundingBox() override { return m_box; }
    // Advances the fade and the frame cycle.
    void Animate(float dt) override;
    // Only in the textured style. A frame without a texture name (the water has fewer names than
    // it animates) shows the last name; without any name nothing is drawn.
    void Render(PRM_STYLE style) override;

    static constexpr uint32_t FRAMES = 32;
    static constexpr float FRAME_LENGTH = 50.0f;
    static constexpr uint32_t CELLS = 4;

private:
    PArraySTL<PString*> m_textures; // owned
    PAxisAlignedBox m_box;
    float m_textureDensity = 4.0f;
    uint32_t m_frame = 0;
    float m_frameTimer = 0.0f;
};
