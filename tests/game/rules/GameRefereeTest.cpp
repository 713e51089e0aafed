#include "game/rules/GameReferee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "tests/support/CaseNames.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/RandomPlay.h"
#include "win32/Win32Time.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;

constexpr uint32_t SEED = 4242;
constexpr int32_t SEATS = 4;
// Moves a replayed state lies behind the one it is sent for.
constexpr size_t REPLAY_DISTANCE = 60;

// One step of a real seeded game: the state before it, the state after it, the seat that made it
// and the move, and a state from well before it.
struct Transition
{
    std::unique_ptr<Game> before;
    std::unique_ptr<Game> after;
    int32_t seat = -1;
    Move move{MoveKind::EndTurn};
    std::unique_ptr<Game> earlier;
};

using Wanted = std::function<bool(const Game& before, const Game& after, const Move& move)>;

// Plays a seeded random game until a step for which wanted holds.
Transition FindTransition(const Wanted& wanted)
{
    win32test::SetTickCount([] { return SEED; });
    std::mt19937 random(SEED);
    Game game;
    randomplay::SetUp(game, SEATS, randomplay::BoardKind::RandomBoard, random);
    std::vector<std::unique_ptr<Game>> history;
    while (game.gameOver == 0)
    {
        const std::vector<Move> moves = randomplay::LegalMoves(game);
        const Move move = moves[random() % moves.size()];
        Transition step;
        step.before.reset(ClonePlaying(game));
        step.seat = game.actingPlayer;
        step.move = move;
        ApplyLegalMove(game, move);
        step.after.reset(ClonePlaying(game));
        if (history.size() >= REPLAY_DISTANCE && wanted(*step.before, *step.after, move))
        {
            step.earlier = std::move(history[history.size() - REPLAY_DISTANCE]);
            win32test::ResetClocks();
            return step;
        }
        history.push_back(std::move(step.before));
    }
    win32test::ResetClocks();
    ADD_FAILURE() << "no such step in the seeded game";
    return {};
}

bool Is(const Move& move, MoveKind kind)
{
    return move.kind == kind;
}

bool EndsTheSettlerPhase(const Game& before, const Game& after, const Move& move)
{
    return Is(move, MoveKind::EndTurn) && before.phase == RoleSettler && after.phase == -1;
}

// A sale after which the seller could sell another good, were a second sale allowed.
bool SellsWithAnotherGoodLeft(const Game&, const Game& after, const Move& move)
{
    if (!Is(move, MoveKind::Sell) || !after.HasTradingHouseRoom())
    {
        return false;
    }
    const Player& seller = *after.currentPlayer;
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        const bool inHouse = std::find(std::begin(after.tradingHouse), std::end(after.tradingHouse),
                                       good) != std::end(after.tradingHouse);
        if (good != move.a && seller.goods[good] > 0 && !inHouse)
        {
            return true;
        }
    }
    return false;
}

int32_t OtherSeat(const Transition& step)
{
    return (step.seat + 1) % SEATS;
}

struct ForgedCase
{
    const char* name;
    Wanted wanted;
    // Changes the honest step into the forged one; the seat it is judged for may change too.
    std::function<void(Transition&)> forge;
    // The referee's answer, none when the step is taken.
    const char* fault;
    // A move of the step drew from the hidden pile.
    bool draws = false;
};

