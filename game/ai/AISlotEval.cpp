/*
 * Rates how much a single colonist place deserves a colonist, as the average of graded votes in a
 * sheet. RatePlantationSlotOn covers plantations and quarries, RateBuildingSlotOn the seats of
 * buildings. The two are linked: a crop place that a production building can serve takes over the
 * score of a seat in that building, obtained through CAIPlayer::RateBuildingSlot with a sheet of
 * its own. Game and seat come from RatedGame and RatedSeat and not from parameters, so the ratings
 * are always for the seat those return.
 */
#include "game/ai/AISlotEval.h"

#include <algorithm>

#include "game/rules/Game.h"

namespace
{
// Ownership alone counts, with or without colonists in the building, since the places being rated
// may still be empty.
bool Owns(const Player& seat, int building)
{
    return seat.FindBuilding(building) != nullptr;
}

// The production building whose places a crop plantation mirrors: the result is the rating of
// that building seat, traced with the grade its score maps to.
float TakeBuildingSlot(CAIPlayer& ai, AIRatingSheet& sheet, int building, int slot,
                       const char* text)
{
    // The building's score is returned unchanged, so votes already in `sheet`, such as
    // AtLeastOneWithFactory, have no part in it.
    const float score = ai.RateBuildingSlot(building, slot);
    sheet.TraceOnly(ai.GradeFromScore(score), text);
    return score;
}

// Places of the tobacco storage and the coffee roaster.
constexpr int TOBACCO_PLACES = 3;
constexpr int COFFEE_PLACES = 2;
// Seats of a large indigo plant or sugar mill.
constexpr int LARGE_PLANT_PLACES = 3;

// `position` is how many plantations of the type come before this one, and it is matched against
// the places of the owned production buildings. While a place is left, the rating is that of the
// building seat; beyond that the plantation has nothing to process its crop.
float RateCropSlot(CAIPlayer& ai, const Player& seat, int type, int position, AIRatingSheet& sheet)
{
    if (type == PlantationIndigo || type == PlantationSugar)
    {
        const bool indigo = type == PlantationIndigo;
        const int large = indigo ? LargeIndigoPlant : LargeSugarMill;
        const int small = indigo ? SmallIndigoPlant : SmallSugarMill;
        // The large building serves positions 0 to 2, and a small one beside it adds position 3.
        // That fourth place is rated like the large building's last seat, as min(3, 2) = 2.
        if (Owns(seat, large) && (position < LARGE_PLANT_PLACES ||
                                  (Owns(seat, small) && position == LARGE_PLANT_PLACES)))
        {
            return TakeBuildingSlot(ai, sheet, large, std::min(position, LARGE_PLANT_PLACES - 1),
                                    "EqualToLBldg");
        }
        // Without the large building the small one serves a single plantation, so position 1
        // already falls through to NoBuilding.
        if (Owns(seat, small) && position == 0)
        {
            return TakeBuildingSlot(ai, sheet, small, 0, "EqualToSBldg");
        }
    }
    else
    {
        // Everything that is not tobacco is treated as coffee here, so the caller must pass only
        // the four processed crops.
        const bool tobacco = type == PlantationTobacco;
        const int building = tobacco ? TobaccoStorage : CoffeeRoaster;
        if (Owns(seat, building) && position < (tobacco ? TOBACCO_PLACES : COFFEE_PLACES))
        {
            return TakeBuildingSlot(ai, sheet, building, position, "EqualToBldg");
        }
    }
    // Also reached when the building is owned but the plantations before this one take up its
    // places, for example the third coffee plantation (position 2) with a roaster of two places.
    sheet.Vote(VeryBad, "NoBuilding");
    return sheet.Average();
}

// Corn needs no production building, so unlike the other crops it has no ownership test and no
// NoBuilding result.
void RateCornSlot(CAIPlayer& ai, const Player& seat, int position, int stage, AIRatingSheet& sheet)
{
    const bool smallWharf = Owns(seat, SmallWharf);
    const bool wharf = Owns(seat, Wharf);
    if (smallWharf || wharf)
    {
        // One vote even when both wharves are owned; the flags only show in the text.
        sheet.Vote(VeryGood, "Wharves(SWf%c,Wf%c)", Flag(smallWharf), Flag(wharf));
    }
    const bool small = Owns(seat, SmallWarehouse);
    const bool large = Owns(seat, LargeWarehouse);
    if (stage != Lo && (small || large))
    {
        sheet.Vote(VeryGood, "Warehouses(SW%c,LW%c)", Flag(small), Flag(large));
    }
    if (position == 0)
    {
        sheet.Vote(VeryGood, "PositionFirst");
    }
    else
    {
        // The two votes together average halfway between Good and VeryGood, a step that a single
        // grade cannot express.
        sheet.Vote(VeryGood, "PositionVG");
        sheet.Vote(Good, "PositionG");
    }
    int pairKinds = 0;
    ai.CountProductionPairs(pairKinds, nullptr);
    // Zero means that no production pair was counted yet.
    if (pairKinds == 0)
    {
        sheet.Vote(VeryGood, "OnlyType");
    }
    else
    {
        sheet.Vote(stage != Lo ? VeryGood : Indifferent, "Stage(%s)", LevelName(stage));
    }
}

void RateQuarrySlot(const Player& seat, int position, int stage, AIRatingSheet& sheet)
{
    // Grades by the quarry's position (first, second, later) outside stage Hi and at it.
    static constexpr int early[] = {VeryGood, Good, Indifferent};
    // Each entry is one grade below its counterpart in `early`.
    static constexpr int late[] = {Good, Indifferent, Bad};
    // The third column serves every later quarry: position 4 uses row 2, Indifferent before stage
    // Hi and Bad at it.
    const int row = std::min(position, 2);
    sheet.Vote(stage == Hi ? late[row] : early[row], "StagePos(stage=%s,pos=%d)", LevelName(stage),
               position);
    if (position == 0 && Owns(seat, LargeMarket))
    {
        // Several votes give the first quarry beside a Large Market more weight against the stage
        // vote than one vote could.
        sheet.Vote(VeryGood, "LMBalanceVG1");
        sheet.Vote(VeryGood, "LMBalanceVG2");
        sheet.Vote(Good, "LMBalanceG");
    }
}
} // namespace

