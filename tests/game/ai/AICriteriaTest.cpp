/*
 * Pins the levels Lo, Med and Hi that the AI's criteria give for a game state, and the helpers
 * that turn ratios and scores into levels and grades. AssessCriterion takes a criterion number and
 * an argument whose meaning depends on it: a plantation, a role, a good or a flag. Most tests are
 * tables whose rows write a round, supplies or holdings into a game and compare one level. Several
 * put rows on both sides of a bound, so that a change from "below" to "at most" shows. Where a
 * single seat is judged it is seat 0, except in the last row of the ship test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game/AITestGame.h"

namespace
{
// Lo lasts through round 4, Med runs from 5 to 8 and Hi starts at 9; the rows stand on both sides
// of the two steps. One game serves all rows, as the level is worked out from the current round at
// each call.
TEST(AICriteriaTest, StageFollowsTheRoundsCompleted)
{
    AITestGame t(3);
    ScriptedAI ai;
    const struct
    {
        int32_t round;
        int level;
    } cases[] = {{0, Lo}, {4, Lo}, {5, Med}, {8, Med}, {9, Hi}, {14, Hi}};
    for (const auto& c : cases)
    {
        t.game->round = c.round;
        EXPECT_EQ(ai.AssessCriterion(0, 0), c.level) << "round " << c.round;
    }
}

// The fewer quarries the pile has left, the higher the level: 0 or 1 gives Hi, 2 or 3 Med, 4 or
// more Lo.
TEST(AICriteriaTest, QuarryDeficitFollowsTheQuarriesLeft)
{
    AITestGame t(3);
    ScriptedAI ai;
    const struct
    {
        int32_t left;
        int level;
    } cases[] = {{0, Hi}, {1, Hi}, {2, Med}, {3, Med}, {4, Lo}, {8, Lo}};
    for (const auto& c : cases)
    {
        t.game->plantationPile[PlantationQuarry] = c.left;
        EXPECT_EQ(ai.AssessCriterion(3, 0), c.level) << c.left << " quarries";
    }
}

// Any of three measures can announce the end, and in no row does more than one of them leave Lo,
// so each is shown to be enough alone. With five seats the chip bounds are 12.2 and 24.4: 12 chips
// give Hi, 20 Med and 25 Lo. City spaces count upwards instead: 9 used spaces give Lo, 10 Med and
// 11 Hi.
TEST(AICriteriaTest, IsAboutToEndByChipsColonistsAndCitySpaces)
{
    // The bounds are a tenth and a fifth of the seat count's first supplies (chips 75, 100, 122;
    // colonists 55, 75, 95); with four seats they fall on whole chips, which are not below them.
    const struct
    {
        const char* what;
        int32_t seats;
        int32_t vpChips;
        int32_t colonists;
        int32_t largeBuildings; // each takes 2 city spaces
        int32_t smallBuildings;
        int level;
    } cases[] = {
        {"full supplies", 5, 122, 90, 0, 0, Lo},
        {"11 of 122 chips", 5, 11, 90, 0, 0, Hi},
        {"12 chips stay below 12.2", 5, 12, 90, 0, 0, Hi},
        {"20 chips", 5, 20, 90, 0, 0, Med},
        {"25 chips", 5, 25, 90, 0, 0, Lo},
        {"9 colonists of 95", 5, 122, 9, 0, 0, Hi},
        {"18 colonists", 5, 122, 18, 0, 0, Med},
        {"exactly 10 spaces", 5, 122, 90, 4, 2, Med},
        {"11 spaces", 5, 122, 90, 4, 3, Hi},
        {"9 spaces", 5, 122, 90, 4, 1, Lo},
        {"9 of 100 chips", 4, 9, 75, 0, 0, Hi},
        {"10 of 100 chips", 4, 10, 75, 0, 0, Med},
        {"19 of 100 chips", 4, 19, 75, 0, 0, Med},
        {"20 of 100 chips", 4, 20, 75, 0, 0, Lo},
        {"7 colonists of 75", 4, 100, 7, 0, 0, Hi},
        {"8 colonists of 75", 4, 100, 8, 0, 0, Med},
        {"15 colonists of 75", 4, 100, 15, 0, 0, Lo},
        {"7 of 75 chips", 3, 7, 55, 0, 0, Hi},
        {"8 of 75 chips", 3, 8, 55, 0, 0, Med},
        {"15 of 75 chips", 3, 15, 55, 0, 0, Lo},
        {"5 colonists of 55", 3, 75, 5, 0, 0, Hi},
        {"11 colonists of 55", 3, 75, 11, 0, 0, Lo},
        {"exactly 10 spaces, three seats", 3, 75, 55, 4, 2, Med},
        {"11 spaces, three seats", 3, 75, 55, 4, 3, Hi},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(c.seats);
        ScriptedAI ai;
        t.game->vpChipSupply = c.vpChips;
        t.game->colonistSupply = c.colonists;
        // With the ship empty, the row's supply is the whole stock of colonists still to come.
        t.game->colonistShip = 0;
        // The buildings go to the last seat, so a check that looked at seat 0 alone would miss
        // them.
        const int32_t builder = c.seats - 1;
        t.ClearSeat(builder);
        const int32_t large[] = {GuildHall, Residence, Fortress, CityHall};
        for (int32_t i = 0; i < c.largeBuildings; ++i)
        {
            // The array has four entries, which caps largeBuildings at 4. Four large buildings
            // take 8 spaces, and two or three small ones bring that to 10 or 11.
            t.GiveBuilding(builder, large[i]);
        }
        for (int32_t i = 0; i < c.smallBuildings; ++i)
        {
            // Relies on the building ids after SmallMarket being consecutive and belonging to
            // buildings of one space.
            t.GiveBuilding(builder, SmallMarket + i);
        }
        EXPECT_EQ(ai.AssessCriterion(12, 0), c.level);
    }
}

// The ratio is own / (others / seats), where seats counts the other seats. 4.0 against 4.0 over 2
// is exactly 2.0 and stays Med, while 4.2 gives 2.1 and Hi. If the others have nothing there is no
// ratio to form: any holding of one's own is Hi, and nothing against nothing is Lo.
TEST(AICriteriaTest, LevelFromRatioAndGradeFromScoreCompareStrictly)
{
    ScriptedAI ai;
    const struct
    {
        float own, others;
        int seats;
        int level;
    } ratios[] = {{4.0f, 4.0f, 2, Med},  {4.2f, 4.0f, 2, Hi},  {2.0f, 2.0f, 2, Med},
                  {1.34f, 1.0f, 1, Med}, {1.33f, 1.0f, 1, Lo}, {1.0f, 0.0f, 2, Hi},
                  {0.0f, 0.0f, 2, Lo}};
    for (const auto& c : ratios)
    {
        EXPECT_EQ(ai.LevelFromRatio(c.own, c.others, c.seats), c.level)
            << c.own << " against " << c.others << "/" << c.seats;
    }
    // A score lying on a bound gets the lower grade: 0.6 is Good, 0.2 Indifferent, -0.2 Bad and
    // -0.6 VeryBad.
    const struct
    {
        float score;
        int grade;
    } scores[] = {{1.0f, VeryGood},    {0.61f, VeryGood},   {0.6f, Good}, {0.21f, Good},
                  {0.2f, Indifferent}, {0.0f, Indifferent}, {-0.2f, Bad}, {-0.59f, Bad},
                  {-0.6f, VeryBad},    {-1.0f, VeryBad}};
    for (const auto& c : scores)
    {
        EXPECT_EQ(ai.GradeFromScore(c.score), c.grade) << c.score;
    }
}

TEST(AICriteriaTest, LevelsCombine)
{
    ScriptedAI ai;
    // The low combination equals the sum of both levels less one, kept between Lo and Hi: Lo with
    // Med stays Lo, Lo with Hi gives Med, Med with Hi gives Hi. The levels index this table, so
    // they must run from 0 to 2 in this order.
    const int low[3][3] = {{Lo, Lo, Med}, {Lo, Med, Hi}, {Med, Hi, Hi}};
    for (int a = Lo; a <= Hi; ++a)
    {
        for (int b = Lo; b <= Hi; ++b)
        {
            EXPECT_EQ(ai.CombineLevelsLow(a, b), low[a][b]);
            EXPECT_EQ(ai.CombineLevelsSum(a, b), a + b);
        }
    }
    AITestGame t(3);
    // Round 9 makes criterion 0 Hi and two quarries make criterion 3 Med. Their plain sum goes
    // beyond Hi, so a pair sum is not itself a level and must not be compared as one.
    t.game->round = 9;
    t.game->plantationPile[PlantationQuarry] = 2;
    EXPECT_EQ(ai.AssessPairSum(0, 3), Hi + Med);
}

// With a large building the need is the low combination of the missing building power (against
// the other seats' mean of 4) and the stage of the game still to come; without one it follows the
// seat's own building power. Near the end a high need is only a middle one.
TEST(AICriteriaTest, MoneyNeedFollowsBuildingPowerTheStageAndTheEnd)
{
    // Without a large building, 9 power gives Hi and 10 gives Lo, whatever the round. With one, a
    // seat with 20 lacks no power (Lo); early in the game the stage still to come is Hi, and Lo
    // with Hi combine to Med, but in the middle Lo with Med give Lo. An even seat starts from Med
    // and a poor one from Hi, which gives the remaining rows by the same table.
    const struct
    {
        const char* what;
        int32_t doubloons;
        int32_t round;
        bool large;
        bool aboutToEnd;
        int level;
    } cases[] = {
        {"9 power, no large building", 9, 0, false, false, Hi},
        {"10 power, no large building", 10, 0, false, false, Lo},
        {"9 power near the end", 9, 0, false, true, Med},
        {"10 power late, no large building", 10, 9, false, false, Lo},
        {"rich owner of a large building, early", 20, 0, true, false, Med},
        {"rich owner in the middle", 20, 5, true, false, Lo},
        {"even owner, early", 4, 0, true, false, Hi},
        {"even owner in the middle", 4, 5, true, false, Med},
        {"even owner late", 4, 9, true, false, Lo},
        {"poor owner, early", 2, 0, true, false, Hi},
        {"poor owner, early, near the end", 2, 0, true, true, Med},
        {"poor owner in the middle", 2, 5, true, false, Hi},
        {"poor owner late", 2, 9, true, false, Med},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t i = 0; i < 3; ++i)
        {
            t.ClearSeat(i);
            // The other two seats keep these 4 doubloons, which fixes their mean; seat 0 gets the
            // row's own sum after the loop.
            t.Seat(i)->doubloons = 4;
        }
        t.Seat(0)->doubloons = c.doubloons;
        t.game->round = c.round;
        if (c.large)
        {
            t.GiveBuilding(0, Residence);
        }
        if (c.aboutToEnd)
        {
            // One chip is below a tenth of the three-seat supply of 75, so the end criterion
            // reaches Hi.
            t.game->vpChipSupply = 1;
        }
        EXPECT_EQ(ai.AssessCriterion(2, 0), c.level);
    }
}

TEST(AICriteriaTest, BuildingPowerComparesWithTheOtherSeatsMean)
{
    // Two doubloons alone are Lo. A manned quarry, or two forests, lifts the same seat to at least
    // 3 and so to Med, while a single forest adds too little to change the level.
    const struct
    {
        int32_t own, quarries, forests;
        int level;
    } cases[] = {{2, 0, 0, Lo},  {3, 0, 0, Med}, {5, 0, 0, Med}, {6, 0, 0, Hi},
                 {2, 1, 0, Med}, {2, 0, 2, Med}, {2, 0, 1, Lo}};
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t i = 0; i < 3; ++i)
        {
            t.ClearSeat(i);
            t.Seat(i)->doubloons = 4;
        }
        t.Seat(0)->doubloons = c.own;
        for (int32_t q = 0; q < c.quarries; ++q)
        {
            t.GivePlantation(0, PlantationQuarry, true);
        }
        for (int32_t f = 0; f < c.forests; ++f)
        {
            t.GivePlantation(0, PlantationForest);
        }
        // Mean 4: below 3 is Lo, up to 5 Med, above Hi.
        EXPECT_EQ(ai.AssessBuildingPower(t.Seat(0)), c.level)
            << c.own << " doubloons, " << c.quarries << " quarries, " << c.forests << " forests";
    }
}

TEST(AICriteriaTest, SeatCountsAgainstTheOthers)
{
    AITestGame t(3);
    ScriptedAI ai;
    for (int32_t i = 0; i < 3; ++i)
    {
        t.ClearSeat(i);
    }
    // Plantations: 4 own crops (the quarry does not count) against 1 + 1 elsewhere.
    for (int32_t i = 0; i < 4; ++i)
    {
        t.GivePlantation(0, PlantationCorn);
    }
    t.GivePlantation(0, PlantationQuarry);
    t.GivePlantation(1, PlantationIndigo);
    t.GivePlantation(2, PlantationIndigo);
    // Four crops against a mean of 1 is a ratio of 4, above 2.
    EXPECT_EQ(ai.AssessCriterion(4, 0), Hi);
    // Criterion 5 falls as the seat's own number of the given plantation grows: four corn give Lo,
    // one quarry Med and no indigo Hi.
    EXPECT_EQ(ai.AssessCriterion(5, PlantationCorn), Lo);
    EXPECT_EQ(ai.AssessCriterion(5, PlantationIndigo), Hi);
    EXPECT_EQ(ai.AssessCriterion(5, PlantationQuarry), Med);
    // Criterion 6 runs the other way and compares with the others: more corn than they have gives
    // Hi, less indigo Lo, and sugar, which nobody has, Med.
    EXPECT_EQ(ai.AssessCriterion(6, PlantationCorn), Hi);
    EXPECT_EQ(ai.AssessCriterion(6, PlantationIndigo), Lo);
    EXPECT_EQ(ai.AssessCriterion(6, PlantationSugar), Med);

    // Doubloons lying on a role raise its level: Settler, which gets none here, is Lo, one
    // doubloon gives Med and three give Hi.
    t.game->roleDoubloons[RoleMayor] = 1;
    t.game->roleDoubloons[RoleCaptain] = 3;
    EXPECT_EQ(ai.AssessCriterion(7, RoleSettler), Lo);
    EXPECT_EQ(ai.AssessCriterion(7, RoleMayor), Med);
    EXPECT_EQ(ai.AssessCriterion(7, RoleCaptain), Hi);
    // The numbers 14 and -1 yield the middle level rather than an error.
    EXPECT_EQ(ai.AssessCriterion(14, 0), Med);
    EXPECT_EQ(ai.AssessCriterion(-1, 0), Med);
}

// Every crop counts, coffee as well as corn, against the other seats' mean: above twice the mean
// is Hi, from 1.34 times Med. Quarries and forests grow nothing and count for no seat.
TEST(AICriteriaTest, PlantationPrevalenceCountsEveryCropOfEverySeat)
{
    // In the second row 3 corn against a mean of 2 coffee is 1.5, so Med; if coffee did not count,
    // the others would have nothing and the level would be Hi. In the fourth row 2 sugar against a
    // mean of 1 is exactly 2.0, so Med; with quarries and forests counted it would be 5 against 2
    // and Hi.
    const struct
    {
        const char* what;
        // The plantations of seats 0 (the acting seat), 1 and 2.
        std::vector<int32_t> seats[3];
        int level;
    } cases[] = {
        {"own coffee against 1 each",
         {{PlantationCoffee, PlantationCoffee, PlantationCoffee},
          {PlantationCorn},
          {PlantationCorn}},
         Hi},
        {"corn against others' coffee",
         {{PlantationCorn, PlantationCorn, PlantationCorn},
          {PlantationCoffee, PlantationCoffee},
          {PlantationCoffee, PlantationCoffee}},
         Med},
        {"one of each crop against 2 each",
         {{PlantationCorn, PlantationIndigo, PlantationSugar, PlantationTobacco, PlantationCoffee},
          {PlantationCorn, PlantationCorn},
          {PlantationSugar, PlantationTobacco}},
         Hi},
        {"crops at exactly twice the mean, quarries and forests aside",
         {{PlantationSugar, PlantationSugar, PlantationQuarry, PlantationQuarry, PlantationForest},
          {PlantationIndigo, PlantationQuarry},
          {PlantationCoffee, PlantationForest}},
         Med},
        {"fewer than the others' coffee",
         {{PlantationTobacco}, {PlantationCoffee, PlantationCoffee}, {PlantationCoffee}},
         Lo},
    };
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t seat = 0; seat < 3; ++seat)
        {
            // Clears any plantations the new game dealt, so that just the row's tiles count.
            t.ClearSeat(seat);
            for (const int32_t type : c.seats[seat])
            {
                t.GivePlantation(seat, type);
            }
        }
        EXPECT_EQ(ai.AssessCriterion(4, 0), c.level) << c.what;
    }
}

TEST(AICriteriaTest, ShipImbalanceCountsTheRemainderFromSeatZero)
{
    // The ship is shared out evenly, and what does not divide goes to the lowest seats, whoever
    // acts or chooses. In the last row the single colonist therefore goes to seat 0 and the acting
    // seat 2 has a ratio of 0. Sharing from the acting seat would make that row Hi.
    const struct
    {
        int32_t ship, acting, chooser;
        int level;
    } cases[] = {
        {4, 0, 0, Med}, // shares 3, 2, 2 (each +1 as the acting seat chooses): 3 / 2 = 1.5
        {3, 0, 0, Lo},  // 2, 2, 2
        {4, 0, 1, Med}, // 2, 1, 1: 2 / 1 = 2.0 is not above 2
        {2, 0, 1, Med}, // 1, 1, 0: 1 / 0.5 = 2.0
        {1, 0, 1, Hi},  // 1, 0, 0: the others get nothing
        {1, 2, 0, Lo},  // the seat at 2 gets nothing
    };
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        t.game->colonistShip = c.ship;
        t.SetTurn(c.acting, -1);
        t.game->roleChooser = c.chooser;
        EXPECT_EQ(ai.AssessCriterion(8, 0), c.level)
            << c.ship << " on the ship, seat " << c.acting << ", chooser " << c.chooser;
    }
}

TEST(AICriteriaTest, GoodsPrevalenceByRareGoodsAndWeightedHoldings)
{
    // The arrays run corn, indigo, sugar, tobacco, coffee. Being the sole holder of tobacco or
    // coffee gives Hi and of sugar Med, even when the others hold 9 of each other good, so this
    // test comes before any weighing. Otherwise weight decides: 3 indigo outweigh the others' corn
    // for Med, and equal holdings give Lo.
    const struct
    {
        const char* what;
        int32_t own[GOOD_COUNT];
        int32_t other[GOOD_COUNT];
        int level;
    } cases[] = {
        {"only tobacco on the table", {5, 0, 0, 1, 0}, {9, 9, 9, 0, 9}, Hi},
        {"only coffee", {0, 0, 0, 0, 1}, {9, 9, 9, 9, 0}, Hi},
        {"only sugar", {0, 0, 1, 0, 0}, {9, 9, 0, 9, 9}, Med},
        {"more weight than the others", {0, 3, 0, 0, 0}, {1, 0, 0, 0, 0}, Med},
        {"equal weight", {2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, Lo},
        {"nothing", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, Lo},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t g = 0; g < GOOD_COUNT; ++g)
        {
            // Writes all goods of the three seats, so nothing from the game's start takes part in
            // the weighing.
            t.Seat(0)->goods[g] = c.own[g];
            t.Seat(1)->goods[g] = c.other[g];
            t.Seat(2)->goods[g] = c.other[g];
        }
        EXPECT_EQ(ai.AssessCriterion(13, 0), c.level);
    }
}

TEST(AICriteriaTest, ProductionSupplyIsCappedByTheSupply)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.ClearSeat(0);
    // Three manned corn plantations can make 3 corn without a building, which is Hi as long as the
    // supply covers them.
    for (int32_t i = 0; i < 3; ++i)
    {
        t.GivePlantation(0, PlantationCorn, true);
    }
    EXPECT_EQ(ai.AssessCriterion(9, GoodCorn), Hi);
    // Output is the smaller of capacity and supply: min(3, 2) = 2 gives Med, and an empty supply
    // gives Lo even though the plantations are still manned.
    t.game->goodsSupply[GoodCorn] = 2;
    EXPECT_EQ(ai.AssessCriterion(9, GoodCorn), Med);
    t.game->goodsSupply[GoodCorn] = 0;
    EXPECT_EQ(ai.AssessCriterion(9, GoodCorn), Lo);
    // The seat grows no indigo, so its level is Lo however much of it the supply holds.
    EXPECT_EQ(ai.AssessCriterion(9, GoodIndigo), Lo);
}

TEST(AICriteriaTest, TradingProspectByGoodsRoomAndCompetition)
{
    // A held indigo is Med while another seat makes it too and Hi when nobody else does; tobacco
    // is Hi despite a rival. Seat 0 is able to produce the good in all rows, so the last two
    // differ just in withProduction: counting the coming production earns Med, one step below
    // tobacco in hand, and leaving it out earns Lo.
    const struct
    {
        const char* what;
        int32_t good;
        bool held;
        bool othersProduce;
        bool inHouse;
        bool office;
        int withProduction;
        int level;
    } cases[] = {
        {"corn never raises the level", GoodCorn, true, true, false, false, 0, Lo},
        {"indigo others grow too", GoodIndigo, true, true, false, false, 0, Med},
        {"indigo nobody else grows", GoodIndigo, true, false, false, false, 0, Hi},
        {"tobacco", GoodTobacco, true, true, false, false, 0, Hi},
        {"tobacco already in the house", GoodTobacco, true, true, true, false, 0, Lo},
        {"tobacco in the house, with an office", GoodTobacco, true, true, true, true, 0, Hi},
        {"tobacco not held, counting production", GoodTobacco, false, true, false, false, 1, Med},
        {"tobacco not held nor produced", GoodTobacco, false, true, false, false, 0, Lo},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t i = 0; i < 3; ++i)
        {
            t.ClearSeat(i);
        }
        // Indexed by good; -1 marks corn, which needs no building.
        const int32_t building[] = {-1, SmallIndigoPlant, SmallSugarMill, TobaccoStorage,
                                    CoffeeRoaster};
        // Uses the good's number as a plantation type, so the two numberings must agree for the
        // crops.
        t.GivePlantation(0, c.good, true);
        if (building[c.good] >= 0)
        {
            // Plantation and building are both manned, as either one alone would produce nothing.
            t.GiveBuilding(0, building[c.good], 1);
            if (c.othersProduce)
            {
                t.GivePlantation(1, c.good, true);
                t.GiveBuilding(1, building[c.good], 1);
            }
        }
        t.Seat(0)->goods[c.good] = c.held ? 1 : 0;
        if (c.inHouse)
        {
            // The trading house takes no second good of the same kind, so this tobacco drops the
            // level from Hi to Lo although the house still has room.
            t.game->tradingHouse[0] = c.good;
        }
        if (c.office)
        {
            // A manned Office lifts that ban on duplicates, which brings the level back to Hi.
            t.GiveBuilding(0, Office, 1);
        }
        EXPECT_EQ(ai.AssessCriterion(10, c.withProduction), c.level);
    }
}
} // namespace