const std::vector<ForgedCase>& ForgedCases()
{
    static const std::vector<ForgedCase> cases = {
        {"an honest building",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::Build); },
         [](Transition&) {}, nullptr},
        {"an honest end of the settlers with the offer drawn anew", EndsTheSettlerPhase,
         [](Transition&) {}, nullptr, true},
        {"an honest end of the game",
         [](const Game&, const Game& after, const Move&) { return after.gameOver != 0; },
         [](Transition&) {}, nullptr},
        {"the state it was sent for, unmoved",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::Build); },
         [](Transition& t) { t.after.reset(ClonePlaying(*t.before)); }, nullptr},
        {"the game over on an ordinary turn's end",
         [](const Game& before, const Game&, const Move& m)
         { return Is(m, MoveKind::EndTurn) && before.lastRound == 0; },
         [](Transition& t) { t.after->gameOver = 1; },
         "the game ends other than by the rules' end"},
        {"chips out of the supply",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::Build); },
         [](Transition& t)
         {
             t.after->vpChipSupply -= 3;
             t.after->GetPlayer(t.seat)->vpChips += 3;
         },
         "victory-point chips the seat's moves do not give"},
        {"doubloons of another seat",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::TakePlantation); },
         [](Transition& t)
         {
             t.after->GetPlayer(OtherSeat(t))->doubloons -= 1;
             t.after->GetPlayer(t.seat)->doubloons += 1;
         },
         "doubloons the seat's moves do not give"},
        {"goods out of the supply",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::ChooseRole); },
         [](Transition& t)
         {
             --t.after->goodsSupply[GoodCoffee];
             ++t.after->GetPlayer(t.seat)->goods[GoodCoffee];
         },
         "goods the seat's moves do not give"},
        {"goods gone from the supply alone",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::ChooseRole); },
         [](Transition& t) { --t.after->goodsSupply[GoodCoffee]; },
         "goods the seat's moves do not give"},
        {"goods of another seat",
         [](const Game& before, const Game&, const Move& m)
         {
             return Is(m, MoveKind::EndTurn) &&
                    before.GetPlayer((before.actingPlayer + 1) % SEATS)->goods[GoodCorn] > 0;
         },
         [](Transition& t)
         {
             --t.after->GetPlayer(OtherSeat(t))->goods[GoodCorn];
             ++t.after->GetPlayer(t.seat)->goods[GoodCorn];
         },
         "goods the seat's moves do not give"},
        {"a colonist out of the supply",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::Build); },
         [](Transition& t)
         {
             --t.after->colonistSupply;
             ++t.after->GetPlayer(t.seat)->townColonists;
         },
         "colonists the seat's moves do not place"},
        {"a building given",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::TakePlantation); },
         [](Transition& t)
         {
             const int32_t id = t.after->GetPlayer(t.seat)->FindBuilding(SmallMarket) != nullptr
                                    ? Hacienda
                                    : SmallMarket;
             --t.after->buildingSupply[id];
             Give(t.after->GetPlayer(t.seat), id, 0);
         },
         "a building the seat's moves do not build"},
        {"a plantation given",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::Build); },
         [](Transition& t)
         {
             --t.after->plantationPile[PlantationQuarry];
             GivePlantation(t.after->GetPlayer(t.seat), PlantationQuarry, 0);
         },
         "a plantation the seat's moves do not give"},
        {"a second plantation in one turn",
         [](const Game& before, const Game& after, const Move& m)
         {
             if (!Is(m, MoveKind::TakePlantation))
             {
                 return false;
             }
             for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
             {
                 if (slot != m.a && after.plantationOffer[slot] >= 0 &&
                     after.plantationOffer[slot] != PlantationQuarry && before.chooserLaps == 0)
                 {
                     return true;
                 }
             }
             return false;
         },
         [](Transition& t)
         {
             int32_t slot = 0;
             while (slot == t.move.a || t.after->plantationOffer[slot] < 0 ||
                    t.after->plantationOffer[slot] == PlantationQuarry)
             {
                 ++slot;
             }
             t.after->plantationTaken = 0;
             ASSERT_EQ(t.after->TakePlantation(slot), 1);
         },
         "a plantation the seat's moves do not give"},
        {"an honest sale",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::Sell); },
         [](Transition&) {}, nullptr},
        {"a second sale in one turn", SellsWithAnotherGoodLeft,
         [](Transition& t)
         {
             // A sender that ignores the rule sells another good in the same turn.
             Game& after = *t.after;
             after.soldThisTurn = 0;
             int32_t good = 0;
             while (good == t.move.a || after.CanSell(good) == 0)
             {
                 ++good;
             }
             ASSERT_EQ(after.Sell(good), 1);
         },
         "goods the seat's moves do not give"},
        {"a second role in one choice",
         [](const Game&, const Game& after, const Move& m)
         { return Is(m, MoveKind::ChooseRole) && after.phase == RoleBuilder; },
         [](Transition& t)
         {
             const int32_t second = t.after->roleCards[RoleTrader] >= 0 ? RoleTrader : RoleCaptain;
             t.after->roleCards[second] = -1;
             t.after->roleTaker[second] = t.seat;
         },
         "a role the seat's moves do not take"},
        {"a role taken for a seat that does not act",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::ChooseRole); },
         [](Transition& t) { t.seat = OtherSeat(t); }, "the seat does not act"},
        {"a state that counts a seat fewer",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::ChooseRole); },
         [](Transition& t) { --t.after->playerCount; }, "the seats differ"},
        {"a state from before this one, sent again",
         [](const Game&, const Game&, const Move& m) { return Is(m, MoveKind::ChooseRole); },
         [](Transition& t) { t.after = std::move(t.earlier); }, "a state from before this one"},
        {"the offer drawn from tiles the pile did not hold", EndsTheSettlerPhase,
         [](Transition& t)
         {
             // The pile has no coffee left (all of it lies among the discards); the sender's offer
             // shows one all the same.
             Game& before = *t.before;
             before.plantationDiscard[PlantationCoffee] += before.plantationPile[PlantationCoffee];
             before.plantationPile[PlantationCoffee] = 0;
             t.after.reset(ClonePlaying(before));
             t.after->EndTurn();
             const int32_t drawn = t.after->plantationOffer[0];
             ASSERT_NE(drawn, PlantationCoffee);
             ++t.after->plantationPile[drawn];
             t.after->plantationOffer[0] = PlantationCoffee;
         },
         "a drawn tile that the hidden pile did not hold"},
    };
    return cases;
}

