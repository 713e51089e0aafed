#include "game/app/Doc.h"

#include <gtest/gtest.h>

#include "tests/support/game/AITestGame.h"

namespace
{
TEST(DocTest, TheFirstLiveDocumentIsTheApplicationsDocument)
{
    EXPECT_EQ(GetDoc(), nullptr);
    {
        Doc doc;
        EXPECT_EQ(GetDoc(), &doc);
        ASSERT_NE(doc.GetGame(), nullptr);
        {
            Doc second;
            EXPECT_EQ(GetDoc(), &doc);
        }
        EXPECT_EQ(GetDoc(), &doc);
    }
    EXPECT_EQ(GetDoc(), nullptr);
}

TEST(DocTest, SetGameNeitherDeletesNorTakesOver)
{
    Game other;
    {
        Doc doc;
        Game* const own = doc.GetGame();
        doc.SetGame(&other);
        EXPECT_EQ(doc.GetGame(), &other);
        doc.SetGame(own);
        doc.SetGame(&other);
    }
    // The document deleted only its own game; this one is still whole.
    EXPECT_EQ(other.playerCount, 0);
}

TEST(DocTest, PlantAtTakesOnlyWhatTheRulesAllow)
{
    AITestGame t(3);
    t.SetTurn(1, RoleSettler);
    t.game->roleChooser = 0;
    t.game->plantationOffer[0] = PlantationCorn;
    t.game->plantationOffer[1] = -1;
    const int32_t before = t.Seat(1)->GetPlantationCount();
    t.doc.PlantAt(1, true);
    EXPECT_EQ(t.Seat(1)->GetPlantationCount(), before);
    t.doc.PlantAt(0, false);
    EXPECT_EQ(t.Seat(1)->GetPlantationCount(), before + 1);
    EXPECT_EQ(t.Seat(1)->CountPlantations(PlantationCorn), 1);
}
} // namespace
