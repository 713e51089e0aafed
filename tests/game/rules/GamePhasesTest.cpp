/*
 * Plays a game through its phases: choosing roles, ending turns, automatic moves, the Guesthouse
 * round and the last round. The usual path is that ChooseRole takes a card and opens its phase,
 * StartPhase does the opening work, and then moves and EndTurn pass the turn on until phase is
 * back at -1 and the next seat chooses. Tests that need a single moment skip this path and set it
 * with SetTurn. Seats are numbered from 0, and seat 0 chooses first.
 */
#include <gtest/gtest.h>

#include "game/rules/Game.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;
using gametest::SetTurn;
using gametest::StartedGame;
using gametest::Strip;

// Every seat chooses the first card left (or the last) and passes the phase at once where it can.
void PlayRoundChoosingFirstCards(Game& game, bool lastCards = false)
{
    const int32_t round = game.round;
    while (game.round == round && game.gameOver == 0)
    {
        int32_t r = lastCards ? ROLE_COUNT - 1 : 0;
        // The scan has no bound of its own: it relies on a card still being free for as long as
        // the round runs.
        while (!game.CanChooseRole(r))
        {
            r += lastCards ? -1 : 1;
        }
        game.ChooseRole(r);
        game.StartPhase();
        while (game.phase != -1)
        {
            // CanEndTurn refuses during the craftsman's phase, so the whole phase is closed
            // instead of a turn.
            if (game.phase == RoleCraftsman)
            {
                game.EndPhase();
            }
            else
            {
                // TryAutoMove comes first because it acts: it can place colonists or load goods
                // that would otherwise forbid ending the turn. A failed ASSERT leaves just this
                // helper, and the calling test goes on.
                ASSERT_TRUE(game.TryAutoMove() || game.CanEndTurn());
                game.EndTurn();
            }
        }
    }
}

TEST(RoleChoice, CardNobodyTookGainsADoubloonForItsNextTaker)
{
    StartedGame started(3);
    Game& game = started.game;
    EXPECT_EQ(game.CanChooseRole(RoleProspector1), 0);
    EXPECT_EQ(game.CanChooseRole(-1), 0);
    EXPECT_EQ(game.CanChooseRole(ROLE_COUNT), 0);
    PlayRoundChoosingFirstCards(game); // settler, mayor, builder taken
    EXPECT_EQ(game.round, 1);
    EXPECT_EQ(game.governor, 1);
    EXPECT_EQ(game.actingPlayer, 1);
    // Indexed by role: the three cards taken stay at 0, the three left over get 1 each, and the
    // two prospectors are not in play with three seats.
    const int32_t expected[ROLE_COUNT] = {0, 0, 0, 1, 1, 1, 0, 0};
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        EXPECT_EQ(game.roleDoubloons[r], expected[r]) << r;
        EXPECT_EQ(game.roleTaker[r], -1);
    }
    const int32_t before = started.Seat(1)->doubloons;
    ASSERT_EQ(game.ChooseRole(RoleTrader), 1);
    EXPECT_EQ(started.Seat(1)->doubloons, before + 1);
    EXPECT_EQ(game.roleDoubloons[RoleTrader], 0);
    EXPECT_EQ(game.roleTaker[RoleTrader], 1);
    EXPECT_EQ(game.CanChooseRole(RoleTrader), 0);
    EXPECT_EQ(game.ChooseRole(RoleMayor), 0); // a phase is running
}

TEST(RoleChoice, TheFirstCardGainsADoubloonLikeEveryOther)
{
    StartedGame started(3);
    Game& game = started.game;
    PlayRoundChoosingFirstCards(game, true); // captain, trader, craftsman taken
    const int32_t expected[ROLE_COUNT] = {1, 1, 1, 0, 0, 0, 0, 0};
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        EXPECT_EQ(game.roleDoubloons[r], expected[r]) << r;
        // In the new round a card in play lies in its own slot again, while one not in play holds
        // -1.
        EXPECT_EQ(game.roleCards[r], IsRoleInPlay(r, 3) ? r : -1) << r;
    }
}

