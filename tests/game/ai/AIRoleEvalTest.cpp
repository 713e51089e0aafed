// The role evaluator: the doubloon opening and the criteria of every role. Default state: three
// seats (four where a prospector card is rated), seat 0 acts and chooses, round 1, nobody owns
// anything, every card on the table without doubloons; money need Hi.
#include <stdexcept>

#include <gtest/gtest.h>

#include "game/ai/AIRoleEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// Empties the supply of every building id, so that the builder has nothing to choose from.
void NoBuildingLeft(RatingGame& t)
{
    for (int id = 0; id < BUILDING_COUNT; ++id)
    {
        t.Get().buildingSupply[id] = 0;
    }
}

// Financial condition Lo: 2 doubloons against 4 at each other seat.
void PoorerThanTheOthers(RatingGame& t)
{
    t.Seat(0)->doubloons = 2;
    t.Seat(1)->doubloons = 4;
    t.Seat(2)->doubloons = 4;
}

// Doubloons on a card give one of two votes. Bonus is an ordinary vote beside the role's own
// criteria; BonusForced stands in their place, as the absent NoBuildingLock and Shipping texts
// show. Which one applies depends on the amount (dbl) and the money need (mn): two doubloons force
// the choice at need Hi, three at Med, while at Lo three still give a plain Bonus. The remaining
// rows take the settler, mayor, builder, craftsman and trader in turn.
const RatingCase OpeningCases[] = {
    {"five doubloons on the mayor",
     RoleMayor,
     [](RatingGame& t) { t.Get().roleDoubloons[1] = 5; },
     {{"BonusForced(dbl=5,mn=Hi)", VeryGood}},
     {"NoBuildingLock"}},
    {"two doubloons on the trader while money is wanted",
     RoleTrader,
     [](RatingGame& t) { t.Get().roleDoubloons[RoleTrader] = 2; },
     {{"BonusForced(dbl=2,mn=Hi)", VeryGood}}},
    {"two doubloons on the trader with some need",
     RoleTrader,
     [](RatingGame& t)
     {
         // With the need at Med, two doubloons no longer force the choice, so the trader's own
         // lock votes as well.
         MiddleNeed(t);
         t.Get().roleDoubloons[RoleTrader] = 2;
     },
     {{"Bonus(dbl=2,mn=Med)", Good}, {"CannotSellLock", VeryBad}},
     {"BonusForced"}},
    {"three doubloons on the trader, nothing to sell, the captain free",
     RoleTrader,
     [](RatingGame& t)
     {
         // Three doubloons do force it at need Med. The grade is Good instead of VeryGood, and
         // tp=Lo in the text records that there is nothing to sell.
         MiddleNeed(t);
         t.Get().roleDoubloons[RoleTrader] = 3;
     },
     {{"BonusForced(dbl=3,mn=Med,tp=Lo)", Good}}},
    {"four doubloons on the captain, the trader free",
     RoleCaptain,
     [](RatingGame& t) { t.Get().roleDoubloons[RoleCaptain] = 4; },
     {{"BonusForced(dbl=4,mn=Hi,sp=Lo)", Good}},
     {"Shipping"}},
    {"four doubloons on the captain, the trader taken",
     RoleCaptain,
     [](RatingGame& t)
     {
         t.Get().roleDoubloons[RoleCaptain] = 4;
         // A value of -1 takes the card off the table. With the trader gone, the sp=Lo remark
         // disappears and the grade rises from the Good of the case above to VeryGood.
         t.Get().roleCards[RoleTrader] = -1;
     },
     {{"BonusForced(dbl=4,mn=Hi)", VeryGood}}},
    {"four doubloons on the settler near the end",
     RoleSettler,
     [](RatingGame& t)
     {
         t.Get().roleDoubloons[RoleSettler] = 4;
         // A supply of 14 chips counts as IsAboutToEnd Med, and 5, used further down, as Hi. At
         // Med the forced bonus is held down to Good.
         t.Get().vpChipSupply = 14;
     },
     {{"BonusForced(dbl=4,mn=Hi,IsAboutToEnd=Med)", Good}}},
    {"four doubloons on the builder with nothing to build",
     RoleBuilder,
     [](RatingGame& t)
     {
         // With nothing to build, the best building rates below 0, which lowers the forced bonus
         // to Good and adds "bb < 0" to the text.
         NoBuildingLeft(t);
         t.Get().roleDoubloons[RoleBuilder] = 4;
     },
     {{"BonusForced(dbl=4,mn=Hi,bb < 0)", Good}}},
    {"four doubloons on the builder with a market to build",
     RoleBuilder,
     [](RatingGame& t) { t.Get().roleDoubloons[RoleBuilder] = 4; },
     {{"BonusForced(dbl=4,mn=Hi)", VeryGood}}},
    {"one doubloon while money is wanted",
     RoleSettler,
     [](RatingGame& t) { t.Get().roleDoubloons[RoleSettler] = 1; },
     {{"Bonus(dbl=1,mn=Hi)", VeryGood}, {"FreeSlots(q=12)", VeryGood}}},
    {"one doubloon for a rich seat",
     RoleSettler,
     [](RatingGame& t)
     {
         Rich(t);
         t.Get().roleDoubloons[RoleSettler] = 1;
     },
     {{"Bonus(dbl=1,mn=Lo)", Indifferent}}},
    {"three doubloons for a rich seat",
     RoleSettler,
     [](RatingGame& t)
     {
         Rich(t);
         t.Get().roleDoubloons[RoleSettler] = 3;
     },
     {{"Bonus(dbl=3,mn=Lo)", Good}}},
    {"doubloons in the last round",
     RoleMayor,
     [](RatingGame& t)
     {
         // In the last round doubloons are worth nothing to the rating: the five that forced a
         // VeryGood in the first row leave no Bonus vote, and the mayor's lock decides.
         t.Get().lastRound = 1;
         t.Get().roleDoubloons[RoleMayor] = 5;
     },
     {{"NoBuildingLock", VeryBad}},
     {"Bonus"}},

    {"settler for a seat with nine plantations",
     RoleSettler,
     [](RatingGame& t) { t.Plant(0, PlantationCorn, 9); },
     {{"FreeSlots(q=3)", VeryBad}},
     {"QuarryNeed", "RandomPlantations"}},
    {"settler for an empty seat",
     RoleSettler,
     Nothing,
     {{"FreeSlots(q=12)", VeryGood},
      {"QuarryNeed(q=0,qdef=Lo)", VeryGood},
      {"RandomPlantations(max=1.00,plant=Quarry)", Good}},
     {"Plant/Bldg", "IsAboutToEnd"}},
    {"settler for a seat with more plantations than buildings",
     RoleSettler,
     [](RatingGame& t)
     {
         // Three corn and a quarry are four plantations against one building, a surplus of three,
         // which brings the balance vote. Of 12 places 12 - 4 = 8 are free.
         t.Plant(0, PlantationCorn, 3);
         t.Plant(0, PlantationQuarry);
         t.Build(0, SmallMarket);
     },
     {{"FreeSlots(q=8)", Indifferent},
      {"Plant/Bldg balance(p=4,b=1)", VeryBad},
      {"QuarryNeed(q=1,qdef=Lo)", Indifferent}}},
    {"settler for a seat with two plantations more than buildings",
     RoleSettler,
     [](RatingGame& t)
     {
         // One corn fewer makes it three against one. A surplus of two does not bring the balance
         // vote, and the 12 - 3 = 9 free places rate Good.
         t.Plant(0, PlantationCorn, 2);
         t.Plant(0, PlantationQuarry);
         t.Build(0, SmallMarket);
     },
     {{"FreeSlots(q=9)", Good}},
     {"Plant/Bldg"}},
    {"settler with one quarry left in the pile",
     RoleSettler,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationQuarry);
         // A single quarry left in the pile makes qdef Hi and lifts QuarryNeed to VeryGood; with
         // the pile untouched, one quarry held gave Indifferent.
         t.Get().plantationPile[PlantationQuarry] = 1;
     },
     {{"FreeSlots(q=11)", VeryGood}, {"QuarryNeed(q=1,qdef=Hi)", VeryGood}}},
    {"settler beside a manned construction hut",
     RoleSettler,
     [](RatingGame& t) { t.Build(0, ConstructionHut, 1); },
     {{"QuarryNeed(hasCH)", VeryBad}}},
    {"settler late",
     RoleSettler,
     [](RatingGame& t) { t.Get().round = 9; },
     {{"FreeSlots(q=12)", VeryGood}},
     {"QuarryNeed"}},
    {"settler with a poor offer",
     RoleSettler,
     [](RatingGame& t)
     {
         // Two coffee plantations are the limit for that type, so the coffee on offer rates -1 and
         // max comes out as -1.00. The five plantations leave 12 - 5 = 7 free places.
         t.Plant(0, PlantationCoffee, 2);
         t.Plant(0, PlantationQuarry, 3);
         t.Get().plantationOffer[0] = PlantationCoffee;
     },
     {{"FreeSlots(q=7)", Indifferent}, {"RandomPlantations(max=-1.00,plant=Quarry)", Bad}}},
    {"settler with a good offer",
     RoleSettler,
     [](RatingGame& t)
     {
         t.Plant(0, PlantationQuarry, 3);
         // The storage without a plantation makes the offered tobacco rate a full 1.00.
         t.Build(0, TobaccoStorage);
         t.Get().plantationOffer[2] = PlantationTobacco;
     },
     {{"RandomPlantations(max=1.00,plant=Tobacco plantation)", Good}}},
    {"settler near the end",
     RoleSettler,
     [](RatingGame& t) { t.Get().vpChipSupply = 14; },
     {{"IsAboutToEnd(Med)", Indifferent}}},
    {"settler at the end",
     RoleSettler,
     [](RatingGame& t) { t.Get().vpChipSupply = 5; },
     {{"IsAboutToEnd(Hi)", Bad}}},

    {"mayor for a seat without buildings",
     RoleMayor,
     Nothing,
     {{"NoBuildingLock", VeryBad}},
     {"Vacat"}},
    {"mayor for a seat with one idle market",
     RoleMayor,
     [](RatingGame& t) { t.Build(0, SmallMarket); },
     {{"OccupationProfit(-1.00)", VeryBad}, {"Vacat", VeryGood}},
     {"NoBuildingLock", "BonusOccupation", "ShipImbalance", "EmptyPairs"}},
    {"mayor when the ship's colonist comes to this seat",
     RoleMayor,
     [](RatingGame& t)
     {
         t.Build(0, SmallMarket);
         // With one colonist on the ship and three seats (pq=3), this seat, acting and choosing by
         // default, gets that colonist.
         t.Get().colonistShip = 1;
     },
     {{"ShipImbalance(ship=1,pq=3)", Indifferent}}},
    {"mayor when only this seat gets a colonist",
     RoleMayor,
     [](RatingGame& t)
     {
         t.Build(0, SmallMarket);
         t.Get().colonistShip = 1;
         // Seat 0 still acts, but seat 1 is the chooser. Ship and seat count are those of the case
         // above, yet the grade moves from Indifferent to Good.
         t.Act(0, 1);
     },
     {{"ShipImbalance(ship=1,pq=3)", Good}}},
    {"mayor with a third of the places empty",
     RoleMayor,
     [](RatingGame& t)
     {
         // Vacat weighs empty places against all places. The market and one corn are manned and
         // one corn is idle: 1 of 3 empty gives Indifferent.
         t.Build(0, SmallMarket, 1);
         t.Plant(0, PlantationCorn, 1, true);
         t.Plant(0, PlantationCorn);
     },
     {{"Vacat", Indifferent}}},
    {"mayor with a quarter of the places empty",
     RoleMayor,
     [](RatingGame& t)
     {
         // Three places are manned and the quarry is idle: 1 of 4 empty gives Bad.
         t.Build(0, SmallMarket, 1);
         t.Plant(0, PlantationCorn, 2, true);
         t.Plant(0, PlantationQuarry);
     },
     {{"Vacat", Bad}}},
    {"mayor with three of five places empty",
     RoleMayor,
     [](RatingGame& t)
     {
         // The market and one quarry are manned and three quarries are idle: 3 of 5 empty gives
         // Good. The lone idle market further up, 1 of 1, gave VeryGood.
         t.Build(0, SmallMarket, 1);
         t.Plant(0, PlantationQuarry, 1, true);
         t.Plant(0, PlantationQuarry, 3);
     },
     {{"Vacat", Good}}},
    {"mayor with two idle indigo pairs",
     RoleMayor,
     [](RatingGame& t)
     {
         // A pair is a plantation together with a place in a plant for its crop. Two plantations
         // limit the total to 2, though the large plant has room for more, and as nobody works
         // there both pairs are empty.
         t.Build(0, LargeIndigoPlant);
         t.Plant(0, PlantationIndigo, 2);
     },
     {{"EmptyPairs(total=2,empty=2)", VeryGood}}},
    {"mayor with one of two indigo pairs idle",
     RoleMayor,
     [](RatingGame& t)
     {
         // One manned place and one manned plantation form a working pair, which leaves 1 of 2
         // empty and lowers the grade to Good.
         t.Build(0, LargeIndigoPlant, 1);
         t.Plant(0, PlantationIndigo, 1, true);
         t.Plant(0, PlantationIndigo);
     },
     {{"EmptyPairs(total=2,empty=1)", Good}}},
    {"mayor with one of three indigo pairs idle",
     RoleMayor,
     [](RatingGame& t)
     {
         // Two working pairs out of three leave one empty, and the smaller share lowers the grade
         // to Indifferent.
         t.Build(0, LargeIndigoPlant, 2);
         t.Plant(0, PlantationIndigo, 2, true);
         t.Plant(0, PlantationIndigo);
     },
     {{"EmptyPairs(total=3,empty=1)", Indifferent}}},
    {"mayor with idle corn only",
     RoleMayor,
     [](RatingGame& t)
     {
         t.Build(0, SmallMarket);
         // Corn needs no plant, so total stays 0; the idle corn still shows up as empty=1 and
         // rates VeryGood.
         t.Plant(0, PlantationCorn, 2);
     },
     {{"EmptyPairs(total=0,empty=1)", VeryGood}}},
    {"mayor in the last round with a fortress to feed",
     RoleMayor,
     [](RatingGame& t)
     {
         // In the last round the ordinary mayor criteria, OccupationProfit and Vacat, fall silent
         // and the bonus buildings are what is left to vote on.
         t.Get().lastRound = 1;
         t.Build(0, Fortress, 1);
         t.Build(0, GuildHall);
         t.Build(0, CityHall);
         t.Seat(0)->townColonists = 1;
     },
     {{"BonusOccupation(GuildHall)", VeryGood}},
     {"BonusOccupation(CityHall)", "OccupationProfit", "Vacat"}},
    {"mayor near the end with a fortress to feed",
     RoleMayor,
     [](RatingGame& t)
     {
         // Near the end but before the last round, the bonus votes join the ordinary ones, so
         // Vacat is back. Here both the guild hall and the city hall vote, while in the last round
         // the city hall did not.
         t.Get().vpChipSupply = 5;
         t.Build(0, Fortress, 1);
         t.Build(0, GuildHall);
         // The statue is idle as well but must not bring a BonusOccupation vote.
         t.Build(0, Statue);
         t.Build(0, CityHall);
         t.Seat(0)->townColonists = 1;
     },
     {{"BonusOccupation(GuildHall)", VeryGood},
      {"BonusOccupation(CityHall)", VeryGood},
      {"Vacat", Good}},
     {"BonusOccupation(Statue)", "BonusOccupation(Fortress)"}},

    {"builder for an empty seat",
     RoleBuilder,
     Nothing,
     {{"NoPlantations", Bad},
      {"BestBuilding(max=0.83,SmallMarket)", Good},
      {"FinancialCondition(fc=Med,slots=12)", VeryGood}},
     {"University", "LastFreeSlot"}},
    // Poorer than the others, with the city empty and with a building in it.
    {"poor builder with an empty city",
     RoleBuilder,
     PoorerThanTheOthers,
     {{"FinancialCondition(fc=Lo,slots=12)", Good}}},
    {"poor builder with a building",
     RoleBuilder,
     [](RatingGame& t)
     {
         PoorerThanTheOthers(t);
         // One building in the city lowers slots to 11 and the grade for a poor seat from Good to
         // Indifferent.
         t.Build(0, SmallMarket);
     },
     {{"FinancialCondition(fc=Lo,slots=11)", Indifferent}}},
    {"builder beside a manned university",
     RoleBuilder,
     [](RatingGame& t)
     {
         t.Build(0, University, 1);
         // A single plantation is enough to keep the NoPlantations vote away.
         t.Plant(0, PlantationCorn);
     },
     {{"University", Good}, {"FinancialCondition(fc=Med,slots=11)", Good}},
     {"NoPlantations"}},
    {"builder with nothing to build",
     RoleBuilder,
     NoBuildingLeft,
     {{"BestBuilding(max=-1.00,)", VeryBad}},
     {"FinancialCondition", "LastFreeSlot"}},
    {"builder with one city space left, leading",
     RoleBuilder,
     [](RatingGame& t)
     {
         // The first five buildings take two city spaces each and the market one: 5 * 2 + 1 = 11
         // of 12, which leaves a single space.
         for (int id : {GuildHall, Residence, Fortress, CustomsHouse, CityHall, SmallMarket})
         {
             t.Build(0, id);
         }
     },
     {{"LastFreeSlot(WINNING)", VeryGood}},
     {"FinancialCondition"}},
    {"builder with one city space left, behind",
     RoleBuilder,
     [](RatingGame& t)
     {
         for (int id : {GuildHall, Residence, Fortress, CustomsHouse, CityHall, SmallMarket})
         {
             t.Build(0, id);
         }
         // A hundred chips put seat 1 far ahead. The city is the same as in the case above, but
         // filling its last space while behind turns VeryGood into VeryBad.
         t.Seat(1)->vpChips = 100;
     },
     {{"LastFreeSlot(not winning)", VeryBad}}},
    {"builder with one city space left in the last round",
     RoleBuilder,
     [](RatingGame& t)
     {
         // In the last round the single free space no longer matters, and LastFreeSlot does not
         // vote.
         t.Get().lastRound = 1;
         for (int id : {GuildHall, Residence, Fortress, CustomsHouse, CityHall, SmallMarket})
         {
             t.Build(0, id);
         }
     },
     {},
     {"LastFreeSlot"}},

    {"craftsman in the last round",
     RoleCraftsman,
     [](RatingGame& t) { t.Get().lastRound = 1; },
     {{"LastRound", VeryBad}},
     {"NoProductionLock"}},
    {"craftsman without production",
     RoleCraftsman,
     Nothing,
     {{"NoProductionLock", VeryBad}},
     {"Trading/Shipping"}},
    {"craftsman with three kinds beside a manned factory",
     RoleCraftsman,
     [](RatingGame& t)
     {
         // The factory is built with its colonist, and types counts the kinds of goods the seat
         // would produce: three rate VeryGood, two in the next case Good.
         t.Build(0, Factory, 1);
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodIndigo, 1);
         t.Produce(0, GoodSugar, 1);
     },
     {{"Factory(types=3)", VeryGood}}},
    {"craftsman with two kinds beside a manned factory",
     RoleCraftsman,
     [](RatingGame& t)
     {
         t.Build(0, Factory, 1);
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodIndigo, 1);
     },
     {{"Factory(types=2)", Good}}},
    {"craftsman for a rich seat beside a manned factory",
     RoleCraftsman,
     [](RatingGame& t)
     {
         // The setup is that of the case above plus money: a rich seat gets no Factory vote even
         // with two kinds.
         Rich(t);
         t.Build(0, Factory, 1);
         t.Produce(0, GoodCorn, 1);
         t.Produce(0, GoodIndigo, 1);
     },
     {},
     {"Factory"}},
    {"craftsman holding the only tobacco",
     RoleCraftsman,
     [](RatingGame& t)
     {
         // The corn production is there to get past NoProductionLock; the tobacco in stock is what
         // sets gp. Tobacco makes gp Hi and the grade Indifferent, sugar in the next case Med and
         // Good.
         t.Produce(0, GoodCorn, 1);
         t.Seat(0)->goods[GoodTobacco] = 1;
     },
     {{"GoodsPrevalence(gp=Hi)", Indifferent}}},
    {"craftsman holding the only sugar",
     RoleCraftsman,
     [](RatingGame& t)
     {
         t.Produce(0, GoodCorn, 1);
         t.Seat(0)->goods[GoodSugar] = 1;
     },
     {{"GoodsPrevalence(gp=Med)", Good}}},

    {"trader in the last round",
     RoleTrader,
     [](RatingGame& t) { t.Get().lastRound = 1; },
     {{"LastRound", VeryBad}},
     {"CannotSellLock"}},
    {"trader with nothing to sell",
     RoleTrader,
     Nothing,
     {{"CannotSellLock", VeryBad}},
     {"Trading"}},
    {"trader with the house full",
     RoleTrader,
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCoffee] = 1;
         // Coffee itself is not in the house. The lock comes from every place being taken, unlike
         // in the next case, where the good is already there.
         for (int place = 0; place < TRADING_HOUSE_PLACES; ++place)
         {
             t.Get().tradingHouse[place] = GoodCorn;
         }
     },
     {{"CannotSellLock", VeryBad}}},
    {"trader whose only good is in the house",
     RoleTrader,
     [](RatingGame& t)
     {
         t.Seat(0)->goods[GoodCoffee] = 1;
         t.Get().tradingHouse[0] = GoodCoffee;
     },
     {{"CannotSellLock", VeryBad}}},
    {"trader holding coffee nobody else makes",
     RoleTrader,
     [](RatingGame& t) { t.Seat(0)->goods[GoodCoffee] = 1; },
     {{"Trading(tp=Hi,mn=Hi,BestGood=Coffee=1.00)", VeryGood},
      {"Competition(myProfit=5,maxProfit=0)", VeryGood}}},
    {"trader with a manned office selling a good in the house",
     RoleTrader,
     [](RatingGame& t)
     {
         // The manned office lifts the ban on selling a good the house already holds, which locked
         // the case above. The profit of 5 is the coffee's price of 4 and one more for choosing
         // the trader.
         t.Build(0, Office, 1);
         t.Seat(0)->goods[GoodCoffee] = 1;
         t.Get().tradingHouse[0] = GoodCoffee;
     },
     {{"Competition(myProfit=5,maxProfit=0)", VeryGood}}},
};

