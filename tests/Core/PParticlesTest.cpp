/*
 * Tests how a particle system is born, aged, moved and drawn. The bounds are set on the system
 * first, then Make draws the particles between them from crt::rand, Animate advances them by the
 * scaled time and Render turns them into recorded triangles. The random sequence is shared state,
 * so tests that predict drawn values seed it just before Make, while those built on Uniform give
 * both bounds one value so that the draws do not matter. The drawing test also relies on the
 * fixture's recording renderer and camera.
 */
#include "Core/PParticles.h"

#include <gtest/gtest.h>

#include "Core/PVFS.h"
#include "PMathExpect.h"
#include "crt/PRand.h"
#include "support/MemoryArchive.h"
#include "support/SceneFixture.h"
#include "support/TestImages.h"

namespace
{
// A system whose every particle is born alike: life 1, size 2, at rest at the origin.
void Uniform(PParticles& system, uint32_t count, float life = 1.0f)
{
    // The bounds must be in place before Make, which draws from them at once. Position and
    // velocity are left as they are, so a caller that wants others sets them before this call.
    system.lifeMin = system.lifeMax = life;
    system.sizeMin = system.sizeMax = 2.0f;
    system.colourMin = system.colourMax = PRGBA(1, 0.5f, 0.25f, 0.8f);
    system.Make(count);
}
} // namespace

TEST(PParticles, NewSystem)
{
    PParticles system("burst");
    EXPECT_EQ(PSIT_PARTICLES, system.GetItemType());
    EXPECT_EQ(60, system.GetPriority());
    EXPECT_EQ(1.0f, system.speed);
    EXPECT_EQ(0, system.looping);
    EXPECT_EQ(0u, system.GetParticles().GetSize());
    EXPECT_NE(0u, system.GetBoundingBox().IsNull());
    // Without particles a system is dead at once.
    EXPECT_EQ(1, system.IsDead());
}

TEST(PParticles, BirthDrawsEachValueBetweenItsBounds)
{
    PParticles system("p");
    system.positionMin = PVector3(-1, 0, 5);
    system.positionMax = PVector3(1, 0, 5);
    system.lifeMin = 2.0f;
    system.lifeMax = 4.0f;
    system.sizeMin = 1.0f;
    system.sizeMax = 3.0f;
    crt::srand(7);
    system.Make(50);
    ASSERT_EQ(50u, system.GetParticles().GetSize());
    for (uint32_t i = 0; i < 50; ++i)
    {
        const PParticle& p = *system.GetParticles()[i];
        EXPECT_GE(p.position.x, -1.0f);
        EXPECT_LE(p.position.x, 1.0f);
        EXPECT_EQ(5.0f, p.position.z);
        EXPECT_GE(p.life, 2.0f);
        EXPECT_LE(p.life, 4.0f);
        EXPECT_EQ(1.0f, p.fade);
    }
    // Twelve draws per particle: the same seed gives the same first particle.
    const float firstLife = system.GetParticles()[0]->life;
    crt::srand(7);
    // Position takes three draws, velocity three and colour four, even where their bounds were
    // never set. Skipping ten leaves the eleventh, life, which is scaled by the width 4 - 2 = 2
    // and raised by the lower bound 2.
    for (int i = 0; i < 10; ++i)
    {
        crt::rand();
    }
    EXPECT_FLOAT_EQ(static_cast<float>(crt::rand() / 32767.0) * 2.0f + 2.0f, firstLife);
    // Made again: a fresh set of the new count.
    system.Make(3);
    EXPECT_EQ(3u, system.GetParticles().GetSize());
}