TEST(RoleChoice, ProspectorPaysTheChooserAndEndsAtOnce)
{
    const struct
    {
        bool library;
        int32_t gain;
    } cases[] = {{false, 1}, {true, 2}};
    for (const auto& c : cases)
    {
        StartedGame started(5);
        Game& game = started.game;
        if (c.library)
        {
            Give(started.Seat(0), Library);
        }
        ASSERT_EQ(game.ChooseRole(RoleProspector2), 1);
        // StartPhase pays and closes the phase itself, so no EndTurn follows: the chooser goes
        // from 4 doubloons to 5, or to 6 with a Library, and seat 1 chooses next.
        EXPECT_EQ(game.StartPhase(), 1);
        EXPECT_EQ(started.Seat(0)->doubloons, 4 + c.gain);
        EXPECT_EQ(started.Seat(1)->doubloons, 4);
        EXPECT_EQ(game.phase, -1);
        EXPECT_EQ(game.roleChooser, 1);
        EXPECT_EQ(game.currentPlayer, started.Seat(1));
    }
}

// A turn may end when nothing compulsory is left: no colonist with a free space, no debt, no goods
// a ship would take, no more barrels than may be kept. Role choice, craftsman and prospector do
// not end this way.
TEST(Turns, EndTurnTestByPhase)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    struct Case
    {
        const char* what;
        int32_t phase;
        int32_t doubloons;
        int32_t town;
        int32_t storage;
        int32_t corn;
        int expected;
    };
    const Case cases[] = {
        {"role choice", -1, 2, 0, 0, 0, 0},
        {"settler", RoleSettler, 2, 0, 0, 0, 1},
        {"mayor, colonist and space", RoleMayor, 2, 1, 0, 0, 0},
        {"mayor, no colonist", RoleMayor, 2, 0, 0, 0, 1},
        {"builder", RoleBuilder, 0, 0, 0, 0, 1},
        {"builder in debt", RoleBuilder, -1, 0, 0, 0, 0},
        {"craftsman", RoleCraftsman, 2, 0, 0, 0, 0},
        {"trader", RoleTrader, 2, 0, 0, 0, 1},
        {"captain, can ship", RoleCaptain, 2, 0, 0, 2, 0},
        {"captain, nothing to ship", RoleCaptain, 2, 0, 0, 0, 1},
        {"storage, must discard", RoleCaptain, 2, 0, 1, 2, 0},
        {"storage, keeps all", RoleCaptain, 2, 0, 1, 1, 1},
        {"prospector", RoleProspector1, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The cases share one game, so each sets all the values listed, even those its phase
        // ignores; a leftover from the case before could decide the answer.
        SetTurn(game, c.phase, 0, 0);
        ann->doubloons = c.doubloons;
        ann->townColonists = c.town;
        ann->goods[GoodCorn] = c.corn;
        game.storageStep = c.storage;
        EXPECT_EQ(game.CanEndTurn(), c.expected) << c.what;
    }
    SetTurn(game, RoleBuilder, 0, 0);
    ann->doubloons = -1;
    // A pending go-ahead overrides the debt, and EndTurn then merely clears it.
    game.awaitingGoAhead = 1;
    EXPECT_EQ(game.CanEndTurn(), 1);
    game.EndTurn();
    EXPECT_EQ(game.awaitingGoAhead, 0);
    EXPECT_EQ(game.actingPlayer, 0); // the go-ahead keeps the turn
}

// The count chooserLaps rises when the turn comes back to the chooser: after seats 0, 1 and 2 it
// is 1, and the Library gives seat 0 one turn more before the phase closes.
TEST(Turns, SettlerChooserWithLibraryTakesASecondTurn)
{
    StartedGame started(3);
    Game& game = started.game;
    Give(started.Seat(0), Library);
    game.ChooseRole(RoleSettler);
    for (int32_t seat : {0, 1, 2})
    {
        EXPECT_EQ(game.actingPlayer, seat);
        game.EndTurn();
    }
    EXPECT_EQ(game.phase, RoleSettler);
    EXPECT_EQ(game.actingPlayer, 0);
    EXPECT_EQ(game.chooserLaps, 1);
    game.EndTurn();
    EXPECT_EQ(game.phase, -1);
    EXPECT_EQ(game.actingPlayer, 1);
}