void PrintTo(const ForgedCase& c, std::ostream* out)
{
    *out << c.name;
}

class ForgedTransitions : public testing::TestWithParam<ForgedCase>
{
};

TEST_P(ForgedTransitions, AreRefusedNamingWhyAndHonestOnesTaken)
{
    const ForgedCase& c = GetParam();
    Transition step = FindTransition(c.wanted);
    ASSERT_NE(step.before, nullptr);
    c.forge(step);
    const std::vector<BYTE> before = randomplay::RecordBytes(*step.before, true);
    const std::vector<BYTE> after = randomplay::RecordBytes(*step.after, true);
    RefereeChain chain;
    const char* const fault = FindTransitionFault(*step.before, *step.after, step.seat, &chain);
    EXPECT_STREQ(fault, c.fault);
    EXPECT_EQ(randomplay::RecordBytes(*step.before, true), before) << "the host's game changed";
    EXPECT_EQ(randomplay::RecordBytes(*step.after, true), after);
    if (fault != nullptr)
    {
        return;
    }
    EXPECT_EQ(std::any_of(chain.begin(), chain.end(), [](const RefereeStep& s) { return s.drew; }),
              c.draws);
    // The moves matched, played again with the sender's draws, come out as the sender's state.
    const std::unique_ptr<Game> replayed(ClonePlaying(*step.before));
    DrawScript script;
    script.offer = step.after->plantationOffer;
    replayed->drawScript = &script;
    EXPECT_EQ(ReplayChain(*replayed, chain, step.seat), chain.size());
    EXPECT_TRUE(IsSameState(*replayed, *step.after));
}

// What a client does with the tile its Hacienda drew, before the host's answer comes. Ann has an
// indigo plantation, so the drawn tile is her second.
struct DrawnTileCase
{
    const char* name;
    Move move;
};

void PrintTo(const DrawnTileCase& c, std::ostream* out)
{
    *out << c.name;
}

