/*
 * Follows the AI's choice of a role, a plantation and the craftsman's extra good from scripted
 * ratings to the changed game. Tests call DecideRole or DecidePlantation directly, or TakeTurn
 * where its three pick parameters count: zeros take a best-rated option, BEGINNER_PICK lets a draw
 * choose among the options sorted best first. A chosen role shows in the game's phase, a
 * plantation in the seat's count and in an offer slot set to -1. Where there is nothing to choose,
 * snapshots before and after must be equal.
 */
#include <gtest/gtest.h>

#include "tests/support/game/AITestGame.h"

namespace
{
TEST(AIDecideTest, EqualBestRolesAreDrawnForAProfessional)
{
    const struct
    {
        int draw;
        int role;
    } cases[] = {{0, RoleSettler}, {1, RoleBuilder}, {2, RoleSettler}};
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        ai.role = {{RoleSettler, 0.5f}, {RoleMayor, -0.5f}, {RoleBuilder, 0.5f}};
        // Settler and Builder tie at 0.5 and the Mayor stays out. Draw 2 lands on the Settler
        // again, as 2 modulo the two tied roles is 0.
        const ScriptedDraws draws({c.draw});
        ai.TakeTurn(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(t.game->phase, c.role) << "draw " << c.draw;
    }
}

TEST(AIDecideTest, BeginnerDrawsFromTheSortedRoles)
{
    AITestGame t(3);
    ScriptedAI ai;
    ai.role = {{RoleSettler, 0.1f}, {RoleMayor, 0.5f},   {RoleBuilder, 0.9f},
               {RoleCraftsman, -1}, {RoleTrader, -1.0f}, {RoleCaptain, -1.0f}};
    // Sorted best first the roles run Builder, Mayor, Settler, so the second option is the Mayor
    // although the Builder rates higher. The draws are used in order, so the 0 has to stay in
    // front.
    const ScriptedDraws draws({0, SECOND_OPTION_DRAW});
    ai.TakeTurn(BEGINNER_PICK.p1, BEGINNER_PICK.p2, BEGINNER_PICK.p3);
    EXPECT_EQ(t.game->phase, RoleMayor);
}

TEST(AIDecideTest, NoRoleLeftChangesNothing)
{
    AITestGame t(3);
    ScriptedAI ai;
    for (int32_t& card : t.game->roleCards)
    {
        card = -1;
    }
    // Taken after the cards are removed, so the comparison covers DecideRole alone.
    const std::vector<int64_t> before = Snapshot(*t.game);
    ai.DecideRole();
    EXPECT_EQ(Snapshot(*t.game), before);
}

// A settler turn of seat 1 (not the chooser, so no quarry without a Construction Hut).
void SettlerTurn(AITestGame& t, std::initializer_list<int32_t> offer)
{
    t.SetTurn(1, RoleSettler);
    t.game->roleChooser = 0;
    int32_t slot = 0;
    // Every slot is emptied first, so slots beyond the given types stay -1 and offer nothing. The
    // types then fill the slots from 0 up; a caller must not pass more types than there are slots.
    for (int32_t& s : t.game->plantationOffer)
    {
        s = -1;
    }
    for (int32_t type : offer)
    {
        t.game->plantationOffer[slot++] = type;
    }
}

TEST(AIDecideTest, EachPlantationTypeIsRatedOnceAtItsFirstSlot)
{
    AITestGame t(3);
    ScriptedAI ai;
    SettlerTurn(t, {PlantationIndigo, PlantationCorn, PlantationIndigo, PlantationQuarry});
    // The quarry has the highest rating, yet this seat may not take one, so the indigo at 0.5
    // wins.
    ai.plantation = {{PlantationIndigo, 0.5f}, {PlantationCorn, 0.1f}, {PlantationQuarry, 1.0f}};
    // The seat is not cleared and may own plantations already, so the test compares against the
    // count before the decision.
    const int32_t before = t.Seat(1)->GetPlantationCount();
    ai.DecidePlantation();
    EXPECT_EQ(t.game->plantationOffer[0], -1);
    EXPECT_EQ(t.game->plantationOffer[2], PlantationIndigo);
    EXPECT_EQ(t.Seat(1)->GetPlantationCount(), before + 1);
    EXPECT_EQ(t.Seat(1)->CountPlantations(PlantationQuarry), 0);
    // Indigo, corn: the second indigo and the refused quarry were never rated.
    EXPECT_EQ(ai.calls, 2);
}

TEST(AIDecideTest, OfEqualBestPlantationsTheLaterSlotIsTaken)
{
    AITestGame t(3);
    ScriptedAI ai;
    SettlerTurn(t, {PlantationCorn, PlantationIndigo, PlantationSugar});
    // Corn and indigo tie at 0.5. An equal rating replaces the earlier pick, so indigo in slot 1
    // wins without a draw; the sugar behind it rates too low to matter.
    ai.plantation = {{PlantationCorn, 0.5f}, {PlantationIndigo, 0.5f}, {PlantationSugar, 0.1f}};
    const int32_t indigo = t.Seat(1)->CountPlantations(PlantationIndigo);
    ai.DecidePlantation();
    EXPECT_EQ(t.game->plantationOffer[0], PlantationCorn);
    EXPECT_EQ(t.game->plantationOffer[1], -1);
    EXPECT_EQ(t.Seat(1)->CountPlantations(PlantationIndigo), indigo + 1);
}

TEST(AIDecideTest, ForestReplacesThePickOnlyAboveTheBestRating)
{
    const struct
    {
        const char* what;
        float forest;
        int draw;
        bool forestTaken;
    } cases[] = {
        {"forest above the best", 0.9f, 32767, true},
        {"forest below the best", 0.5f, 32767, false},
        {"forest equal to the best", 0.8f, 32767, false},
        {"second pick drawn, forest above it but below the best", 0.5f, SECOND_OPTION_DRAW, false},
    };
    // Corn at 0.8 is the best offer, so a forest needs more than 0.8. In the last case the draw
    // picks indigo at 0.2; the forest's 0.5 beats that but is still refused, because it is
    // measured against the best rating and not against the picked one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        SettlerTurn(t, {PlantationCorn, PlantationIndigo});
        // The manned Forest House is what makes a forest an option at all.
        t.GiveBuilding(1, ForestHouse, 1);
        ai.plantation = {
            {PlantationCorn, 0.8f}, {PlantationIndigo, 0.2f}, {PlantationForest, c.forest}};
        const ScriptedDraws draws({c.draw});
        ai.TakeTurn(BEGINNER_PICK.p1, BEGINNER_PICK.p2, BEGINNER_PICK.p3);
        EXPECT_EQ(t.Seat(1)->CountPlantations(PlantationForest), c.forestTaken ? 1 : 0);
    }
}

