/*
 * Drives the animations by hand-fed milliseconds and compares the state they reach, the vertices
 * they draw and the order in which the manager calls them. A tentacle is a trail of segments whose
 * head moves at once while the rest follow in fixed time steps; a swirl steers a tentacle of its
 * own round a circle and fades it out. The manager updates and draws what was added to it and
 * deletes what has ended, so a pointer kept by a test is valid only until then. The drawing tests
 * use a fixture whose render system records its calls.
 */
#include "Core/PAnimation.h"

#include <gtest/gtest.h>

#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/RecordingFixture.h"
#include "support/TestImages.h"

namespace
{
// The segments start together at the origin, so a movement shows as a departure from zero.
PTentacle Trail(uint32_t segments = 20)
{
    return PTentacle("tentacle", PVector2::ZERO, segments, 50.0f, PRGBA::WHITE);
}

// Counts its deletions, and ends when told.
class CountedAnimation : public PAnimation
{
public:
    CountedAnimation(const char* name, std::vector<std::string>& events)
        : PAnimation(name), m_events(events)
    {
    }
    ~CountedAnimation() override { m_events.push_back("delete " + GetName().Str()); }
    int Render(uint32_t value) override
    {
        // Recorded before the base class looks at the hidden bit, so the list shows the manager's
        // call whether or not anything is drawn.
        m_events.push_back("render " + GetName().Str());
        return PAnimation::Render(value);
    }
    int Update(float) override
    {
        m_events.push_back("update " + GetName().Str());
        if (endNow)
        {
            SetDead();
        }
        return 0;
    }
    bool endNow = false;

private:
    // Held by reference: the vector must outlive the animation, whose destructor still writes to
    // it.
    std::vector<std::string>& m_events;
};
} // namespace

TEST(PAnimation, StateBits)
{
    PAnimation animation("a");
    EXPECT_EQ(0u, animation.GetState());
    EXPECT_EQ(0u, animation.GetID());
    animation.SetVisible(0);
    EXPECT_EQ(2u, animation.GetState());
    EXPECT_EQ(1, animation.Render(0));
    animation.SetVisible(1);
    EXPECT_EQ(0, animation.Render(0));
    // Looped is bit 8 and dead is bit 1, which makes 9. ChangeState then clears its first argument
    // and sets its second: 9 without 8, plus 2, is 3.
    animation.SetLooped(1);
    animation.SetDead();
    EXPECT_EQ(9u, animation.GetState());
    EXPECT_EQ(1, animation.IsEndless());
    animation.ChangeState(8, 2);
    EXPECT_EQ(3u, animation.GetState());
    EXPECT_EQ(0, animation.IsEndless());
    EXPECT_EQ(0, animation.Update(40.0f));
}

TEST(PTentacle, StepsEveryFortyMillisecondsStrictly)
{
    struct Case
    {
        float dt;
        int steps;
        float left;
    };
    // A step is taken only while more than 40 ms are waiting: 40 ms give none, and 130 ms give
    // three and leave 10.
    const Case cases[] = {
        {40.0f, 0, 40.0f}, {41.0f, 1, 1.0f}, {130.0f, 3, 10.0f}, {80.5f, 2, 0.5f}};
    for (const Case& c : cases)
    {
        PTentacle trail = Trail(5);
        // Each step moves the head's place one segment down the trail.
        trail.MoveHead(PVector2(7, 7));
        trail.Update(c.dt);
        EXPECT_FLOAT_EQ(c.left, trail.GetStepTimer()) << c.dt;
        for (int i = 0; i < 5; ++i)
        {
            // Segment 0 is the head and moves without a step. After three steps segments 0 to 3
            // have arrived and segment 4 is still at the origin.
            const bool reached = i <= c.steps;
            ExpectNear(reached ? PVector2(7, 7) : PVector2::ZERO,
                       trail.GetSegments()[static_cast<uint32_t>(i)]->position);
        }
    }
}