float RatePlantationSlotOn(CAIPlayer& ai, int type, int position, AIRatingSheet& sheet)
{
    const Player& seat = RatedSeat();
    const int stage = ai.AssessCriterion(aicrit::Stage, 0);
    // Applies to the first plantation of a crop that can be processed; corn passes without a
    // building. The range test keeps quarries and other plantation types out of
    // HasProcessingBuilding.
    if (position == 0 && type >= PlantationCorn && type <= PlantationCoffee &&
        Owns(seat, Factory) &&
        (type == PlantationCorn || ai.HasProcessingBuilding(&RatedSeat(), type) != 0))
    {
        sheet.Vote(VeryGood, "AtLeastOneWithFactory");
    }
    switch (type)
    {
    case PlantationCorn:
        RateCornSlot(ai, seat, position, stage, sheet);
        break;
    case PlantationIndigo:
    case PlantationSugar:
    case PlantationTobacco:
    case PlantationCoffee:
        // Returned directly, because the result may be a building's score and not the average of
        // this sheet.
        return RateCropSlot(ai, seat, type, position, sheet);
    case PlantationQuarry:
        RateQuarrySlot(seat, position, stage, sheet);
        break;
    default:
        break;
    }
    return sheet.Average();
}

namespace
{
// Grades of the building places that the last round alone decides; NO_GRADE where it does not.
constexpr int NO_GRADE = -1;
// Indexed by building id, so the order has to follow the ids. A new id needs an entry of its own:
// one left out at the end would be filled with 0, which differs from NO_GRADE and would be voted
// as a grade.
constexpr int LastRoundGrade[BUILDING_COUNT] = {
    NO_GRADE,    NO_GRADE,    NO_GRADE, NO_GRADE, NO_GRADE, NO_GRADE, // production
    NO_GRADE,    NO_GRADE,    NO_GRADE, NO_GRADE, NO_GRADE, NO_GRADE, // markets to hospice
    NO_GRADE,                                                         // University
    Indifferent,                                                      // Factory
    Indifferent, Indifferent,                                         // warehouses
    NO_GRADE,    NO_GRADE,                                            // Harbour, Wharf
    NO_GRADE,    NO_GRADE,    NO_GRADE, NO_GRADE, NO_GRADE,           // large buildings
    Indifferent,                                                      // Aqueduct
    NO_GRADE,    NO_GRADE,                                            // ForestHouse, BlackMarket
    Indifferent,                                                      // Storehouse
    VeryBad,                                                          // Guesthouse
    Good,                                                             // Church
    Indifferent,                                                      // TradingPost
    NO_GRADE,    NO_GRADE,    NO_GRADE,                               // SmallWharf to Library
    Indifferent,                                                      // SpecialtyFactory
    NO_GRADE,    NO_GRADE,    NO_GRADE,                               // UnionHall to Statue
};

// The opponents' summed production of a good.
int OpponentProduction(const Game& game, int good)
{
    int sum = 0;
    for (int i = 0; i < game.playerCount; ++i)
    {
        sum += i != game.actingPlayer ? game.GetPlayer(i)->GetProduction(good) : 0;
    }
    return sum;
}

// "Position(pos=%d,pq=%d)": a production seat without a plantation to work for is worthless.
bool RatePosition(const Player& seat, int crop, int slot, AIRatingSheet& sheet)
{
    const int pq = seat.CountPlantations(crop);
    // With two plantations, seats 0 and 1 are graded, each later one a step lower, and seat 2 gets
    // VeryBad. The false result tells the caller to stop, so that VeryBad is not softened by
    // further votes.
    if (slot < pq)
    {
        sheet.Vote(ClampGrade(5 - slot), "Position(pos=%d,pq=%d)", slot, pq);
        return true;
    }
    sheet.Vote(VeryBad, "Position(pos=%d,pq=%d)", slot, pq);
    return false;
}

void RateMarketSlot(CAIPlayer& ai, const Player& seat, int id, AIRatingSheet& sheet)
{
    int kinds = 0;
    int largest = 0;
    ai.CountProducibleGoods(kinds, largest);
    const int colonists = seat.CountColonists();
    const bool corn = seat.CountPlantations(PlantationCorn) > 0;
    // Nothing is producible as things stand, so this looks at what the colonists could achieve.
    // Three or more may man a full production pair, exactly two suffice only for corn beside the
    // market, and with fewer `kinds` stays 0.
    if (kinds == 0)
    {
        if (colonists > 2)
        {
            ai.CountProductionPairs(kinds, nullptr);
        }
        else if (colonists == 2)
        {
            kinds = corn ? 1 : 0;
        }
    }
    // The market itself takes a colonist. Corn then needs one more, and another good needs one on
    // the plantation and one in the building, hence 2 and 3. A seat with one corn plantation and a
    // single colonist drops to no production.
    if (kinds == 1 && colonists < (corn ? 2 : 3))
    {
        kinds = 0;
    }
    if (kinds == 0)
    {
        sheet.Vote(VeryBad, "NoProduction");
        return;
    }
    if (ai.AssessCriterion(aicrit::MoneyNeed, 0) == Lo)
    {
        sheet.Vote(Bad, "LoMoneyNeed");
    }
    // Fewer kinds rate higher: one kind gives 6 - 1 = 5, three give 3, before clamping.
    sheet.Vote(ClampGrade(6 - kinds), "Produced types(types=%d)", kinds);
    sheet.Vote(id == SmallMarket ? Good : VeryGood, "Size");
}

void RateProductionSlot(CAIPlayer& ai, const Game& game, const Player& seat, int id, int slot,
                        AIRatingSheet& sheet)
{
    // Relies on the id order: of the six ids the caller passes, the indigo and sugar buildings
    // come up to LargeSugarMill, and the tobacco and coffee buildings after it.
    if (id <= LargeSugarMill)
    {
        const bool indigo = id == SmallIndigoPlant || id == LargeIndigoPlant;
        if (!RatePosition(seat, indigo ? PlantationIndigo : PlantationSugar, slot, sheet))
        {
            return;
        }
        const int iq = OpponentProduction(game, GoodIndigo);
        const int sq = OpponentProduction(game, GoodSugar);
        // Favours the good that the opponents produce less of. With iq 3 and sq 4, indigo seats
        // get VeryGood and sugar seats Good; on a tie sugar is favoured.
        const bool favoured = indigo ? iq < sq : iq >= sq;
        sheet.Vote(favoured ? VeryGood : Good, "Sugar/IndigoDiff(iq=%d,sq=%d)", iq, sq);
        if (Owns(seat, TobaccoStorage) || Owns(seat, CoffeeRoaster))
        {
            sheet.Vote(Good, "IsNonHVG");
        }
        if (slot == 0)
        {
            sheet.Vote(VeryGood, "FirstPair");
        }
        return;
    }
    const bool tobacco = id == TobaccoStorage;
    if (!RatePosition(seat, tobacco ? PlantationTobacco : PlantationCoffee, slot, sheet))
    {
        return;
    }
    const int tq = OpponentProduction(game, GoodTobacco);
    const int cq = OpponentProduction(game, GoodCoffee);
    // The same comparison for the dearer goods, with a tie going to coffee.
    const bool favoured = tobacco ? tq < cq : tq >= cq;
    sheet.Vote(favoured ? VeryGood : Good, "Coffee/TobaccoDiff(tq=%d,cq=%d)", tq, cq);
    const int moneyNeed = ai.AssessCriterion(aicrit::MoneyNeed, 0);
    // The first seat is VeryGood whatever the need. For the second and third the money need is
    // added to the grade as a number, so changing the values of the levels would change these
    // grades too.
    int grade = VeryGood;
    if (slot == 1)
    {
        grade = ClampGrade(Good + moneyNeed);
    }
    else if (slot == 2)
    {
        grade = ClampGrade(Indifferent + moneyNeed);
    }
    sheet.Vote(grade, "Money");
    sheet.Vote(VeryGood, "IsHVG");
}
} // namespace