// Competition: seat 0 sells tobacco at 3 (it is not the trader); seat 1 holds one good.
struct Rival
{
    int good;
    // The id of a market to give the rival, or -1 for none.
    int market;
    int grade;
    // The expected vote, which also serves as the name of the case.
    const char* text;
};

// The grade follows myProfit minus maxProfit: 2 is VeryGood, 1 Good, 0 Indifferent, -1 Bad and -3
// VeryBad. A small market adds 1 to the rival's price and a large one 2, so sugar at 2 with a
// large market reaches 4, as much as coffee without one.
const Rival Rivals[] = {
    {GoodIndigo, -1, VeryGood, "Competition(myProfit=3,maxProfit=1)"},
    {GoodSugar, -1, Good, "Competition(myProfit=3,maxProfit=2)"},
    {GoodTobacco, -1, Indifferent, "Competition(myProfit=3,maxProfit=3)"},
    {GoodCoffee, -1, Bad, "Competition(myProfit=3,maxProfit=4)"},
    {GoodSugar, LargeMarket, Bad, "Competition(myProfit=3,maxProfit=4)"},
    {GoodCoffee, LargeMarket, VeryBad, "Competition(myProfit=3,maxProfit=6)"},
    {GoodTobacco, SmallMarket, Bad, "Competition(myProfit=3,maxProfit=4)"},
};

