// The criteria lists of the 37 building types: at least one case per branch of every list. The
// default state: three seats, seat 0 acts and chose the role, round 1 (stage Lo), no seat owns
// anything; the previous seat is seat 2.
#include <gtest/gtest.h>

#include "game/ai/AIBuildingEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// Runs one table row in a game of `seats` seats. The default of three matches the state the tables
// assume, where the seat before seat 0 is seat 2. A case whose votes depend on the number of seats
// must pass it, because that number also changes which seat is the previous one.
void Check(const RatingCase& c, int seats = 3)
{
    // The helper gets two ways to rate the same building: one hands a sheet to `RateBuildingOn`,
    // so the single votes can be examined by name, the other goes through `RateBuilding`, the
    // entry point that takes just the id. EXPECT_TRUE does not stop the test, so a caller that
    // loops over several cases still runs the rest after a failure.
    EXPECT_TRUE(CaseHolds(
        c,
        [](RatingGame& t, int id, AIRatingSheet& sheet)
        { return RateBuildingOn(t.Ai(), id, sheet); },
        [](RatingGame& t, int id) { return t.Ai().RateBuilding(id); }, seats));
}

// A row holds a description, the building to rate, the change to the default game, the votes
// expected by criterion name and, where needed, criteria that must stay out of the list. The names
// carry the inputs the criterion saw, such as pq=4, so a row pins both the counting and the vote.
// Changing the text of a criterion therefore breaks rows here even when its votes stay the same.
const RatingCase ProductionCases[] = {
    {"small plant beside its large one with four indigo",
     SmallIndigoPlant,
     [](RatingGame& t)
     {
         // Owning the large plant sets HasLarge, and from then on the small one needs many fields
         // to be worth anything: four indigo still give Bad, and the next case shows three falling
         // to VeryBad.
         t.Build(0, LargeIndigoPlant);
         t.Plant(0, PlantationIndigo, 4);
     },
     {{"ProductionNeed(pq=4,HasLarge,AvailLarge,CannotPurchaseLarge)", Bad}}},
    {"small plant beside its large one with three indigo",
     SmallIndigoPlant,
     [](RatingGame& t)
     {
         t.Build(0, LargeIndigoPlant);
         t.Plant(0, PlantationIndigo, 3);
     },
     {{"ProductionNeed(pq=3,HasLarge,AvailLarge,CannotPurchaseLarge)", VeryBad}}},
    {"small plant without indigo",
     SmallIndigoPlant,
     Nothing,
     {{"ProductionNeed(pq=0,NoLarge,AvailLarge,CannotPurchaseLarge)", Bad}}},
    {"small plant, one indigo, the large one affordable",
     SmallIndigoPlant,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationIndigo);
         // Five doubloons are enough to turn CannotPurchaseLarge into CanPurchaseLarge. With the
         // same single indigo field the vote drops from VeryGood, as in the next case, to Good,
         // since the large plant is then within reach.
         t.Seat(0)->doubloons = 5;
     },
     {{"ProductionNeed(pq=1,NoLarge,AvailLarge,CanPurchaseLarge)", Good}}},
    {"small plant, one indigo, early",
     SmallIndigoPlant,
     [](RatingGame& t) { t.Plant(0, PlantationIndigo); },
     {{"ProductionNeed(pq=1,NoLarge,AvailLarge,CannotPurchaseLarge)", VeryGood}}},
    {"small plant, one indigo, middle stage",
     SmallIndigoPlant,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationIndigo);
         // Round 5 lies in the middle stage. The criterion's text is the same as in the early case
         // because the stage is not part of it; just the vote moves, from VeryGood to Good.
         t.Get().round = 5;
     },
     {{"ProductionNeed(pq=1,NoLarge,AvailLarge,CannotPurchaseLarge)", Good}}},
    {"small plant, two indigo, the large one available",
     SmallIndigoPlant,
     [](RatingGame& t) { t.Plant(0, PlantationIndigo, 2); },
     {{"ProductionNeed(pq=2,NoLarge,AvailLarge,CannotPurchaseLarge)", Bad}}},
    {"small plant, two indigo, no large one left",
     SmallIndigoPlant,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationIndigo, 2);
         // An empty supply makes the large plant NotAvailLarge. Two indigo fields then count in
         // favour of the small plant (Good), while the case above, with the large one still on
         // offer, gives Bad.
         t.Get().buildingSupply[LargeIndigoPlant] = 0;
     },
     {{"ProductionNeed(pq=2,NoLarge,NotAvailLarge,CannotPurchaseLarge)", Good}}},
    {"small mill counts sugar",
     SmallSugarMill,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationSugar);
         // The three indigo fields are there to be ignored. A sugar mill must report pq=1 from its
         // one sugar field; counting all fields would give pq=4, and pq=2 or more would no longer
         // earn the early VeryGood.
         t.Plant(0, PlantationIndigo, 3);
     },
     {{"ProductionNeed(pq=1,NoLarge,AvailLarge,CannotPurchaseLarge)", VeryGood}}},

    {"large mill as the first building",
     LargeSugarMill,
     [](RatingGame& t) { t.Plant(0, PlantationSugar); },
     {{"ProductionNeed(pq=1,NoSmall,AvailSmall,first)", VeryGood},
      {"HVGPlantations(tq=0,cq=0)", VeryGood}},
     {"LateGuildHall"}},
    {"large mill beside the small one, one sugar",
     LargeSugarMill,
     [](RatingGame& t)
     {
         // With the small mill already owned, the vote for the large one climbs with the sugar
         // fields over this and the next three cases: one is VeryBad, two Bad, three Good and four
         // VeryGood. Without the small building, one field is already Good and two are VeryGood,
         // as the indigo cases below show.
         t.Build(0, SmallSugarMill);
         t.Plant(0, PlantationSugar);
     },
     {{"ProductionNeed(pq=1,HasSmall,AvailSmall)", VeryBad}}},
    {"large mill beside the small one, two sugar",
     LargeSugarMill,
     [](RatingGame& t)
     {
         t.Build(0, SmallSugarMill);
         t.Plant(0, PlantationSugar, 2);
     },
     {{"ProductionNeed(pq=2,HasSmall,AvailSmall)", Bad}}},
    {"large mill beside the small one, three sugar",
     LargeSugarMill,
     [](RatingGame& t)
     {
         t.Build(0, SmallSugarMill);
         t.Plant(0, PlantationSugar, 3);
     },
     {{"ProductionNeed(pq=3,HasSmall,AvailSmall)", Good}}},
    {"large mill beside the small one, four sugar",
     LargeSugarMill,
     [](RatingGame& t)
     {
         t.Build(0, SmallSugarMill);
         t.Plant(0, PlantationSugar, 4);
     },
     {{"ProductionNeed(pq=4,HasSmall,AvailSmall)", VeryGood}}},
    {"large plant without indigo",
     LargeIndigoPlant,
     [](RatingGame& t) { t.Build(0, SmallIndigoPlant); },
     {{"ProductionNeed(pq=0,HasSmall,AvailSmall)", Indifferent}}},
    {"large plant without the small one, one indigo",
     LargeIndigoPlant,
     [](RatingGame& t)
     {
         // The market has nothing to do with indigo. It keeps the city from being empty, so the
         // criterion loses its "first" mark; a large production building with one matching field
         // gets VeryGood as the first building, but Good here.
         t.Build(0, SmallMarket);
         t.Plant(0, PlantationIndigo);
     },
     {{"ProductionNeed(pq=1,NoSmall,AvailSmall)", Good}}},
    {"large plant without the small one, two indigo",
     LargeIndigoPlant,
     [](RatingGame& t)
     {
         t.Build(0, SmallMarket);
         t.Plant(0, PlantationIndigo, 2);
     },
     {{"ProductionNeed(pq=2,NoSmall,AvailSmall)", VeryGood}}},
    {"large plant as the first building without indigo, no small one left",
     LargeIndigoPlant,
     [](RatingGame& t) { t.Get().buildingSupply[SmallIndigoPlant] = 0; },
     {{"ProductionNeed(pq=0,NoSmall,NotAvailSmall,first)", Indifferent}}},
    {"large plant with a guild hall late",
     LargeIndigoPlant,
     [](RatingGame& t)
     {
         // Both conditions are needed for LateGuildHall: the guild hall is owned and round 9 is in
         // the late stage. The case of the large mill as first building, in round 1 and without a
         // guild hall, expects this criterion to be absent.
         t.Build(0, GuildHall);
         t.Get().round = 9;
     },
     {{"LateGuildHall", VeryGood}}},
    {"large plant with a coffee plantation",
     LargeIndigoPlant,
     [](RatingGame& t) { t.Plant(0, PlantationCoffee); },
     {{"HVGPlantations(tq=0,cq=1)", Indifferent}}},

    {"tobacco storage in the first round without tobacco",
     TobaccoStorage,
     [](RatingGame& t) { t.Get().round = 0; },
     {{"PlantationQty(pq=0,FirstRound)", VeryBad}},
     {"PlantationQty(pq=0)", "OtherHVG"}},
    {"tobacco storage later without tobacco",
     TobaccoStorage,
     Nothing,
     {{"PlantationQty(pq=0)", Bad},
      {"OtherHVG(NoCoffee,altpq=0)", VeryGood},
      {"OtherHVGCompetition(ppq=0)", VeryGood}},
     {"LateStage", "SugarStrategy", ""}},
    {"tobacco storage with tobacco",
     TobaccoStorage,
     [](RatingGame& t) { t.Plant(0, PlantationTobacco); },
     {{"PlantationQty(pq=1)", VeryGood}}},
    {"tobacco storage beside a roaster and coffee",
     TobaccoStorage,
     [](RatingGame& t)
     {
         // HasCoffee comes from the roaster and altpq=1 from the coffee field, so the two are set
         // up separately. The cases around this one cover the four combinations: neither gives
         // VeryGood, a field of the other kind alone gives Bad, the other building alone gives
         // Good, and both together give VeryBad. The tobacco field itself feeds PlantationQty and
         // not altpq.
         t.Plant(0, PlantationTobacco);
         t.Plant(0, PlantationCoffee);
         t.Build(0, CoffeeRoaster);
     },
     {{"OtherHVG(HasCoffee,altpq=1)", VeryBad}}},
    {"roaster for a tobacco planter",
     CoffeeRoaster,
     [](RatingGame& t) { t.Plant(0, PlantationTobacco); },
     {{"OtherHVG(NoTobacco,altpq=1)", Bad},
      {"OtherHVGCompetition(ppq=0)", VeryGood},
      {"", VeryBad}}},
    {"roaster beside a tobacco storage",
     CoffeeRoaster,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCoffee);
         t.Build(0, TobaccoStorage);
     },
     {{"OtherHVG(HasTobacco,altpq=0)", Good}},
     {""}},
    {"roaster, the previous seat has two coffee",
     CoffeeRoaster,
     [](RatingGame& t) { t.Plant(2, PlantationCoffee, 2); },
     {{"OtherHVGCompetition(ppq=2)", Bad}}},
    {"roaster, the previous seat has one coffee",
     CoffeeRoaster,
     [](RatingGame& t) { t.Plant(2, PlantationCoffee); },
     {{"OtherHVGCompetition(ppq=1)", Indifferent}}},
    {"roaster, the previous seat has two coffee and a roaster",
     CoffeeRoaster,
     [](RatingGame& t)
     {
         // Competition looks at the previous seat, seat 2 with three players, and at the fields
         // and the building of the same kind as the one being rated. Fields alone give VeryGood
         // for none, Indifferent for one and Bad for two. If that seat also owns the building,
         // each of these votes falls one step: Good, Bad and VeryBad.
         t.Plant(2, PlantationCoffee, 2);
         t.Build(2, CoffeeRoaster);
     },
     {{"OtherHVGCompetition(ppq=2,PrevBuilding)", VeryBad}}},
    {"roaster, the previous seat has a roaster only",
     CoffeeRoaster,
     [](RatingGame& t) { t.Build(2, CoffeeRoaster); },
     {{"OtherHVGCompetition(ppq=0,PrevBuilding)", Good}}},
    {"roaster, the previous seat has one coffee and a roaster",
     CoffeeRoaster,
     [](RatingGame& t)
     {
         t.Plant(2, PlantationCoffee);
         t.Build(2, CoffeeRoaster);
     },
     {{"OtherHVGCompetition(ppq=1,PrevBuilding)", Bad}}},
    {"storage, the previous seat has two tobacco and a storage",
     TobaccoStorage,
     [](RatingGame& t)
     {
         // The same criterion seen from the tobacco side, so the previous seat needs tobacco
         // fields and a storage here. Coffee on that seat would not raise ppq for a tobacco
         // storage.
         t.Plant(2, PlantationTobacco, 2);
         t.Build(2, TobaccoStorage);
     },
     {{"OtherHVGCompetition(ppq=2,PrevBuilding)", VeryBad}}},
    {"storage, the previous seat has three tobacco",
     TobaccoStorage,
     [](RatingGame& t) { t.Plant(2, PlantationTobacco, 3); },
     {{"OtherHVGCompetition(ppq=3)", Bad}}},
    {"storage late",
     TobaccoStorage,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         // Round 9 brings in LateStage with VeryBad. In the case without tobacco in round 1 the
         // criterion is expected to be absent, so it does not cast a neutral vote earlier in the
         // game; a neutral vote would still pull the average towards zero.
         t.Get().round = 9;
     },
     {{"LateStage", VeryBad}}},
    {"storage with a large sugar mill",
     TobaccoStorage,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationTobacco);
         // The large mill alone marks the seat as following the sugar strategy; no sugar field is
         // needed. For the storage this counts as Bad, whereas the large market treats the same
         // mark as VeryGood.
         t.Build(0, LargeSugarMill);
     },
     {{"SugarStrategy", Bad}}},
};