TEST(PTentacle, TrailFadesLinearlyBehindTheHead)
{
    PTentacle trail = Trail(20);
    trail.SetIntensity(1.0f);
    trail.Update(41.0f);
    // Segment i of n gets the head's intensity times 1 - i / n: segment 10 of 20 has half of it,
    // segment 19 has 0.05.
    const float expected[] = {1.0f, 0.95f, 0.90f, 0.5f, 0.05f};
    const uint32_t index[] = {0, 1, 2, 10, 19};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(expected[i], trail.GetSegments()[index[i]]->intensity, 1e-6f);
    }
    trail.SetIntensity(0.5f);
    trail.SetColor(PRGBA::RED);
    // The 1 ms left over and these 41 make one more step. The intensity is worked out anew down
    // the trail, 0.5 * 0.5 at segment 10, but the colour travels with the steps, so red has
    // reached segment 1 and not yet segment 2.
    trail.Update(41.0f);
    EXPECT_NEAR(0.25f, trail.GetSegments()[10]->intensity, 1e-6f);
    EXPECT_EQ(0.0f, trail.GetSegments()[1]->colour.g);
    EXPECT_EQ(1.0f, trail.GetSegments()[2]->colour.g);
}

TEST(PTentacle, TrailWithoutSegmentsDoesNothing)
{
    // With no segments there is no head to write to, so neither the move nor the colour may touch
    // index 0.
    PTentacle trail = Trail(0);
    trail.MoveHead(PVector2(1, 1));
    trail.SetColor(PRGBA::RED);
    EXPECT_EQ(0, trail.Update(100.0f));
    EXPECT_EQ(0u, trail.GetSegments().GetSize());
}

class PTentacleDrawing : public RecordingFixture
{
};

TEST_F(PTentacleDrawing, SegmentsDrawTailFirstAsScaledTriangles)
{
    auto* const archive = new MemoryArchive;
    archive->Put("pflare2.png", testimages::Png(32, 32));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    rs->UseDisplay(2048, 1536);
    PTentacle trail("t", PVector2(100, 100), 2, 10.0f, PRGBA::WHITE);
    trail.SetSprite("pflare2.png");
    // The step has to come before the move: taken after it, the tail would have followed the head
    // to (200, 100).
    trail.Update(41.0f);
    trail.MoveHead(PVector2(200, 100));
    EXPECT_EQ(0, trail.Render(0));
    ASSERT_EQ(1u, rs->imDraws.size());
    const std::vector<RecordedVertex>& v = rs->imDraws[0].vertices;
    ASSERT_EQ(6u, v.size());
    EXPECT_EQ(28u, rs->imDraws[0].format);
    // The tail (100, 100) first, moved by (-15, -5) and doubled.
    ExpectNear(PVector3(170, 190, 0.5f), v[0].position);
    // The legs of a triangle are twice the segment's size: 20 on the virtual screen, 40 on this
    // display.
    ExpectNear(PVector3(210, 190, 0.5f), v[1].position);
    ExpectNear(PVector3(210, 230, 0.5f), v[2].position);
    ExpectNear(PVector3(370, 190, 0.5f), v[3].position);
    // The tail at half intensity.
    EXPECT_EQ(PRSPackColor(PRGBA(1, 1, 1, 0.5f)), v[0].colour);
    EXPECT_EQ(PRSPackColor(PRGBA::WHITE), v[3].colour);

    trail.SetVisible(0);
    EXPECT_EQ(1, trail.Render(0));
    EXPECT_EQ(1u, rs->imDraws.size());
}

