/*
 * Checks how colonists are placed on plantations and building seats, by running DecideColonists on
 * a ScriptedAI whose ratings come from two tables, plantationSlot and buildingSlot, keyed by type
 * and index. A placement test builds a three-seat game, clears seat 0, gives it tiles and ratings,
 * runs the decision and reads the occupancy back from the player. Mode 0 places the mayor's
 * colonists, mode 1 moves guests out of the Guesthouse. The ratings must be in the tables before
 * the decision runs. Three further tests work on the candidate objects directly: their pairing,
 * their ordering and their description.
 */
#include "game/ai/AIColonists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game/AITestGame.h"

namespace
{
// A mayor turn of seat 0 with nothing placed: only the tiles a test gives.
Player* MayorTurn(AITestGame& t, int32_t townColonists)
{
    t.SetTurn(0, RoleMayor);
    t.ClearSeat(0);
    // Set after ClearSeat, so the given count stands whatever the clearing does to the town.
    t.Seat(0)->townColonists = townColonists;
    return t.Seat(0);
}

// By ratings alone, two colonists would man the indigo plantation (0.5) and the Hospice (0.3). The
// expected end is the plantation with its Small Indigo Plant (0.1), a lower sum of 0.6 against
// 0.8, because indigo needs both places manned. So the last colonist completes the pair rather
// than taking the better-rated single seat.
TEST(AIColonistsTest, PairsAreNotSplitByTheLastMannedPlace)
{
    AITestGame t(3);
    ScriptedAI ai;
    Player* seat = MayorTurn(t, 2);
    t.GivePlantation(0, PlantationIndigo);
    t.GiveBuilding(0, SmallIndigoPlant);
    t.GiveBuilding(0, Hospice);
    ai.plantationSlot = {{{PlantationIndigo, 0}, 0.5f}};
    ai.buildingSlot = {{{Hospice, 0}, 0.3f}, {{SmallIndigoPlant, 0}, 0.1f}};
    ai.DecideColonists(0, nullptr);
    EXPECT_EQ(seat->CountOccupiedPlantations(PlantationIndigo), 1);
    EXPECT_EQ(seat->GetBuildingColonists(SmallIndigoPlant), 1);
    EXPECT_EQ(seat->GetBuildingColonists(Hospice), 0);
    EXPECT_EQ(seat->townColonists, 0);
}

// Crosses five crops with six processing buildings, 30 pairs, and asks both candidates of a pair,
// since either may be the one whose Matches is called and the answers must agree. Corn needs no
// processing, so its partner list is empty and no building may match it.
TEST(AIColonistsTest, EveryCropIsPairedOnlyWithItsOwnProcessingBuildings)
{
    const int32_t producers[] = {SmallIndigoPlant, LargeIndigoPlant, SmallSugarMill,
                                 LargeSugarMill,   TobaccoStorage,   CoffeeRoaster};
    const struct
    {
        int32_t crop;
        std::vector<int32_t> partners;
    } crops[] = {
        {PlantationCorn, {}},
        {PlantationIndigo, {SmallIndigoPlant, LargeIndigoPlant}},
        {PlantationSugar, {SmallSugarMill, LargeSugarMill}},
        {PlantationTobacco, {TobaccoStorage}},
        {PlantationCoffee, {CoffeeRoaster}},
    };
    for (const auto& c : crops)
    {
        Plantation tile(c.crop);
        CPlantationCandidate place(0, &tile, 0);
        for (const int32_t id : producers)
        {
            // The test owns the building and hands the candidate a bare pointer. Declared first,
            // the building is destroyed after the candidate.
            const std::unique_ptr<Building> building(Building::Create(id));
            CBuildingCandidate seat(1, building.get(), 0);
            const bool partner =
                std::find(c.partners.begin(), c.partners.end(), id) != c.partners.end();
            EXPECT_EQ(place.Matches(seat), partner)
                << PlantationNameTable[c.crop] << " with " << BuildingNameTable[id];
            EXPECT_EQ(seat.Matches(place), partner)
                << BuildingNameTable[id] << " with " << PlantationNameTable[c.crop];
        }
    }
}

// With nobody in the town, the Hospice can only be manned by the colonist already on the corn. The
// move from -0.5 to 0.5 shows that mode 0 also reconsiders places manned earlier, not just the
// newcomers.
TEST(AIColonistsTest, ColonistsMoveFromWorseToBetterPlaces)
{
    AITestGame t(3);
    ScriptedAI ai;
    Player* seat = MayorTurn(t, 0);
    t.GivePlantation(0, PlantationCorn, true);
    t.GiveBuilding(0, Hospice);
    ai.plantationSlot = {{{PlantationCorn, 0}, -0.5f}};
    ai.buildingSlot = {{{Hospice, 0}, 0.5f}};
    ai.DecideColonists(0, nullptr);
    EXPECT_EQ(seat->GetBuildingColonists(Hospice), 1);
    EXPECT_EQ(seat->CountOccupiedPlantations(PlantationCorn), 0);
}

// Six colonists meet four places: the indigo plantation and the three seats of the Large Indigo
// Plant, so two stay in the town. The forest takes nobody, and CountEmptySpaces still ends at 0,
// so it does not count as an empty place.
TEST(AIColonistsTest, MoreColonistsThanPlacesFillEveryPlace)
{
    AITestGame t(3);
    ScriptedAI ai;
    Player* seat = MayorTurn(t, 6);
    t.GivePlantation(0, PlantationIndigo);
    t.GivePlantation(0, PlantationForest);
    t.GiveBuilding(0, LargeIndigoPlant);
    // Index 2 is the building's third seat. Even a rating of -1.0 does not keep it empty while
    // colonists are left over.
    ai.buildingSlot = {{{LargeIndigoPlant, 2}, -1.0f}};
    ai.DecideColonists(0, nullptr);
    EXPECT_EQ(seat->CountOccupiedPlantations(PlantationIndigo), 1);
    EXPECT_EQ(seat->GetBuildingColonists(LargeIndigoPlant), 3);
    EXPECT_EQ(seat->townColonists, 2);
    EXPECT_EQ(seat->CountEmptySpaces(), 0);
}

// Whatever was manned before, the mayor's colonists end on the best-rated places, as many as the
// seat has, with the rest in the town. The places, in this order: a corn and an indigo plantation,
// a Hospice and a Small Market (one seat each); "x" marks a manned place.
TEST(AIColonistsTest, TheBestPlacesAreMannedWhateverWasMannedBefore)
{
    // Colonists are neither made nor lost: the marks in before plus town equal the marks in after
    // plus townAfter. In the third row two colonists stand on 0.5 and -0.6; the second one moves
    // to the Hospice at 0.3, which gives "x.x.". No processing building is present, so pairing
    // cannot bend the order of the ratings.
    const struct
    {
        const char* name;
        float ratings[4];
        const char* before;
        int32_t town;
        const char* after;
        int32_t townAfter;
    } cases[] = {
        {"the best manned, one in the town", {0.5f, 0.2f, -0.4f, -0.6f}, "x...", 1, "xx..", 0},
        {"the best manned, three in the town", {0.5f, 0.2f, -0.4f, -0.6f}, "x...", 3, "xxxx", 0},
        {"the best and the worst manned", {0.5f, -0.6f, 0.3f, -0.4f}, "xx..", 0, "x.x.", 0},
        {"the two worst manned", {0.5f, -0.6f, 0.3f, -0.4f}, ".x.x", 0, "x.x.", 0},
        {"every place manned, two in the town", {0.5f, -0.6f, 0.3f, -0.4f}, "xxxx", 2, "xxxx", 2},
        {"a middle one manned, one in the town", {0.5f, 0.2f, -0.4f, -0.6f}, ".x..", 1, "xx..", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AITestGame t(3);
        ScriptedAI ai;
        Player* seat = MayorTurn(t, c.town);
        t.GivePlantation(0, PlantationCorn, c.before[0] == 'x');
        t.GivePlantation(0, PlantationIndigo, c.before[1] == 'x');
        t.GiveBuilding(0, Hospice, c.before[2] == 'x' ? 1 : 0);
        t.GiveBuilding(0, SmallMarket, c.before[3] == 'x' ? 1 : 0);
        ai.plantationSlot = {{{PlantationCorn, 0}, c.ratings[0]},
                             {{PlantationIndigo, 0}, c.ratings[1]}};
        ai.buildingSlot = {{{Hospice, 0}, c.ratings[2]}, {{SmallMarket, 0}, c.ratings[3]}};
        ai.DecideColonists(0, nullptr);
        // Reads the board back into the same four marks, so one comparison covers the four places
        // and a failure prints both patterns.
        const std::string after = {seat->CountOccupiedPlantations(PlantationCorn) != 0 ? 'x' : '.',
                                   seat->CountOccupiedPlantations(PlantationIndigo) != 0 ? 'x'
                                                                                         : '.',
                                   seat->GetBuildingColonists(Hospice) != 0 ? 'x' : '.',
                                   seat->GetBuildingColonists(SmallMarket) != 0 ? 'x' : '.'};
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(seat->townColonists, c.townAfter);
    }
}

// The placement's average: the ratings of the building seats it manned (not those manned before)
// and -1 for each colonist left in the town.
TEST(AIColonistsTest, PlacementAverageCountsNewBuildingSeatsAndTownColonists)
{
    // Counting the corn's 1.0 in the first row would give 0.5 instead of a third, so plantations
    // stay out of the average. Counting the Hospice in the second would give (0.5 + 0.3) / 2 = 0.4
    // instead of 0.3. There the one colonist picks the Small Market, as 0.3 beats the corn's -0.2.
    const struct
    {
        const char* name;
        int32_t town;
        bool hospiceManned;
        float corn, hospice, market;
        float average;
    } cases[] = {
        // The Hospice's and the Small Market's seats (0.5, 1.5) and one colonist left in the
        // town (-1.0).
        {"four in the town", 4, false, 1.0f, 0.5f, 1.5f, 1.0f / 3.0f},
        // Only the Small Market's seat is manned by the placement.
        {"the Hospice manned before", 1, true, -0.2f, 0.5f, 0.3f, 0.3f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AITestGame t(3);
        ScriptedAI ai;
        MayorTurn(t, c.town);
        t.GivePlantation(0, PlantationCorn);
        t.GiveBuilding(0, Hospice, c.hospiceManned ? 1 : 0);
        t.GiveBuilding(0, SmallMarket);
        ai.plantationSlot = {{{PlantationCorn, 0}, c.corn}};
        ai.buildingSlot = {{{Hospice, 0}, c.hospice}, {{SmallMarket, 0}, c.market}};
        // No row expects 7, so a call that leaves the average unwritten fails.
        float average = 7.0f;
        ai.DecideColonists(0, &average);
        EXPECT_FLOAT_EQ(average, c.average);
    }
}

// Seat 0 in the builder phase with a Guesthouse of the given guests and empty places rated
// 0.4 (corn), 0.2 (indigo) and -0.2 (sugar); the first guest seat rates 0.1, the second below
// every place, so that only the first can be the measure a guest is moved by.
Player* GuestTurn(AITestGame& t, ScriptedAI& ai, int32_t guests)
{
    t.SetTurn(0, RoleBuilder);
    t.ClearSeat(0);
    t.GiveBuilding(0, Guesthouse, guests);
    t.GivePlantation(0, PlantationCorn);
    t.GivePlantation(0, PlantationIndigo);
    t.GivePlantation(0, PlantationSugar);
    ai.plantationSlot = {
        {{PlantationCorn, 0}, 0.4f}, {{PlantationIndigo, 0}, 0.2f}, {{PlantationSugar, 0}, -0.2f}};
    ai.buildingSlot = {{{Guesthouse, 0}, 0.1f}, {{Guesthouse, 1}, -0.3f}};
    return t.Seat(0);
}

// The measure is the first guest seat's 0.1: corn (0.4) and indigo (0.2) reach it, sugar (-0.2)
// does not. One guest takes the worse of the two, the indigo, and leaves the better place free;
// two guests take both. Measured by the second seat's -0.3, sugar would qualify as well and a lone
// guest would land there.
TEST(AIColonistsTest, GuestsGoToTheWorstPlacesRatedAtLeastAsAGuestSeat)
{
    const struct
    {
        int32_t guests;
        float indigoRating;
        bool corn, indigo;
    } cases[] = {{1, 0.2f, false, true}, {2, 0.2f, true, true}, {2, 0.1f, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.guests << " guests, indigo " << c.indigoRating);
        AITestGame t(3);
        ScriptedAI ai;
        // GuestTurn replaces the whole rating table, so the row's own indigo rating has to be
        // written after it.
        Player* seat = GuestTurn(t, ai, c.guests);
        // Rated as a guest seat, the indigo plantation is still worth a guest.
        ai.plantationSlot[{PlantationIndigo, 0}] = c.indigoRating;
        // ASSERT ends the test here, since the checks below mean nothing if the seat may not use
        // its Guesthouse.
        ASSERT_TRUE(t.game->CanUseGuesthouse(seat));
        ai.DecideColonists(1, nullptr);
        EXPECT_EQ(seat->CountOccupiedPlantations(PlantationCorn), c.corn ? 1 : 0);
        EXPECT_EQ(seat->CountOccupiedPlantations(PlantationIndigo), c.indigo ? 1 : 0);
        EXPECT_EQ(seat->CountOccupiedPlantations(PlantationSugar), 0);
        EXPECT_EQ(seat->GetBuildingColonists(Guesthouse), 0);
        EXPECT_EQ(seat->townColonists, 0);
    }
}

TEST(AIColonistsTest, GuestModeIsIdleInTheMayorPhaseOrWithoutGuests)
{
    AITestGame t(3);
    ScriptedAI ai;
    GuestTurn(t, ai, 1);
    // Overwrites the builder phase from GuestTurn. A guest and a worthwhile place are both still
    // there, so the phase alone must hold the guest back.
    t.game->phase = RoleMayor;
    std::vector<int64_t> before = Snapshot(*t.game);
    ai.DecideColonists(1, nullptr);
    EXPECT_EQ(Snapshot(*t.game), before);

    AITestGame u(3);
    GuestTurn(u, ai, 0);
    // Guest mode must not place this colonist, although the corn at 0.4 stands empty. The snapshot
    // follows the change, so the change itself is not taken for a move.
    u.Seat(0)->townColonists = 1;
    before = Snapshot(*u.game);
    ai.DecideColonists(1, nullptr);
    EXPECT_EQ(Snapshot(*u.game), before);
}

// The higher score comes first, and equal scores compare false both ways, as the standard
// library's sorts demand. A comparison that answered true for equals, as >= would, makes such a
// sort undefined.
TEST(AIColonistsTest, CandidatesCompareAsAStrictWeakOrdering)
{
    Plantation plantation(PlantationCorn);
    CPlantationCandidate a(0, &plantation, 0);
    CPlantationCandidate b(1, &plantation, 1);
    a.score = 0.5f;
    b.score = 0.5f;
    EXPECT_FALSE(CompareCandidatesByScore(&a, &b));
    EXPECT_FALSE(CompareCandidatesByScore(&b, &a));
    b.score = 0.25f;
    EXPECT_TRUE(CompareCandidatesByScore(&a, &b));
    EXPECT_FALSE(CompareCandidatesByScore(&b, &a));
}

TEST(AIColonistsTest, CandidatesDescribeTheirPlaces)
{
    const std::unique_ptr<Building> plant(Building::Create(LargeIndigoPlant));
    // One count serves the whole building and its seats fill from index 0: with one colonist, seat
    // 0 is manned and seat 1 is empty.
    plant->colonists = 1;
    CBuildingCandidate seat0(3, plant.get(), 0);
    CBuildingCandidate seat1(3, plant.get(), 1);
    // Set by hand, as no rating runs here. The description joins the building's name, the seat
    // index and this text; the 3 given to the constructor does not appear.
    seat1.gradeText = "Good";
    EXPECT_FALSE(seat0.IsEmpty());
    EXPECT_TRUE(seat1.IsEmpty());
    EXPECT_STREQ(seat1.Describe(), "LargeIndigoPlant [1](Good)");
    EXPECT_TRUE(seat1.IsProducer());

    Plantation indigo(PlantationIndigo);
    Plantation corn(PlantationCorn);
    CPlantationCandidate indigoPlace(0, &indigo, 0);
    CPlantationCandidate cornPlace(1, &corn, 0);
    EXPECT_TRUE(seat1.Matches(indigoPlace));
    EXPECT_TRUE(indigoPlace.Matches(seat1));
    EXPECT_FALSE(cornPlace.Matches(seat1));
    EXPECT_FALSE(cornPlace.IsProducer());
    EXPECT_STREQ(indigoPlace.Describe(), "");
}
} // namespace
