// Particle systems: bursts and fountains of camera-facing textured triangles.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PSceneItem.h"
#include "Core/PString.h"

struct PParticle
{
    PVector3 position;
    PVector3 velocity;
    PRGBA colour = PRGBA::WHITE;
    float life = 1.0f;
    float fade = 1.0f; // alpha factor 0..1
    float size = 1.0f;
};

// The creator sets the public emitter parameters after PSceneMgr::CreateParticles and then calls
// Make. A one-shot system dies once every particle is spent; a looping one gives birth to its
// spent particles again and never dies.
class PParticles : public PSceneItem
{
public:
    explicit PParticles(const char* name = nullptr);
    // The system owns its particles.
    PParticles(const PParticles&) = delete;
    PParticles& operator=(const PParticles&) = delete;
    ~PParticles() override;

    uint32_t GetItemType() const override { return PSIT_PARTICLES; }

    // Replaces every particle by count freshly born ones.
    void Make(uint32_t count);
    void SetBox(const PAxisAlignedBox& box) { m_box = box; }
    PArraySTL<PParticle*>& GetParticles() { return m_particles; }

    int IsDead() override;
    PAxisAlignedBox GetBoundingBox() override { return m_box; }
    // Moves the particles by the frame time (milliseconds) times the speed.
    void Animate(float dt) override;
    // Draws in every style and ignores the hidden bit.
    void Render(PRM_STYLE style) override;

    PVector3 gravity;
    PVector3 positionMin;
    PVector3 positionMax;
    PVector3 velocityMin;
    PVector3 velocityMax;
    PRGBA colourMin;
    PRGBA colourMax;
    float lifeMin = 1.0f;
    float lifeMax = 1.0f; // also the scale of the fade
    float sizeMin = 1.0f;
    float sizeMax = 1.0f;
    float speed = 1.0f;
    int looping = 0;
    PString texture;

    // A spent particle of a one-shot system fades over the last quarter of the longest life.
    static constexpr float FADE_FACTOR = 4.0f;
    // Life lost per millisecond of scaled time.
    static constexpr float AGEING = 0.5f;
    // Particles grow with the camera's distance from the birth box so that they stay visible.
    static constexpr float SIZE_DISTANCE = 200.0f;
    static constexpr float SIZE_BASE = 0.5f;

private:
    void Birth(PParticle& particle) const;

    PArraySTL<PParticle*> m_particles; // owned
    PAxisAlignedBox m_box;
};
