/*
 * Tests the AI's look-ahead helpers on small positions built by hand. Some helpers just read the
 * game, such as the points of a shipment or the pairs of plantations and production places. The
 * forecasts play a phase on a copy that stands in for the live game in the document, and the live
 * game must be back and unchanged afterwards, even when a rating throws. Tests of forecasts
 * therefore take a snapshot first, compare it at the end and often check which game the document
 * holds.
 */
#include "game/ai/AILookAhead.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/game/AITestGame.h"

namespace
{
// A captain-phase turn of seat 1 while seat 0 is the captain: no privilege, no Harbour.
AITestGame* CaptainTurn(AITestGame& t)
{
    t.SetTurn(1, RoleCaptain);
    t.game->roleChooser = 0;
    for (Ship& ship : t.game->ships)
    {
        ship.Clear();
    }
    return &t;
}

TEST(AILookAheadTest, PreviewShipmentVPByTarget)
{
    const struct
    {
        const char* what;
        int32_t ship0Good, ship0Load, ship1Good;
        int32_t wharfBarrels;
        int32_t good, barrels, target;
        int expected;
    } cases[] = {
        {"small wharf", -1, 0, -1, 0, GoodCorn, 3, SMALL_WHARF_TARGET, 3},
        {"free wharf", -1, 0, -1, 0, GoodCorn, 5, WHARF_TARGET, 5},
        {"used wharf", -1, 0, -1, 2, GoodCorn, 5, WHARF_TARGET, 0},
        {"no such target", -1, 0, -1, 0, GoodCorn, 5, 5, 0},
        {"negative target", -1, 0, -1, 0, GoodCorn, 5, -1, 0},
        {"empty ship", -1, 0, -1, 0, GoodCorn, 3, 0, 3},
        {"empty ship, good on another ship", -1, 0, GoodCorn, 0, GoodCorn, 3, 0, 0},
        {"5 barrels, 3 free places", GoodCorn, 1, -1, 0, GoodCorn, 5, 0, 3},
        {"full ship", GoodCorn, 4, -1, 0, GoodCorn, 2, 0, 0},
        {"ship of another good", GoodIndigo, 1, -1, 0, GoodCorn, 2, 0, 0},
    };
    // Points equal the barrels that find room. An empty ship gives none when another ship already
    // carries the good, and a Wharf that has been used gives none either. Target 5 is neither a
    // ship nor a wharf constant and yields 0 like -1 does.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        CaptainTurn(t);
        Game* g = t.game;
        // The expected values rest on this capacity: a load of 1 leaves 3 places for 5 barrels,
        // and a load of 4 is a full ship. The test stops here if it differs.
        ASSERT_EQ(g->ships[0].capacity, 4);
        g->ships[0].good = c.ship0Good;
        g->ships[0].load = c.ship0Load;
        g->ships[1].good = c.ship1Good;
        // A ship with a good also gets a barrel, so the position stays consistent.
        g->ships[1].load = c.ship1Good >= 0 ? 1 : 0;
        t.Seat(1)->wharfBarrels = c.wharfBarrels;
        EXPECT_EQ(ai.PreviewShipmentVP(t.Seat(1), c.good, c.barrels, c.target), c.expected);
    }
}

TEST(AILookAheadTest, AssessShipFillAgainstTheBarrelsHeld)
{
    const struct
    {
        int32_t ship, load, cornHeldBySeat0, cornHeldBySeat2;
        int expected;
    } cases[] = {
        {3, 0, 0, 0, -1}, {-1, 0, 0, 0, -1}, {1, 0, 0, 0, 2},
        {0, 2, 2, 0, 0},  {0, 2, 2, 1, 1},   {0, 2, 0, 3, 1},
    };
    // An index without a ship gives -1 and an empty ship 2. Ship 0 holds 4 and carries 2, which
    // leaves 2 places: 2 barrels held in all just fit and give 0, while 2 + 1 or 0 + 3 are too
    // many and give 1.
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        CaptainTurn(t);
        for (int32_t i = 0; i < 3; ++i)
        {
            // Corn is cleared at every seat first, so the barrels held are exactly those the case
            // then hands to seats 0 and 2.
            t.Seat(i)->goods[GoodCorn] = 0;
        }
        if (c.load > 0)
        {
            t.game->ships[0].good = GoodCorn;
            t.game->ships[0].load = c.load;
        }
        t.Seat(0)->goods[GoodCorn] = c.cornHeldBySeat0;
        t.Seat(2)->goods[GoodCorn] = c.cornHeldBySeat2;
        EXPECT_EQ(ai.AssessShipFill(c.ship), c.expected) << "ship " << c.ship << " load " << c.load;
    }
}

