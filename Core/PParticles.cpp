/*
 * Simulates a set of particles and draws each as one blended triangle facing the camera. Make
 * allocates them and Birth gives them random values between the emitter's limits; Animate then
 * moves and ages them, and Render reads the result. The limits are read at every birth, so a
 * looping system takes up changed ones as its particles are reborn, while a one-shot system needs
 * them set before Make.
 */
#include "Core/PParticles.h"

#include <algorithm>

#include "Core/PCamera.h"
#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PIMRenderer.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "Core/PView.h"
#include "crt/PRand.h"

namespace
{
float RandomUnit()
{
    return static_cast<float>(crt::rand() / 32767.0);
}

float RandomInRange(float a, float b)
{
    // Linear between the ends, which may come in either order: 0.25 between 2 and 6 gives 3.
    return RandomUnit() * (b - a) + a;
}

PVector3 RandomVector(const PVector3& min, const PVector3& max)
{
    // Separate statements fix the order of the random draws; as constructor arguments their order
    // would be unspecified.
    const float x = RandomInRange(min.x, max.x);
    const float y = RandomInRange(min.y, max.y);
    const float z = RandomInRange(min.z, max.z);
    return PVector3(x, y, z);
}

PRGBA RandomColor(const PRGBA& min, const PRGBA& max)
{
    PRGBA colour;
    colour.a = RandomInRange(min.a, max.a);
    colour.r = RandomInRange(min.r, max.r);
    colour.g = RandomInRange(min.g, max.g);
    colour.b = RandomInRange(min.b, max.b);
    return colour;
}
} // namespace

PParticles::PParticles(const char* name) : PSceneItem(name)
{
    m_priority = PRIORITY_TRANSPARENT;
}

PParticles::~PParticles()
{
    m_particles.DeleteAll();
}

// Overwrites every field, so a reborn particle keeps nothing of its former life.
void PParticles::Birth(PParticle& particle) const
{
    particle.position = RandomVector(positionMin, positionMax);
    particle.velocity = RandomVector(velocityMin, velocityMax);
    particle.colour = RandomColor(colourMin, colourMax);
    particle.life = RandomInRange(lifeMin, lifeMax);
    particle.fade = 1.0f;
    particle.size = RandomInRange(sizeMin, sizeMax);
}

void PParticles::Make(uint32_t count)
{
    // The old particles go first: resizing alone would lose them.
    m_particles.DeleteAll();
    m_particles.Resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        m_particles[i] = new PParticle;
        Birth(*m_particles[i]);
    }
}

int PParticles::IsDead()
{
    if (looping != 0)
    {
        return 0;
    }
    for (PArraySTLIterator<PParticle*> it(m_particles); !it.IsEnd(); it.Next())
    {
        if (it.Get()->life > 0.0f)
        {
            return 0;
        }
    }
    // Also reached with no particles: a one-shot system counts as dead until Make has filled it.
    return 1;
}

void PParticles::Animate(float dt)
{
    PSceneItem::Animate(dt);
    const float step = dt * speed;
    for (PArraySTLIterator<PParticle*> it(m_particles); !it.IsEnd(); it.Next())
    {
        PParticle& p = *it.Get();
        // Rebirth waits for the frame after life ran out, and the newborn particle already moves
        // and ages in this step.
        if (looping != 0 && p.life <= 0.0f)
        {
            Birth(p);
        }
        // Velocity changes first, so the position moves with the new velocity.
        p.velocity += step * gravity;
        p.position += step * p.velocity;
        p.life -= step * AGEING;
        if (looping == 0)
        {
            // With lifeMax 100 the factor stays 1 down to life 25, is 0.4 at life 10 and 0 once
            // spent. lifeMax is a divisor and must not be 0.
            p.fade = std::clamp(FADE_FACTOR * p.life / lifeMax, 0.0f, 1.0f);
        }
    }
}

void PParticles::Render(PRM_STYLE /*style*/)
{
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    PView3D* const view = GetCurrentView3D();
    PCamera* const camera = view == nullptr ? nullptr : view->GetCamera();
    if (rs == nullptr || camera == nullptr)
    {
        return;
    }
    PMatrix4 billboard = camera->GetViewMatrix();
    // The inverse view matrix carries the camera's axes, so corners in its xy plane face the
    // camera. Its translation is replaced by each particle's position below.
    billboard.Inverse();
    const PVector3 centre = (positionMin + positionMax) / 2.0f;
    // One factor for the whole system: at distance 300 it is 300 / 200 + 0.5 = 2.
    const float sizeFactor = (camera->GetPosition() - centre).length() / SIZE_DISTANCE + SIZE_BASE;

    PTextureMgr* const textures = rs->GetTextureMgr();
    textures->SetTexture(textures->ForceFind(texture, pcore::MIPMAPS));
    rs->SetRenderFlag(PRS_LIGHTING, 0);
    // Particles are drawn unsorted; writing depth would let one cut out another behind it. The
    // depth test still hides them behind nearer geometry.
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 1);
    rs->SetRenderFlag(PRS_BILINEAR, 1);
    rs->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    rs->SetRenderFlag(PRS_ALPHABLEND, 1);

    PIMRenderer* const im = rs->GetIMRenderer();
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1);
    im->Begin(PRS_TRIANGLELIST);
    for (PArraySTLIterator<PParticle*> it(m_particles); !it.IsEnd(); it.Next())
    {
        const PParticle& p = *it.Get();
        PMatrix4 m = billboard;
        m.m30 = p.position.x;
        m.m31 = p.position.y;
        m.m32 = p.position.z;
        m.m33 = 1.0f;
        const float s = sizeFactor * p.size;
        PRGBA colour = p.colour;
        colour.a *= p.fade;
        const auto vertex = [&](const PVector3& corner, float u, float v)
        {
            im->Color(colour);
            im->TexCoord(u, v);
            im->Vertex(corner * m);
        };
        vertex(PVector3(-s, s, 0), 0, 0);
        vertex(PVector3(s, s, 0), 1, 0);
        vertex(PVector3(s, -s, 0), 1, 1);
    }
    im->End();
    textures->SetTexture(nullptr);
    // These are fixed values, not the states found on entry.
    rs->SetRenderFlag(PRS_LIGHTING, 1);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 1);
    rs->SetRenderFlag(PRS_BILINEAR, 0);
    rs->SetRenderFlag(PRS_ALPHABLEND, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
}
