// The sale and storage evaluators. Default state: three seats, seat 0 acts and chose the role (so
// it sells with the trader's bonus), round 1, nobody owns anything; money need Hi.
#include <gtest/gtest.h>

#include "game/ai/AISaleEval.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// Seat 1 produces tobacco, so high-value goods are produced elsewhere.
void TobaccoElsewhere(RatingGame& t)
{
    t.Produce(1, GoodTobacco, 1);
}

// A row holds its name, the good, a setup for the game, the votes expected with their grades, and
// votes that must not be cast. The figure is part of the vote's name, so a match checks the number
// too: corn is Price(0) without the trader's bonus and Price(1) with it.
const RatingCase SaleCases[] = {
    {"selling nothing", -1, Nothing, {{"Indifferent", Indifferent}, {"Bad", Bad}}, {"Price"}},
    {"corn without the trader's bonus",
     GoodCorn,
     [](RatingGame& t) { t.Act(0, 1); },
     {{"Price(0)", VeryBad}}},
    {"corn as the trader",
     GoodCorn,
     Nothing,
     {{"Price(1)", Indifferent}},
     {"BlockTradingHouse", "StuffTradingHouse"}},
    {"indigo as the trader", GoodIndigo, Nothing, {{"Price(2)", Good}}},
    {"tobacco as the trader", GoodTobacco, Nothing, {{"Price(4)", VeryGood}}},
    {"coffee with both markets manned",
     GoodCoffee,
     [](RatingGame& t)
     {
         // Coffee counts 4 without a bonus and the trader's one makes it 5, so the two manned
         // markets must not lift the figure further.
         t.Build(0, SmallMarket, 1);
         t.Build(0, LargeMarket, 1);
     },
     {{"Price(5)", VeryGood}}},
    {"corn while tobacco grows elsewhere and a later seat holds corn",
     GoodCorn,
     [](RatingGame& t)
     {
         TobaccoElsewhere(t);
         // Turns run 0, 1, 2 from the chooser, so seat 2 can still want to sell corn. That lifts
         // the vote from VeryBad to Indifferent.
         t.Seat(2)->goods[GoodCorn] = 1;
     },
     {{"BlockTradingHouse", Indifferent}}},
    {"corn while tobacco grows elsewhere, nobody later holds it",
     GoodCorn,
     TobaccoElsewhere,
     {{"BlockTradingHouse", VeryBad}}},
    {"corn of the last seat to act",
     GoodCorn,
     [](RatingGame& t)
     {
         TobaccoElsewhere(t);
         // Seat 2 is last after chooser 0 and seat 1, so seat 1's corn has had its turn and must
         // not count.
         t.Act(2, 0);
         t.Seat(1)->goods[GoodCorn] = 1;
     },
     {{"BlockTradingHouse", VeryBad}}},
    {"corn whose later holder has a manned office",
     GoodCorn,
     [](RatingGame& t)
     {
         TobaccoElsewhere(t);
         t.Seat(2)->goods[GoodCorn] = 1;
         // A manned office lets its owner sell a good the house already has, so this sale cannot
         // shut seat 2 out.
         t.Build(2, Office, 1);
     },
     {{"BlockTradingHouse", VeryBad}}},
    {"indigo with a later holder",
     GoodIndigo,
     [](RatingGame& t)
     {
         TobaccoElsewhere(t);
         t.Seat(1)->goods[GoodIndigo] = 2;
     },
     {{"BlockTradingHouse", Good}}},
    {"indigo without a later holder",
     GoodIndigo,
     TobaccoElsewhere,
     {{"BlockTradingHouse", Indifferent}}},
    {"coffee with a later holder",
     GoodCoffee,
     [](RatingGame& t)
     {
         TobaccoElsewhere(t);
         t.Seat(2)->goods[GoodCoffee] = 1;
     },
     {{"BlockTradingHouse", VeryGood}}},
    {"corn of a tobacco producer",
     GoodCorn,
     [](RatingGame& t)
     {
         TobaccoElsewhere(t);
         // Once seat 0 grows tobacco itself, the blocking vote is dropped altogether, although
         // seat 1 still produces it.
         t.Produce(0, GoodTobacco, 1);
     },
     {{"Price(1)", Indifferent}},
     {"BlockTradingHouse"}},
    {"sugar filling the house's last place before a later holder",
     GoodSugar,
     [](RatingGame& t)
     {
         t.Seat(1)->goods[GoodSugar] = 1;
         // Three of the four places are taken, so the sugar fills the house before seat 1's turn.
         // No seat produces tobacco or coffee, which keeps BlockTradingHouse out.
         for (int place = 0; place < 3; ++place)
         {
             t.Get().tradingHouse[place] = GoodCorn;
         }
     },
     {{"Price(3)", VeryGood}, {"StuffTradingHouse", VeryGood}},
     {"BlockTradingHouse"}},
    {"sugar with two places free",
     GoodSugar,
     [](RatingGame& t)
     {
         t.Seat(1)->goods[GoodSugar] = 1;
         // With two of four places taken, one stays free after the sale, so seat 1's sugar brings
         // no vote.
         t.Get().tradingHouse[0] = GoodCorn;
         t.Get().tradingHouse[1] = GoodCorn;
     },
     {},
     {"StuffTradingHouse"}},
    {"indigo filling the house's last place",
     GoodIndigo,
     [](RatingGame& t)
     {
         // The house and the later holder match the sugar row that does get the vote, so the good
         // itself matters too.
         t.Seat(1)->goods[GoodIndigo] = 1;
         for (int place = 0; place < 3; ++place)
         {
             t.Get().tradingHouse[place] = GoodCorn;
         }
     },
     {},
     {"StuffTradingHouse"}},
};