TEST(Turns, CaptainRepeatsShippingLapsThenOneStorageLap)
{
    StartedGame started(3);
    Game& game = started.game;
    started.Seat(0)->goods[GoodCorn] = 1;
    started.Seat(1)->goods[GoodIndigo] = 12 - 1; // fills nothing but the biggest ship
    started.Seat(1)->goods[GoodIndigo] = 3;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    ASSERT_EQ(game.LoadShip(GoodCorn, 0), 1);
    game.EndTurn();
    ASSERT_EQ(game.LoadShip(GoodIndigo, 1), 1);
    EXPECT_EQ(started.Seat(1)->goods[GoodIndigo], 0);
    game.EndTurn();
    game.EndTurn(); // seat 2 has nothing
    // Nobody has goods left to ship after this lap, so storage begins with the chooser, and each
    // seat then ends one storage turn.
    EXPECT_EQ(game.storageStep, 1);
    EXPECT_EQ(game.actingPlayer, 0);
    game.EndTurn();
    game.EndTurn();
    game.EndTurn();
    EXPECT_EQ(game.phase, -1);
    EXPECT_EQ(game.storageStep, 0);
    EXPECT_EQ(game.ships[0].load, 1); // room left: the cargo stays
}

TEST(Turns, AnotherShippingLapWhileSomeoneCanStillShip)
{
    StartedGame started(3);
    Game& game = started.game;
    started.Seat(0)->goods[GoodCorn] = 1;
    started.Seat(0)->goods[GoodSugar] = 1;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    game.LoadShip(GoodCorn, 0);
    game.EndTurn();
    game.EndTurn();
    game.EndTurn();
    // Seat 0 still holds a sugar that a ship can take, so a second shipping lap starts in place of
    // storage.
    EXPECT_EQ(game.storageStep, 0);
    EXPECT_EQ(game.chooserLaps, 1);
    EXPECT_EQ(game.actingPlayer, 0);
    EXPECT_EQ(game.CanEndTurn(), 0); // the sugar must go on a ship
    game.LoadShip(GoodSugar, 1);
    EXPECT_EQ(started.Seat(0)->vpChips, 1 + 1 + 1); // the privilege only on the first lap
}

TEST(Turns, LastRoundIsPlayedToItsEnd)
{
    StartedGame started(3);
    Game& game = started.game;
    // The supply is set below the 3 chips to be earned. They are paid in full, the supply stops at
    // 0 rather than -1, and the last round is marked, but gameOver waits until the round has been
    // played out.
    game.vpChipSupply = 2;
    started.Seat(0)->goods[GoodCorn] = 2;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    game.LoadShip(GoodCorn, 0); // 2 + privilege 1 = 3 chips, 2 left
    EXPECT_EQ(started.Seat(0)->vpChips, 3);
    EXPECT_EQ(game.vpChipSupply, 0);
    EXPECT_EQ(game.lastRound, 1);
    EXPECT_EQ(game.logHistory.GetTail()->command, LogCaptainPrivilege);
    while (game.phase != -1)
    {
        game.EndTurn();
    }
    EXPECT_EQ(game.gameOver, 0);
    PlayRoundChoosingFirstCards(game);
    EXPECT_EQ(game.gameOver, 1);
    // After the end no seat acts and currentPlayer is null, so code that follows the pointer must
    // check it first.
    EXPECT_EQ(game.currentPlayer, nullptr);
    EXPECT_EQ(game.actingPlayer, -1);
    EXPECT_EQ(started.Seat(0)->place, 1);
    const int32_t last = game.logHistory.GetTail()->command;
    EXPECT_TRUE(last >= LogResults1st && last <= LogResults3rd) << last;
    EXPECT_EQ(game.CanChooseRole(RoleSettler), 0);
}

TEST(AutoMoves, NeverForARemoteSeat)
{
    StartedGame started(3);
    Game& game = started.game;
    game.ChooseRole(RoleTrader);
    // The position is the same for both calls; the seat type alone turns the automatic move off.
    started.Seat(0)->SetSeatType(SeatRemoteHuman);
    EXPECT_EQ(game.TryAutoMove(), 0);
    started.Seat(0)->SetSeatType(SeatLocalHuman);
    EXPECT_EQ(game.TryAutoMove(), 1); // nothing to sell
}

TEST(AutoMoves, MayorPlacesEveryColonistWhenThereIsNoChoice)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const ann = started.Seat(0);
    ann->SetSeatType(SeatAiAmateur);
    // The market's free place and the starting plantation just hold the two colonists, so there is
    // nothing to decide.
    Give(ann, SmallMarket, 0);
    game.ChooseRole(RoleMayor);
    game.StartPhase(); // ship 3: one each, and the privilege colonist for Ann
    EXPECT_EQ(ann->townColonists, 2);
    EXPECT_EQ(game.TryAutoMove(), 1);
    EXPECT_EQ(ann->townColonists, 0);
    EXPECT_EQ(ListElementAt(ann->plantations, 0)->occupied, 1);
    EXPECT_EQ(ann->GetBuildingColonists(SmallMarket), 1);
    EXPECT_EQ(game.autoPlacedForAi, 1);
}