// In these rows the stage is set through the round: the default round 1 is Lo, round 5 is Med and
// round 9 is Hi. Much of the table checks that a criterion appears or disappears, so the list of
// absent names matters as much as the expected votes.
const RatingCase SmallBuildingCases[] = {
    {"small market with corn only, early",
     SmallMarket,
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 2); },
     {{"Stage(Lo)", VeryGood}, {"Production(OnlyCorn)", VeryGood}},
     {"Production(VeryGood)", "Production(Good)"}},
    {"small market without corn, late",
     SmallMarket,
     [](RatingGame& t) { t.Get().round = 9; },
     {{"Stage(Hi)", Bad}, {"Production(VeryGood)", VeryGood}, {"Production(Good)", Good}}},
    {"small market with corn and an indigo pair",
     SmallMarket,
     [](RatingGame& t)
     {
         // Stage for the small market goes from VeryGood in Lo to Indifferent in Med and Bad in
         // Hi; this is the middle value.
         t.Get().round = 5;
         t.Plant(0, PlantationCorn);
         t.Plant(0, PlantationIndigo);
         // The indigo field together with its plant ends OnlyCorn although corn is still there.
         // Neither is staffed, so owning the pair is enough. Production(VeryGood) then votes in
         // place of OnlyCorn, as it also does for a seat without corn.
         t.Build(0, SmallIndigoPlant);
     },
     {{"Stage(Med)", Indifferent}, {"Production(VeryGood)", VeryGood}},
     {"Production(OnlyCorn)"}},

    {"large market for a sugar strategist",
     LargeMarket,
     [](RatingGame& t)
     {
         // Round 3 is still early enough for SugarStrategy. When it votes, the ordinary criteria
         // such as RedundantFunctionality and IsAboutToEnd stay out, so the strategy decides the
         // rating alone. The next two cases leave this path, one through a late round and one
         // through money.
         t.Get().round = 3;
         t.Build(0, LargeSugarMill);
     },
     {{"SugarStrategy", VeryGood}},
     {"RedundantFunctionality", "IsAboutToEnd"}},
    {"large market for a sugar strategist late",
     LargeMarket,
     [](RatingGame& t)
     {
         t.Get().round = 9;
         t.Build(0, LargeSugarMill);
     },
     {{"RedundantFunctionality(SM-)", Good},
      {"AvailableAlternative(SM+)", Indifferent},
      {"Production(types=0,HVGPlant-)", Bad}},
     {"SugarStrategy", "IsAboutToEnd"}},
    {"large market for a rich sugar strategist",
     LargeMarket,
     [](RatingGame& t)
     {
         t.Build(0, LargeSugarMill);
         // Ten doubloons are enough to leave the sugar path even in round 1 with the large mill
         // owned. The ordinary list is used again, which the vote of RedundantFunctionality shows.
         t.Seat(0)->doubloons = 10;
     },
     {{"RedundantFunctionality(SM-)", Good}},
     {"SugarStrategy"}},
    {"large market beside a small one",
     LargeMarket,
     [](RatingGame& t) { t.Build(0, SmallMarket); },
     {{"RedundantFunctionality(SM+)", Bad}},
     {"AvailableAlternative"}},
    {"large market, no small one left",
     LargeMarket,
     [](RatingGame& t) { t.Get().buildingSupply[SmallMarket] = 0; },
     {{"AvailableAlternative(SM-)", Good}}},
    {"large market with two kinds and no high-value plantation",
     LargeMarket,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCorn, 1);
         // The indigo pair is set up by hand: the flag staffs the field and the trailing 1 below
         // staffs the plant. Both are needed for indigo to count as a second kind beside corn,
         // which gives types=2.
         t.Plant(0, PlantationIndigo, 1, true);
         t.Build(0, SmallIndigoPlant, 1);
     },
     {{"Production(types=2,HVGPlant-)", Good}}},
    {"large market with two kinds and a tobacco plantation",
     LargeMarket,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCorn, 1);
         t.Plant(0, PlantationIndigo, 1, true);
         t.Build(0, SmallIndigoPlant, 1);
         // This field is idle and there is no storage, so it adds no kind and types stays 2. Its
         // presence alone turns HVGPlant- into HVGPlant+ and the vote from Good to Bad, which is
         // the single difference from the case above.
         t.Plant(0, PlantationTobacco);
     },
     {{"Production(types=2,HVGPlant+)", Bad}}},
    {"large market near the end",
     LargeMarket,
     [](RatingGame& t) { t.Get().vpChipSupply = 5; },
     {{"IsAboutToEnd", VeryBad}}},

    {"office without tobacco or coffee",
     Office,
     Nothing,
     {{"NoTobNoCof", VeryBad}},
     {"HVGCompetition", "LateStage"}},
    {"office, both seats produce tobacco",
     Office,
     [](RatingGame& t)
     {
         // A plus for a good needs production at seat 0 and at the previous seat, seat 2. One
         // shared good gives Indifferent and two shared goods give Good. In the late case further
         // down, seat 0 makes coffee alone, so the mark stays Cof- and the vote is Bad.
         t.Produce(0, GoodTobacco, 1);
         t.Produce(2, GoodTobacco, 1);
     },
     {{"HVGCompetition(Tob+,Cof-)", Indifferent}}},
    {"office, both seats produce both",
     Office,
     [](RatingGame& t)
     {
         for (int seat : {0, 2})
         {
             t.Produce(seat, GoodTobacco, 1);
             t.Produce(seat, GoodCoffee, 1);
         }
     },
     {{"HVGCompetition(Tob+,Cof+)", Good}}},
    {"office without competition, late",
     Office,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCoffee, 1);
         // Round 9 adds the separate LateStage vote. The coffee above is needed as well: without
         // tobacco or coffee, the office gets NoTobNoCof and neither HVGCompetition nor LateStage
         // votes.
         t.Get().round = 9;
     },
     {{"HVGCompetition(Tob-,Cof-)", Bad}, {"LateStage", Bad}}},

    {"hacienda with two buildings",
     Hacienda,
     [](RatingGame& t)
     {
         // Two buildings are one short of the point where First3Purchases starts to vote. It is
         // absent here, Indifferent at three and Bad at four, so the criterion can lower the
         // rating but these cases never show it raising it.
         t.Build(0, SmallMarket);
         t.Build(0, Office);
     },
     {{"PlantationPrevalence(lev=Lo)", Indifferent}, {"PlayaQty(pq=3)", Bad}},
     {"First3Purchases"}},
    {"hacienda with three buildings",
     Hacienda,
     [](RatingGame& t)
     {
         for (int id : {SmallMarket, Office, Hospice})
         {
             t.Build(0, id);
         }
     },
     {{"First3Purchases(bq=3)", Indifferent}}},
    {"hacienda with four buildings",
     Hacienda,
     [](RatingGame& t)
     {
         for (int id : {SmallMarket, Office, Hospice, Factory})
         {
             t.Build(0, id);
         }
     },
     {{"First3Purchases(bq=4)", Bad}}},
    {"hacienda for the seat with most plantations",
     Hacienda,
     [](RatingGame& t)
     {
         // The level follows the lead over the other seats and not the own count. Three fields
         // against one and one give Hi and VeryBad; in the next case the same three against two
         // and two give just Med and Bad. With no fields anywhere the level is Lo.
         t.Plant(0, PlantationCorn, 3);
         t.Plant(1, PlantationCorn);
         t.Plant(2, PlantationCorn);
     },
     {{"PlantationPrevalence(lev=Hi)", VeryBad}}},
    {"hacienda for a seat with some more plantations",
     Hacienda,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCorn, 3);
         t.Plant(1, PlantationCorn, 2);
         t.Plant(2, PlantationCorn, 2);
     },
     {{"PlantationPrevalence(lev=Med)", Bad}}},

    {"construction hut with a quarry",
     ConstructionHut,
     [](RatingGame& t) { t.Plant(0, PlantationQuarry); },
     {{"HasQuarry", VeryBad}},
     {"NoQuarry", "PrevHacienda"}},
    {"construction hut without a quarry",
     ConstructionHut,
     [](RatingGame& t) { t.Plant(0, PlantationCoffee); },
     {{"NoQuarry(cq=0,tq=0,cfq=1)", Bad}, {"PlayaQty(pq=3)", Bad}},
     {"HasQuarry", "PrevHacienda", "LateStage"}},
    {"construction hut late",
     ConstructionHut,
     [](RatingGame& t) { t.Get().round = 9; },
     {{"LateStage", VeryBad}}},

    {"hospice early without high-value plantations or quarries",
     Hospice,
     Nothing,
     {{"EarlyHospice(tq=0,cq=0,qq=0)", Indifferent}, {"PlayaQty(pq=3)", Bad}}},
    {"hospice early with a quarry",
     Hospice,
     [](RatingGame& t) { t.Plant(0, PlantationQuarry); },
     {{"EarlyHospice(tq=0,cq=0,qq=1)", Bad}}},
    {"hospice in the middle stage",
     Hospice,
     [](RatingGame& t) { t.Get().round = 5; },
     {{"EarlyHospice(tq=0,cq=0,qq=0)", Bad}}},

    {"university", University, Nothing, {{"Bad", Bad}, {"Indifferent", Indifferent}}},

    {"factory without production",
     Factory,
     Nothing,
     {{"ProducedTypes(types=0)", Bad}},
     {"OtherIncome", "Warehouse", "LateStage", "IsAboutToEnd"}},
    {"factory with two kinds",
     Factory,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodSugar, 1);
     },
     {{"ProducedTypes(types=2)", Good}}},
    {"factory with three kinds and tobacco beside a large market",
     Factory,
     [](RatingGame& t)
     {
         // Three kinds lift ProducedTypes to VeryGood, but tobacco also sets HVG+ beside the large
         // market, which makes OtherIncome VeryBad. Without a high-value good, the market alone
         // gives Bad, as the next case checks. The two votes pull in opposite directions on
         // purpose, so that both are seen to come from their own inputs.
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodSugar, 1);
         t.Produce(0, GoodTobacco, 1);
         t.Build(0, LargeMarket);
     },
     {{"ProducedTypes(types=3)", VeryGood}, {"OtherIncome(LargeMarket+,HVG+)", VeryBad}}},
    {"factory beside a large market",
     Factory,
     [](RatingGame& t) { t.Build(0, LargeMarket); },
     {{"OtherIncome(LargeMarket+,HVG-)", Bad}}},
    {"factory beside a storehouse, late, near the end",
     Factory,
     [](RatingGame& t)
     {
         // Three criteria that are absent from the plain factory case are brought in at once, one
         // by each line: the storehouse gives Warehouse, round 9 gives LateStage, and a supply of
         // 5 victory point chips gives IsAboutToEnd.
         t.Build(0, Storehouse);
         t.Get().round = 9;
         t.Get().vpChipSupply = 5;
     },
     {{"Warehouse(SW-,LW-,SH+)", Bad}, {"LateStage", Bad}, {"IsAboutToEnd", VeryBad}}},

    {"small warehouse beside both other storages",
     SmallWarehouse,
     [](RatingGame& t)
     {
         // Owning both other storages makes a small warehouse VeryBad; the storehouse alone, in
         // the next case, gives Bad. With neither owned the criterion does not vote at all, unlike
         // the one of the large warehouse, which then looks at what is still available.
         t.Build(0, LargeWarehouse);
         t.Build(0, Storehouse);
     },
     {{"RedundantFunctionality(LW+,SH+)", VeryBad}}},
    {"small warehouse beside a storehouse",
     SmallWarehouse,
     [](RatingGame& t) { t.Build(0, Storehouse); },
     {{"RedundantFunctionality(LW-,SH+)", Bad}}},
    {"small warehouse without production",
     SmallWarehouse,
     Nothing,
     {{"MaxProduction(max=0)", Bad}, {"ProducedTypes(types=0)", Bad}},
     {"RedundantFunctionality", "CornPlantations", "Wharf/UnionHall"}},
    {"small warehouse with two corn, sugar and indigo",
     SmallWarehouse,
     [](RatingGame& t)
     {
         // The three criteria read the same production differently. MaxProduction takes the
         // largest kind, so 2, 1 and 1 give max=2 and not the total of 4; ProducedTypes counts
         // three kinds; CornPlantations sees the two corn.
         t.Produce(0, GoodCorn, 2);
         t.Produce(0, GoodSugar, 1);
         t.Produce(0, GoodIndigo, 1);
     },
     {{"MaxProduction(max=2)", Good},
      {"ProducedTypes(types=3)", VeryGood},
      {"CornPlantations(q=2)", VeryGood}}},
    {"small warehouse with one corn and two indigo",
     SmallWarehouse,
     [](RatingGame& t)
     {
         // Here the maximum of 2 comes from indigo. One corn is too little for CornPlantations,
         // which is expected to be absent, while two corn in the case above gave it a VeryGood.
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodIndigo, 2);
     },
     {{"MaxProduction(max=2)", Good}, {"ProducedTypes(types=2)", Good}},
     {"CornPlantations"}},
    {"small warehouse beside a union hall",
     SmallWarehouse,
     [](RatingGame& t) { t.Build(0, UnionHall); },
     {{"Wharf/UnionHall(Wf-,SWf-,UH+)", VeryGood}}},

    {"large warehouse beside a small one",
     LargeWarehouse,
     [](RatingGame& t) { t.Build(0, SmallWarehouse); },
     {{"RedundantFunctionality(hasSW+,availSW+,hasSH-,availSH+)", Bad}}},
    {"large warehouse beside a storehouse, late",
     LargeWarehouse,
     [](RatingGame& t)
     {
         // For the large warehouse a storehouse in the city weighs more than a small warehouse:
         // VeryBad against the Bad of the case above. The avail marks still read plus because
         // owning a building here does not empty its supply.
         t.Build(0, Storehouse);
         t.Get().round = 9;
     },
     {{"RedundantFunctionality(hasSW-,availSW+,hasSH+,availSH+)", VeryBad}}},
    {"large warehouse without production, alternatives available",
     LargeWarehouse,
     Nothing,
     {{"RedundantFunctionality(hasSW-,availSW+,hasSH-,availSH+)", Indifferent},
      {"MaxProduction(max=0)", VeryBad},
      {"ProducedTypes(types=0)", VeryBad}}},
    {"large warehouse without alternatives, five corn and indigo",
     LargeWarehouse,
     [](RatingGame& t)
     {
         // Both supplies must be emptied to reach availSW- and availSH-. With nothing smaller left
         // to buy, the vote rises to Good; with both still on offer and none owned it is
         // Indifferent.
         t.Get().buildingSupply[SmallWarehouse] = 0;
         t.Get().buildingSupply[Storehouse] = 0;
         t.Produce(0, GoodCorn, 5);
         t.Produce(0, GoodIndigo, 1);
     },
     {{"RedundantFunctionality(hasSW-,availSW-,hasSH-,availSH-)", Good},
      {"MaxProduction(max=5)", VeryGood},
      {"ProducedTypes(types=2)", Good},
      {"CornPlantations(q=5)", VeryGood}}},
    {"large warehouse beside a wharf",
     LargeWarehouse,
     [](RatingGame& t) { t.Build(0, Wharf); },
     {{"Wharf/UnionHall(Wf+,SWf-,UH-)", VeryGood}}},

    {"harbour without production",
     Harbour,
     Nothing,
     {{"ProducedTypes(types=0)", VeryBad},
      {"Stage(stage=Lo)", Indifferent},
      {"Storage(max=0)", Bad}}},
    {"harbour with one kind",
     Harbour,
     [](RatingGame& t) { t.Produce(0, GoodCorn, 2); },
     {{"ProducedTypes(types=1)", Bad}, {"Storage(max=2)", Indifferent}}},
    {"harbour with two kinds, middle stage",
     Harbour,
     [](RatingGame& t)
     {
         // Storage uses the largest kind, so three corn and one indigo give max=3 and Good, where
         // max=2 is Indifferent and max=0 is Bad. Round 5 lifts the Stage vote from the early
         // Indifferent to VeryGood.
         t.Get().round = 5;
         t.Produce(0, GoodCorn, 3);
         t.Produce(0, GoodIndigo, 1);
     },
     {{"ProducedTypes(types=2)", Good}, {"Stage(stage=Med)", VeryGood}, {"Storage(max=3)", Good}}},
    {"harbour with both warehouses",
     Harbour,
     [](RatingGame& t)
     {
         // Production stays at two corn, which alone gives Storage an Indifferent. The two
         // warehouses account for the whole rise to VeryGood and are added to the criterion's text
         // as SW and LW.
         t.Produce(0, GoodCorn, 2);
         t.Build(0, SmallWarehouse);
         t.Build(0, LargeWarehouse);
     },
     {{"Storage(max=2,SW,LW)", VeryGood}}},

    {"wharf without production",
     Wharf,
     Nothing,
     {{"MaxBarrels(max=0)", Indifferent}, {"Warehouse(SW-,LW-,SH-)", Good}, {"Stage(Lo)", Good}},
     {"RedFunc"}},
    {"wharf with two corn beside a small wharf",
     Wharf,
     [](RatingGame& t)
     {
         // Two corn give MaxBarrels Good, between the Indifferent of an idle seat and the VeryGood
         // for three in the next case. RedFunc votes because the small wharf is owned, and is
         // absent in the case without one.
         t.Produce(0, GoodCorn, 2);
         t.Build(0, SmallWharf);
     },
     {{"MaxBarrels(max=2)", Good}, {"RedFunc(SmallWharf)", Bad}}},
    {"wharf with three corn and a storehouse, middle stage",
     Wharf,
     [](RatingGame& t)
     {
         // Each line moves one vote of the wharf to VeryGood: the round changes Stage from Good,
         // three corn reach the top of MaxBarrels, and the storehouse raises Warehouse from the
         // Good it gives when no storage is owned.
         t.Get().round = 5;
         t.Produce(0, GoodCorn, 3);
         t.Build(0, Storehouse);
     },
     {{"MaxBarrels(max=3)", VeryGood},
      {"Warehouse(SW-,LW-,SH+)", VeryGood},
      {"Stage(Med)", VeryGood}}},
};