// The captain's rows. NukeTrader compares the seat's own trading prospect (tp) with the best one
// among its rivals (mtp), and rates shipping as a way to spoil a rival's sale.
const RatingCase LaterRoleCases[] = {
    {"captain with nothing to ship beside a union hall, a rival holding coffee",
     RoleCaptain,
     [](RatingGame& t)
     {
         t.Build(0, UnionHall);
         t.Seat(2)->goods[GoodCoffee] = 1;
     },
     {{"Shipping(sp=Lo)", VeryBad}, {"UnionHall", Good}, {"NukeTrader(tp=Lo,mtp=Hi)", VeryGood}}},
    {"captain, a rival holding indigo that this seat makes too",
     RoleCaptain,
     [](RatingGame& t)
     {
         // Because this seat makes indigo too, the rival's indigo counts as Med instead of the Hi
         // that coffee gave, and the vote is Good instead of VeryGood.
         t.Produce(0, GoodIndigo, 1);
         t.Seat(1)->goods[GoodIndigo] = 1;
     },
     {{"NukeTrader(tp=Lo,mtp=Med)", Good}},
     {"UnionHall"}},
    {"captain with the trader card taken",
     RoleCaptain,
     [](RatingGame& t)
     {
         t.Seat(1)->goods[GoodCoffee] = 1;
         // Without a trader card on the table there is no sale to spoil, so NukeTrader must not
         // vote.
         t.Get().roleCards[RoleTrader] = -1;
     },
     {},
     {"NukeTrader"}},
    {"captain holding coffee as well",
     RoleCaptain,
     [](RatingGame& t)
     {
         // This seat has coffee of its own to sell, which keeps NukeTrader silent although the
         // rival holds coffee as well.
         t.Seat(0)->goods[GoodCoffee] = 1;
         t.Seat(1)->goods[GoodCoffee] = 1;
     },
     {},
     {"NukeTrader"}},
};