TEST(AILookAheadTest, ProductionPairsKindsAndIdleHands)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.ClearSeat(0);
    // Both start at -1, so the zeros below prove that the call writes them even for a seat that
    // owns nothing.
    int kinds = -1;
    int idle = -1;
    EXPECT_EQ(ai.CountProductionPairs(kinds, &idle), 0);
    EXPECT_EQ(kinds, 0);
    EXPECT_EQ(idle, 0);

    // Indigo: 2 plantations (1 manned) and 1 + 3 places (1 manned): 2 pairs, 1 idle.
    t.GivePlantation(0, PlantationIndigo, true);
    t.GivePlantation(0, PlantationIndigo);
    t.GiveBuilding(0, SmallIndigoPlant, 1);
    t.GiveBuilding(0, LargeIndigoPlant);
    // Tobacco without a storage: no pair.
    t.GivePlantation(0, PlantationTobacco, true);
    // Coffee: 3 plantations and an unmanned roaster of 2: 2 pairs, 2 idle.
    for (int32_t i = 0; i < 3; ++i)
    {
        t.GivePlantation(0, PlantationCoffee);
    }
    t.GiveBuilding(0, CoffeeRoaster);
    // Corn: 3 unmanned plantations give one idle pair; corn never counts as a pair.
    for (int32_t i = 0; i < 3; ++i)
    {
        t.GivePlantation(0, PlantationCorn);
    }
    // Indigo and coffee give 2 pairs each, hence 4 pairs of 2 kinds. The idle ones add up to 1 for
    // indigo, 2 for coffee and 1 for corn.
    EXPECT_EQ(ai.CountProductionPairs(kinds, &idle), 4);
    EXPECT_EQ(kinds, 2);
    EXPECT_EQ(idle, 4);
    // A caller who does not need the idle count may pass null.
    EXPECT_EQ(ai.CountProductionPairs(kinds, nullptr), 4);

    // Here every planted crop counts: corn, indigo, tobacco and coffee, with or without a building
    // to process it.
    EXPECT_EQ(ai.CountCropKinds(), 4);
    const struct
    {
        int crop;
        int expected;
    } processing[] = {{PlantationCorn, 0},    {PlantationIndigo, 1}, {PlantationSugar, 0},
                      {PlantationTobacco, 0}, {PlantationCoffee, 1}, {PlantationQuarry, 0}};
    for (const auto& c : processing)
    {
        // Owning the building is enough, as the unmanned Coffee Roaster shows. Corn gives 0
        // because it has no such building, not because it cannot be produced.
        EXPECT_EQ(ai.HasProcessingBuilding(t.Seat(0), c.crop), c.expected) << c.crop;
    }
}

TEST(AILookAheadTest, ProducibleGoodsAccumulateIntoTheCallersValues)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.ClearSeat(0);
    t.GivePlantation(0, PlantationCorn, true);
    t.GivePlantation(0, PlantationCorn, true);
    t.GivePlantation(0, PlantationSugar, true);
    t.GiveBuilding(0, SmallSugarMill, 1);
    // The call adds to kinds and raises maxBarrels. From 1, corn and sugar bring kinds to 3; the
    // larger of 2 corn and 1 sugar brings the maximum to 2. A maximum of 5 passed in later stays
    // 5, so callers choose the start values.
    int kinds = 1;
    int maxBarrels = 0;
    ai.CountProducibleGoods(kinds, maxBarrels);
    EXPECT_EQ(kinds, 3);
    EXPECT_EQ(maxBarrels, 2);
    maxBarrels = 5;
    ai.CountProducibleGoods(kinds, maxBarrels);
    EXPECT_EQ(maxBarrels, 5);
}

TEST(AILookAheadTest, PreviousSeatWrapsToTheLastSeat)
{
    AITestGame t(4);
    ScriptedAI ai;
    t.SetTurn(0, -1);
    // Seat 0 has no lower neighbour, so the search goes on at the last of the four seats.
    EXPECT_EQ(ai.GetPreviousSeat(), t.Seat(3));
    t.SetTurn(2, -1);
    EXPECT_EQ(ai.GetPreviousSeat(), t.Seat(1));
}

TEST(AILookAheadTest, TiedLeadersAreBothWinningAndTheScoresStayAsTheyWere)
{
    AITestGame t(3);
    ScriptedAI ai;
    for (int32_t i = 0; i < 3; ++i)
    {
        t.ClearSeat(i);
    }
    t.Seat(0)->vpChips = 10;
    t.Seat(1)->vpChips = 10;
    t.Seat(2)->vpChips = 9;
    // A place set beforehand gives the snapshot something to lose if the check left its own
    // ranking behind.
    t.Seat(2)->place = 3;
    const std::vector<int64_t> before = Snapshot(*t.game);
    EXPECT_EQ(ai.IsWinning(t.Seat(0)), 1);
    EXPECT_EQ(ai.IsWinning(t.Seat(1)), 1);
    EXPECT_EQ(ai.IsWinning(t.Seat(2)), 0);
    EXPECT_EQ(Snapshot(*t.game), before);
}

