// Screen animations: 2D effects drawn over the whole screen after all windows, kept and updated
// by the animation manager. The tentacle is a trail of sprites behind a head position (the
// cursor trail); the swirl drives a trail of its own round a circle for a fixed time and ends.
// Positions are in the virtual screen; drawing multiplies them by the render system's scale.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PBaseItem.h"
#include "Core/PColor.h"
#include "Core/PFrameListener.h"
#include "Core/PString.h"
#include "Core/PVector.h"

// Bits of an animation's state.
enum PANIMATION_STATE : uint32_t
{
    PAS_DEAD = 1,
    PAS_HIDDEN = 2,
    PAS_LOOPED = 8
};

class PAnimation : public PBaseItem
{
public:
    explicit PAnimation(const char* name = nullptr) : PBaseItem(0, name) {}

    // Draws the animation; the value is handed on unchanged. 1 while hidden (nothing drawn),
    // else 0. Derived classes call it first and draw only when it answers 0.
    virtual int Render(uint32_t value);
    // Advances by the frame time (milliseconds); the result is not used.
    virtual int Update(float /*dt*/) { return 0; }
    // Non-zero for an animation that never ends by itself: a looped one.
    virtual int IsEndless() const { return IsLooped() != 0 ? 1 : 0; }

    // state = (state AND NOT clear) OR set.
    void ChangeState(uint32_t clear, uint32_t set) { m_state = (m_state & ~clear) | set; }
    uint32_t GetState() const { return m_state; }
    void SetDead() { m_state |= PAS_DEAD; }
    uint32_t IsDead() const { return m_state & PAS_DEAD; }
    void SetVisible(int on) { on != 0 ? ChangeState(PAS_HIDDEN, 0) : ChangeState(0, PAS_HIDDEN); }
    int IsVisible() const { return (m_state & PAS_HIDDEN) == 0 ? 1 : 0; }
    // Looped animations never end by themselves: the cursor trail is one.
    void SetLooped(int on) { on != 0 ? ChangeState(0, PAS_LOOPED) : ChangeState(PAS_LOOPED, 0); }
    uint32_t IsLooped() const { return m_state & PAS_LOOPED; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }

private:
    uint32_t m_state = 0;
    float m_speed = 1.0f;
};

// One sprite of a trail.
struct PTentacleSegment
{
    PVector2 position;
    float intensity = 1.0f; // alpha factor
    float size = 1.0f;
    PRGBA colour;
};

// A trail of sprites; segment 0 is the head. Every STEP_LENGTH milliseconds each segment takes
// the place and colour of the one in front of it, and the trail fades linearly behind the head.
// A trail never ends by itself.
class PTentacle : public PAnimation
{
public:
    PTentacle(const char* name, const PVector2& head, uint32_t segments, float size,
              const PRGBA& colour);
    // The trail owns its segments.
    PTentacle(const PTentacle&) = delete;
    PTentacle& operator=(const PTentacle&) = delete;
    ~PTentacle() override;

    // Deletes every segment.
    void Destroy();
    void MoveHead(const PVector2& position);
    // The head's colour; it reaches the others step by step.
    void SetColor(const PRGBA& colour);
    // Null stores an empty name.
    void SetSprite(const char* sprite) { m_sprite = sprite; }
    PString GetSprite() const { return m_sprite; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    float GetIntensity() const { return m_intensity; }
    PArraySTL<PTentacleSegment*>& GetSegments() { return m_segments; }
    float GetStepTimer() const { return m_stepTimer; }

    int Update(float dt) override;
    int IsEndless() const override { return 1; }
    // Each segment is the upper right half of a square of twice its size, the head on top.
    int Render(uint32_t value) override;

    static constexpr float STEP_LENGTH = 40.0f;

private:
    PArraySTL<PTentacleSegment*> m_segments; // owned
    float m_size;
    float m_stepTimer = 0.0f;
    float m_intensity = 1.0f;
    PString m_sprite;
    PRGBA m_colour;
};

// A trail of its own driven round a circle for mDuration milliseconds; it then ends.
class PSwirl : public PAnimation
{
public:
    PSwirl(const char* sprite, const PVector2& centre, uint32_t quantity, float size, float radius,
           const PRGBA& colour);
    // The swirl owns its trail.
    PSwirl(const PSwirl&) = delete;
    PSwirl& operator=(const PSwirl&) = delete;
    ~PSwirl() override;

    // The trail's drawing; the swirl's own hidden bit is not consulted.
    int Render(uint32_t value) override;
    int Update(float dt) override;

    PTentacle& GetTentacle() { return *m_tentacle; }
    float GetTime() const { return m_time; }

    // The running time of every swirl, in milliseconds.
    static float mDuration;

private:
    PTentacle* m_tentacle; // owned
    PVector2 m_centre;
    float m_radius;
    float m_time = 0.0f;
    PRGBA m_colour;
};

// Keeps the running animations in the order they were added, owns them, updates them once per
// frame and deletes those that ended in the same frame.
class PAnimationMgr : public PFrameListener
{
public:
    PAnimationMgr() = default;
    PAnimationMgr(const PAnimationMgr&) = delete;
    PAnimationMgr& operator=(const PAnimationMgr&) = delete;
    ~PAnimationMgr() override;

    // Takes the animation over; no test for duplicates.
    void Add(PAnimation* animation);
    // Takes it out of the list and deletes it (a non-null one even when it was not listed).
    void Remove(PAnimation* animation);
    // Every animation in the list, hidden and never-ending ones included.
    uint32_t GetQty() const { return m_animations.GetSize(); }
    // Only the animations that end by themselves: the endless ones (looped ones and trails such
    // as the cursor trail) are left out, so a caller can wait for this to reach 0.
    uint32_t GetEndingQty() const;
    // Every animation updates, then the ended ones are deleted.
    void OnLoop(float dt) override;
    // Draws every animation in list order, the later ones on top.
    void Render(uint32_t value);
    // Deletes every animation.
    void Destroy();

private:
    void RemoveZombies();

    PArraySTL<PAnimation*> m_animations; // owned
};