// Plays one fresh game per rival, so that goods and markets do not pile up from row to row.
TEST(RoleEvaluator, CompetitionComparesTheBestRivalSale)
{
    for (const Rival& r : Rivals)
    {
        RatingGame t;
        // Seat 1 becomes the chooser, so seat 0 gets no extra doubloon and its tobacco sells at
        // the plain 3.
        t.Act(0, 1);
        t.Seat(0)->goods[GoodTobacco] = 1;
        t.Seat(1)->goods[r.good] = 1;
        if (r.market >= 0)
        {
            t.Build(1, r.market, 1);
        }
        std::vector<AIVote> votes;
        CAITracer tracer;
        AIRatingSheet sheet(tracer, &votes);
        RateRoleOn(t.Ai(), RoleTrader, sheet);
        // The setup is null because the game is already prepared; VotesMatch compares the recorded
        // votes directly.
        EXPECT_TRUE(VotesMatch({r.text, RoleTrader, nullptr, {{r.text, r.grade}}}, votes));
    }
}

// Without a rival maxProfit is 0. Indigo at a price of 1 leads by one and rates Good, the same
// step as 3 against 2 in the table above.
TEST(RoleEvaluator, CompetitionWithoutRivalsAndAPriceOfOneIsGood)
{
    RatingGame t;
    t.Act(0, 1);
    t.Seat(0)->goods[GoodIndigo] = 1;
    std::vector<AIVote> votes;
    CAITracer tracer;
    AIRatingSheet sheet(tracer, &votes);
    RateRoleOn(t.Ai(), RoleTrader, sheet);
    EXPECT_TRUE(VotesMatch(
        {"price of one", RoleTrader, nullptr, {{"Competition(myProfit=1,maxProfit=0)", Good}}},
        votes));
}