class SaleEvaluator : public testing::TestWithParam<RatingCase>
{
};

TEST_P(SaleEvaluator, RatesPriceAndBlocking)
{
    // RateSaleOn receives neither the game nor its AI, so the RatingGame must already be set up
    // when it is called. The 0 asks for the full rating, while 1 stops after the price.
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame&, int good, AIRatingSheet& sheet) { return RateSaleOn(good, 0, sheet); },
        [](RatingGame& t, int good) { return t.Ai().RateSale(good, 0); }));
}

// The prefix makes this suite Cases/SaleEvaluator, which is why the plain tests below can use the
// name SaleEvaluator without a clash of fixtures.
INSTANTIATE_TEST_SUITE_P(Cases, SaleEvaluator, testing::ValuesIn(SaleCases));

TEST(SaleEvaluator, PriceOnlyStopsAfterThePrice)
{
    RatingGame t;
    t.Act(0, 1);
    t.Produce(1, GoodTobacco, 1);
    EXPECT_FLOAT_EQ(t.Ai().RateSale(GoodCorn, 1), -1.0f);
    // The full rating adds a blocking vote, but that is VeryBad like the price of 0, so the result
    // stays at -1.
    EXPECT_FLOAT_EQ(t.Ai().RateSale(GoodCorn, 0), -1.0f);
    EXPECT_FLOAT_EQ(t.Ai().RateSale(GoodIndigo, 1), 0.0f);
    // Selling nothing casts an Indifferent and a Bad vote; a result below 0 shows that the Bad one
    // counts in price-only mode too.
    EXPECT_FLOAT_EQ(t.Ai().RateSale(-1, 1), -0.25f);
}

TEST(SaleEvaluator, LaterHoldersGoRoundTheTableToTheChooser)
{
    // Four seats; seat 2 acts after the chooser, seat 1: seats 3 and 0 act later.
    struct Holder
    {
        int seat;
        int grade;
    };
    // From seat 2 the turn passes to 3, wraps to 0 and stops before chooser 1. Corn at 3 or 0
    // therefore gives Indifferent, while corn at seat 1, which has already acted, gives VeryBad.
    for (const Holder h : {Holder{3, Indifferent}, Holder{0, Indifferent}, Holder{1, VeryBad}})
    {
        RatingGame t(4);
        t.Act(2, 1);
        // Without a high-value good produced elsewhere, corn would get no blocking vote to
        // compare.
        t.Produce(3, GoodCoffee, 1);
        t.Seat(h.seat)->goods[GoodCorn] = 1;
        std::vector<AIVote> votes;
        CAITracer tracer;
        AIRatingSheet sheet(tracer, &votes);
        RateSaleOn(GoodCorn, 0, sheet);
        EXPECT_TRUE(
            VotesMatch({"holder", GoodCorn, nullptr, {{"BlockTradingHouse", h.grade}}}, votes));
    }
}

// The two votes have separate conditions: Price needs a want of money, and Quantity needs a later
// stage than round 1. Quantity shows the good's barrels over all barrels the seat holds.
const RatingCase StorageCases[] = {
    {"corn early for a rich seat",
     GoodCorn,
     [](RatingGame& t)
     {
         t.Seat(0)->doubloons = 10;
         t.Seat(0)->goods[GoodCorn] = 2;
     },
     {},
     {"Price", "Quantity"}},
    {"coffee alone, money wanted, middle stage",
     GoodCoffee,
     [](RatingGame& t)
     {
         t.Get().round = 5;
         t.Seat(0)->goods[GoodCoffee] = 3;
     },
     {{"Price(4)", VeryGood}, {"Quantity(3/3)", VeryGood}}},
    {"a quarter of the goods in corn",
     GoodCorn,
     [](RatingGame& t)
     {
         // One barrel of four is exactly a quarter and still rates Bad; the next row's 1/5 falls
         // below it and rates VeryBad.
         t.Get().round = 5;
         t.Seat(0)->goods[GoodCorn] = 1;
         t.Seat(0)->goods[GoodIndigo] = 3;
     },
     {{"Price(0)", VeryBad}, {"Quantity(1/4)", Bad}}},
    {"less than a quarter in sugar for a rich seat",
     GoodSugar,
     [](RatingGame& t)
     {
         t.Get().round = 5;
         t.Seat(0)->doubloons = 10;
         t.Seat(0)->goods[GoodSugar] = 1;
         t.Seat(0)->goods[GoodCorn] = 4;
     },
     {{"Quantity(1/5)", VeryBad}},
     {"Price"}},
    {"three quarters in tobacco, money wanted early",
     GoodTobacco,
     [](RatingGame& t)
     {
         // Three of four barrels would be a large share, but the round is still 1, so the price
         // alone is voted on.
         t.Seat(0)->goods[GoodTobacco] = 3;
         t.Seat(0)->goods[GoodCorn] = 1;
     },
     {{"Price(3)", Good}},
     {"Quantity"}},
};

class StorageEvaluator : public testing::TestWithParam<RatingCase>
{
};

TEST_P(StorageEvaluator, RatesPriceAndShare)
{
    EXPECT_TRUE(CaseHolds(
        GetParam(),
        [](RatingGame& t, int good, AIRatingSheet& sheet)
        { return RateStorageOn(t.Ai(), good, sheet); },
        [](RatingGame& t, int good) { return t.Ai().RateStorage(good); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageEvaluator, testing::ValuesIn(StorageCases));
} // namespace
