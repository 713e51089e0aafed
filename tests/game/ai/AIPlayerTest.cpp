/*
 * Checks how a computer player turns ratings into a decision, from the random pick in a scored
 * list up to a complete turn. The list tests feed scores and scripted draws straight into Pick,
 * Sort and the grade average. The turn tests set up a game, give a scripted player fixed ratings,
 * call TakeTurn or DecidePending, and then read the phase, the acting seat and the stored
 * thresholds. Those thresholds are state of the player object that a nested look-ahead can
 * overwrite, which the last test relies on.
 */
#include "game/ai/AIPlayer.h"

#include <gtest/gtest.h>

#include "crt/PRand.h"
#include "tests/support/game/AITestGame.h"
#include "win32/Win32Time.h"

namespace
{
// Scores 3, 2, 1, ... for n options, already sorted highest first: element i has id i.
void FillSorted(CScoredChoiceList& list, int n)
{
    for (int i = 0; i < n; ++i)
    {
        list.Add(static_cast<float>(n - i), i, 0);
    }
}

// Pick turns a draw into r = draw / 32767 and compares it with falling thresholds: below p3 it
// draws uniformly, below p2 it takes the third option, below p1 the second, otherwise the first.
// With 0.1 as p3, 3276 gives 0.09998 and a uniform draw, while 3277 gives 0.10001 and the third
// option. The comparison is strict, so a threshold of 0 is never met, even by r=0.
TEST(AIPlayerTest, PickDrawsWithStrictThresholds)
{
    struct Case
    {
        const char* what;
        float p1, p2, p3;
        int options;
        // The first draw chooses the level. A second one is listed where the uniform draw needs it
        // and is taken modulo the number of options: 5 among three options gives id 2.
        std::deque<int> draws;
        int expected;
    };
    const Case cases[] = {
        {"beginner r=0 draws uniformly", 0.5f, 0.3f, 0.1f, 3, {0, 5}, 2},
        {"beginner r just below 0.1 draws uniformly", 0.5f, 0.3f, 0.1f, 3, {3276, 4}, 1},
        {"beginner r just above 0.1 takes the third", 0.5f, 0.3f, 0.1f, 3, {3277}, 2},
        {"beginner r just below 0.3 takes the third", 0.5f, 0.3f, 0.1f, 3, {9830}, 2},
        {"beginner r just above 0.3 takes the second", 0.5f, 0.3f, 0.1f, 3, {9831}, 1},
        {"beginner r just below 0.5 takes the second", 0.5f, 0.3f, 0.1f, 3, {16383}, 1},
        {"beginner r just above 0.5 takes the first", 0.5f, 0.3f, 0.1f, 3, {16384}, 0},
        {"beginner r=1 takes the first", 0.5f, 0.3f, 0.1f, 4, {32767}, 0},
        {"two options: third step falls through to the second", 0.5f, 0.3f, 0.1f, 2, {6553}, 1},
        {"two options: r at 0.5 takes the first", 0.5f, 0.3f, 0.1f, 2, {16384}, 0},
        {"two options: uniform draw among both", 0.5f, 0.3f, 0.1f, 2, {100, 7}, 1},
        {"one option: every level takes it", 0.5f, 0.3f, 0.1f, 1, {6553}, 0},
        {"amateur r=0 never draws uniformly", 0.3f, 0.1f, 0.0f, 3, {0}, 2},
        {"amateur r at 0.2 takes the second", 0.3f, 0.1f, 0.0f, 3, {6553}, 1},
        {"professional r=0 takes the first", 0.0f, 0.0f, 0.0f, 3, {0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CScoredChoiceList list;
        FillSorted(list, c.options);
        const ScriptedDraws draws(c.draws);
        // Pick's result is dereferenced unchecked, which holds because each case has at least one
        // option.
        EXPECT_EQ(list.Pick(c.p1, c.p2, c.p3)->id, c.expected);
    }
}

// Seeding the generator differently before each call must not change the pick, because Pick seeds
// it again from the clock, held at 4242 here.
TEST(AIPlayerTest, PickReseedsFromTheTickCountOnEveryCall)
{
    win32test::SetTickCount([] { return DWORD{4242}; });
    CScoredChoiceList list;
    FillSorted(list, 5);
    const int first = list.Pick(0.9f, 0.6f, 0.3f)->id;
    for (int i = 0; i < 5; ++i)
    {
        crt::srand(1000u + i);
        crt::rand();
        EXPECT_EQ(list.Pick(0.9f, 0.6f, 0.3f)->id, first);
    }
    // Drops the fixed clock so that it does not carry over into later tests.
    win32test::SetTickCount({});
}

// An empty average is 0 instead of a division by zero. VeryGood and Bad give (1 - 0.5) / 2 = 0.25,
// and the five grades from -1 to 1 cancel out.
TEST(AIPlayerTest, GradeAverageIsTheMeanOfTheGradeValues)
{
    CGradeAverage empty;
    EXPECT_EQ(empty.Average(), 0.0f);
    CGradeAverage two;
    two.Add(VeryGood);
    two.Add(Bad);
    EXPECT_EQ(two.Average(), 0.25f);
    CGradeAverage all;
    for (int grade = VeryBad; grade <= VeryGood; ++grade)
    {
        all.Add(grade);
    }
    EXPECT_EQ(all.Average(), 0.0f);
}

TEST(AIPlayerTest, ChoicesSortHighestOrLowestFirst)
{
    const CScoredChoice high{0.5f, 1, 0};
    const CScoredChoice low{-0.5f, 2, 0};
    EXPECT_EQ(CompareChoicesByScore(&high, &low), -1);
    EXPECT_EQ(CompareChoicesByScore(&low, &high), 1);
    EXPECT_EQ(CompareChoicesByScore(&high, &high), 0);

    CScoredChoiceList list;
    list.Add(0.0f, 10, 0);
    list.Add(0.75f, 11, 1);
    list.Add(-0.25f, 12, 0);
    list.Sort(CScoredChoiceList::HighestFirst);
    EXPECT_EQ(list.GetAt(0)->id, 11);
    // The extra value must travel with its id when the list is sorted.
    EXPECT_EQ(list.GetAt(0)->extra, 1);
    EXPECT_EQ(list.GetAt(2)->id, 12);
    list.Sort(CScoredChoiceList::LowestFirst);
    EXPECT_EQ(list.GetAt(0)->id, 12);
    EXPECT_EQ(list.GetAt(2)->id, 11);
}

TEST(AIPlayerTest, RoleChoiceStartsTheBestRoleAndKeepsTheThresholds)
{
    AITestGame t(3);
    ScriptedAI ai;
    ai.role = {{RoleSettler, 0.1f}, {RoleBuilder, 0.4f}, {RoleTrader, -0.2f}};
    // With the thresholds at 0 even the lowest draw takes the best role, here the builder at 0.4.
    const ScriptedDraws draws({0});
    ai.TakeTurn(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(t.game->phase, RoleBuilder);
    EXPECT_EQ(t.game->roleTaker[RoleBuilder], 0);
    // The role choice ends no turn: the builder acts next.
    EXPECT_EQ(t.game->actingPlayer, 0);
    EXPECT_EQ(ai.GetP1(), 0.0f);
}

TEST(AIPlayerTest, TurnIsEndedAfterTheDecision)
{
    AITestGame t(3);
    ScriptedAI ai;
    // Starting the trader phase by hand makes TakeTurn face a trading decision instead of a role
    // choice, and such a decision does pass the turn on to seat 1.
    t.game->ChooseRole(RoleTrader);
    t.game->StartPhase();
    ai.TakeTurn(0.3f, 0.1f, 0.0f);
    EXPECT_EQ(t.game->actingPlayer, 1);
    EXPECT_EQ(ai.GetP1(), 0.3f);
    EXPECT_EQ(ai.GetP2(), 0.1f);
}

TEST(AIPlayerTest, HumanGuestIsLeftToMoveHisOwnColonists)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.Seat(1)->SetSeatType(SeatLocalHuman);
    t.SetTurn(1, RoleCraftsman);
    t.game->roleChooser = 0;
    t.game->guesthouseRound = 1;
    t.GiveBuilding(1, Guesthouse, 2);
    t.GivePlantation(1, PlantationCorn);
    t.GivePlantation(1, PlantationIndigo);
    // Both moves rate high, so a computer seat would have a reason to make them.
    ai.plantationSlot = {{{PlantationCorn, 0}, 1.0f}, {{PlantationIndigo, 0}, 1.0f}};
    // Makes sure the guesthouse is usable at this point; otherwise the unchanged snapshots below
    // would prove nothing about the human seat.
    ASSERT_TRUE(t.game->CanUseGuesthouse(t.Seat(1)));
    const std::vector<int64_t> before = Snapshot(*t.game);

    ai.TakeTurn(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Snapshot(*t.game), before);
    EXPECT_EQ(ai.DecidePending(), 0);
    EXPECT_EQ(Snapshot(*t.game), before);
}

TEST(AIPlayerTest, ComputerGuestMovesAndEndsItsCraftsmanGuestTurn)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.SetTurn(1, RoleCraftsman);
    t.game->roleChooser = 0;
    t.game->guesthouseRound = 1;
    t.GiveBuilding(1, Guesthouse, 1);
    t.GivePlantation(1, PlantationCorn);
    // The starting indigo plantation rates below a guest seat, the corn above it.
    ai.plantationSlot = {{{PlantationCorn, 0}, 1.0f}, {{PlantationIndigo, 0}, -0.5f}};
    ai.buildingSlot = {{{Guesthouse, 0}, 0.0f}};

    EXPECT_EQ(ai.DecidePending(), 1);
    EXPECT_EQ(t.Seat(1)->CountOccupiedPlantations(PlantationCorn), 1);
    EXPECT_EQ(t.Seat(1)->GetBuildingColonists(Guesthouse), 0);
    // The round closed and production ran.
    EXPECT_EQ(t.game->guesthouseRound, 0);
}
// Rates the captain card through the shipping look-ahead, whose nested turns store zero
// thresholds.
class LookingAheadAI : public ScriptedAI
{
public:
    float RateRole(int r) override
    {
        if (r == RoleCaptain)
        {
            // Runs before the scripted rating is returned, so the thresholds are already
            // overwritten when the role is picked.
            ForecastShippingGain(GetDoc()->GetGame()->currentPlayer, 0);
        }
        return ScriptedAI::RateRole(r);
    }
};

TEST(AIPlayerTest, BeginnerWhoseRatingsLookedAheadTakesTheBestRole)
{
    AITestGame t(3);
    LookingAheadAI ai;
    ai.role = {{RoleSettler, 0.9f}, {RoleMayor, 0.5f}};
    // The second draw would take the second role if the thresholds were still the Beginner's.
    const ScriptedDraws draws({0, SECOND_OPTION_DRAW});
    const CPickParameters& beginner = LevelPickParameters[SeatAiBeginner];
    ai.TakeTurn(beginner.p1, beginner.p2, beginner.p3);
    EXPECT_EQ(t.game->phase, RoleSettler);
    // Zero instead of the Beginner's p1 shows that the nested turns left their thresholds behind.
    EXPECT_EQ(ai.GetP1(), 0.0f);
}
} // namespace
