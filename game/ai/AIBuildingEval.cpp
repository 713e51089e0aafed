/*
 * Rates a purchase by running a list of criteria, each of which may cast a grade into a rating
 * sheet whose average is the result. RateBuildingOn selects the list, gathers the seat's situation
 * once in a BuildingFacts and passes each rule a BuildingVote that ties the facts to the sheet. A
 * rule that casts no grade leaves the average alone, and a rule that ends the vote keeps the later
 * rows from running. The shared rules and the list for buying nothing are defined here.
 */
#include "game/ai/AIBuildingEval.h"

#include <iterator>

#include "game/rules/Game.h"

// The game and the seat are held by reference, while the stage and the production figures are
// worked out here and stay fixed, so an object is only good for the state it was built in.
BuildingFacts::BuildingFacts(CAIPlayer& ai, int id)
    : ai(ai), game(RatedGame()), seat(RatedSeat()), id(id),
      stage(ai.AssessCriterion(aicrit::Stage, 0)), producedTypes(0), largestProduction(0),
      totalProduction(0)
{
    ai.CountProducibleGoods(producedTypes, largestProduction);
    // The sum relies on the goods from corn to coffee having consecutive values.
    for (int good = GoodCorn; good <= GoodCoffee; ++good)
    {
        totalProduction += seat.GetProduction(good);
    }
}

bool BuildingFacts::Owns(int building) const
{
    return seat.FindBuilding(building) != nullptr;
}

bool BuildingFacts::Staffed(int building) const
{
    return seat.GetBuildingColonists(building) != 0;
}

// The type indexes the supply directly, so the -1 that stands for buying nothing must not be
// passed.
bool BuildingFacts::Available(int building) const
{
    return game.buildingSupply[building] > 0;
}

int BuildingFacts::Plantations(int type) const
{
    return seat.CountPlantations(type);
}

int BuildingFacts::Occupied(int type) const
{
    return seat.CountOccupiedPlantations(type);
}

int BuildingFacts::Production(int good) const
{
    return seat.GetProduction(good);
}

int BuildingFacts::BuildingCount() const
{
    return seat.GetBuildingCount();
}

int BuildingFacts::UsedSpaces() const
{
    return seat.GetUsedCitySpaces();
}

int BuildingFacts::Players() const
{
    return game.playerCount;
}

bool BuildingFacts::LastRound() const
{
    return game.lastRound != 0;
}

int BuildingFacts::Level(int criterion, int argument) const
{
    return ai.AssessCriterion(criterion, argument);
}

// From five buildings on there is no vote at all, which differs from a neutral grade: that would
// still pull the average.
void BuildingsRule(BuildingVote& v)
{
    const int bq = v.f.BuildingCount();
    if (bq < 5)
    {
        v.Grade(bq < 3 ? VeryBad : Bad, bq);
    }
}

// The grade is computed from the player count: 3 players give 1, 4 give 2 and 5 give 3, so the
// rule depends on the numeric order of the grades.
void PlayaQtyRule(BuildingVote& v)
{
    v.Grade(ClampGrade(v.f.Players() - 2), v.f.Players());
}

void IsAboutToEndRule(BuildingVote& v)
{
    if (v.f.Level(aicrit::IsAboutToEnd) == Hi)
    {
        v.Grade(VeryBad);
    }
}

void CornPlantationsRule(BuildingVote& v)
{
    const int q = v.f.Plantations(PlantationCorn);
    if (q > 1)
    {
        v.Grade(VeryGood, q);
    }
}

void WharfUnionHallRule(BuildingVote& v)
{
    const bool wharf = v.f.Owns(Wharf);
    const bool smallWharf = v.f.Owns(SmallWharf);
    const bool unionHall = v.f.Owns(UnionHall);
    if (wharf || smallWharf || unionHall)
    {
        v.Grade(VeryGood, Flag(wharf), Flag(smallWharf), Flag(unionHall));
    }
}

// Unlike the rule above, this one votes in every case, so it always weighs in the average.
void WarehouseForWharfRule(BuildingVote& v)
{
    const bool small = v.f.Owns(SmallWarehouse);
    const bool large = v.f.Owns(LargeWarehouse);
    const bool store = v.f.Owns(Storehouse);
    v.Grade(small || large || store ? VeryGood : Good, Flag(small), Flag(large), Flag(store));
}