// These rows lean on totals over the whole city or island, so the setups are built to reach an
// exact number named in the criterion. Adding a building or field to a setup usually shifts that
// number and with it the expected text.
const RatingCase LargeBuildingCases[] = {
    {"guild hall without production buildings",
     GuildHall,
     Nothing,
     {{"ProductionBldgs(bonus=0)", VeryBad}, {"Stage(Lo)", VeryBad}, {"Buildings(bq=0)", VeryBad}}},
    {"guild hall with both small plants",
     GuildHall,
     [](RatingGame& t)
     {
         // A small production building is worth 1 in the bonus and a large one 2. Two small ones
         // give bonus=2, and the cases below go on with 1+1+2=4, 2+2+2=6 and 1+2+2+2+2=9, for
         // votes of Bad, Indifferent, Good and VeryGood.
         t.Build(0, SmallIndigoPlant);
         t.Build(0, SmallSugarMill);
     },
     {{"ProductionBldgs(bonus=2)", Bad}}},
    {"guild hall with three production buildings",
     GuildHall,
     [](RatingGame& t)
     {
         for (int id : {SmallIndigoPlant, SmallSugarMill, LargeIndigoPlant})
         {
             t.Build(0, id);
         }
         t.Get().round = 5;
     },
     {{"ProductionBldgs(bonus=4)", Indifferent}, {"Stage(Med)", Good}, {"Buildings(bq=3)", Bad}}},
    {"guild hall with three large production buildings",
     GuildHall,
     [](RatingGame& t)
     {
         for (int id : {LargeIndigoPlant, LargeSugarMill, TobaccoStorage})
         {
             t.Build(0, id);
         }
     },
     {{"ProductionBldgs(bonus=6)", Good}}},
    {"guild hall with five production buildings, late",
     GuildHall,
     [](RatingGame& t)
     {
         for (int id :
              {SmallIndigoPlant, LargeIndigoPlant, LargeSugarMill, TobaccoStorage, CoffeeRoaster})
         {
             t.Build(0, id);
         }
         // The late round takes Stage to VeryGood. Buildings is expected to be absent because five
         // buildings are owned; the city hall case with five buildings in the middle stage shows
         // the same, while three or four still vote Bad.
         t.Get().round = 9;
     },
     {{"ProductionBldgs(bonus=9)", VeryGood}, {"Stage(Hi)", VeryGood}},
     {"Buildings"}},

    {"residence with eight plantations",
     Residence,
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 8); },
     {{"Plantations(pq=8)", Good}}},
    {"residence with seven plantations",
     Residence,
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 7); },
     {{"Plantations(pq=7)", Indifferent}}},
    {"residence with a staffed hacienda",
     Residence,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCorn, 2);
         // The trailing 1 puts a colonist on the hacienda. This is what makes the criterion
         // mention it and give VeryGood with just two fields; the next case leaves the building
         // idle, and twelve fields then give no more than Good.
         t.Build(0, Hacienda, 1);
     },
     {{"Plantations(pq=2, Hacienda)", VeryGood}}},
    {"residence with an idle hacienda and twelve plantations",
     Residence,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationCorn, 12);
         t.Build(0, Hacienda);
     },
     {{"Plantations(pq=12)", Good}}},

    {"fortress with nothing",
     Fortress,
     Nothing,
     {{"Hosp-/Uni-", Indifferent},
      {"ColonistBalance(plTotal=0,plSlots=0,avail=58,pq=3,avg=18)", Indifferent}}},
    {"fortress with a staffed university and many places",
     Fortress,
     [](RatingGame& t)
     {
         // plSlots=22 is the sum of 12 field places, 1 for the university and 3 for each of the
         // three production buildings. One colonist is placed, at the university, so plTotal=1 and
         // the mark is Uni+. 22 places against an average of 18 give VeryGood, while an empty seat
         // gives Indifferent.
         t.Plant(0, PlantationCorn, 12);
         t.Build(0, University, 1);
         for (int id : {LargeIndigoPlant, LargeSugarMill, TobaccoStorage})
         {
             t.Build(0, id);
         }
     },
     {{"Hosp-/Uni+", Good},
      {"ColonistBalance(plTotal=1,plSlots=22,avail=58,pq=3,avg=18)", VeryGood}}},

    {"customs house with 19 chips of a share of 25",
     CustomsHouse,
     [](RatingGame& t) { t.Seat(0)->vpChips = 19; },
     {{"VPFactor(total=19,avg=25)", Good}}},
    {"customs house with 18 chips",
     CustomsHouse,
     [](RatingGame& t) { t.Seat(0)->vpChips = 18; },
     {{"VPFactor(total=18,avg=25)", Indifferent}}},
    {"customs house with 26 chips",
     CustomsHouse,
     [](RatingGame& t) { t.Seat(0)->vpChips = 26; },
     {{"VPFactor(total=26,avg=25)", VeryGood}}},
    {"customs house with 12 chips",
     CustomsHouse,
     [](RatingGame& t) { t.Seat(0)->vpChips = 12; },
     {{"VPFactor(total=12,avg=25)", Bad}}},
    {"customs house with 6 chips",
     CustomsHouse,
     [](RatingGame& t) { t.Seat(0)->vpChips = 6; },
     {{"VPFactor(total=6,avg=25)", VeryBad}}},

    {"city hall with two violet buildings, early",
     CityHall,
     [](RatingGame& t)
     {
         // Four buildings give vq=2: the market and the office count, the indigo plant and the
         // guild hall do not. The four together check that neither production buildings nor large
         // ones raise the number of violets.
         t.Build(0, SmallMarket);
         t.Build(0, LargeIndigoPlant);
         t.Build(0, Office);
         t.Build(0, GuildHall);
     },
     {{"Violets(vq=2,stage=Lo)", VeryBad}}},
    {"city hall with three violet buildings, early",
     CityHall,
     [](RatingGame& t)
     {
         for (int id : {SmallMarket, Office, Hacienda})
         {
             t.Build(0, id);
         }
     },
     {{"Violets(vq=3,stage=Lo)", Bad}}},
    {"city hall with four violet buildings, middle stage",
     CityHall,
     [](RatingGame& t)
     {
         // The same votes need more violets as the game goes on. Good takes five in the middle
         // stage but six in the late one, and early in the game even three are still Bad. Four
         // buildings also leave Buildings voting Bad; with five it drops out.
         for (int id : {SmallMarket, Office, Hacienda, Hospice})
         {
             t.Build(0, id);
         }
         t.Get().round = 5;
     },
     {{"Violets(vq=4,stage=Med)", Indifferent}, {"Buildings(bq=4)", Bad}}},
    {"city hall with five violet buildings, middle stage",
     CityHall,
     [](RatingGame& t)
     {
         for (int id : {SmallMarket, Office, Hacienda, Hospice, Factory})
         {
             t.Build(0, id);
         }
         t.Get().round = 5;
     },
     {{"Violets(vq=5,stage=Med)", Good}},
     {"Buildings"}},
    {"city hall with six violet buildings, late",
     CityHall,
     [](RatingGame& t)
     {
         for (int id : {SmallMarket, Office, Hacienda, Hospice, Factory, Harbour})
         {
             t.Build(0, id);
         }
         t.Get().round = 9;
     },
     {{"Violets(vq=6,stage=Hi)", Good}}},
    {"city hall with seven violet buildings, late",
     CityHall,
     [](RatingGame& t)
     {
         for (int id : {SmallMarket, Office, Hacienda, Hospice, Factory, Harbour, Wharf})
         {
             t.Build(0, id);
         }
         t.Get().round = 9;
     },
     {{"Violets(vq=7,stage=Hi)", VeryGood}}},

    {"cloister without trios", Cloister, Nothing, {{"PlantationTrios(trios=0)", VeryBad}}},
    {"cloister with three forests",
     Cloister,
     [](RatingGame& t) { t.Plant(0, PlantationForest, 3); },
     {{"PlantationTrios(trios=1)", Bad}}},
    {"cloister with two trios",
     Cloister,
     [](RatingGame& t)
     {
         // Three quarries and four corn make two trios; the fourth corn is left over and adds
         // nothing. No trio is VeryBad, one Bad, two Good and three VeryGood, so no number of
         // trios up to three gives a neutral vote.
         t.Plant(0, PlantationQuarry, 3);
         t.Plant(0, PlantationCorn, 4);
     },
     {{"PlantationTrios(trios=2)", Good}}},
    {"cloister with three trios",
     Cloister,
     [](RatingGame& t)
     {
         for (int type : {PlantationCorn, PlantationIndigo, PlantationSugar})
         {
             t.Plant(0, type, 3);
         }
     },
     {{"PlantationTrios(trios=3)", VeryGood}}},

    {"statue in the last round",
     Statue,
     [](RatingGame& t) { t.Get().lastRound = 1; },
     {{"LastRoundVG", VeryGood}, {"LastRoundG", Good}},
     {"Stage", "Buildings"}},
    {"statue late",
     Statue,
     [](RatingGame& t) { t.Get().round = 9; },
     {{"Stage(Hi)", VeryGood}, {"StageHiG", Good}, {"Buildings(bq=0)", VeryBad}},
     {"LastRound"}},
};