float RateBuildingSlotOn(CAIPlayer& ai, int id, int slot, AIRatingSheet& sheet)
{
    const Game& game = RatedGame();
    const Player& seat = RatedSeat();
    const int stage = ai.AssessCriterion(aicrit::Stage, 0);
    const bool lastRound = game.lastRound != 0;
    // Must come before the switch: an entry in the table replaces the usual votes altogether.
    // IsBuildingId is tested first so that the table is not read with an invalid id.
    if (lastRound && IsBuildingId(id) && LastRoundGrade[id] != NO_GRADE)
    {
        sheet.Vote(LastRoundGrade[id], "LastRound");
        return sheet.Average();
    }
    switch (id)
    {
    case SmallIndigoPlant:
    case SmallSugarMill:
    case LargeIndigoPlant:
    case LargeSugarMill:
    case TobaccoStorage:
    case CoffeeRoaster:
        RateProductionSlot(ai, game, seat, id, slot, sheet);
        break;
    case SmallMarket:
    case LargeMarket:
        RateMarketSlot(ai, seat, id, sheet);
        break;
    case Office:
    {
        const int need = ai.AssessCriterion(aicrit::MoneyNeed, 0);
        const int supply = ai.AssessCriterion(aicrit::ProductionSupply, GoodCorn);
        // The supply is that of corn; the two levels are merged into one grade, so the Office has
        // a single vote.
        sheet.Vote(ai.CombineLevelsSum(need, supply), "MoneyNeed/ProductionPotential(mn=%s,pp=%s)",
                   LevelName(need), LevelName(supply));
        break;
    }
    case Hacienda:
    {
        const int q = seat.GetPlantationCount();
        // Up to 6 plantations give VeryGood, 7 or 8 Good, 9 or more Bad.
        sheet.Vote(q <= 6 ? VeryGood : (q <= 8 ? Good : Bad), "Plantations(q=%d)", q);
        break;
    }
    case ConstructionHut:
    {
        static constexpr int grades[] = {VeryGood, Good, Indifferent};
        const int q = seat.CountPlantations(PlantationQuarry);
        // Three or more quarries are caught before the lookup, which has entries for 0 to 2 only.
        sheet.Vote(q >= 3 ? VeryBad : grades[q], "Quarries(q=%d)", q);
        break;
    }
    case Hospice:
    {
        const int pq = seat.GetPlantationCount();
        const int qq = seat.CountPlantations(PlantationQuarry);
        // Bad needs both limits at once: 2 quarries with 7 plantations still give Good.
        sheet.Vote(qq >= 2 && pq >= 8 ? Bad : Good, "Plantations(pq=%d,qq=%d)", pq, qq);
        break;
    }
    case University:
        sheet.Vote(stage == Hi ? Bad : Good, "Stage(%s)", LevelName(stage));
        break;
    case Factory:
    {
        int kinds = 0;
        int largest = 0;
        ai.CountProducibleGoods(kinds, largest);
        sheet.Vote(ClampGrade(Indifferent + kinds), "ProdTypes(types=%d)", kinds);
        // This fixed vote halves the effect of the number of kinds on the Factory's average.
        sheet.Vote(Good, "AlwaysGood");
        break;
    }
    case SmallWarehouse:
    case LargeWarehouse:
    {
        int kinds = 0;
        int largest = 0;
        ai.CountProducibleGoods(kinds, largest);
        // Both votes start from Indifferent, so a seat that produces nothing gets no lift from
        // either, while more kinds or one big crop raise the grade.
        sheet.Vote(ClampGrade(Indifferent + kinds), "ProducedTypes(types=%d)", kinds);
        sheet.Vote(ClampGrade(Indifferent + largest), "MaxProduction(max=%d)", largest);
        const bool wharf = Owns(seat, Wharf);
        const bool smallWharf = Owns(seat, SmallWharf);
        sheet.Vote(wharf || smallWharf ? VeryGood : Good, "Wharf(Wf%c,SWf%c)", Flag(wharf),
                   Flag(smallWharf));
        break;
    }
    case Harbour:
    case Wharf:
    case BlackMarket:
    case SmallWharf:
    case Lighthouse:
    case Library:
    case UnionHall:
        sheet.Vote(VeryGood, "AlwaysVeryGood");
        break;
    case Aqueduct:
    case Storehouse:
    case TradingPost:
    case Church:
        // These four have entries in LastRoundGrade, so this vote counts only before the last
        // round.
        sheet.Vote(VeryGood, "AlwaysVeryGood");
        break;
    case Guesthouse:
        sheet.Vote(slot == 0 ? Indifferent : Bad, "Position(pos=%d)", slot);
        break;
    case GuildHall:
    case Residence:
    case Fortress:
    case CustomsHouse:
    case CityHall:
    case Cloister:
        // The table has NO_GRADE for these, so they reach this line in the last round too, where
        // manning them is worth most. Before that they are VeryBad until stage Hi.
        sheet.Vote(lastRound ? VeryGood : (stage == Hi ? Good : VeryBad), "Stage(%s)",
                   LevelName(stage));
        break;
    // Leaves with the score of another rating; this sheet stays without votes.
    case ForestHouse:
        // A colonist in the Forest House is worth what taking a forest is worth.
        return ai.RatePlantation(PlantationForest);
    case SpecialtyFactory:
    {
        int max = 0;
        // Starts at indigo, so corn is left out of the maximum.
        for (int good = GoodIndigo; good <= GoodCoffee; ++good)
        {
            max = std::max(max, seat.GetProduction(good));
        }
        sheet.Vote(ClampGrade(Indifferent + max), "MaxProductionExceptCorn(max=%d)", max);
        break;
    }
    default:
        break;
    }
    return sheet.Average();
}

float CAIPlayer::RatePlantationSlot(int plantationType, int ordinal)
{
    AIRatingSheet sheet(tracer);
    return RatePlantationSlotOn(*this, plantationType, ordinal, sheet);
}

// Opens a fresh sheet for each call, which keeps the building's votes apart when TakeBuildingSlot
// calls this while a plantation's sheet is still being filled.
float CAIPlayer::RateBuildingSlot(int buildingId, int seatIndex)
{
    AIRatingSheet sheet(tracer);
    return RateBuildingSlotOn(*this, buildingId, seatIndex, sheet);
}