const DrawnTileCase DRAWN_TILE_CASES[] = {
    {"the tile swapped for a forest", {MoveKind::UseForestHouse}},
    {"a guest moved onto the tile", {MoveKind::GuestToPlantation, 1}},
};

class DrawnTileMoves : public testing::TestWithParam<DrawnTileCase>
{
};

// The client drew coffee and works it; the host dealt corn. Played on the host's game the move
// would work the corn, a choice the player never made: it is not played, and the seat chooses
// again on the tile the host dealt.
TEST_P(DrawnTileMoves, AreNotPlayedOnTheOtherTileTheHostDealt)
{
    gametest::StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    gametest::StripSeats(game);
    Player& ann = *started.Seat(0);
    GivePlantation(&ann, PlantationIndigo, 0);
    Give(&ann, Hacienda);
    Give(&ann, ForestHouse);
    Give(&ann, Guesthouse);
    gametest::Settle(game);
    gametest::SetTurn(game, RoleSettler, 0, 0);
    const auto drawing = [&game](int32_t crop)
    {
        std::unique_ptr<Game> drawn(ClonePlaying(game));
        DrawScript script;
        script.extra = crop;
        drawn->drawScript = &script;
        EXPECT_EQ(ApplyLegalMove(*drawn, {MoveKind::UseHacienda}), 1);
        drawn->drawScript = nullptr;
        return drawn;
    };
    const std::unique_ptr<Game> client = drawing(PlantationCoffee);
    const std::unique_ptr<Game> host = drawing(PlantationCorn);
    const std::unique_ptr<Game> sent(ClonePlaying(*client));
    ASSERT_EQ(ApplyLegalMove(*sent, GetParam().move), 1);
    RefereeChain chain;
    ASSERT_EQ(FindTransitionFault(*client, *sent, 0, &chain), nullptr);

    const std::vector<BYTE> hostBefore = randomplay::RecordBytes(*host, true);
    EXPECT_EQ(ReplayChain(*host, chain, 0), 0u);
    EXPECT_EQ(randomplay::RecordBytes(*host, true), hostBefore) << "the host's game changed";
    EXPECT_EQ(ReplayChain(*client, chain, 0), chain.size()) << "on the sender's own tile";
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawnTileMoves, testing::ValuesIn(DRAWN_TILE_CASES),
                         CaseName<DrawnTileCase>);