// Each value of a new particle takes the next draw, in the order position x, y, z, velocity
// x, y, z, colour alpha, red, green, blue, life, size, scaled from its lower to its upper bound.
TEST(PParticles, BirthTakesTwelveDrawsInOrderFromEachLowerBound)
{
    PParticles system("p");
    // No two ranges share a lower bound, so a value scaled from another field's range shows up as
    // a mismatch.
    system.positionMin = PVector3(0, 10, 20);
    system.positionMax = PVector3(1, 12, 23);
    system.velocityMin = PVector3(-4, 5, -6);
    system.velocityMax = PVector3(-3, 7, -3);
    system.colourMin = PRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    system.colourMax = PRGBA(0.2f, 0.4f, 0.6f, 0.8f);
    system.lifeMin = 40.0f;
    system.lifeMax = 50.0f;
    system.sizeMin = 60.0f;
    system.sizeMax = 62.0f;
    crt::srand(11);
    system.Make(1);
    float unit[12];
    // Seeding again with 11 replays the sequence that Make consumed, so unit[i] is the fraction
    // behind the value born i-th.
    crt::srand(11);
    for (float& draw : unit)
    {
        draw = static_cast<float>(crt::rand() / 32767.0);
    }
    const PParticle& p = *system.GetParticles()[0];
    const struct
    {
        const char* what;
        float value;
        float low;
        float high;
        float draw;
    } cases[] = {
        {"position x", p.position.x, 0, 1, unit[0]},
        {"position y", p.position.y, 10, 12, unit[1]},
        {"position z", p.position.z, 20, 23, unit[2]},
        {"velocity x", p.velocity.x, -4, -3, unit[3]},
        {"velocity y", p.velocity.y, 5, 7, unit[4]},
        {"velocity z", p.velocity.z, -6, -3, unit[5]},
        {"alpha", p.colour.a, 0.4f, 0.8f, unit[6]},
        {"red", p.colour.r, 0.1f, 0.2f, unit[7]},
        {"green", p.colour.g, 0.2f, 0.4f, unit[8]},
        {"blue", p.colour.b, 0.3f, 0.6f, unit[9]},
        {"life", p.life, 40, 50, unit[10]},
        {"size", p.size, 60, 62, unit[11]},
    };
    for (const auto& c : cases)
    {
        // With a draw of 0.5, velocity z would be -6 + 0.5 * (-3 - -6) = -4.5.
        EXPECT_NEAR(c.low + c.draw * (c.high - c.low), c.value, 1e-4f) << c.what;
    }
}

