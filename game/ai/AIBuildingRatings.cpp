// The criteria lists of the 37 building types, in evaluation order. Each row names its criterion
// by its trace text; the rule reads the facts of the rating and votes when the criterion applies.
#include <algorithm>
#include <iterator>

#include "game/ai/AIBuildingEval.h"
#include "game/rules/Game.h"

namespace
{
bool OwnsAny(const BuildingFacts& f, int a, int b)
{
    return f.Owns(a) || f.Owns(b);
}

// Production buildings. Each pair shares one list, told apart by these constants.
struct ProductionBuilding
{
    // Plantation type whose count on the seat drives the production grades.
    int crop;
    // For indigo and sugar this is the other size of the same building; for tobacco storage and
    // coffee roaster it is the other one of those two.
    int partner;
    // Tobacco storage and coffee roaster only: the other high-value crop and the capacity.
    int otherCrop;
    // Compared with the previous seat's plantations of the crop in OtherHVGCompetition. The indigo
    // and sugar rows carry 0 because their lists do not read it.
    int capacity;
};

// Must be called with one of the six production ids. Any other id falls into the default and
// quietly gets the coffee roaster's facts, so the lists that call it may be attached to production
// buildings alone.
ProductionBuilding ProductionOf(int id)
{
    switch (id)
    {
    case SmallIndigoPlant:
        return {PlantationIndigo, LargeIndigoPlant, -1, 0};
    case SmallSugarMill:
        return {PlantationSugar, LargeSugarMill, -1, 0};
    case LargeIndigoPlant:
        return {PlantationIndigo, SmallIndigoPlant, -1, 0};
    case LargeSugarMill:
        return {PlantationSugar, SmallSugarMill, -1, 0};
    case TobaccoStorage:
        return {PlantationTobacco, CoffeeRoaster, PlantationCoffee, 3};
    default:
        return {PlantationCoffee, TobaccoStorage, PlantationTobacco, 2};
    }
}

// One vote decides the whole list. The tests run from strongest to weakest: owning the large
// building first, then the number of plantations, then whether the large building can still be
// had.
const BuildingCriterion SmallProductionCriteria[] = {
    {"ProductionNeed(pq=%d,%s,%s,%s)",
     [](BuildingVote& v)
     {
         const ProductionBuilding b = ProductionOf(v.f.id);
         const int pq = v.f.Plantations(b.crop);
         const bool hasLarge = v.f.Owns(b.partner);
         const bool availLarge = v.f.Available(b.partner);
         const bool canPurchase = v.f.game.CanBuildType(b.partner) != 0;
         int grade;
         // Owning the large building settles the matter before the other facts count. Even four
         // plantations lift the grade no further than from VeryBad to Bad.
         if (hasLarge)
         {
             grade = pq > 3 ? Bad : VeryBad;
         }
         else if (pq == 0)
         {
             grade = Bad;
         }
         else if (pq == 1)
         {
             // VeryGood needs both conditions: stage Lo and a large building that cannot be bought
             // now. One plantation in a later stage gives Good even when the large building is out
             // of reach.
             grade = canPurchase || v.f.stage != Lo ? Good : VeryGood;
         }
         else
         {
             // Two or more plantations. Here availability counts, not the ability to buy: a large
             // building that is available but not purchasable still gives Bad.
             grade = availLarge ? Bad : Good;
         }
         v.Grade(grade, pq, hasLarge ? "HasLarge" : "NoLarge",
                 availLarge ? "AvailLarge" : "NotAvailLarge",
                 canPurchase ? "CanPurchaseLarge" : "CannotPurchaseLarge");
     }},
};

// The first and last rows vote in every case, while LateGuildHall votes just for a GuildHall owner
// in stage Hi. A change to one row therefore shifts a result that the others share in.
const BuildingCriterion LargeProductionCriteria[] = {
    {"ProductionNeed(pq=%d,%s,%s%s)",
     [](BuildingVote& v)
     {
         const ProductionBuilding b = ProductionOf(v.f.id);
         const int pq = v.f.Plantations(b.crop);
         const bool hasSmall = v.f.Owns(b.partner);
         const bool first = v.f.UsedSpaces() == 0;
         // Grades by the crop's plantations with the small building owned, and without it.
         static constexpr int withSmall[] = {Indifferent, VeryBad, Bad, Good, VeryGood};
         // The last entry of each table stands for every higher count, so the index is capped at 4
         // and 2. With the small building owned, three plantations give Good and five read entry
         // 4, VeryGood; without it, two are enough for VeryGood.
         static constexpr int withoutSmall[] = {Indifferent, Good, VeryGood};
         int grade;
         // The first building of a seat skips both tables: one plantation of the crop is enough
         // for VeryGood.
         if (pq > 0 && first)
         {
             grade = VeryGood;
         }
         else if (pq > 0 && hasSmall)
         {
             grade = withSmall[pq < 4 ? pq : 4];
         }
         else
         {
             // Also reached with no plantations while the small building is owned. Both tables
             // start with Indifferent, so the choice of table makes no difference there.
             grade = withoutSmall[pq < 2 ? pq : 2];
         }
         v.Grade(grade, pq, hasSmall ? "HasSmall" : "NoSmall",
                 v.f.Available(b.partner) ? "AvailSmall" : "NotAvailSmall", first ? ",first" : "");
     }},
    {"LateGuildHall",
     [](BuildingVote& v)
     {
         if (v.f.Owns(GuildHall) && v.f.stage == Hi)
         {
             v.Grade(VeryGood);
         }
     }},
    {"HVGPlantations(tq=%d,cq=%d)",
     [](BuildingVote& v)
     {
         const int tq = v.f.Plantations(PlantationTobacco);
         const int cq = v.f.Plantations(PlantationCoffee);
         // The Indifferent case is a real vote, unlike the silence of LateGuildHall, so this row
         // takes part in the result even when tobacco or coffee is planted.
         v.Grade(tq == 0 && cq == 0 ? VeryGood : Indifferent, tq, cq);
     }},
};

// Shared by tobacco storage and coffee roaster. Rows that find nothing to say stay silent, and the
// first row can cut the list short, so it has to stay ahead of the others.
const BuildingCriterion HighValueProductionCriteria[] = {
    {"PlantationQty(pq=0,FirstRound)",
     [](BuildingVote& v)
     {
         if (v.f.Plantations(ProductionOf(v.f.id).crop) == 0 && v.f.game.round == 0)
         {
             v.Grade(VeryBad);
             // Without End the next row would add its own Bad for the same missing plantations,
             // and the rows on the other crop would dilute the verdict.
             v.End();
         }
     }},
    {"PlantationQty(pq=%d)",
     [](BuildingVote& v)
     {
         const int pq = v.f.Plantations(ProductionOf(v.f.id).crop);
         v.Grade(pq > 0 ? VeryGood : Bad, pq);
     }},
    {"OtherHVG(%s,altpq=%d)",
     [](BuildingVote& v)
     {
         const ProductionBuilding b = ProductionOf(v.f.id);
         const bool hasPartner = v.f.Owns(b.partner);
         const int altpq = v.f.Plantations(b.otherCrop);
         int grade = hasPartner ? Good : VeryGood;
         if (altpq > 0)
         {
             // Each plantation of the other crop costs one step on top of a fixed two. One such
             // plantation takes VeryGood down three steps; larger counts would leave the grade
             // range, hence the clamp.
             grade = ClampGrade(grade - 2 - altpq);
         }
         const char* partner = v.f.id == TobaccoStorage ? (hasPartner ? "HasCoffee" : "NoCoffee")
                                                        : (hasPartner ? "HasTobacco" : "NoTobacco");
         v.Grade(grade, partner, altpq);
     }},
    {"OtherHVGCompetition(ppq=%d%s)",
     [](BuildingVote& v)
     {
         const ProductionBuilding b = ProductionOf(v.f.id);
         const Player* previous = v.f.ai.GetPreviousSeat();
         const int ppq = previous->CountPlantations(b.crop);
         const bool prevBuilding = previous->FindBuilding(v.f.id) != nullptr;
         int grade;
         // The capacity is tested first. With ppq=2 the coffee roaster (capacity 2) stops here,
         // while tobacco storage (capacity 3) runs on to the last branch; both branches hold the
         // same grades, so the two must be changed together.
         if (ppq >= b.capacity)
         {
             grade = prevBuilding ? VeryBad : Bad;
         }
         else if (ppq == 0)
         {
             grade = prevBuilding ? Good : VeryGood;
         }
         else if (ppq == 1)
         {
             // One plantation at the previous seat is graded a step apart from none in either
             // case: without the building Indifferent instead of VeryGood, with it Bad instead of
             // Good.
             grade = prevBuilding ? Bad : Indifferent;
         }
         else
         {
             grade = prevBuilding ? VeryBad : Bad;
         }
         v.Grade(grade, ppq, prevBuilding ? ",PrevBuilding" : "");
     }},
    // The other high-value crop is planted but not this one, and its building can still be had:
    // this criterion votes without a text.
    {"",
     [](BuildingVote& v)
     {
         const ProductionBuilding b = ProductionOf(v.f.id);
         if (v.f.Available(b.partner) && v.f.Plantations(b.otherCrop) > 0 &&
             v.f.Plantations(b.crop) == 0)
         {
             // The row's text is empty, so there are no values to format and the vote goes through
             // Silent instead of Grade.
             v.Silent(VeryBad);
         }
     }},
    {"LateStage", LateStageRule<VeryBad>},
    {"SugarStrategy",
     [](BuildingVote& v)
     {
         // One vote whether the seat owns one of the two large plants or both.
         if (OwnsAny(v.f, LargeIndigoPlant, LargeSugarMill))
         {
             v.Grade(Bad);
         }
     }},
};

// After the stage vote there are two outcomes: OnlyCorn votes VeryGood and ends the list, or both
// remaining rows vote, one VeryGood and one Good. Those two rows test nothing themselves and rely
// on the End above them.
const BuildingCriterion SmallMarketCriteria[] = {
    {"Stage(%s)", StageRule<VeryGood, Indifferent, Bad>},
    {"Production(OnlyCorn)",
     [](BuildingVote& v)
     {
         if (v.f.Plantations(PlantationCorn) > 0)
         {
             int kinds = 0;
             // The count comes back through kinds. Corn plantations alone do not qualify: if
             // anything is counted here, this row stays silent and both rows below vote.
             v.f.ai.CountProductionPairs(kinds, nullptr);
             if (kinds == 0)
             {
                 v.Grade(VeryGood);
                 // The next two criteria apply only where this one does not.
                 v.End();
             }
         }
     }},
    {"Production(VeryGood)", [](BuildingVote& v) { v.Grade(VeryGood); }},
    {"Production(Good)", [](BuildingVote& v) { v.Grade(Good); }},
};

// The SugarStrategy row can end the list with a single VeryGood. Otherwise the two SmallMarket
// rows work as a pair: an owner gets one Bad, a seat without it gets Good and then a second vote
// on whether it is still available.
const BuildingCriterion LargeMarketCriteria[] = {
    {"SugarStrategy",
     [](BuildingVote& v)
     {
         // All three conditions are needed. In stage Hi, or with the money need at Lo, the large
         // plants have no effect and the ordinary rows decide.
         if (OwnsAny(v.f, LargeIndigoPlant, LargeSugarMill) && v.f.stage != Hi &&
             v.f.Level(aicrit::MoneyNeed) > Lo)
         {
             v.Grade(VeryGood);
             v.End();
         }
     }},
    {"RedundantFunctionality(SM%c)",
     [](BuildingVote& v)
     {
         const bool has = v.f.Owns(SmallMarket);
         v.Grade(has ? Bad : Good, Flag(has));
     }},
    {"AvailableAlternative(SM%c)",
     [](BuildingVote& v)
     {
         if (!v.f.Owns(SmallMarket))
         {
             const bool available = v.f.Available(SmallMarket);
             // With neither a SmallMarket owned nor one available, this row and the one before
             // both vote Good; if one is available, the votes are Good and Indifferent.
             v.Grade(available ? Indifferent : Good, Flag(available));
         }
     }},
    {"Production(types=%d,HVGPlant%c)",
     [](BuildingVote& v)
     {
         const bool hvg =
             v.f.Plantations(PlantationTobacco) > 0 || v.f.Plantations(PlantationCoffee) > 0;
         // Any tobacco or coffee plantation turns the grade to Bad, even with three produced
         // types. The test looks at plantations, whereas the Office list looks at production.
         v.Grade(v.f.producedTypes >= 2 && !hvg ? Good : Bad, v.f.producedTypes, Flag(hvg));
     }},
    {"IsAboutToEnd", IsAboutToEndRule},
};

// Rests on tobacco and coffee production. The first row ends the list when there is neither, so
// the competition row may assume that at least one of them is produced.
const BuildingCriterion OfficeCriteria[] = {
    {"NoTobNoCof",
     [](BuildingVote& v)
     {
         if (v.f.Production(GoodTobacco) == 0 && v.f.Production(GoodCoffee) == 0)
         {
             v.Grade(VeryBad);
             v.End();
         }
     }},
    {"HVGCompetition(Tob%c,Cof%c)",
     [](BuildingVote& v)
     {
         const Player* previous = v.f.ai.GetPreviousSeat();
         const bool tobacco =
             v.f.Production(GoodTobacco) > 0 && previous->GetProduction(GoodTobacco) > 0;
         const bool coffee =
             v.f.Production(GoodCoffee) > 0 && previous->GetProduction(GoodCoffee) > 0;
         // Goods shared with the previous seat raise the grade here, unlike in
         // OtherHVGCompetition. No shared good gives Bad, one gives a step more, both give two
         // steps more. This needs the grade constants to be consecutive.
         v.Grade(Bad + int(tobacco) + int(coffee), Flag(tobacco), Flag(coffee));
     }},
    {"LateStage", LateStageRule<Bad>},
};

const BuildingCriterion HaciendaCriteria[] = {
    {"First3Purchases(bq=%d)",
     [](BuildingVote& v)
     {
         const int bq = v.f.BuildingCount();
         // No vote below three buildings. The third brings Indifferent, the fourth and later ones
         // Bad.
         if (bq >= 3)
         {
             v.Grade(bq == 3 ? Indifferent : Bad, bq);
         }
     }},
    {"PlantationPrevalence(lev=%s)",
     [](BuildingVote& v)
     {
         const int level = v.f.Level(aicrit::PlantationPrevalence);
         // Every level takes one step off Indifferent. The result is not clamped, so the level
         // must not exceed the number of grades below Indifferent.
         v.Grade(Indifferent - level, LevelName(level));
     }},
    {"PlayaQty(pq=%d)", PlayaQtyRule},
};

// HasQuarry and NoQuarry exclude each other, so exactly one of them votes and neither is
// favourable. A better result has to come from the playa and hacienda rows.
const BuildingCriterion ConstructionHutCriteria[] = {
    {"HasQuarry",
     [](BuildingVote& v)
     {
         if (v.f.Plantations(PlantationQuarry) > 0)
         {
             v.Grade(VeryBad);
         }
     }},
    {"NoQuarry(cq=%d,tq=%d,cfq=%d)",
     [](BuildingVote& v)
     {
         if (v.f.Plantations(PlantationQuarry) == 0)
         {
             // The three counts go into the trace text and do not affect the grade. In this text
             // cq is corn and cfq is coffee, while in the Hospice and HVGPlantations texts cq is
             // coffee.
             v.Grade(Bad, v.f.Plantations(PlantationCorn), v.f.Plantations(PlantationTobacco),
                     v.f.Plantations(PlantationCoffee));
         }
     }},
    {"PlayaQty(pq=%d)", PlayaQtyRule},
    {"PrevHacienda",
     [](BuildingVote& v)
     {
         // Depends on the votes of the rows above, so moving this row changes its outcome. It
         // backs a rating that is not negative up to here and does not rescue a poor one.
         if (v.AverageSoFar() >= 0.0f &&
             v.f.ai.GetPreviousSeat()->FindBuilding(Hacienda) != nullptr)
         {
             v.Grade(Good);
         }
     }},
    {"LateStage", LateStageRule<VeryBad>},
};

const BuildingCriterion HospiceCriteria[] = {
    {"EarlyHospice(tq=%d,cq=%d,qq=%d)",
     [](BuildingVote& v)
     {
         const int tq = v.f.Plantations(PlantationTobacco);
         const int cq = v.f.Plantations(PlantationCoffee);
         const int qq = v.f.Plantations(PlantationQuarry);
         // Indifferent is the best this row gives, and it needs stage Lo with no tobacco, coffee
         // or quarry. A single quarry in the first stage already makes it Bad.
         v.Grade(v.f.stage == Lo && tq == 0 && cq == 0 && qq == 0 ? Indifferent : Bad, tq, cq, qq);
     }},
    {"PlayaQty(pq=%d)", PlayaQtyRule},
};

// Shared by University and ForestHouse, so a change here moves the rating of both.
const BuildingCriterion ConstantPairCriteria[] = {
    {"Bad", ConstantBadRule},
    {"Indifferent", ConstantIndifferentRule},
};

// Produced types argue for the building; the income and warehouse rows argue against it and stay
// silent when the seat owns nothing they look for.
const BuildingCriterion FactoryCriteria[] = {
    {"ProducedTypes(types=%d)",
     [](BuildingVote& v) { v.Grade(ClampGrade(v.f.producedTypes + 1), v.f.producedTypes); }},
    {"OtherIncome(LargeMarket%c,HVG%c)",
     [](BuildingVote& v)
     {
         const bool market = v.f.Owns(LargeMarket);
         const bool hvg = v.f.Production(GoodTobacco) > 0 || v.f.Production(GoodCoffee) > 0;
         if (market || hvg)
         {
             // Either source of income gives Bad, both together VeryBad. Income from tobacco or
             // coffee means production of the good, not just a plantation.
             v.Grade(market && hvg ? VeryBad : Bad, Flag(market), Flag(hvg));
         }
     }},
    {"Warehouse(SW%c,LW%c,SH%c)",
     [](BuildingVote& v)
     {
         const bool small = v.f.Owns(SmallWarehouse);
         const bool large = v.f.Owns(LargeWarehouse);
         const bool store = v.f.Owns(Storehouse);
         // One vote of Bad for any of the three; owning several is no worse than owning one.
         if (small || large || store)
         {
             v.Grade(Bad, Flag(small), Flag(large), Flag(store));
         }
     }},
    {"LateStage", LateStageRule<Bad>},
    {"IsAboutToEnd", IsAboutToEndRule},
};

const BuildingCriterion SmallWarehouseCriteria[] = {
    {"RedundantFunctionality(LW%c,SH%c)",
     [](BuildingVote& v)
     {
         const bool large = v.f.Owns(LargeWarehouse);
         const bool store = v.f.Owns(Storehouse);
         // No vote when neither is owned; one of them gives Bad, both give VeryBad.
         if (large || store)
         {
             v.Grade(large && store ? VeryBad : Bad, Flag(large), Flag(store));
         }
     }},
    {"MaxProduction(max=%d)", [](BuildingVote& v)
     { v.Grade(ClampGrade(v.f.largestProduction + 1), v.f.largestProduction); }},
    {"ProducedTypes(types=%d)",
     [](BuildingVote& v)
     {
         const int types = v.f.producedTypes;
         // Below two types the grade is fixed, so a seat that produces nothing is rated like one
         // with a single type. From two on, each further type adds a step until the clamp holds
         // it.
         v.Grade(types < 2 ? Bad : ClampGrade(types + 1), types);
     }},
    {"CornPlantations(q=%d)", CornPlantationsRule},
    {"Wharf/UnionHall(Wf%c,SWf%c,UH%c)", WharfUnionHallRule},
};

// The counterpart of the SmallWarehouse list with a stricter scale: the largest production is used
// without the extra step, and fewer than two types give VeryBad instead of Bad.
const BuildingCriterion LargeWarehouseCriteria[] = {
    {"RedundantFunctionality(hasSW%c,availSW%c,hasSH%c,availSH%c)",
     [](BuildingVote& v)
     {
         const bool hasSmall = v.f.Owns(SmallWarehouse);
         const bool availSmall = v.f.Available(SmallWarehouse);
         const bool hasStore = v.f.Owns(Storehouse);
         const bool availStore = v.f.Available(Storehouse);
         int grade = Good;
         // Owned buildings are tested before available ones. A seat that owns a SmallWarehouse
         // while a Storehouse is still available gets Bad, or VeryBad in stage Hi, and not
         // Indifferent. Good remains when neither is owned or available.
         if (hasSmall || hasStore)
         {
             grade = v.f.stage == Hi ? VeryBad : Bad;
         }
         else if (availSmall || availStore)
         {
             grade = Indifferent;
         }
         v.Grade(grade, Flag(hasSmall), Flag(availSmall), Flag(hasStore), Flag(availStore));
     }},
    {"MaxProduction(max=%d)",
     [](BuildingVote& v) { v.Grade(ClampGrade(v.f.largestProduction), v.f.largestProduction); }},
    {"ProducedTypes(types=%d)",
     [](BuildingVote& v)
     {
         const int types = v.f.producedTypes;
         v.Grade(types < 2 ? VeryBad : ClampGrade(types + 1), types);
     }},
    {"CornPlantations(q=%d)", CornPlantationsRule},
    {"Wharf/UnionHall(Wf%c,SWf%c,UH%c)", WharfUnionHallRule},
};

const BuildingCriterion HarbourCriteria[] = {
    {"ProducedTypes(types=%d)",
     [](BuildingVote& v)
     {
         static constexpr int grades[] = {VeryBad, Bad};
         const int types = v.f.producedTypes;
         // The table covers zero and one type; the test on types keeps the index inside its two
         // entries. Larger counts use the clamped formula.
         v.Grade(types < 2 ? grades[types] : ClampGrade(types + 1), types);
     }},
    {"Stage(stage=%s)", StageRule<Indifferent, VeryGood, VeryGood>},
    {"Storage(max=%d%s%s)",
     [](BuildingVote& v)
     {
         const int max = v.f.largestProduction;
         const bool small = v.f.Owns(SmallWarehouse);
         const bool large = v.f.Owns(LargeWarehouse);
         int grade;
         // Tested before the warehouses: with at most one barrel of a good, storage does not help
         // and the grade stays Bad. Beyond that, a production of 2 gives VeryGood with a warehouse
         // and Indifferent without, and 3 without one gives Good.
         if (max <= 1)
         {
             grade = Bad;
         }
         else if (small || large)
         {
             grade = VeryGood;
         }
         else
         {
             grade = max == 2 ? Indifferent : Good;
         }
         v.Grade(grade, max, small ? ",SW" : "", large ? ",LW" : "");
     }},
};

const BuildingCriterion WharfCriteria[] = {
    {"MaxBarrels(max=%d)",
     [](BuildingVote& v)
     {
         const int max = v.f.largestProduction;
         // A largest production of 0 or 1 gives Indifferent, 2 gives Good, 3 or more VeryGood.
         v.Grade(max <= 1 ? Indifferent : (max == 2 ? Good : VeryGood), max);
     }},
    {"RedFunc(SmallWharf)",
     [](BuildingVote& v)
     {
         if (v.f.Owns(SmallWharf))
         {
             v.Grade(Bad);
         }
     }},
    {"Warehouse(SW%c,LW%c,SH%c)", WarehouseForWharfRule},
    {"Stage(%s)", StageRule<Good, VeryGood, VeryGood>},
};

// Large buildings: the building's own bonus, then the stage criterion and "Buildings(bq=%d)".
const BuildingCriterion GuildHallCriteria[] = {
    {"ProductionBldgs(bonus=%d)",
     [](BuildingVote& v)
     {
         // Small plants count one and the four others two, so the bonus runs from 0 to 10. A small
         // indigo plant with both large plants and a tobacco storage makes 1 + 2 + 2 + 2 = 7,
         // which is VeryGood.
         const int bonus = int(v.f.Owns(SmallIndigoPlant)) + int(v.f.Owns(SmallSugarMill)) +
                           2 * (int(v.f.Owns(LargeIndigoPlant)) + int(v.f.Owns(LargeSugarMill)) +
                                int(v.f.Owns(TobaccoStorage)) + int(v.f.Owns(CoffeeRoaster)));
         // Grades by the bonus 0, 1 to 2, 3 to 4, 5 to 6 and 7 or more.
         static constexpr int grades[] = {VeryBad, Bad, Bad, Indifferent, Indifferent, Good, Good};
         // The table ends at bonus 6, so the test for 7 has to come before the lookup.
         v.Grade(bonus >= 7 ? VeryGood : grades[bonus], bonus);
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"Buildings(bq=%d)", BuildingsRule},
};

// Plantations from which a Residence without a staffed Hacienda is good.
constexpr int RESIDENCE_PLANTATIONS = 8;

const BuildingCriterion ResidenceCriteria[] = {
    {"Plantations(pq=%d%s)",
     [](BuildingVote& v)
     {
         const int pq = v.f.seat.GetPlantationCount();
         const bool hacienda = v.f.Staffed(Hacienda);
         int grade = pq >= RESIDENCE_PLANTATIONS ? Good : Indifferent;
         // A staffed Hacienda overrides the count: three plantations with it give VeryGood, eight
         // without it Good. An unstaffed one changes nothing.
         if (hacienda)
         {
             grade = VeryGood;
         }
         v.Grade(grade, pq, hacienda ? ", Hacienda" : "");
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"Buildings(bq=%d)", BuildingsRule},
};

const BuildingCriterion FortressCriteria[] = {
    {"Hosp%c/Uni%c",
     [](BuildingVote& v)
     {
         const bool hospice = v.f.Staffed(Hospice);
         const bool university = v.f.Staffed(University);
         // Both buildings must be staffed to count; owning them is not enough. One of the two
         // gives the same grade as both.
         v.Grade(hospice || university ? Good : Indifferent, Flag(hospice), Flag(university));
     }},
    {"ColonistBalance(plTotal=%d,plSlots=%d,avail=%d,pq=%d,avg=%d)",
     [](BuildingVote& v)
     {
         const Player& seat = v.f.seat;
         const int players = v.f.Players();
         // Integer division, so the remainder of the starting stock is dropped from the equal
         // share.
         const int share = ColonistsBySeats[players] / players;
         const int colonists = seat.CountColonists();
         // Colonists outside the town already fill a place; adding the empty ones gives all places
         // of the seat. With 10 colonists, 2 of them in town, and 5 empty places this is 8 + 5 =
         // 13.
         const int spaces = colonists - seat.townColonists + seat.CountEmptySpaces();
         const int toCome = v.f.game.colonistSupply + v.f.game.colonistShip;
         // The division binds before the sum: 12 colonists, 20 to come and 3 players make 12 + 6 =
         // 18. Both sides must exceed the share; being equal to it is not enough.
         const bool balanced = spaces > share && colonists + toCome / players > share;
         // In this text pq is the number of players, not of plantations as elsewhere.
         v.Grade(balanced ? VeryGood : Indifferent, colonists, spaces, toCome, players, share);
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"Buildings(bq=%d)", BuildingsRule},
};

const BuildingCriterion CustomsHouseCriteria[] = {
    {"VPFactor(total=%d,avg=%d)",
     [](BuildingVote& v)
     {
         const int players = v.f.Players();
         // The equal share of the chips for this number of players, rounded down.
         const int share = VPChipsBySeats[players] / players;
         const int chips = v.f.seat.vpChips;
         const float chipsF = static_cast<float>(chips);
         const float shareF = static_cast<float>(share);
         int grade = VeryBad;
         // With a share of 20, 21 chips or more give VeryGood, 16 to 20 Good, 11 to 15
         // Indifferent, 6 to 10 Bad and 5 or fewer VeryBad. The limits are strict, so landing
         // exactly on one gives the lower grade.
         if (chips > share)
         {
             grade = VeryGood;
         }
         else if (chipsF > 0.75f * shareF)
         {
             grade = Good;
         }
         else if (chipsF > 0.5f * shareF)
         {
             grade = Indifferent;
         }
         else if (chipsF > 0.25f * shareF)
         {
             grade = Bad;
         }
         v.Grade(grade, chips, share);
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"Buildings(bq=%d)", BuildingsRule},
};

const BuildingCriterion CityHallCriteria[] = {
    {"Violets(vq=%d,stage=%s)",
     [](BuildingVote& v)
     {
         int violets = 0;
         for (ListIterator<Building> it(v.f.seat.buildings); it.HasCurrent(); it.Next())
         {
             // The condition adds 1 for a building that is neither production nor large, otherwise
             // 0.
             violets += !it.Current()->IsProduction() && !it.Current()->IsLarge();
         }
         // Per stage: the most violet buildings that still get the lower grade, the lower grade
         // and the higher one.
         static constexpr int limits[] = {2, 4, 6};
         static constexpr int lower[] = {VeryBad, Indifferent, Good};
         static constexpr int higher[] = {Bad, Good, VeryGood};
         const int stage = v.f.stage;
         // The same count is worth more in an early table row: three violet buildings exceed the
         // first limit of 2 and get its higher grade, Bad; under the second limit of 4 they get
         // the lower grade, Indifferent. The stage is the index, so it must stay within 0 to 2.
         v.Grade(violets <= limits[stage] ? lower[stage] : higher[stage], violets,
                 LevelName(stage));
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"Buildings(bq=%d)", BuildingsRule},
};

// Plantations of one type that make a trio.
constexpr int TRIO_SIZE = 3;

const BuildingCriterion CloisterCriteria[] = {
    {"PlantationTrios(trios=%d)",
     [](BuildingVote& v)
     {
         int trios = 0;
         for (int type = PlantationCorn; type <= PlantationForest; ++type)
         {
             // Adds at most 1 per type, so six plantations of one type are still one trio. Three
             // corn, four indigo and two sugar make two trios, which is Good.
             trios += v.f.Plantations(type) >= TRIO_SIZE;
         }
         static constexpr int grades[] = {VeryBad, Bad, Good};
         // The table holds grades for 0 to 2 trios; three or more must be caught before the
         // lookup.
         v.Grade(trios >= 3 ? VeryGood : grades[trios], trios);
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"Buildings(bq=%d)", BuildingsRule},
};

// In the last round the first two rows both vote and the list ends there. In other rounds both are
// silent and the stage and building rows decide.
const BuildingCriterion StatueCriteria[] = {
    {"LastRoundVG",
     [](BuildingVote& v)
     {
         if (v.f.LastRound())
         {
             v.Grade(VeryGood);
         }
     }},
    {"LastRoundG",
     [](BuildingVote& v)
     {
         if (v.f.LastRound())
         {
             v.Grade(Good);
             // Placed in the second row so that both last-round votes are in before the list
             // stops.
             v.End();
         }
     }},
    {"Stage(%s)", StageRule<VeryBad, Good, VeryGood>},
    {"StageHiG", LateStageRule<Good>},
    {"Buildings(bq=%d)", BuildingsRule},
};

const BuildingCriterion AqueductCriteria[] = {
    {"Bonus(%s%s%s)",
     [](BuildingVote& v)
     {
         const bool indigo = v.f.Owns(LargeIndigoPlant);
         const bool sugar = v.f.Owns(LargeSugarMill);
         // One of the two large plants gives Good, both VeryGood, none VeryBad. The comma in the
         // text appears when both names do.
         v.Grade(indigo && sugar ? VeryGood : (indigo || sugar ? Good : VeryBad),
                 indigo ? "LIP" : "", indigo && sugar ? ", " : "", sugar ? "LSM" : "");
     }},
    {"SpecialtyFactory",
     [](BuildingVote& v)
     {
         // The tie works both ways: the SpecialtyFactory list has a vote for owning the Aqueduct,
         // there with Good.
         if (v.f.Owns(SpecialtyFactory))
         {
             v.Grade(VeryGood);
         }
     }},
};

// Stage Lo yields one vote of Indifferent. In later stages the other two rows both vote, so the
// result combines Good and VeryGood and does not pick one.
const BuildingCriterion BlackMarketCriteria[] = {
    {"EarlyStage",
     [](BuildingVote& v)
     {
         if (v.f.stage == Lo)
         {
             v.Grade(Indifferent);
         }
     }},
    {"Good",
     [](BuildingVote& v)
     {
         if (v.f.stage != Lo)
         {
             v.Grade(Good);
         }
     }},
    {"VeryGood",
     [](BuildingVote& v)
     {
         if (v.f.stage != Lo)
         {
             v.Grade(VeryGood);
         }
     }},
};

const BuildingCriterion StorehouseCriteria[] = {
    {"Production(barrels=%d)", ProductionBarrelsRule},
    {"RedundantFunctionality(LW%c, SW%c)",
     [](BuildingVote& v)
     {
         const bool large = v.f.Owns(LargeWarehouse);
         const bool small = v.f.Owns(SmallWarehouse);
         if (large || small)
         {
             // The LargeWarehouse is decisive: with both owned the grade is VeryBad, as with the
             // large one alone.
             v.Grade(large ? VeryBad : Bad, Flag(large), Flag(small));
         }
     }},
};

const BuildingCriterion GuesthouseCriteria[] = {
    {"Stage(%s)", StageRule<Indifferent, Good, Good>},
};

const BuildingCriterion ChurchCriteria[] = {
    {"FreeBuildingSlots(q=%d)",
     [](BuildingVote& v)
     {
         const int free = CITY_SPACES - v.f.UsedSpaces();
         // Eight free spaces or more give Good, six or seven Indifferent, five or fewer VeryBad.
         v.Grade(free >= 8 ? Good : (free >= 6 ? Indifferent : VeryBad), free);
     }},
};

const BuildingCriterion TradingPostCriteria[] = {
    {"Production: cof%c, tob%c, sug%c, ind%c",
     [](BuildingVote& v)
     {
         const bool coffee = v.f.Production(GoodCoffee) > 0;
         const bool tobacco = v.f.Production(GoodTobacco) > 0;
         const bool sugar = v.f.Production(GoodSugar) > 0;
         const bool indigo = v.f.Production(GoodIndigo) > 0;
         int grade = Indifferent;
         // The best good produced sets the grade, and further goods add nothing. Corn is not
         // looked at, so a seat producing corn alone stays at Indifferent.
         if (coffee || tobacco)
         {
             grade = VeryGood;
         }
         else if (sugar || indigo)
         {
             grade = Good;
         }
         v.Grade(grade, Flag(coffee), Flag(tobacco), Flag(sugar), Flag(indigo));
     }},
};

const BuildingCriterion SmallWharfCriteria[] = {
    {"Production(barrels=%d)", ProductionBarrelsRule},
    {"RedundantFunctionality(Wharf)",
     [](BuildingVote& v)
     {
         if (v.f.Owns(Wharf))
         {
             v.Grade(VeryBad);
         }
     }},
    {"Warehouse(SW%c,LW%c,SH%c)", WarehouseForWharfRule},
    {"PlayersQty(pq=5)",
     [](BuildingVote& v)
     {
         // The text carries a literal 5, so it is right as long as MAX_PLAYERS is 5.
         if (v.f.Players() == MAX_PLAYERS)
         {
             v.Grade(Good);
         }
     }},
    {"UnionHallAvailable",
     [](BuildingVote& v)
     {
         if (v.f.Available(UnionHall))
         {
             v.Grade(Bad);
         }
     }},
};

const BuildingCriterion LighthouseCriteria[] = {
    // The text says types but carries the largest production.
    {"Production(types=%d)", [](BuildingVote& v)
     { v.Grade(ClampGrade(v.f.largestProduction + 1), v.f.largestProduction); }},
    {"MoneyNeed(mn=%s)",
     [](BuildingVote& v)
     {
         const int need = v.f.Level(aicrit::MoneyNeed);
         // A higher need lifts the grade by a step per level. There is no clamp, so the levels
         // plus one must remain valid grades.
         v.Grade(need + 1, LevelName(need));
     }},
};

const BuildingCriterion LibraryCriteria[] = {
    {"Stage(stage=%s)", StageRule<Indifferent, Good, Bad>},
};

const BuildingCriterion SpecialtyFactoryCriteria[] = {
    {"MaxProductionExceptCorn(max=%d)",
     [](BuildingVote& v)
     {
         int max = 0;
         // The loop starts behind corn, which is why the general largestProduction fact cannot be
         // used here.
         for (int good = GoodIndigo; good <= GoodCoffee; ++good)
         {
             max = std::max(max, v.f.Production(good));
         }
         // Below two barrels the grade is VeryBad; from two on, the number itself is taken as the
         // grade and clamped.
         v.Grade(max < 2 ? VeryBad : ClampGrade(max), max);
     }},
    {"Aqueduct",
     [](BuildingVote& v)
     {
         if (v.f.Owns(Aqueduct))
         {
             v.Grade(Good);
         }
     }},
};

const BuildingCriterion UnionHallCriteria[] = {
    {"ProductionPairs(pairs=%d)",
     [](BuildingVote& v)
     {
         int pairs = 0;
         for (int good = GoodCorn; good <= GoodCoffee; ++good)
         {
             // Halves are dropped for each good separately: 3 corn and 3 indigo make 1 + 1 = 2
             // pairs, not 3.
             pairs += v.f.Production(good) / 2;
         }
         v.Grade(ClampGrade(pairs), pairs);
     }},
    {"Warehouses(SW%c, LW%c)",
     [](BuildingVote& v)
     {
         const bool small = v.f.Owns(SmallWarehouse);
         const bool large = v.f.Owns(LargeWarehouse);
         if (small || large)
         {
             v.Grade(small && large ? VeryGood : Good, Flag(small), Flag(large));
         }
     }},
};

// The row count is deduced from the array, so rows can be added to a list without touching a
// number. The result refers to the array and does not copy it, so the array must live as long as
// the list is used.
template <std::size_t N> constexpr BuildingCriteria ListOf(const BuildingCriterion (&rows)[N])
{
    return {rows, static_cast<int>(N)};
}

// The list of every building type, by id.
const BuildingCriteria CriteriaByBuilding[BUILDING_COUNT] = {
    ListOf(SmallProductionCriteria),     // SmallIndigoPlant
    ListOf(SmallProductionCriteria),     // SmallSugarMill
    ListOf(LargeProductionCriteria),     // LargeIndigoPlant
    ListOf(LargeProductionCriteria),     // LargeSugarMill
    ListOf(HighValueProductionCriteria), // TobaccoStorage
    ListOf(HighValueProductionCriteria), // CoffeeRoaster
    ListOf(SmallMarketCriteria),
    ListOf(LargeMarketCriteria),
    ListOf(OfficeCriteria),
    ListOf(HaciendaCriteria),
    ListOf(ConstructionHutCriteria),
    ListOf(HospiceCriteria),
    ListOf(ConstantPairCriteria), // University
    ListOf(FactoryCriteria),
    ListOf(SmallWarehouseCriteria),
    ListOf(LargeWarehouseCriteria),
    ListOf(HarbourCriteria),
    ListOf(WharfCriteria),
    ListOf(GuildHallCriteria),
    ListOf(ResidenceCriteria),
    ListOf(FortressCriteria),
    ListOf(CustomsHouseCriteria),
    ListOf(CityHallCriteria),
    ListOf(AqueductCriteria),
    ListOf(ConstantPairCriteria), // ForestHouse
    ListOf(BlackMarketCriteria),
    ListOf(StorehouseCriteria),
    ListOf(GuesthouseCriteria),
    ListOf(ChurchCriteria),
    ListOf(TradingPostCriteria),
    ListOf(SmallWharfCriteria),
    ListOf(LighthouseCriteria),
    ListOf(LibraryCriteria),
    ListOf(SpecialtyFactoryCriteria),
    ListOf(UnionHallCriteria),
    ListOf(CloisterCriteria),
    ListOf(StatueCriteria),
};
} // namespace

// The table is positional: a list has to stand at the index equal to its building's id. An id that
// IsBuildingId refuses gets a null list with count 0, so callers must go by the count before
// reading rows.
BuildingCriteria GetBuildingTypeCriteria(int id)
{
    return IsBuildingId(id) ? CriteriaByBuilding[id] : BuildingCriteria{nullptr, 0};
}