// A builder's longest frame: it takes the role, builds on the Black Market's credit, pays the
// debt with a barrel, a chip and a colonist and moves both its guests out of the Guesthouse; the
// turn's end after all that is one move more than a state may carry.
TEST(RefereeChains, AStateReachedOnlyInOneMoveMoreThanAFrameCarriesIsRefused)
{
    gametest::StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    gametest::Strip(bob);
    Give(bob, BlackMarket);
    Give(bob, Guesthouse, 2);
    GivePlantation(bob, PlantationCorn);
    GivePlantation(bob, PlantationIndigo, 0);
    GivePlantation(bob, PlantationSugar, 0);
    bob->goods[GoodSugar] = 1;
    bob->vpChips = 1;
    bob->doubloons = 2;
    game.boardLayout[15] = LargeWarehouse; // cost 6, 5 for the builder
    gametest::Settle(game);
    game.governor = 1;
    gametest::SetTurn(game, -1, 1, 1);
    const Move run[] = {
        {MoveKind::ChooseRole, RoleBuilder},        {MoveKind::Build, LargeWarehouse},
        {MoveKind::SellGoodBlackMarket, GoodSugar}, {MoveKind::SellVPBlackMarket},
        {MoveKind::SellPlantationColonist, 0},      {MoveKind::GuestToPlantation, 1},
        {MoveKind::GuestToPlantation, 2},           {MoveKind::EndTurn}};
    static_assert(std::size(run) == REFEREE_MAX_CHAIN + 1);
    const std::unique_ptr<Game> sent(ClonePlaying(game));
    for (const Move& move : run)
    {
        ASSERT_EQ(ApplyLegalMove(*sent, move), 1) << static_cast<int>(move.kind);
        const bool last = move.kind == MoveKind::EndTurn;
        const char* const fault = FindTransitionFault(game, *sent, 1);
        if (!last)
        {
            EXPECT_EQ(fault, nullptr) << static_cast<int>(move.kind);
        }
        else
        {
            EXPECT_STREQ(fault, "a state the seat's moves do not reach");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgedTransitions, testing::ValuesIn(ForgedCases()),
                         CaseName<ForgedCase>);

// Outside the mayor's turn a seat moves only its guests. Ann, the role chooser, works corn, indigo
// (so that the craftsman's extra barrel is hers to choose) and sugar plantations, a Small Indigo
// Plant and a Small Market; her Small Sugar Mill and Harbour stand empty, and with a Guesthouse one
// guest waits in it.
enum class Moment
{
    // Her guest turn before the craftsman's production, or without a Guesthouse her role choice.
    BeforeProduction,
    // Her captain's turn before she ships her corn.
    BeforeShipping
};

enum class Mover
{
    // The guest moves out of the Guesthouse, as the screens and the computer players move it.
    Guest,
    // The Small Market's colonist moves, which only the mayor's turn allows.
    MarketColonist
};

struct GuestCase
{
    const char* name;
    Moment moment;
    bool guesthouse;
    Mover mover;
    // The referee's answer, none when the step is taken.
    const char* fault;
};

void PrintTo(const GuestCase& c, std::ostream* out)
{
    *out << c.name;
}

const GuestCase GUEST_CASES[] = {
    {"a guest onto the Small Sugar Mill before production", Moment::BeforeProduction, true,
     Mover::Guest, nullptr},
    {"a market colonist onto the Small Sugar Mill beside a Guesthouse", Moment::BeforeProduction,
     true, Mover::MarketColonist, "colonists the seat's moves do not place"},
    {"a market colonist onto the Small Sugar Mill without a Guesthouse", Moment::BeforeProduction,
     false, Mover::MarketColonist, "goods the seat's moves do not give"},
    {"a guest onto the Harbour before shipping", Moment::BeforeShipping, true, Mover::Guest,
     nullptr},
    {"a market colonist onto the Harbour beside a Guesthouse", Moment::BeforeShipping, true,
     Mover::MarketColonist, "colonists the seat's moves do not place"},
    {"a market colonist onto the Harbour without a Guesthouse", Moment::BeforeShipping, false,
     Mover::MarketColonist, "victory-point chips the seat's moves do not give"},
};

class GuestMoves : public testing::TestWithParam<GuestCase>
{
};

TEST_P(GuestMoves, OutsideTheMayorOnlyGuestsMove)
{
    const GuestCase& c = GetParam();
    gametest::StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    gametest::StripSeats(game);
    Player& ann = *started.Seat(0);
    GivePlantation(&ann, PlantationCorn, 1);
    GivePlantation(&ann, PlantationIndigo, 1);
    GivePlantation(&ann, PlantationSugar, 1);
    Give(&ann, SmallIndigoPlant, 1);
    Give(&ann, SmallSugarMill, 0);
    Give(&ann, SmallMarket, 1);
    Give(&ann, Harbour, 0);
    if (c.guesthouse)
    {
        Give(&ann, Guesthouse, 1);
    }
    ann.goods[GoodCorn] = 2;
    gametest::Settle(game);
    gametest::SetTurn(game, -1, 0, 0);
    const int32_t target = ListIndexOf(
        ann.buildings,
        ann.FindBuilding(c.moment == Moment::BeforeProduction ? SmallSugarMill : Harbour));
    const int32_t market = ListIndexOf(ann.buildings, ann.FindBuilding(SmallMarket));
    const bool guestTurn = c.moment == Moment::BeforeProduction && c.guesthouse;
    if (c.moment == Moment::BeforeShipping || guestTurn)
    {
        ASSERT_EQ(ApplyLegalMove(game, {MoveKind::ChooseRole, c.moment == Moment::BeforeShipping
                                                                  ? RoleCaptain
                                                                  : RoleCraftsman}),
                  1);
    }
    ASSERT_EQ(game.guesthouseRound, guestTurn ? 1 : 0);
    ASSERT_EQ(game.actingPlayer, 0);
    const std::unique_ptr<Game> before(ClonePlaying(game));

    if (c.mover == Mover::Guest)
    {
        ASSERT_EQ(game.MoveGuestToBuilding(target), 1);
    }
    else
    {
        // The mayor's doers leave the phase to their callers: a forging sender calls them anyway.
        ASSERT_EQ(game.VacateBuilding(market), 1);
        ASSERT_EQ(game.OccupyBuilding(target), 1);
    }
    if (c.moment == Moment::BeforeShipping)
    {
        ASSERT_EQ(game.LoadShip(GoodCorn, 0), 1);
    }
    else if (guestTurn)
    {
        game.EndTurn();
    }
    else
    {
        ASSERT_EQ(ApplyLegalMove(game, {MoveKind::ChooseRole, RoleCraftsman}), 1);
    }
    ASSERT_EQ(game.guesthouseRound, 0);
    EXPECT_STREQ(FindTransitionFault(*before, game, 0), c.fault);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuestMoves, testing::ValuesIn(GUEST_CASES), CaseName<GuestCase>);

// A settler's turn with the most branches: a Hacienda draw of any crop, a plantation out of the
// offer and two guests, each of which could go to any of many empty places.
TEST(GuestMoves, ASettlersTurnWithTheHaciendaAndTwoGuestsIsTakenWhole)
{
    gametest::StartedGame started(3, EditionExpansion);
    gametest::StageSettlersTurnWithGuests(started);
    const std::unique_ptr<Game> before(ClonePlaying(started.game));
    ASSERT_TRUE(gametest::PlaySettlersTurnWithGuests(started.game));
    EXPECT_EQ(FindTransitionFault(*before, started.game, 0), nullptr);
}

// The longest turn a computer seat sends in one state: a builder builds on the Black Market's
// credit, pays it with all three sales, moves both guests onto the new building and ends the turn.
TEST(GuestMoves, TheLongestBuilderTurnIsTakenWhole)
{
    gametest::StartedGame started(3, EditionExpansion);
    Game& game = started.game;
    gametest::StripSeats(game);
    Player& ann = *started.Seat(0);
    GivePlantation(&ann, PlantationCorn, 1);
    GivePlantation(&ann, PlantationCoffee, 0);
    Give(&ann, BlackMarket, 1);
    Give(&ann, Guesthouse, 2);
    ann.goods[GoodIndigo] = 1;
    ann.vpChips = 1;
    ann.doubloons = 2;
    gametest::Settle(game);
    gametest::SetTurn(game, RoleBuilder, 0, 0);
    const std::unique_ptr<Game> before(ClonePlaying(game));

    ASSERT_EQ(game.Build(CoffeeRoaster), 1);
    ASSERT_LT(ann.doubloons, 0);
    ASSERT_EQ(game.SellGoodBlackMarket(GoodIndigo), 1);
    ASSERT_EQ(game.SellVPBlackMarket(), 1);
    ASSERT_EQ(game.SellPlantationColonist(0), 1);
    const int32_t roaster = ListIndexOf(ann.buildings, ann.FindBuilding(CoffeeRoaster));
    ASSERT_EQ(game.MoveGuestToBuilding(roaster), 1);
    ASSERT_EQ(game.MoveGuestToBuilding(roaster), 1);
    ASSERT_EQ(game.CanEndTurn(), 1);
    game.EndTurn();
    ASSERT_EQ(game.actingPlayer, 1);
    EXPECT_EQ(FindTransitionFault(*before, game, 0), nullptr);
}
} // namespace