TEST_F(PTentacleDrawing, EverySegmentIsDrawnWhole)
{
    // Segments of their own places, sizes, colours and intensities (beyond both ends of the
    // range too), drawn at twice the virtual screen, each moved by (-1.5, -0.5) times its size.
    auto* const archive = new MemoryArchive;
    archive->Put("pflare2.png", testimages::Png(32, 32));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    rs->UseDisplay(2048, 1536);
    PTentacle trail("t", PVector2::ZERO, 3, 1.0f, PRGBA::WHITE);
    trail.SetSprite("pflare2.png");
    const PTentacleSegment segments[] = {
        {PVector2(200, 100), 1.5f, 10.0f, PRGBA(1, 0, 0, 0.8f)},
        {PVector2(150, 120), 0.5f, 5.0f, PRGBA(0, 1, 0, 1)},
        {PVector2(120, 140), -0.5f, 20.0f, PRGBA(0, 0, 1, 1)},
    };
    for (uint32_t i = 0; i < 3; ++i)
    {
        *trail.GetSegments()[i] = segments[i];
    }
    // Cleared after SetSprite, yet the list below begins with the load: the texture is loaded by
    // the first Render.
    rs->log.Clear();
    EXPECT_EQ(0, trail.Render(0));

    // One batch holds the whole trail, 3 vertices for each of 3 segments. Both render flags are
    // cleared and the texture is unset afterwards, so that later drawing does not inherit them.
    const std::vector<std::string> calls = {
        "LoadFromMemory(\"pflare2.png\", 29, 0)",
        "SetTexture(\"pflare2.png\")",
        "SetRenderFlag(128, 1)",
        "SetBlendMode(1, 5, 6)",
        "SetRenderFlag(64, 1)",
        "IM.SetVertexFormat(28)",
        "IM.Begin(3)",
        "IM.End()",
        "IM.Draw(3, 9)",
        "SetRenderFlag(128, 0)",
        "SetRenderFlag(64, 0)",
        "SetTexture(0)",
    };
    EXPECT_EQ(calls, rs->log.calls);
    // For the tail, (120 - 30, 140 - 10) doubled is (180, 260), and its legs are 2 * 20 * 2 = 80
    // long.
    const struct
    {
        float x, y, u, v;
    } corners[] = {
        {180, 260, 0, 0}, {260, 260, 1, 0}, {260, 340, 1, 1}, // the tail
        {285, 235, 0, 0}, {305, 235, 1, 0}, {305, 255, 1, 1}, //
        {370, 190, 0, 0}, {410, 190, 1, 0}, {410, 230, 1, 1}, // the head
    };
    // The alpha is the colour's times the intensity held to 0..1.
    const uint32_t colours[] = {PRSPackColor(PRGBA(0, 0, 1, 0)), PRSPackColor(PRGBA(0, 1, 0, 0.5f)),
                                PRSPackColor(PRGBA(1, 0, 0, 0.8f))};
    ASSERT_EQ(1u, rs->imDraws.size());
    const std::vector<RecordedVertex>& v = rs->imDraws[0].vertices;
    ASSERT_EQ(std::size(corners), v.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        ExpectNear(PVector3(corners[i].x, corners[i].y, 0.5f), v[i].position);
        EXPECT_EQ(corners[i].u, v[i].u) << i;
        EXPECT_EQ(corners[i].v, v[i].v) << i;
        // Vertices come in threes, so i / 3 picks the segment, counted from the tail.
        EXPECT_EQ(colours[i / 3], v[i].colour) << i;
    }
}