TEST(AILookAheadTest, ShippingForecastLevelsByTheChipsGained)
{
    const struct
    {
        int32_t corn;
        int withCraftsman;
        int level;
    } cases[] = {
        {0, 0, Lo},
        {1, 0, Med}, // 1 barrel + the captain's privilege: exactly 2
        {3, 0, Med},
        {4, 0, Hi}, // 4 + 1: exactly 5
        // The craftsman comes first, so the next seat takes the captain and the privilege.
        {4, 1, Med},
    };
    for (const auto& c : cases)
    {
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t i = 0; i < 3; ++i)
        {
            // Empty seats keep other barrels out of the ships and give the craftsman nothing to
            // produce, so the chips come from seat 0's corn alone.
            t.ClearSeat(i);
        }
        t.Seat(0)->goods[GoodCorn] = c.corn;
        const std::vector<int64_t> before = Snapshot(*t.game);
        // Med begins at 2 chips and Hi at 5. Without the craftsman 3 corn make 3 + 1 = 4, still
        // Med; with him the privilege is lost and 4 corn stay at 4, also Med.
        EXPECT_EQ(ai.ForecastShippingGain(t.Seat(0), c.withCraftsman), c.level)
            << c.corn << " corn, craftsman " << c.withCraftsman;
        EXPECT_EQ(Snapshot(*t.game), before);
        EXPECT_EQ(t.doc.GetGame(), t.game);
    }
}

TEST(AILookAheadTest, ShippingForecastWithoutTheCaptainCardIsLo)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.Seat(0)->goods[GoodCorn] = 4;
    // With this card 4 corn could reach Hi, as in the test above. Once it is taken no captain
    // phase can be forecast, and the barrels do not matter.
    t.game->roleCards[RoleCaptain] = -1;
    EXPECT_EQ(ai.ForecastShippingGain(t.Seat(0), 0), Lo);
}

TEST(AILookAheadTest, MayorForecastCountsTownColonistsAsMinusOne)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.ClearSeat(0);
    const std::vector<int64_t> before = Snapshot(*t.game);
    // A cleared seat has no place for the arriving colonists. They stay in town at -1 each, so the
    // average is -1 however many there are.
    EXPECT_EQ(ai.ForecastPhaseScore(), -1.0f);
    EXPECT_EQ(Snapshot(*t.game), before);
}

TEST(AILookAheadTest, MayorForecastAveragesTheBuildingSeatsItManned)
{
    AITestGame t(3);
    ScriptedAI ai;
    t.ClearSeat(0);
    // Two colonists arrive, one from the ship and the mayor's privilege: the plantation they man
    // does not count, the Hospice seat rated 0.5 does.
    t.GivePlantation(0, PlantationCorn);
    t.GiveBuilding(0, Hospice);
    // The plantation's 0.75 is there to be ignored: if it counted, the average would be (0.75 +
    // 0.5) / 2 = 0.625 and not 0.5.
    ai.plantationSlot = {{{PlantationCorn, 0}, 0.75f}};
    ai.buildingSlot = {{{Hospice, 0}, 0.5f}};
    EXPECT_EQ(ai.ForecastPhaseScore(), 0.5f);
}