// Rows for the prospector card, which are played with four seats. Money weighs the money need
// against the doubloons on the card, and the grade also depends on what the other cards offer.
const RatingCase ProspectorCases[] = {
    {"prospector in the last round",
     RoleProspector1,
     [](RatingGame& t) { t.Get().lastRound = 1; },
     {{"LastRound", VeryBad}},
     {"Money"}},
    {"prospector for a rich seat, no doubloons anywhere",
     RoleProspector1,
     [](RatingGame& t)
     {
         Rich(t);
         // With the settler and builder cards gone, the shortage vote must stay away.
         t.Get().roleCards[RoleSettler] = -1;
         t.Get().roleCards[RoleBuilder] = -1;
     },
     {{"Money(mn=Lo,bonus=0)", VeryBad}},
     {"Plantation/Building shortage"}},
    {"prospector with two doubloons and some need",
     RoleProspector1,
     [](RatingGame& t)
     {
         MiddleNeed(t);
         t.Get().roleDoubloons[RoleProspector1] = 2;
     },
     {{"Bonus(dbl=2,mn=Med)", Good}, {"Money(mn=Med,bonus=2)", Indifferent}}},
    {"prospector with one doubloon while another card holds two",
     RoleProspector1,
     [](RatingGame& t)
     {
         t.Get().roleDoubloons[RoleProspector1] = 1;
         // The captain's two doubloons beat the prospector's one, so Money drops to Indifferent;
         // without them it is Good, as the next case shows.
         t.Get().roleDoubloons[RoleCaptain] = 2;
     },
     {{"Money(mn=Hi,bonus=1)", Indifferent}}},
    {"prospector with one doubloon",
     RoleProspector1,
     [](RatingGame& t) { t.Get().roleDoubloons[RoleProspector1] = 1; },
     {{"Bonus(dbl=1,mn=Hi)", VeryGood}, {"Money(mn=Hi,bonus=1)", Good}}},
    {"prospector when another card rates very good",
     RoleProspector1,
     [](RatingGame& t)
     {
         t.Get().roleDoubloons[RoleProspector1] = 4;
         // Five doubloons make the mayor rate VeryGood, as in the first opening row. That marks
         // the prospector's forced bonus with OtherVG and lowers it to Good.
         t.Get().roleDoubloons[RoleMayor] = 5;
     },
     {{"BonusForced(dbl=4,mn=HiOtherVG)", Good}}},
};