TEST(PParticles, LifeFallsByHalfTheScaledTimeAndFadesOverTheLastQuarter)
{
    struct Case
    {
        float life;
        float fade;
    };
    // Life max 7: full until 1.75, then falling to 0.
    const Case cases[] = {{7.0f, 1.0f}, {1.75f, 1.0f}, {0.875f, 0.5f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        PParticles system("p");
        Uniform(system, 1, 7.0f);
        system.speed = 0.01f;
        // Life falls by time * speed / 2, here 0.005 per unit of time. To reach 0.875 the time is
        // 6.125 / 0.005 = 1225, and the fade is then 0.875 / 1.75 = 0.5.
        system.Animate((7.0f - c.life) / 0.005f);
        EXPECT_NEAR(c.life, system.GetParticles()[0]->life, 1e-4f) << c.life;
        EXPECT_NEAR(c.fade, system.GetParticles()[0]->fade, 1e-4f) << c.life;
    }
}

TEST(PParticles, OneShotSystemsDieWhenTheLastParticleIsSpent)
{
    PParticles system("p");
    Uniform(system, 2);
    system.GetParticles()[1]->life = 2.0f;
    // At speed 1 a step of 2 takes 1 from each life: 1 and 2 become 0 and 1, so one particle still
    // holds the system alive. The next step gives -1 and 0, and a life of exactly 0 counts as
    // spent.
    system.Animate(2.0f);
    EXPECT_EQ(0, system.IsDead());
    system.Animate(2.0f);
    EXPECT_EQ(1, system.IsDead());
    // A spent particle of a one-shot system is never born again: its life keeps falling.
    system.Animate(2.0f);
    EXPECT_FLOAT_EQ(-2.0f, system.GetParticles()[0]->life);
    EXPECT_FLOAT_EQ(-1.0f, system.GetParticles()[1]->life);
    EXPECT_EQ(1, system.IsDead());
    // Looping alone decides here: both lives are still below zero, yet the system is no longer
    // dead.
    system.looping = 1;
    EXPECT_EQ(0, system.IsDead());
}

TEST(PParticles, LoopingParticlesAreBornAgainBeforeTheyMove)
{
    PParticles system("p");
    Uniform(system, 1);
    system.looping = 1;
    // Set after Make, so the existing particle is still at rest. Only a rebirth can give it this
    // velocity.
    system.velocityMin = system.velocityMax = PVector3(1, 0, 0);
    PParticle& p = *system.GetParticles()[0];
    p.life = 0.0f;
    p.position = PVector3(50, 50, 50);
    // Rebirth puts the particle at the origin with life 1, and the same step then moves it by 1
    // and takes 0.5 from its life. Moving first would leave it at the origin.
    system.Animate(1.0f);
    ExpectNear(PVector3(1, 0, 0), p.position);
    EXPECT_FLOAT_EQ(0.5f, p.life);
    EXPECT_EQ(1.0f, p.fade);
}

TEST(PParticles, GravityActsOnTheVelocityBeforeThePositionMoves)
{
    PParticles system("p");
    Uniform(system, 1, 100.0f);
    system.gravity = PVector3(0, -1, 0);
    system.speed = 2.0f;
    // The scaled time is 2, so the velocity becomes -1 * 2 = -2 and the position -2 * 2 = -4.
    // Moving with the old velocity would leave the position at 0.
    system.Animate(1.0f);
    const PParticle& p = *system.GetParticles()[0];
    ExpectNear(PVector3(0, -2, 0), p.velocity);
    ExpectNear(PVector3(0, -4, 0), p.position);
}

class PParticlesTest : public SceneFixture
{
};

TEST_F(PParticlesTest, EachParticleIsOneTriangleFacingTheCameraSizedByItsDistance)
{
    struct Case
    {
        PVector3 centre;
        float s;
    };
    auto* const archive = new MemoryArchive;
    archive->Put("spark.png", testimages::Png(16, 16));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    // The camera stands at (0, 0, -100): 200 units away doubles plus a half.
    const Case cases[] = {{PVector3(0, 0, 100), 1.5f * 2.0f}, {PVector3(0, 0, -100), 0.5f * 2.0f}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so that imDraws[0] is the draw of this system and not of the one
        // before.
        rs->imDraws.clear();
        PParticles system("p");
        system.texture = "spark.png";
        system.positionMin = system.positionMax = c.centre;
        Uniform(system, 2);
        // Fade scales alpha and leaves the other channels: 0.8 * 0.5 = 0.4, checked at v[3], the
        // first vertex of the second triangle.
        system.GetParticles()[1]->fade = 0.5f;
        system.Render(PRM_WIREFRAME);
        ASSERT_EQ(1u, rs->imDraws.size());
        const std::vector<RecordedVertex>& v = rs->imDraws[0].vertices;
        ASSERT_EQ(6u, v.size());
        // The camera looks along +z with y up: the view's x axis is the world's.
        ExpectNear(c.centre + PVector3(-c.s, c.s, 0), v[0].position, 1e-3f);
        ExpectNear(c.centre + PVector3(c.s, c.s, 0), v[1].position, 1e-3f);
        ExpectNear(c.centre + PVector3(c.s, -c.s, 0), v[2].position, 1e-3f);
        EXPECT_EQ(1.0f, v[2].u);
        EXPECT_EQ(1.0f, v[2].v);
        EXPECT_EQ(PRSPackColor(PRGBA(1, 0.5f, 0.25f, 0.8f)), v[0].colour);
        EXPECT_EQ(PRSPackColor(PRGBA(1, 0.5f, 0.25f, 0.4f)), v[3].colour);
    }
    const std::vector<std::string> expected = {
        "SetRenderFlag(2, 0)",   "SetRenderFlag(32, 0)",  "SetRenderFlag(16, 1)",
        "SetRenderFlag(128, 1)", "SetBlendMode(1, 5, 6)", "SetRenderFlag(64, 1)",
        "SetRenderFlag(2, 1)",   "SetRenderFlag(32, 1)",  "SetRenderFlag(128, 0)",
        "SetRenderFlag(64, 0)",  "SetRenderFlag(16, 0)"};
    std::vector<std::string> last = Calls({"SetRenderFlag", "SetBlendMode"});
    // Keeps the calls of the last Render, which needs at least eleven recorded. Each flag set
    // before the drawing is set to the opposite value after it, and the blend mode is not set
    // back.
    last.erase(last.begin(), last.end() - 11);
    EXPECT_EQ(expected, last);
}