// The last of the three-seat tables. Several of its rows look alike but count differently: some
// criteria take the sum of all barrels, some the largest kind and some pairs within a kind, and
// the setups are chosen so that these give different numbers.
const RatingCase ExpansionBuildingCases[] = {
    {"aqueduct with both large plants",
     Aqueduct,
     [](RatingGame& t)
     {
         // The text of Bonus lists the large plants that are owned, so it has to match for both,
         // one or none: VeryGood for both, Good for either one, and VeryBad with an empty list.
         t.Build(0, LargeIndigoPlant);
         t.Build(0, LargeSugarMill);
     },
     {{"Bonus(LIP, LSM)", VeryGood}},
     {"SpecialtyFactory"}},
    {"aqueduct with the large indigo plant",
     Aqueduct,
     [](RatingGame& t) { t.Build(0, LargeIndigoPlant); },
     {{"Bonus(LIP)", Good}}},
    {"aqueduct with the large sugar mill and a specialty factory",
     Aqueduct,
     [](RatingGame& t)
     {
         t.Build(0, LargeSugarMill);
         // SpecialtyFactory is a vote of its own beside Bonus and appears when that building is
         // owned. The specialty factory's list has the mirror image, an Aqueduct vote, but that
         // one is Good where this one is VeryGood.
         t.Build(0, SpecialtyFactory);
     },
     {{"Bonus(LSM)", Good}, {"SpecialtyFactory", VeryGood}}},
    {"aqueduct without large plants", Aqueduct, Nothing, {{"Bonus()", VeryBad}}},

    {"forest house", ForestHouse, Nothing, {{"Bad", Bad}, {"Indifferent", Indifferent}}},

    {"black market early",
     BlackMarket,
     Nothing,
     {{"EarlyStage", Indifferent}},
     {"Good", "VeryGood"}},
    {"black market later",
     BlackMarket,
     [](RatingGame& t) { t.Get().round = 5; },
     {{"Good", Good}, {"VeryGood", VeryGood}},
     {"EarlyStage"}},

    {"storehouse without production",
     Storehouse,
     Nothing,
     {{"Production(barrels=0)", VeryBad}},
     {"RedundantFunctionality"}},
    {"storehouse with one barrel beside a small warehouse",
     Storehouse,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCorn, 1);
         // Owning a small warehouse makes the storehouse Bad, owning a large one makes it VeryBad,
         // and with neither the criterion is absent. The barrel count is checked in the same rows
         // to save a case for each threshold.
         t.Build(0, SmallWarehouse);
     },
     {{"Production(barrels=1)", Bad}, {"RedundantFunctionality(LW-, SW+)", Bad}}},
    {"storehouse with three barrels beside a large warehouse",
     Storehouse,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCorn, 3);
         t.Build(0, LargeWarehouse);
     },
     {{"Production(barrels=3)", Indifferent}, {"RedundantFunctionality(LW+, SW-)", VeryBad}}},
    {"storehouse with five barrels",
     Storehouse,
     [](RatingGame& t) { t.Produce(0, GoodCorn, 5); },
     {{"Production(barrels=5)", Good}}},
    {"storehouse with six barrels",
     Storehouse,
     [](RatingGame& t)
     {
         // Barrels are added up over the kinds: 3 corn and 3 sugar give 6 and reach VeryGood.
         // Taking the largest kind would give 3, which is Indifferent. The thresholds seen in this
         // group are 1 for Bad, 3 for Indifferent and 5 for Good.
         t.Produce(0, GoodCorn, 3);
         t.Produce(0, GoodSugar, 3);
     },
     {{"Production(barrels=6)", VeryGood}}},

    {"guesthouse early", Guesthouse, Nothing, {{"Stage(Lo)", Indifferent}}},
    {"guesthouse late",
     Guesthouse,
     [](RatingGame& t) { t.Get().round = 9; },
     {{"Stage(Hi)", Good}}},

    {"church with an empty city", Church, Nothing, {{"FreeBuildingSlots(q=12)", Good}}},
    {"church with six free spaces",
     Church,
     [](RatingGame& t)
     {
         // These three take two city spaces each, so 12 - 6 leaves q=6, which is Indifferent. The
         // next case adds a market of one space; q=5 then falls straight to VeryBad, which makes
         // the step between six and five the boundary to watch.
         for (int id : {GuildHall, Residence, Fortress})
         {
             t.Build(0, id);
         }
     },
     {{"FreeBuildingSlots(q=6)", Indifferent}}},
    {"church with five free spaces",
     Church,
     [](RatingGame& t)
     {
         for (int id : {GuildHall, Residence, Fortress, SmallMarket})
         {
             t.Build(0, id);
         }
     },
     {{"FreeBuildingSlots(q=5)", VeryBad}}},

    {"trading post for a coffee producer",
     TradingPost,
     [](RatingGame& t) { t.Produce(0, GoodCoffee, 1); },
     {{"Production: cof+, tob-, sug-, ind-", VeryGood}}},
    {"trading post for an indigo producer",
     TradingPost,
     [](RatingGame& t) { t.Produce(0, GoodIndigo, 1); },
     {{"Production: cof-, tob-, sug-, ind+", Good}}},
    {"trading post for a corn producer",
     TradingPost,
     [](RatingGame& t) { t.Produce(0, GoodCorn, 1); },
     {{"Production: cof-, tob-, sug-, ind-", Indifferent}}},

    {"small wharf without production",
     SmallWharf,
     Nothing,
     {{"Production(barrels=0)", VeryBad},
      {"Warehouse(SW-,LW-,SH-)", Good},
      {"UnionHallAvailable", Bad}},
     {"RedundantFunctionality", "PlayersQty"}},
    {"small wharf beside a wharf and a small warehouse, no union hall left",
     SmallWharf,
     [](RatingGame& t)
     {
         t.Build(0, Wharf);
         t.Build(0, SmallWarehouse);
         // UnionHallAvailable depends on the supply alone, so emptying it removes the vote. In the
         // case above the hall is still on offer, and this counts as Bad for the small wharf.
         t.Get().buildingSupply[UnionHall] = 0;
     },
     {{"RedundantFunctionality(Wharf)", VeryBad}, {"Warehouse(SW+,LW-,SH-)", VeryGood}},
     {"UnionHallAvailable"}},

    {"lighthouse without production, money wanted",
     Lighthouse,
     Nothing,
     {{"Production(types=0)", Bad}, {"MoneyNeed(mn=Hi)", Good}}},
    {"lighthouse with three corn and money enough",
     Lighthouse,
     [](RatingGame& t)
     {
         // One kind with three barrels reads types=3, so the figure in this criterion follows the
         // barrels and not the number of kinds. Ten doubloons move MoneyNeed from Hi to Lo, and
         // its vote from Good to Bad.
         t.Produce(0, GoodCorn, 3);
         t.Seat(0)->doubloons = 10;
     },
     {{"Production(types=3)", VeryGood}, {"MoneyNeed(mn=Lo)", Bad}}},

    {"library early", Library, Nothing, {{"Stage(stage=Lo)", Indifferent}}},
    {"library in the middle stage",
     Library,
     [](RatingGame& t) { t.Get().round = 5; },
     {{"Stage(stage=Med)", Good}}},
    {"library late", Library, [](RatingGame& t) { t.Get().round = 9; }, {{"Stage(stage=Hi)", Bad}}},

    {"specialty factory ignores corn",
     SpecialtyFactory,
     [](RatingGame& t)
     {
         // Five corn would reach the top vote if they counted. The one sugar decides instead:
         // max=1 is VeryBad, and the cases below go up by one step for 2, 3 and 4 barrels, through
         // Indifferent and Good to VeryGood.
         t.Produce(0, GoodCorn, 5);
         t.Produce(0, GoodSugar, 1);
     },
     {{"MaxProductionExceptCorn(max=1)", VeryBad}},
     {"Aqueduct"}},
    {"specialty factory with two indigo",
     SpecialtyFactory,
     [](RatingGame& t) { t.Produce(0, GoodIndigo, 2); },
     {{"MaxProductionExceptCorn(max=2)", Indifferent}}},
    {"specialty factory with three sugar beside an aqueduct",
     SpecialtyFactory,
     [](RatingGame& t)
     {
         t.Produce(0, GoodSugar, 3);
         t.Build(0, Aqueduct);
     },
     {{"MaxProductionExceptCorn(max=3)", Good}, {"Aqueduct", Good}}},
    {"specialty factory with four indigo",
     SpecialtyFactory,
     [](RatingGame& t) { t.Produce(0, GoodIndigo, 4); },
     {{"MaxProductionExceptCorn(max=4)", VeryGood}}},

    {"union hall with 3 corn, 1 indigo and 3 sugar",
     UnionHall,
     [](RatingGame& t)
     {
         // Pairs are formed within a kind: 3 corn give one, 1 indigo none and 3 sugar one, so
         // pairs=2. Dividing the total of 7 barrels by two would give 3, which is why odd amounts
         // are used here.
         t.Produce(0, GoodCorn, 3);
         t.Produce(0, GoodIndigo, 1);
         t.Produce(0, GoodSugar, 3);
     },
     {{"ProductionPairs(pairs=2)", Indifferent}},
     {"Warehouses"}},
    {"union hall without production beside both warehouses",
     UnionHall,
     [](RatingGame& t)
     {
         t.Build(0, SmallWarehouse);
         t.Build(0, LargeWarehouse);
     },
     {{"ProductionPairs(pairs=0)", VeryBad}, {"Warehouses(SW+, LW+)", VeryGood}}},
    {"union hall with eight corn beside a small warehouse",
     UnionHall,
     [](RatingGame& t)
     {
         // Eight barrels of a single kind make four pairs, so one good is enough for VeryGood.
         // With the small warehouse alone, Warehouses gives Good; both warehouses in the case
         // above give VeryGood.
         t.Produce(0, GoodCorn, 8);
         t.Build(0, SmallWarehouse);
     },
     {{"ProductionPairs(pairs=4)", VeryGood}, {"Warehouses(SW+, LW-)", Good}}},
};