class RoleEvaluator : public testing::TestWithParam<RatingCase>
{
};

TEST_P(RoleEvaluator, VotesByTheRole)
{
    const RatingCase& c = GetParam();
    // Relies on the prospector roles having the highest numbers. Their rows get four seats, the
    // others three.
    const bool prospector = c.option >= RoleProspector1;
    EXPECT_TRUE(CaseHolds(
        c,
        [](RatingGame& t, int role, AIRatingSheet& sheet)
        { return RateRoleOn(t.Ai(), role, sheet); },
        [](RatingGame& t, int role) { return t.Ai().RateRole(role); }, prospector ? 4 : 3));
}

// All three tables run through the same test, and the prefix keeps their instances apart. A new
// table needs a line of its own here, or its rows do not run.
INSTANTIATE_TEST_SUITE_P(Opening, RoleEvaluator, testing::ValuesIn(OpeningCases));
INSTANTIATE_TEST_SUITE_P(Later, RoleEvaluator, testing::ValuesIn(LaterRoleCases));
INSTANTIATE_TEST_SUITE_P(Prospector, RoleEvaluator, testing::ValuesIn(ProspectorCases));

// The vote whose text starts with the prefix, or none.
const AIVote* FindVote(const std::vector<AIVote>& votes, const std::string& prefix)
{
    for (const AIVote& vote : votes)
    {
        if (vote.text.rfind(prefix, 0) == 0)
        {
            // The pointer refers into the caller's vector and is good only as long as that vector
            // is not changed.
            return &vote;
        }
    }
    return nullptr;
}

