/*
 * Checks the effects that the island view plays for a new tile: a particle cloud over the slot,
 * the slot's fade and the camera's flight. Some tests call MakeParticles directly with a box and a
 * texture, and look at how "chaos." configuration keys replace its defaults. Others pass a
 * PlantationEvent to ShowEvent, which has to find the slot from the seat and the tile's index
 * before it can start anything. The clouds are read back from the scene, and the keys go into the
 * configuration of the shared PCore instance.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Core/PConfig.h"
#include "game/rules/Game.h"
#include "game/screens/island/IslandView.h"
#include "tests/support/game/IslandFixture.h"

namespace
{
// %g drops trailing zeros, so whole numbers compare as "1 2 3" and a vector needs one comparison
// instead of three.
std::string VectorText(const PVector3& v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g", v.x, v.y, v.z);
    return text;
}

class IslandEffectsTest : public IslandFixture
{
protected:
    void Set(const char* key, const char* value)
    {
        PCore::GetInstance().GetConfig()->AddOpt(key, value, 1);
    }
    // A wrong count is reported but does not end the test. With no cloud, at(0) throws instead of
    // reading past the end; with several, the first is returned.
    PParticles& OnlyCloud()
    {
        const std::vector<PParticles*> clouds = Clouds();
        EXPECT_EQ(1u, clouds.size());
        return *clouds.at(0);
    }
};

TEST_F(IslandEffectsTest, WithoutKeysTheCloudTakesEveryDefault)
{
    Open();
    view->MakeParticles(PAxisAlignedBox(PVector3(1, 2, 3), PVector3(4, 5, 6)), "pflare2.png");
    const PParticles& cloud = OnlyCloud();
    EXPECT_EQ("chaos", cloud.GetName().Str());
    // The cast is there because GetParticles cannot be called on the const reference; nothing is
    // changed through it.
    EXPECT_EQ(700u, const_cast<PParticles&>(cloud).GetParticles().GetSize());
    EXPECT_EQ("pflare2.png", cloud.texture.Str());
    EXPECT_EQ("0 0 0", VectorText(cloud.gravity));
    EXPECT_EQ("1 2 3", VectorText(cloud.positionMin));
    EXPECT_EQ("4 5 6", VectorText(cloud.positionMax));
    EXPECT_EQ("-1 -1 -1", VectorText(cloud.velocityMin));
    EXPECT_EQ("1 1 1", VectorText(cloud.velocityMax));
    EXPECT_EQ("0.5 0.5 0.5 0.6", ColourText(cloud.colourMin));
    EXPECT_EQ("1 1 1 0.8", ColourText(cloud.colourMax));
    EXPECT_FLOAT_EQ(1.5f, cloud.sizeMin);
    EXPECT_FLOAT_EQ(2.0f, cloud.sizeMax);
    EXPECT_FLOAT_EQ(1.0f, cloud.lifeMin);
    EXPECT_FLOAT_EQ(7.0f, cloud.lifeMax);
    EXPECT_FLOAT_EQ(0.01f, cloud.speed);
    EXPECT_EQ(0, cloud.looping);
}

TEST_F(IslandEffectsTest, KeysSetTheCloudWithColoursScaledAndClamped)
{
    Set("chaos.gravity.y", "-0.5");
    Set("chaos.colorMin.r", "51");
    Set("chaos.colorMin.g", "-20");
    Set("chaos.colorMin.b", "0");
    Set("chaos.colorMin.a", "255");
    Set("chaos.colorMax.r", "300");
    Set("chaos.particleSizeMax", "4");
    Set("chaos.lifeTimeMax", "3");
    Set("chaos.looping", "yes");
    Set("chaos.speed", "0.5");
    Set("chaos.quantity", "12");
    Open();
    view->MakeParticles(PAxisAlignedBox(PVector3(0, 0, 0), PVector3(1, 1, 1)), "spark.png");
    PParticles& cloud = OnlyCloud();
    EXPECT_FLOAT_EQ(-0.5f, cloud.gravity.y);
    // Colours are given from 0 to 255 and stored from 0 to 1: 51 / 255 = 0.2, -20 is raised to 0
    // and 255 becomes 1.
    EXPECT_EQ("0.2 0 0 1", ColourText(cloud.colourMin));
    // 300 / 255 is above 1 and is cut to 1. The other three parts have no key and keep their
    // defaults, among them the alpha of 0.8.
    EXPECT_EQ("1 1 1 0.8", ColourText(cloud.colourMax));
    EXPECT_FLOAT_EQ(4.0f, cloud.sizeMax);
    EXPECT_FLOAT_EQ(3.0f, cloud.lifeMax);
    EXPECT_EQ(1, cloud.looping);
    EXPECT_FLOAT_EQ(0.5f, cloud.speed);
    EXPECT_EQ(12u, cloud.GetParticles().GetSize());
    EXPECT_EQ("spark.png", cloud.texture.Str());
}

TEST_F(IslandEffectsTest, ANegativeOrHugeQuantityIsHeldToASaneCount)
{
    Open();
    // Set after Open and still obeyed, so the key is read when the cloud is made and not when the
    // view opens.
    Set("chaos.quantity", "-1");
    view->MakeParticles(PAxisAlignedBox(PVector3(0, 0, 0), PVector3(1, 1, 1)), "a.png");
    EXPECT_EQ(0u, OnlyCloud().GetParticles().GetSize());
    // The first cloud has to leave the scene, or OnlyCloud would count two and return the old one.
    Scene().RemoveSceneItem(Clouds()[0]);
    // This number does not fit a signed 32-bit integer; the count must end at the limit of 20000
    // and not wrap round.
    Set("chaos.quantity", "4000000000");
    view->MakeParticles(PAxisAlignedBox(PVector3(0, 0, 0), PVector3(1, 1, 1)), "a.png");
    EXPECT_EQ(20000u, OnlyCloud().GetParticles().GetSize());
}

TEST_F(IslandEffectsTest, ANewPlantationFadesInUnderACloudAndTheCameraFliesToIt)
{
    t.GivePlantation(0, PlantationCorn);
    t.GivePlantation(0, PlantationSugar);
    Set("chaos.texture_plantation", "leaf.png");
    Open();
    PEntity* const slot = Slots(PSS_PLANTATION_SLOT)[1];
    // The event names the seat, then the building's index, then the plantation's, with -1 for the
    // kind that is not meant. Index 1 is the sugar, which stands in the second plantation slot.
    view->ShowEvent(PlantationEvent(0, -1, 1));

    EXPECT_NE(0u, slot->IsAlphaFading());
    EXPECT_FLOAT_EQ(1000.0f, slot->GetFadeLength());
    const PParticles& cloud = OnlyCloud();
    EXPECT_EQ("leaf.png", cloud.texture.Str());
    // The mesh's box (x and y within +-2, flat in z) around the slot at (-30, 0, 20).
    EXPECT_FLOAT_EQ(-32.0f, cloud.positionMin.x);
    EXPECT_FLOAT_EQ(-28.0f, cloud.positionMax.x);
    EXPECT_FLOAT_EQ(20.0f, cloud.positionMin.z);
    EXPECT_TRUE(view->IsFlying());
    // The flight takes 2000 in the units of OnLoop, so this single step brings the camera to the
    // slot.
    view->OnLoop(2000);
    EXPECT_NEAR(0.0f, (view->GetPane()->GetLookAt() - slot->GetPos()).length(), 0.01f);
}

TEST_F(IslandEffectsTest, ABuildingGoesToTheSlotOfItsSizeClass)
{
    t.GiveBuilding(0, SmallMarket);
    t.GiveBuilding(0, GuildHall);
    t.GiveBuilding(0, Office);
    t.GiveBuilding(0, Residence);
    Open();
    // Residence is the fourth building and the second large one.
    ASSERT_EQ(Residence, ListElementAt(t.Seat(0)->buildings, 3)->id);
    // Index 3 counts all buildings, but slots are counted by size. Small Market and Office are
    // small, Guild Hall and Residence large, so Residence belongs in the large slot with index 1.
    view->ShowEvent(PlantationEvent(0, 3, -1));
    PEntity* const second = Slots(PSS_BIG_BUILDING_SLOT)[1];
    EXPECT_NE(0u, second->IsAlphaFading());
    EXPECT_EQ(0u, Slots(PSS_BIG_BUILDING_SLOT)[0]->IsAlphaFading());
    // No texture key is set in this test, so the cloud uses the default picture.
    EXPECT_EQ("pflare2.png", OnlyCloud().texture.Str());
    EXPECT_FLOAT_EQ(second->GetPos().x - 2.0f, OnlyCloud().positionMin.x);
}

TEST_F(IslandEffectsTest, EventsOfOtherSeatsOrWithoutASlotShowNothing)
{
    t.GivePlantation(0, PlantationCorn);
    t.GivePlantation(1, PlantationCorn);
    Open();
    const struct
    {
        PlantationEvent event;
        const char* why;
    } cases[] = {
        {PlantationEvent(1, -1, 0), "another seat's island"},
        {PlantationEvent(-1, -1, 0), "no seat"},
        {PlantationEvent(0, -1, 3), "beyond the plantation slots"},
        {PlantationEvent(0, 5, -1), "no such building"},
    };
    // The cases share one view and nothing is reset between them, so an effect wrongly started by
    // one would also fail those after it.
    for (const auto& c : cases)
    {
        view->ShowEvent(c.event);
        EXPECT_TRUE(Clouds().empty()) << c.why;
        EXPECT_FALSE(view->IsFlying()) << c.why;
        for (PEntity* slot : Slots(PSS_SLOT))
        {
            EXPECT_EQ(0u, slot->IsAlphaFading()) << c.why;
        }
    }
}
} // namespace