// The fixture holds no state of its own; it exists to carry a RatingCase as the test parameter. A
// row's game is set up by its own function, so rows do not depend on each other or on their order.
class BuildingRatings : public testing::TestWithParam<RatingCase>
{
};

TEST_P(BuildingRatings, VotesByTheBuildingsList)
{
    // Uses the default of three seats, so a row in the four tables below must not need another
    // number. Those that do belong in the five-seat table or in a test of their own.
    Check(GetParam());
}

// A new row in an existing table is picked up by ValuesIn, but a new table needs its own line here
// or its cases never run. The prefix becomes part of the test name, followed by the index of the
// row, so inserting a row in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Production, BuildingRatings, testing::ValuesIn(ProductionCases));
INSTANTIATE_TEST_SUITE_P(SmallStandard, BuildingRatings, testing::ValuesIn(SmallBuildingCases));
INSTANTIATE_TEST_SUITE_P(Large, BuildingRatings, testing::ValuesIn(LargeBuildingCases));
INSTANTIATE_TEST_SUITE_P(Expansion, BuildingRatings, testing::ValuesIn(ExpansionBuildingCases));

// Criteria that depend on the number of seats.
const RatingCase FiveSeatCases[] = {
    {"construction hut after a hacienda owner",
     ConstructionHut,
     [](RatingGame& t) { t.Build(4, Hacienda); },
     {{"NoQuarry(cq=0,tq=0,cfq=0)", Bad}, {"PlayaQty(pq=5)", Good}, {"PrevHacienda", Good}}},
    {"construction hut after a seat without hacienda",
     ConstructionHut,
     Nothing,
     {{"PlayaQty(pq=5)", Good}},
     {"PrevHacienda"}},
    {"fortress compares with a share of 19",
     Fortress,
     Nothing,
     {{"ColonistBalance(plTotal=0,plSlots=0,avail=100,pq=5,avg=19)", Indifferent}}},
    {"small wharf with five players", SmallWharf, Nothing, {{"PlayersQty(pq=5)", Good}}},
    {"customs house share of 24",
     CustomsHouse,
     [](RatingGame& t) { t.Seat(0)->vpChips = 18; },
     {{"VPFactor(total=18,avg=24)", Indifferent}}},
};