TEST(RoleEvaluator, CraftsmanWeighsTradingAgainstTheShippingForecast)
{
    RatingGame t;
    t.Produce(0, GoodCoffee, 1);
    std::vector<AIVote> votes;
    CAITracer tracer;
    AIRatingSheet sheet(tracer, &votes);
    RateRoleOn(t.Ai(), RoleCraftsman, sheet);
    // Coffee that nobody else makes sells well: trading Hi plus money need Hi.
    const AIVote* vote = FindVote(votes, "Trading/Shipping(tp=Hi,mn=Hi;sp=");
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(vote->grade, VeryGood);
}

TEST(RoleEvaluator, ProspectorNamesTheBuildersRatingInItsShortage)
{
    RatingGame t(4);
    std::vector<AIVote> votes;
    CAITracer tracer;
    AIRatingSheet sheet(tracer, &votes);
    RateRoleOn(t.Ai(), RoleProspector2, sheet);
    char text[64];
    // The expected text is built from the builder's actual rating, so the test ties the two roles
    // together without fixing a number.
    std::snprintf(text, sizeof text, "Plantation/Building shortage(pq=0,bd=%2.2f)",
                  static_cast<double>(t.Ai().RateRole(RoleBuilder)));
    EXPECT_TRUE(VotesMatch({"shortage",
                            RoleProspector2,
                            nullptr,
                            {{"Money(mn=Hi,bonus=0)", Indifferent}, {text, Bad}}},
                           votes));
}