TEST(AutoMoves, CaptainLoadsTheOnlyShipForTheOnlyGood)
{
    StartedGame started(3);
    Game& game = started.game;
    // A ship carries one kind of good, so with other goods on ships 1 and 2 the 2 sugar can go
    // just here: 1 + 2 = 3.
    game.ships[0].Load(GoodSugar, 1);
    game.ships[1].Load(GoodCorn, 5);
    game.ships[2].Load(GoodCoffee, 1);
    started.Seat(0)->goods[GoodSugar] = 2;
    game.ChooseRole(RoleCaptain);
    game.StartPhase();
    EXPECT_EQ(game.TryAutoMove(), 1);
    EXPECT_EQ(game.ships[0].load, 3);
    EXPECT_EQ(game.shippedThisTurn, 1);
}

TEST(AutoMoves, StorageKeepsTheOneKindWithoutAWarehouse)
{
    StartedGame started(3);
    Game& game = started.game;
    SetTurn(game, RoleCaptain, 0, 0);
    game.storageStep = 1;
    started.Seat(0)->goods[GoodTobacco] = 3;
    EXPECT_EQ(game.TryAutoMove(), 1);
    // Without a warehouse one barrel is kept, so 2 of the 3 are given up.
    EXPECT_EQ(started.Seat(0)->goods[GoodTobacco], 1);
    Give(started.Seat(0), SmallWarehouse);
    started.Seat(0)->goods[GoodTobacco] = 3;
    started.Seat(0)->goods[GoodCorn] = 2;
    EXPECT_EQ(game.TryAutoMove(), 0); // a warehouse gives a choice
}

TEST(Guesthouse, RoundBeforeProductionForItsUsers)
{
    StartedGame started(3);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    // Two guests wait in building 0. Plantation 0 is the one Bob started with, so the corn added
    // below lies at 1 and 2.
    Give(bob, Guesthouse, 2);
    GivePlantation(bob, PlantationCorn, 0);
    GivePlantation(bob, PlantationCorn, 0);
    EXPECT_EQ(game.CanUseGuesthouse(bob), 0); // not while roles are chosen
    game.ChooseRole(RoleCraftsman);
    game.StartPhase();
    // The guest round comes ahead of production, and the turn goes to Bob although seat 0 took the
    // role.
    EXPECT_EQ(game.guesthouseRound, 1);
    EXPECT_EQ(game.actingPlayer, 1);
    EXPECT_EQ(game.currentPlayer, bob);
    // Vacating puts the guest in town and occupying takes it from there, so each pair must run in
    // this order.
    ASSERT_EQ(game.VacateBuilding(0), 1);
    ASSERT_EQ(game.OccupyPlantation(1), 1);
    ASSERT_EQ(game.VacateBuilding(0), 1);
    ASSERT_EQ(game.OccupyPlantation(2), 1);
    game.EndTurn(); // the round is over: production for everyone
    EXPECT_EQ(game.guesthouseRound, 0);
    EXPECT_EQ(bob->goods[GoodCorn], 2);
    EXPECT_EQ(game.phase, -1);
}
TEST(Guesthouse, TurnOnlyWithAnEmptyPlaceOutsideTheGuesthouse)
{
    const struct
    {
        const char* what;
        bool emptyPlantation;
        int32_t expected;
    } cases[] = {
        {"one guest, every other place full", false, 0},
        {"one guest and an empty plantation", true, 1},
    };
    for (const auto& c : cases)
    {
        StartedGame started(3);
        Game& game = started.game;
        Player* const bob = started.Seat(1);
        // The starting plantation has to go, since it would be an empty place in both cases. The
        // free place beside the one guest in the Guesthouse itself does not count.
        Strip(bob);
        Give(bob, Guesthouse, 1);
        GivePlantation(bob, PlantationCorn, 1);
        if (c.emptyPlantation)
        {
            GivePlantation(bob, PlantationSugar, 0);
        }
        // A role is taken first because CanUseGuesthouse answers 0 while roles are being chosen.
        game.ChooseRole(RoleBuilder);
        EXPECT_EQ(game.CanUseGuesthouse(bob), c.expected) << c.what;
    }
}
} // namespace