TEST(PSwirl, TurnsFadesAndEndsAfterItsDuration)
{
    // The duration is a static member, shared by the swirls, so it is set before this one runs.
    PSwirl::mDuration = 1200.0f;
    PAnimationMgr manager;
    auto* const swirl =
        new PSwirl("pflare2.png", PVector2(100, 100), 20, 30.0f, 40.0f, PRGBA::YELLOW);
    // The manager deletes the swirl when it ends, so the pointer must not be used after the last
    // OnLoop.
    manager.Add(swirl);
    EXPECT_STREQ("swirl", swirl->GetName());
    EXPECT_STREQ("tentacle1", swirl->GetTentacle().GetName());
    EXPECT_STREQ("pflare2.png", swirl->GetTentacle().GetSprite());
    // The first frame shows the head at angle 0, which is the radius of 40 to the right of the
    // centre.
    manager.OnLoop(50.0f);
    ExpectNear(PVector2(140, 100), swirl->GetTentacle().GetSegments()[0]->position);
    // Past one step the trail has followed the head.
    ExpectNear(PVector2(140, 100), swirl->GetTentacle().GetSegments()[1]->position);
    struct Check
    {
        float time;
        float intensity;
    };
    // A quarter turn after 200 ms; full until 500 ms, half at 850 ms.
    for (int frame = 1; frame < 5; ++frame)
    {
        // Four more frames make the 200 ms of turning, because the first one still showed angle 0.
        manager.OnLoop(50.0f);
    }
    ExpectNear(PVector2(100, 140), swirl->GetTentacle().GetSegments()[0]->position, 1e-3f);
    // The fade is linear from 500 to 1200 ms: at 850 ms, 350 of its 700 ms have passed, which
    // leaves 0.5. At exactly 1200 ms the intensity is zero but the swirl is still held.
    const Check checks[] = {{500.0f, 1.0f}, {850.0f, 0.5f}, {1200.0f, 0.0f}};
    for (const Check& c : checks)
    {
        while (swirl->GetTime() < c.time)
        {
            manager.OnLoop(50.0f);
        }
        EXPECT_NEAR(c.intensity, swirl->GetTentacle().GetIntensity(), 1e-5f) << c.time;
    }
    EXPECT_EQ(1u, manager.GetQty());
    // The update that takes the time past the duration ends it, and it is deleted at once.
    manager.OnLoop(50.0f);
    EXPECT_EQ(0u, manager.GetQty());
}

TEST(PAnimationMgr, CountsEndlessAnimationsOnlyInTheFullCount)
{
    PAnimationMgr manager;
    // A trail has no end of its own and counts as endless without SetLooped.
    manager.Add(new PTentacle("tentacle", PVector2::ZERO, 20, 50.0f, PRGBA::WHITE));
    EXPECT_EQ(1u, manager.GetQty());
    EXPECT_EQ(0u, manager.GetEndingQty());
    manager.Add(new PSwirl("s", PVector2::ZERO, 20, 30.0f, 40.0f, PRGBA::YELLOW));
    auto* const looped = new PAnimation("looped");
    looped->SetLooped(1);
    manager.Add(looped);
    EXPECT_EQ(3u, manager.GetQty());
    EXPECT_EQ(1u, manager.GetEndingQty());
    // A single frame longer than the swirl's duration ends it; the trail and the looped animation
    // stay.
    manager.OnLoop(1300.0f);
    EXPECT_EQ(2u, manager.GetQty());
    EXPECT_EQ(0u, manager.GetEndingQty());
}

TEST(PAnimationMgr, UpdatesDrawsAndDeletesInOrder)
{
    // Declared before the manager and so destroyed after it: c is still held at the end of the
    // test, and its destructor writes here.
    std::vector<std::string> events;
    PAnimationMgr manager;
    auto* const a = new CountedAnimation("a", events);
    auto* const b = new CountedAnimation("b", events);
    auto* const c = new CountedAnimation("c", events);
    manager.Add(a);
    manager.Add(b);
    manager.Add(c);
    b->endNow = true;
    // Hiding does not stop the updates: b is still updated, and so can still end itself.
    b->SetVisible(0);
    manager.OnLoop(40.0f);
    manager.Render(0);
    manager.Remove(a);
    // The ended b is deleted only after c has had its update, while Remove deletes a at once. The
    // list is compared while c is alive, so its deletion does not appear.
    const std::vector<std::string> expected = {"update a", "update b", "update c", "delete b",
                                               "render a", "render c", "delete a"};
    EXPECT_EQ(expected, events);
    EXPECT_EQ(1u, manager.GetQty());
}