// Each seat's gain is its own points after the mayor's phase less its own points before it.
TEST(AILookAheadTest, MayorGainsOfTheFortress)
{
    const struct
    {
        const char* what;
        // Town colonists of seats 0 to 2, each beside a manned fortress; seat 0 receives 2 (one
        // from the ship and the privilege), the others 1 each.
        int32_t town[3];
        int own;
        int bestOther;
    } cases[] = {
        // 2 then 4 colonists: fortress 0 -> 1; 3 then 4: 1 -> 1; 5 then 6: 1 -> 2.
        {"the last seat gains", {1, 2, 4}, 1, 1},
        // 8 then 10: 2 -> 3; 2 then 3: 0 -> 1; 1 then 2: 0 -> 0.
        {"the next seat gains", {7, 1, 0}, 1, 1},
        // 3 then 5: 1 -> 1; 5 then 6: 1 -> 2; 2 then 3: 0 -> 1.
        {"only the others gain", {2, 4, 1}, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AITestGame t(3);
        ScriptedAI ai;
        for (int32_t i = 0; i < 3; ++i)
        {
            t.ClearSeat(i);
            t.GiveBuilding(i, Fortress, 1);
            // The colonist in the fortress counts too, so a town of 1 means 2 colonists in all.
            // The fortress gives one point for every full three.
            t.Seat(i)->townColonists = c.town[i];
        }
        const std::vector<int64_t> before = Snapshot(*t.game);
        int own = 0;
        int bestOther = 0;
        ai.ForecastPhaseGains(&own, &bestOther);
        EXPECT_EQ(own, c.own);
        // The other seats' gain is the best single one and not their sum: in the last case seats 1
        // and 2 gain a point each, and the result is 1.
        EXPECT_EQ(bestOther, c.bestOther);
        EXPECT_EQ(Snapshot(*t.game), before);
    }
}

// A rating that throws inside a look-ahead.
class ThrowingAI : public ScriptedAI
{
public:
    float RateBuildingSlot(int, int) override { throw std::runtime_error("rating failed"); }
};

TEST(AILookAheadTest, ThrowingRatingLeavesTheLiveGameInstalledAndUnchanged)
{
    AITestGame t(3);
    ThrowingAI ai;
    t.ClearSeat(0);
    // The empty Hospice seat makes the forecast ask for the rating that throws. With no building
    // to man, the forecast would simply return.
    t.GiveBuilding(0, Hospice);
    const std::vector<int64_t> before = Snapshot(*t.game);
    // The exception has to reach the caller, and the copy has to be out of the document by then;
    // the two checks below depend on both.
    EXPECT_THROW(ai.ForecastPhaseScore(), std::runtime_error);
    EXPECT_EQ(t.doc.GetGame(), t.game);
    EXPECT_EQ(Snapshot(*t.game), before);
}

// Every turn changes the game but never ends the phase; it gives up (throws) long after any
// phase would have ended.
class EndlessAI : public ScriptedAI
{
public:
    void TakeTurn(float, float, float) override
    {
        // Ends the test with an exception instead of a hang should the look-ahead's own limit not
        // stop the phase.
        if (++turns > GIVE_UP)
        {
            throw std::runtime_error("the phase never ends");
        }
        // During a forecast the document holds the copy, so the mark lands there and not on the
        // live game.
        GetAIDocument()->GetGame()->MarkChanged();
    }

    static constexpr int GIVE_UP = 1000000;
    int turns = 0;
};

TEST(AILookAheadTest, APhaseThatNeverEndsIsPlayedOnlySoLong)
{
    AITestGame t(3);
    EndlessAI ai;
    const std::vector<int64_t> before = Snapshot(*t.game);
    // Nothing is ever shipped in these turns, so the forecast falls back to Lo.
    EXPECT_EQ(ai.ForecastShippingGain(t.Seat(0), 1), Lo);
    EXPECT_GT(ai.turns, 1);
    // With the craftsman asked for, two phases are played, his and the captain's, and each may use
    // the full number of steps.
    EXPECT_LE(ai.turns, 2 * MAX_LOOK_AHEAD_STEPS);
    EXPECT_EQ(t.doc.GetGame(), t.game);
    EXPECT_EQ(Snapshot(*t.game), before);
}

TEST(AILookAheadTest, CopyMakesEverySeatAComputerSeat)
{
    AITestGame t(3);
    t.Seat(1)->SetSeatType(SeatLocalHuman);
    // Declared after t and so destroyed before it, while the live game and its document still
    // exist.
    CGameCopy copy;
    copy.Install();
    EXPECT_EQ(t.doc.GetGame(), copy.GetCopy());
    EXPECT_EQ(copy.GetLive(), t.game);
    // The look-ahead has to play every seat by itself, so the human seat turns into a computer
    // seat on the copy; the live seat keeps its type.
    EXPECT_EQ(copy.GetCopy()->GetPlayer(1)->GetSeatType(), SeatAiProfessional);
    EXPECT_EQ(t.Seat(1)->GetSeatType(), SeatLocalHuman);
}
} // namespace

namespace
{
// A long game's round and doubloons past what one byte holds: the look-ahead's copy carries them
// like any other value, and the forecast is the one of a short game.
TEST(AILookAheadTest, ShippingForecastOfALongGame)
{
    AITestGame t(3);
    ScriptedAI ai;
    for (int32_t i = 0; i < 3; ++i)
    {
        t.ClearSeat(i);
    }
    // The same 4 corn as in the short game above: 4 barrels and the privilege make 5 chips, hence
    // Hi.
    t.Seat(0)->goods[GoodCorn] = 4;
    // 200 is more than a signed byte holds, and the 300 doubloons below are more than an unsigned
    // one holds, so a copy that narrowed either would change them.
    t.game->round = 200;
    t.game->roleDoubloons[RoleMayor] = 200;
    t.Seat(1)->doubloons = 300;
    const std::vector<int64_t> before = Snapshot(*t.game);
    EXPECT_EQ(ai.ForecastShippingGain(t.Seat(0), 0), Hi);
    EXPECT_EQ(Snapshot(*t.game), before);
    EXPECT_EQ(t.doc.GetGame(), t.game);
}
} // namespace