// A computer player whose building ratings fail.
class FailingBuildingRatings : public CAIPlayer
{
public:
    // Throws for any building, so the builder's rating breaks off on the first one it asks about.
    float RateBuilding(int) override { throw std::runtime_error("rating failed"); }
};

// The doubloons on the builder card are lent to the seat while buildings are rated. The exception
// must pass through to the caller, and the loan must be undone on the way out.
TEST(RoleEvaluator, TheBuildersBonusIsTakenBackWhenARatingFails)
{
    RatingGame t;
    t.Get().roleDoubloons[RoleBuilder] = 4;
    t.Seat(0)->doubloons = 1;
    FailingBuildingRatings ai;
    CAITracer tracer;
    AIRatingSheet sheet(tracer);
    // Taken after the setup and before the rating, so a difference can come from the rating alone.
    const std::vector<int64_t> before = Snapshot(t.Get());
    EXPECT_THROW(RateRoleOn(ai, RoleBuilder, sheet), std::runtime_error);
    EXPECT_EQ(Snapshot(t.Get()), before);
}

TEST(RoleEvaluator, TheBuildersBonusCountsWhileTheBuildingsAreRated)
{
    // Only buildings the raised doubloons pay for are rated: with nothing but a University (8)
    // left, four doubloons on the card make it affordable to a seat holding three.
    RatingGame t;
    NoBuildingLeft(t);
    t.Get().buildingSupply[University] = 1;
    // Three doubloons and the four from the card make seven, which meets the price of eight only
    // with one doubloon off.
    t.Seat(0)->doubloons = 3;
    t.Get().roleDoubloons[RoleBuilder] = 4;
    std::vector<AIVote> votes;
    CAITracer tracer;
    AIRatingSheet sheet(tracer, &votes);
    // The University rates -0.25, below 0: the bonus is merely good.
    RateRoleOn(t.Ai(), RoleBuilder, sheet);
    EXPECT_TRUE(VotesMatch(
        {"raised", RoleBuilder, nullptr, {{"BonusForced(dbl=4,mn=Hi,bb < 0)", Good}}}, votes));
    // The seat is back at its own three doubloons, so the raise lasted no longer than the rating.
    EXPECT_EQ(t.Seat(0)->doubloons, 3);
}

// Rates each role on a busy table and compares the whole game state after each one, so a failure
// names the role that left a trace.
TEST(RoleEvaluator, RatingsLeaveTheGameAsItWas)
{
    RatingGame t(5);
    t.Produce(0, GoodCorn, 2);
    t.Produce(0, GoodCoffee, 1);
    t.Build(0, Fortress, 1);
    t.Build(0, GuildHall);
    t.Seat(0)->goods[GoodCorn] = 2;
    t.Seat(0)->doubloons = 4;
    t.Produce(1, GoodTobacco, 2);
    t.Seat(1)->goods[GoodTobacco] = 1;
    t.Get().vpChipSupply = 5;
    for (int role = 0; role < ROLE_COUNT; ++role)
    {
        // Spreads 0, 1 and 2 doubloons over the cards in turn, so roles with and without a bonus
        // are both covered.
        t.Get().roleDoubloons[role] = role % 3;
    }
    const std::vector<int64_t> before = Snapshot(t.Get());
    for (int role = 0; role < ROLE_COUNT; ++role)
    {
        t.Ai().RateRole(role);
        EXPECT_EQ(Snapshot(t.Get()), before) << role;
        // The snapshot compares contents; this checks that the document also points to the same
        // game object again after any look-ahead.
        EXPECT_EQ(t.doc.GetGame(), t.game) << role;
    }
}
} // namespace