// These cases run in a loop inside one test, so a failure is reported under this name and not
// under an index. With five seats the seat before seat 0 is seat 4, which is why the hacienda in
// the table is given to seat 4 and not to seat 2.
TEST(BuildingRatingsFiveSeats, VoteByTheNumberOfSeats)
{
    for (const RatingCase& c : FiveSeatCases)
    {
        Check(c, 5);
    }
}

// Completes the steps of PlayaQty: three seats give Bad in the tables above, five give Good for
// the construction hut, and four lie between them. It shares the suite name of the fixture but is
// a plain test; the parameterised ones are registered with their prefix in front.
TEST(BuildingRatings, HaciendaCountsFourSeatsAsIndifferent)
{
    Check({"hacienda with four seats", Hacienda, Nothing, {{"PlayaQty(pq=4)", Indifferent}}}, 4);
}

// Whole ratings the evaluation order decides.
TEST(BuildingRatings, WholeRatings)
{
    // A row for the final number instead of the single votes. The setup is a plain function
    // pointer, so the lambdas in the table cannot capture anything and have to do all their work
    // on the game they are given.
    struct Whole
    {
        const char* what;
        int id;
        void (*setup)(RatingGame&);
        float rating;
    };
    // The expected numbers are averages of the votes, with VeryGood as 1, Good as 0.5, Indifferent
    // as 0, Bad as -0.5 and VeryBad as -1. The statue's VeryGood and Good give (1 + 0.5) / 2 =
    // 0.75, and the university's Bad and Indifferent give (-0.5 + 0) / 2 = -0.25. Where a row
    // expects exactly -1 or 1, a further vote of another value would show up at once, so these
    // rows also check that the list stops where it should.
    const Whole cases[] = {
        {"tobacco storage in the first round", TobaccoStorage,
         [](RatingGame& t) { t.Get().round = 0; }, -1.0f},
        {"statue in the last round", Statue, [](RatingGame& t) { t.Get().lastRound = 1; }, 0.75f},
        {"small market with corn only", SmallMarket,
         [](RatingGame& t) { t.Plant(0, PlantationCorn); }, 1.0f},
        {"small market late without corn", SmallMarket, [](RatingGame& t) { t.Get().round = 9; },
         (-0.5f + 1.0f + 0.5f) / 3.0f},
        {"office without tobacco or coffee", Office, Nothing, -1.0f},
        {"large market for a sugar strategist", LargeMarket,
         [](RatingGame& t) { t.Build(0, LargeSugarMill); }, 1.0f},
        {"university", University, Nothing, -0.25f},
        {"forest house", ForestHouse, Nothing, -0.25f},
        {"black market early", BlackMarket, Nothing, 0.0f},
        {"black market later", BlackMarket, [](RatingGame& t) { t.Get().round = 5; }, 0.75f},
    };
    for (const Whole& c : cases)
    {
        // A new game for each row keeps a changed round, supply or building from reaching the next
        // one.
        RatingGame t;
        c.setup(t);
        // The comparison allows for float rounding, which the average over three votes needs,
        // since a third has no exact binary form. The description is added to the message because
        // the loop would otherwise not tell which row failed.
        EXPECT_FLOAT_EQ(t.Ai().RateBuilding(c.id), c.rating) << c.what;
    }
}
} // namespace