TEST(AIDecideTest, HaciendaDrawBelowAForestIsSwappedBeforeTheMainChoice)
{
    AITestGame t(3);
    ScriptedAI ai;
    SettlerTurn(t, {PlantationCorn});
    t.GiveBuilding(1, Hacienda, 1);
    t.GiveBuilding(1, ForestHouse, 1);
    // Every crop the Hacienda can draw rates below a forest.
    ai.plantation = {{PlantationCorn, -0.5f},   {PlantationIndigo, -0.5f},
                     {PlantationSugar, -0.5f},  {PlantationTobacco, -0.5f},
                     {PlantationCoffee, -0.5f}, {PlantationForest, -0.6f}};
    const int32_t before = t.Seat(1)->GetPlantationCount();
    // Replaces the -0.6 set above, so a forest at 0.0 now beats each crop at -0.5. It has to
    // happen before the decision.
    ai.plantation[PlantationForest] = 0.0f;
    ai.DecidePlantation();
    // One plantation comes from the Hacienda's draw and one from the offer, and both end as
    // forests. Choosing the forest in the main choice still uses up the offered corn, so its slot
    // is -1.
    EXPECT_EQ(t.Seat(1)->GetPlantationCount(), before + 2);
    EXPECT_EQ(t.Seat(1)->CountPlantations(PlantationForest), 2);
    EXPECT_EQ(t.game->plantationOffer[0], -1);
}

TEST(AIDecideTest, NoPlantationToTakeDecidesNothing)
{
    AITestGame t(3);
    ScriptedAI ai;
    // With no type passed every slot is -1, and a quarry is barred too, so no option is left.
    SettlerTurn(t, {});
    const std::vector<int64_t> before = Snapshot(*t.game);
    ai.DecidePlantation();
    EXPECT_EQ(Snapshot(*t.game), before);
}

TEST(AIDecideTest, CraftsmanTakesTheBestExtraGoodAndEndsThePhase)
{
    const struct
    {
        const char* what;
        bool corn, sugar;
        int expectedGood;
    } cases[] = {{"sugar rates best", true, true, GoodSugar},
                 {"only corn is produced", true, false, GoodCorn},
                 {"nothing is produced", false, false, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        t.SetTurn(0, RoleCraftsman);
        t.ClearSeat(0);
        if (c.corn)
        {
            t.GivePlantation(0, PlantationCorn, true);
        }
        // Sugar needs a manned mill besides its plantation, whereas corn is produced without a
        // building.
        if (c.sugar)
        {
            t.GivePlantation(0, PlantationSugar, true);
            t.GiveBuilding(0, SmallSugarMill, 1);
        }
        // Sugar rates higher, but it counts only when it can be produced; with corn alone the 0.1
        // wins.
        ai.good = {{GoodCorn, 0.1f}, {GoodSugar, 0.4f}};
        int32_t supplyBefore[GOOD_COUNT];
        std::copy(std::begin(t.game->goodsSupply), std::end(t.game->goodsSupply), supplyBefore);
        ai.TakeTurn(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(t.game->phase, -1);
        for (int32_t g = 0; g < GOOD_COUNT; ++g)
        {
            // Exactly one barrel of the chosen good leaves the supply. With an expected good of -1
            // no index matches, so the whole supply must be unchanged, while the phase still ends.
            EXPECT_EQ(t.game->goodsSupply[g], supplyBefore[g] - (g == c.expectedGood ? 1 : 0))
                << "good " << g;
        }
    }
}
} // namespace
