/*
 * Runs 2D effects that advance with the frame time. The manager's OnLoop updates its list and then
 * deletes the entries whose dead bit is set, and its Render draws them in list order. A trail
 * hands position and colour from segment to segment in fixed time steps; a swirl owns such a trail
 * and steers its head round a circle until its time is up. Ending an animation only sets a bit, so
 * it can end itself inside its own Update.
 */
#include "Core/PAnimation.h"

#include <algorithm>
#include <cmath>

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PIMRenderer.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"

namespace
{
constexpr uint32_t ONE_LEVEL = 0;
} // namespace

int PAnimation::Render(uint32_t /*value*/)
{
    return IsVisible() != 0 ? 0 : 1;
}

PTentacle::PTentacle(const char* name, const PVector2& head, uint32_t segments, float size,
                     const PRGBA& colour)
    : PAnimation(name), m_size(size), m_colour(colour)
{
    m_segments.Resize(segments);
    for (uint32_t i = 0; i < segments; ++i)
    {
        // All segments start on the same spot; the trail spreads out only as Update hands new head
        // positions down, one segment per step.
        m_segments[i] = new PTentacleSegment{head, 1.0f, size, colour};
    }
}

PTentacle::~PTentacle()
{
    Destroy();
}

void PTentacle::Destroy()
{
    m_segments.DeleteAll();
}

void PTentacle::MoveHead(const PVector2& position)
{
    if (m_segments.IsEmpty() == 0)
    {
        m_segments[0]->position = position;
    }
}

void PTentacle::SetColor(const PRGBA& colour)
{
    if (m_segments.IsEmpty() == 0)
    {
        m_segments[0]->colour = colour;
    }
}

int PTentacle::Update(float dt)
{
    // Time left over is carried to the next frame, so the trail's pace does not depend on the
    // frame rate. With 30 ms stored and a dt of 60, two steps run and 10 ms remain; exactly 40 ms
    // still waits.
    m_stepTimer += dt;
    const uint32_t n = m_segments.GetSize();
    while (m_stepTimer > STEP_LENGTH)
    {
        m_stepTimer -= STEP_LENGTH;
        // Goes from the tail towards the head, so each segment copies its neighbour before that
        // one is overwritten; the other direction would spread the head's values over the whole
        // trail in one step. The loop ends after i = 1 and does nothing for zero or one segment.
        for (uint32_t i = n; i-- > 1;)
        {
            m_segments[i]->position = m_segments[i - 1]->position;
            m_segments[i]->colour = m_segments[i - 1]->colour;
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            // Four segments at full intensity get 1, 0.75, 0.5 and 0.25. This runs only within a
            // step, so a value from SetIntensity shows from the next step on.
            m_segments[i]->intensity =
                (1.0f - static_cast<float>(i) / static_cast<float>(n)) * m_intensity;
            m_segments[i]->size = m_size;
        }
    }
    return 0;
}

int PTentacle::Render(uint32_t value)
{
    if (PAnimation::Render(value) != 0)
    {
        return 1;
    }
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    if (rs == nullptr)
    {
        return 0;
    }
    PTextureMgr* const textures = rs->GetTextureMgr();
    PTexture* const texture = textures->ForceFind(m_sprite, ONE_LEVEL);
    textures->SetTexture(texture);
    rs->SetRenderFlag(PRS_BILINEAR, 1);
    rs->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    rs->SetRenderFlag(PRS_ALPHABLEND, 1);

    // The vertices are given in final screen coordinates (XYZRHW), so the scaling from the virtual
    // screen has to happen here.
    const PVector2 scale = rs->GetScale();
    const auto onScreen = [&scale](const PVector2& p)
    { return PVector2(p.x * scale.x, p.y * scale.y); };
    PIMRenderer* const im = rs->GetIMRenderer();
    im->SetVertexFormat(PRS_VF_DIFFUSE | PRS_VF_TEX1 | PRS_VF_XYZRHW);
    im->Begin(PRS_TRIANGLELIST);
    // Tail first, so that the head is blended over the segments behind it.
    for (uint32_t i = m_segments.GetSize(); i-- > 0;)
    {
        const PTentacleSegment& segment = *m_segments[i];
        const float s = segment.size;
        // The sprite's bright spot sits left of its centre, so the sprite is moved to put it
        // on the position.
        const PVector2 corner = texture != nullptr
                                    ? segment.position + PVector2(-1.5f * s, -0.5f * s)
                                    : segment.position;
        PRGBA colour = segment.colour;
        // The colour is a copy; scaling the segment's own alpha would fade it further on each
        // draw. The clamp is needed because SetIntensity accepts values outside 0 to 1.
        colour.a *= std::clamp(segment.intensity, 0.0f, 1.0f);
        const auto vertex = [&](const PVector2& p, float u, float v)
        {
            im->Color(colour);
            im->TexCoord(u, v);
            im->Vertex2D(onScreen(p));
        };
        // A textured segment of size 10 at (100, 100) has its corner at (85, 95), and the triangle
        // is (85, 95), (105, 95), (105, 115).
        vertex(corner, 0, 0);
        vertex(corner + PVector2(2 * s, 0), 1, 0);
        vertex(corner + PVector2(2 * s, 2 * s), 1, 1);
    }
    im->End();
    rs->SetRenderFlag(PRS_BILINEAR, 0);
    rs->SetRenderFlag(PRS_ALPHABLEND, 0);
    textures->SetTexture(nullptr);
    return 0;
}