void ProductionBarrelsRule(BuildingVote& v)
{
    // Grades by the summed production 0, 1, 2 to 3, 4 to 5 and 6 or more.
    static constexpr int grades[] = {VeryBad, Bad, Indifferent, Indifferent, Good, Good};
    // The table covers sums 0 to 5 only, so the test for 6 has to come before the lookup: 3
    // barrels read Indifferent, 7 never reach the table. The sum must not be negative.
    const int barrels = v.f.totalProduction;
    v.Grade(barrels >= 6 ? VeryGood : grades[barrels], barrels);
}

void ConstantBadRule(BuildingVote& v)
{
    v.Grade(Bad);
}

void ConstantIndifferentRule(BuildingVote& v)
{
    v.Grade(Indifferent);
}

namespace
{
// Doubloons plus occupied quarries plus forests a seat needs to buy its first tobacco storage or
// coffee roaster next turn.
constexpr int TOBACCO_SAVINGS = 4;
constexpr int COFFEE_SAVINGS = 5;

// Buying nothing: bad unless the seat is one step short of its first tobacco storage or coffee
// roaster, and the worst choice in the last round.
const BuildingCriterion NoBuildingCriteria[] = {
    {"LastRound",
     [](BuildingVote& v)
     {
         // This row has to stay first. Ending the vote here keeps the two constant grades out, so
         // VeryBad is the only grade in the average.
         if (v.f.LastRound())
         {
             v.Grade(VeryBad);
             v.End();
         }
     }},
    {"Indifferent", ConstantIndifferentRule},
    {"Bad", ConstantBadRule},
    {"HVGSavings(%s)",
     [](BuildingVote& v)
     {
         // Either building, once owned, means the saving has served its purpose, and only the
         // constant grades count.
         if (v.f.Owns(TobaccoStorage) || v.f.Owns(CoffeeRoaster))
         {
             return;
         }
         const int tobacco = v.f.Plantations(PlantationTobacco);
         const int coffee = v.f.Plantations(PlantationCoffee);
         const int savings = v.f.seat.doubloons + v.f.Occupied(PlantationQuarry) +
                             v.f.Plantations(PlantationForest);
         // Exactly one of the two crops must be planted, and the savings must match exactly. With
         // tobacco and no coffee, 2 doubloons, 1 occupied quarry and 1 forest make 4 and earn the
         // grade; 5 would not.
         if ((tobacco > 0 && coffee == 0 && savings == TOBACCO_SAVINGS) ||
             (tobacco == 0 && coffee > 0 && savings == COFFEE_SAVINGS))
         {
             v.Grade(VeryGood, tobacco > 0 ? "TobaccoStorage" : "CoffeeRoaster");
         }
     }},
};
} // namespace

// The caller supplies the sheet and can read the votes from it afterwards. An id of -1 keeps the
// list for buying nothing; any other id replaces it.
float RateBuildingOn(CAIPlayer& ai, int id, AIRatingSheet& sheet)
{
    // The rating reads none of the seats' score fields, so it leaves them as they are rather than
    // refreshing them in the live game.
    BuildingCriteria criteria{NoBuildingCriteria, static_cast<int>(std::size(NoBuildingCriteria))};
    if (id != -1)
    {
        criteria = GetBuildingTypeCriteria(id);
    }
    // An id without a list rates 0 before any facts are gathered or votes cast.
    if (criteria.count == 0)
    {
        return 0.0f;
    }
    const BuildingFacts facts(ai, id);
    BuildingVote vote(facts, sheet);
    for (int i = 0; i < criteria.count && !vote.Ended(); ++i)
    {
        // The text must be set before the rule runs, because Grade passes it to the sheet with the
        // vote.
        vote.Begin(criteria.rows[i].text);
        criteria.rows[i].rule(vote);
    }
    return sheet.Average();
}

float CAIPlayer::RateBuilding(int buildingId)
{
    // A new sheet for each call keeps the votes of one building out of the average of the next.
    AIRatingSheet sheet(tracer);
    return RateBuildingOn(*this, buildingId, sheet);
}