// Read again on each Update, so a new value also changes the pace of swirls already running.
float PSwirl::mDuration = 1200.0f;

PSwirl::PSwirl(const char* sprite, const PVector2& centre, uint32_t quantity, float size,
               float radius, const PRGBA& colour)
    : PAnimation("swirl"), m_tentacle(new PTentacle("tentacle1", centre, quantity, size, colour)),
      m_centre(centre), m_radius(radius), m_colour(colour)
{
    m_tentacle->SetSprite(sprite);
}

PSwirl::~PSwirl()
{
    delete m_tentacle;
}

int PSwirl::Render(uint32_t value)
{
    return m_tentacle->Render(value);
}

int PSwirl::Update(float dt)
{
    // The duration is cut into twelve units: one turn takes eight, the trail stays bright for
    // five and fades over the last seven.
    const float unit = mDuration / 12.0f;
    // With a duration of 1200 a unit is 100 ms and a turn takes 800 ms, so the head makes one and
    // a half turns. At 200 ms the angle is a quarter turn and the head sits at the centre plus (0,
    // radius).
    const float angle = 2.0f * pcore::PI * m_time / (8.0f * unit);
    m_tentacle->MoveHead(m_centre +
                         PVector2(m_radius * std::cos(angle), m_radius * std::sin(angle)));
    // Comes after MoveHead, so a step taken in this frame already passes on the new head position.
    m_tentacle->Update(dt);
    m_tentacle->SetColor(m_colour);
    m_time += dt;
    // With units of 100 ms the intensity is 1 at 500 ms, 0.5 at 850 ms and 0 at 1200 ms.
    if (m_time > 5.0f * unit)
    {
        m_tentacle->SetIntensity(
            std::clamp(1.0f - (m_time - 5.0f * unit) / (7.0f * unit), 0.0f, 1.0f));
    }
    if (m_time > mDuration)
    {
        SetDead();
    }
    return 0;
}

PAnimationMgr::~PAnimationMgr()
{
    Destroy();
}

void PAnimationMgr::Add(PAnimation* animation)
{
    m_animations.Add(animation);
}

void PAnimationMgr::Remove(PAnimation* animation)
{
    m_animations.Remove(animation);
    delete animation;
}

uint32_t PAnimationMgr::GetEndingQty() const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_animations.GetSize(); ++i)
    {
        // A swirl counts here unless it is looped, even though the trail it owns is endless: that
        // trail is the swirl's member, not an entry the swirl adds to this list.
        if (m_animations[i] != nullptr && m_animations[i]->IsEndless() == 0)
        {
            ++count;
        }
    }
    return count;
}

void PAnimationMgr::OnLoop(float dt)
{
    for (PArraySTLIterator<PAnimation*> it(m_animations); !it.IsEnd(); it.Next())
    {
        it.Get()->Update(dt);
    }
    RemoveZombies();
}

void PAnimationMgr::Render(uint32_t value)
{
    for (PArraySTLIterator<PAnimation*> it(m_animations); !it.IsEnd(); it.Next())
    {
        it.Get()->Render(value);
    }
}

void PAnimationMgr::Destroy()
{
    m_animations.DeleteAll();
}

void PAnimationMgr::RemoveZombies()
{
    // The dead are gathered in a list of their own first, because taking entries out of
    // m_animations while iterating over it would shift the array under the iterator.
    PArraySTL<PAnimation*> dead;
    for (PArraySTLIterator<PAnimation*> it(m_animations); !it.IsEnd(); it.Next())
    {
        if (it.Get()->IsDead() != 0)
        {
            dead.Add(it.Get());
        }
    }
    for (PArraySTLIterator<PAnimation*> it(dead); !it.IsEnd(); it.Next())
    {
        m_animations.Remove(it.Get());
        delete it.Get();
    }
}
