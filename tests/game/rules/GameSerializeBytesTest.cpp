// The byte forms of saved games, game copies, log records, tile events, lobby seats and the
// synchronisation packet, compared with bytes written out by hand field by field; and damaged
// records, which must be refused without touching the game that reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"
#include "tests/support/game/GameFixture.h"

namespace
{
using Bytes = std::vector<BYTE>;

// The Game record of the game that MakeGame builds, one line per group of fields.
const Bytes RECORD = {
    0x02,                                       // version
    70, 50, 4,                                  // VP chips, colonist supply, colonist ship
    9, 10, 8, 7, 6,                             // goods supply
    1, 0, 2, 3, 0, 0, 0, 0,                     // doubloons on the role cards
    9, 11, 10, 8, 7, 6, 12,                     // plantation piles
    1, 0, 1, 0, 0, 0, 0,                        // plantation discards
    4, 4, 3, 3, 3, 3, 1, 2, 2, 2, 2, 2, 2, 2,   // building supply 0 to 13
    2, 2, 2, 2, 1, 1, 0, 1, 1,                  // 14 to 22
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1,   // 23 to 36
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,       // board positions 0 to 11
    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, // 12 to 22
    2, 3, 0, 1, 0xFF, 5, 0xFF,                  // plantation offer
    0xFF, 4, 0, 3, 5, 2, 0, 6, 6,               // ships: good, capacity, load
    4, 1, 0xFF, 0xFF,                           // trading house
    3, 1, 0, 0, 1, 0, 0, // seats, started, last round, game over, edition, draft, guesthouse
    1, 2, 0, 4,          // governor, role chooser, acting seat, round
    0, 0xFF, 2, 3, 4, 0xFF, 0xFF, 0xFF,       // role cards
    5,                                        // phase
    0xFF, 1, 0xFF, 0xFF, 0xFF, 2, 0xFF, 0xFF, // role takers
    0, 1, 0, 1, 0, 1, 0, // hacienda, plantation, forest, built, black market x3
    0, 1, 0, 2, 0,       // craftsman's production
    2, 1,                // extra goods taken, storage step
    3, 0, 0, 0,          // players
    // Ann
    7, 3, 'A', 'n', 'n', 0, // seat id, name, seat type
    5, 0xFD, 1,             // chips, doubloons -3, town colonists
    1, 0, 2, 0, 0,          // goods
    0xFF, 0, 0,             // wharf good, wharf barrels, small wharf state
    0, 0, 0, 0, 0,          // small wharf barrels
    2, 0, 0, 0,             // buildings
    6, 1, 1, 1, 1, 1, 0,    // SmallMarket with its colonist
    20, 10, 4, 2, 1, 0, 0,  // Fortress
    2, 0, 0, 0,             // plantations
    1, 1,                   // occupied indigo
    5, 0,                   // empty quarry
    // Bob
    8, 3, 'B', 'o', 'b', 2, 0, 4, 0, 0, 0, 0, 0, 0, // a computer seat with 4 doubloons
    3, 2, 2,                                        // tobacco on his wharf, small wharf closed
    0, 1, 0, 0, 0,                                  // indigo on his small wharf
    0, 0, 0, 0,                                     // no buildings
    1, 0, 0, 0, 0, 0,                               // an empty corn plantation
    // A seat without a name
    9, 0, 4, 1, 0, 2, 0, 0, 0, 0, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Where fields lie in RECORD, by the sizes of the groups before them.
constexpr size_t AT_GOODS_SUPPLY = 1 + 3;
constexpr size_t AT_ROLE_DOUBLOONS = AT_GOODS_SUPPLY + 5;
constexpr size_t AT_PILES = AT_ROLE_DOUBLOONS + 8;
constexpr size_t AT_DISCARDS = AT_PILES + 7;
constexpr size_t AT_BUILDING_SUPPLY = AT_DISCARDS + 7;
constexpr size_t AT_BOARD = AT_BUILDING_SUPPLY + 37;
constexpr size_t AT_OFFER = AT_BOARD + 23;
constexpr size_t AT_SHIPS = AT_OFFER + 7;
constexpr size_t AT_TRADING_HOUSE = AT_SHIPS + 9;
constexpr size_t AT_PLAYER_COUNT = AT_TRADING_HOUSE + 4;
constexpr size_t AT_GOVERNOR = AT_PLAYER_COUNT + 7;
constexpr size_t AT_ROLE_CARDS = AT_GOVERNOR + 4;
constexpr size_t AT_PHASE = AT_ROLE_CARDS + 8;
constexpr size_t AT_ROLE_TAKERS = AT_PHASE + 1;
constexpr size_t AT_FLAGS = AT_ROLE_TAKERS + 8;
constexpr size_t AT_PRODUCTION = AT_FLAGS + 7;
constexpr size_t AT_EXTRA_GOODS = AT_PRODUCTION + 5;
constexpr size_t AT_PLAYERS = AT_EXTRA_GOODS + 2;
constexpr size_t AT_ANN = AT_PLAYERS + 4;
constexpr size_t AT_ANN_SEAT_TYPE = AT_ANN + 5;
constexpr size_t AT_ANN_GOODS = AT_ANN_SEAT_TYPE + 4;
constexpr size_t AT_ANN_WHARF = AT_ANN_GOODS + 5;
constexpr size_t AT_ANN_BUILDINGS = AT_ANN_WHARF + 3 + 5;
constexpr size_t AT_ANN_FORTRESS = AT_ANN_BUILDINGS + 4 + 7;
constexpr size_t AT_ANN_PLANTATIONS = AT_ANN_FORTRESS + 7;
constexpr size_t AT_BOB = AT_ANN_PLANTATIONS + 4 + 4;

// The game whose record is RECORD; the fields the record leaves out are set too, to show that
// they stay out.
void MakeGame(Game& game)
{
    for (const char* name : {"Ann", "Bob", ""})
    {
        game.AddPlayer(new Player(7 + game.playerCount, name));
    }
    game.vpChipSupply = 70;
    game.colonistSupply = 50;
    game.colonistShip = 4;
    const int32_t goods[] = {9, 10, 8, 7, 6};
    std::copy(goods, goods + GOOD_COUNT, game.goodsSupply);
    game.roleDoubloons[RoleSettler] = 1;
    game.roleDoubloons[RoleBuilder] = 2;
    game.roleDoubloons[RoleCraftsman] = 3;
    const int32_t piles[] = {9, 11, 10, 8, 7, 6, 12};
    std::copy(piles, piles + PLANTATION_TYPE_COUNT, game.plantationPile);
    game.plantationDiscard[PlantationCorn] = 1;
    game.plantationDiscard[PlantationSugar] = 1;
    std::copy(BuildingStartCopies, BuildingStartCopies + BUILDING_COUNT, game.buildingSupply);
    --game.buildingSupply[SmallMarket];
    --game.buildingSupply[Fortress];
    game.SetStandardLayout();
    const int32_t offer[] = {2, 3, 0, 1, -1, 5, -1};
    std::copy(offer, offer + OFFER_SLOTS, game.plantationOffer);
    game.ships[0].capacity = 4;
    game.ships[1] = {GoodTobacco, 5, 2};
    game.ships[2] = {GoodCorn, 6, 6};
    game.tradingHouse[0] = GoodCoffee;
    game.tradingHouse[1] = GoodIndigo;
    game.started = 1;
    game.edition = EditionExpansion;
    game.governor = 1;
    game.roleChooser = 2;
    game.actingPlayer = 0;
    game.round = 4;
    for (const int32_t r : {RoleSettler, RoleBuilder, RoleCraftsman, RoleTrader})
    {
        game.roleCards[r] = r;
    }
    game.phase = RoleCaptain;
    game.roleTaker[RoleMayor] = 1;
    game.roleTaker[RoleCaptain] = 2;
    game.plantationTaken = 1;
    game.builtThisTurn = 1;
    game.blackMarketChipUsed = 1;
    game.chooserProduction[GoodIndigo] = 1;
    game.chooserProduction[GoodTobacco] = 2;
    game.extraGoodsTaken = 2;
    game.storageStep = 1;
    // Not stored.
    game.awaitingGoAhead = 1;
    game.skipGoAhead = 1;
    game.autoPlacedForAi = 1;
    game.chooserLaps = 1;
    game.tradingPostGood = GoodSugar;
    game.shippedThisTurn = 1;
    game.syncSequence = 9;

    Player* const ann = game.GetPlayer(0);
    ann->vpChips = 5;
    ann->doubloons = -3;
    ann->townColonists = 1;
    ann->goods[GoodCorn] = 1;
    ann->goods[GoodSugar] = 2;
    gametest::Give(ann, Fortress, 0);
    gametest::Give(ann, SmallMarket, 1);
    gametest::GivePlantation(ann, PlantationIndigo, 1);
    gametest::GivePlantation(ann, PlantationQuarry, 0);
    ann->gameIndex = 2;
    ann->passedShipping = 1;
    ann->totalVP = 30;
    ann->place = 1;

    Player* const bob = game.GetPlayer(1);
    bob->SetSeatType(SeatAiAmateur);
    bob->doubloons = 4;
    bob->wharfGood = GoodTobacco;
    bob->wharfBarrels = 2;
    bob->smallWharfState = 2;
    bob->smallWharfBarrels[GoodIndigo] = 1;
    gametest::GivePlantation(bob, PlantationCorn, 0);

    Player* const third = game.GetPlayer(2);
    third->SetSeatType(SeatRemoteHuman);
    third->vpChips = 1;
    third->townColonists = 2;
    third->goods[GoodCoffee] = 1;
}

Bytes Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    Bytes bytes(file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

Bytes RecordOf(Game& game)
{
    return Stored([&game](CArchive& ar) { game.Serialize(ar); });
}

// Reads the bytes with the action; true when it threw the archive's exception.
bool Refused(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file;
    file.Attach(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try
    {
        read(ar);
    }
    catch (const CException&)
    {
        return true;
    }
    return false;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Dword(uint32_t value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// A shipment by Bob: command 14 with seat 1, 3 barrels, sugar, 3 points.
const Bytes SHIPMENT_ENTRY = {14, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
                              3,  0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
// The governor line of Ann: command 61 with seat 0.
const Bytes GOVERNOR_ENTRY = {61, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Seat 1 received its plantation 0.
const Bytes TILE_EVENT = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
// The turn state of the three seats of MakeGame: one chooser lap, shipped this turn, sugar sold at
// the trading post, Ann out of the shipping.
const Bytes TURN_STATE = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void AddShipmentAndGovernor(Game& game)
{
    game.Log(LogCaptain, {LogParam::Seat(1), LogParam::Number(3), LogParam::Good(GoodSugar),
                          LogParam::Number(3)});
    game.Log(LogGovernor, {LogParam::Seat(0)});
}

TEST(GameRecordBytes, WrittenFieldByField)
{
    Game game;
    MakeGame(game);
    EXPECT_EQ(RecordOf(game), RECORD);
}

// A record field's four bytes in the wide record.
Bytes Wide(int32_t value)
{
    return Dword(static_cast<uint32_t>(value));
}

// Where a field of the game's part of RECORD lies in the wide record: after the version byte,
// four bytes a field. Ann's record follows the count of players.
size_t WideAt(size_t at)
{
    return 1 + 4 * (at - 1);
}
const size_t WIDE_AT_ANN = WideAt(AT_PLAYERS) + 4;

// Ann's record of MakeGame in the wide record, field by field.
const Bytes ANN_WIDE = Concat({Wide(7),
                               {3, 'A', 'n', 'n'},
                               Wide(SeatLocalHuman), // id, name, type
                               Wide(5),
                               Wide(-3),
                               Wide(1), // chips, doubloons, town
                               Wide(1),
                               Wide(0),
                               Wide(2),
                               Wide(0),
                               Wide(0), // goods
                               Wide(-1),
                               Wide(0),
                               Wide(0), // wharves
                               Wide(0),
                               Wide(0),
                               Wide(0),
                               Wide(0),
                               Wide(0),  // small wharf barrels
                               Dword(2), // buildings
                               Wide(SmallMarket),
                               Wide(1),
                               Wide(1),
                               Wide(1),
                               Wide(1),
                               Wide(1),
                               Wide(0),
                               Wide(Fortress),
                               Wide(10),
                               Wide(4),
                               Wide(2),
                               Wide(1),
                               Wide(0),
                               Wide(0),
                               Dword(2), // plantations
                               Wide(PlantationIndigo),
                               Wide(1),
                               Wide(PlantationQuarry),
                               Wide(0)});

// A byte holds -128 to 127. A game whose values all lie there keeps the one-byte record byte for
// byte; one value past it has the whole record written four bytes a field, and read back whole.
TEST(GameRecordBytes, AValuePastAByteTakesTheWideRecord)
{
    constexpr size_t AT_ROUND = AT_GOVERNOR + 3;
    constexpr size_t AT_ANN_CHIPS = AT_ANN_SEAT_TYPE + 1;
    constexpr size_t AT_BOB_DOUBLOONS = AT_BOB + 7;
    struct Case
    {
        const char* what;
        std::function<void(Game&)> set;
        size_t at;
        BYTE byte;
    };
    const Case fitting[] = {
        {"round 127", [](Game& g) { g.round = 127; }, AT_ROUND, 127},
        {"127 doubloons on a card", [](Game& g) { g.roleDoubloons[RoleTrader] = 127; },
         AT_ROLE_DOUBLOONS + RoleTrader, 127},
        {"Ann's 127 chips", [](Game& g) { g.GetPlayer(0)->vpChips = 127; }, AT_ANN_CHIPS, 127},
        {"Ann's debt of 128", [](Game& g) { g.GetPlayer(0)->doubloons = -128; }, AT_ANN_CHIPS + 1,
         0x80},
        {"Bob's 127 doubloons", [](Game& g) { g.GetPlayer(1)->doubloons = 127; }, AT_BOB_DOUBLOONS,
         127},
        // The network's player number has always gone into its low byte.
        {"a network player's number", [](Game& g) { g.GetPlayer(0)->seatId = 0x12345678; }, AT_ANN,
         0x78},
    };
    for (const Case& c : fitting)
    {
        Game game;
        MakeGame(game);
        c.set(game);
        Bytes expected = RECORD;
        expected[c.at] = c.byte;
        EXPECT_EQ(RecordOf(game), expected) << c.what;
    }

    const struct
    {
        const char* what;
        std::function<void(Game&)> set;
        std::function<int32_t(const Game&)> get;
        int32_t value;
    } wide[] = {
        {"round 128", [](Game& g) { g.round = 128; }, [](const Game& g) { return g.round; }, 128},
        {"128 doubloons on a card", [](Game& g) { g.roleDoubloons[RoleTrader] = 128; },
         [](const Game& g) { return g.roleDoubloons[RoleTrader]; }, 128},
        {"Bob's 128 chips", [](Game& g) { g.GetPlayer(1)->vpChips = 128; },
         [](const Game& g) { return g.GetPlayer(1)->vpChips; }, 128},
        {"Bob's 30000 chips", [](Game& g) { g.GetPlayer(1)->vpChips = 30000; },
         [](const Game& g) { return g.GetPlayer(1)->vpChips; }, 30000},
        {"Bob's 70000 doubloons", [](Game& g) { g.GetPlayer(1)->doubloons = 70000; },
         [](const Game& g) { return g.GetPlayer(1)->doubloons; }, 70000},
    };
    for (const auto& c : wide)
    {
        Game game;
        MakeGame(game);
        c.set(game);
        const Bytes bytes = RecordOf(game);
        ASSERT_GT(bytes.size(), WIDE_AT_ANN + ANN_WIDE.size()) << c.what;
        EXPECT_EQ(bytes[0], GAME_RECORD_WIDE_VERSION) << c.what;
        EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 13),
                  Concat({Wide(70), Wide(50), Wide(4)}))
            << c.what;
        EXPECT_EQ(Bytes(bytes.begin() + WideAt(AT_ROUND) - 12, bytes.begin() + WideAt(AT_ROUND)),
                  Concat({Wide(1), Wide(2), Wide(0)}))
            << c.what; // governor, role chooser, acting seat
        EXPECT_EQ(Bytes(bytes.begin() + WideAt(AT_PLAYERS), bytes.begin() + WIDE_AT_ANN), Dword(3))
            << c.what;
        EXPECT_EQ(Bytes(bytes.begin() + WIDE_AT_ANN, bytes.begin() + WIDE_AT_ANN + ANN_WIDE.size()),
                  ANN_WIDE)
            << c.what;
        const std::unique_ptr<Game> copy(game.Clone());
        EXPECT_EQ(c.get(*copy), c.value) << c.what;
        EXPECT_EQ(RecordOf(*copy), bytes) << c.what;
        EXPECT_EQ(copy->GetPlayer(0)->buildings.GetTail()->id, Fortress) << c.what;
    }
}

TEST(GameRecordBytes, ReadBackWithTheFieldsItLeavesOutAtTheirResetValues)
{
    Game source;
    MakeGame(source);
    std::unique_ptr<Game> copy(source.Clone());
    EXPECT_EQ(RecordOf(*copy), RECORD);
    EXPECT_EQ(copy->currentPlayer, copy->GetPlayer(0));
    EXPECT_EQ(copy->GetPlayer(0)->doubloons, -3);
    EXPECT_EQ(std::string(copy->GetPlayer(1)->name), "Bob");
    EXPECT_EQ(copy->GetPlayer(0)->buildings.GetTail()->id, Fortress);
    const struct
    {
        const char* field;
        int32_t value;
        int32_t reset;
    } unstored[] = {
        {"awaitingGoAhead", copy->awaitingGoAhead, 0},
        {"skipGoAhead", copy->skipGoAhead, 0},
        {"autoPlacedForAi", copy->autoPlacedForAi, 0},
        {"chooserLaps", copy->chooserLaps, 0},
        {"tradingPostGood", copy->tradingPostGood, -1},
        {"shippedThisTurn", copy->shippedThisTurn, 0},
        {"syncSequence", copy->syncSequence, 0},
        {"changeCounter", static_cast<int32_t>(copy->changeCounter), 0},
        {"passedShipping", copy->GetPlayer(0)->passedShipping, 0},
        {"totalVP", copy->GetPlayer(0)->totalVP, 0},
        {"place", copy->GetPlayer(0)->place, 0},
    };
    for (const auto& field : unstored)
    {
        EXPECT_EQ(field.value, field.reset) << field.field;
    }
}

TEST(GameRecordBytes, SavedGameIsTheRecordThenTheHistory)
{
    Game game;
    MakeGame(game);
    AddShipmentAndGovernor(game);
    const Bytes saved = Stored(
        [&game](CArchive& ar)
        {
            game.Serialize(ar);
            game.SerializeLog(ar);
        });
    EXPECT_EQ(saved, Concat({RECORD, Dword(2), SHIPMENT_ENTRY, GOVERNOR_ENTRY}));
    const auto load = [](Game& loaded)
    {
        return [&loaded](CArchive& ar)
        {
            loaded.Serialize(ar);
            loaded.SerializeLog(ar);
        };
    };
    // The record sets the flags of three phases at once, which no game in play does.
    Game refused;
    EXPECT_TRUE(Refused(saved, load(refused)));

    // The same history behind a record of a game in play.
    gametest::StartedGame playable(3);
    AddShipmentAndGovernor(playable.game);
    const Bytes record = RecordOf(playable.game);
    Bytes history = saved;
    history.erase(history.begin(), history.begin() + static_cast<long>(RECORD.size()));
    Game loaded;
    ASSERT_FALSE(Refused(Concat({record, history}), load(loaded)));
    EXPECT_EQ(loaded.logHistory.GetCount(), 2);
    EXPECT_TRUE(loaded.pendingEntries.IsEmpty());
    EXPECT_EQ(loaded.GetLogText(0, 2), "Bob shipped 3 Sugar for 3 Victory Point(s)\n"
                                       "Ann\n");
}

TEST(GameRecordBytes, TileEventAndLobbySeat)
{
    PlantationEvent event(1, -1, 0);
    EXPECT_EQ(Stored([&event](CArchive& ar) { event.Serialize(ar); }), TILE_EVENT);

    Player seat(0x01020304, "Eve");
    seat.gameIndex = 2;
    seat.SetSeatType(SeatAiProfessional);
    const Bytes seatBytes = {4, 3, 2, 1, 2, 0, 0, 0, 3, 'E', 'v', 'e', 3};
    EXPECT_EQ(Stored([&seat](CArchive& ar) { seat.SerializeSeat(ar); }), seatBytes);

    Player read(0, "");
    ASSERT_FALSE(Refused(seatBytes, [&read](CArchive& ar) { read.SerializeSeat(ar); }));
    EXPECT_EQ(read.seatId, 0x01020304);
    EXPECT_EQ(read.gameIndex, 2);
    EXPECT_EQ(std::string(read.name), "Eve");
    EXPECT_EQ(read.GetSeatType(), SeatAiProfessional);

    // From 255 characters on the name's length takes 0xFF and a 16-bit length.
    Player longName(1, std::string(255, 'x').c_str());
    const Bytes longBytes = Concat({Dword(1),
                                    Dword(0),
                                    {0xFF, 0xFF, 0x00},
                                    Bytes(255, 'x'),
                                    {static_cast<BYTE>(SeatLocalHuman)}});
    EXPECT_EQ(Stored([&longName](CArchive& ar) { longName.SerializeSeat(ar); }), longBytes);
}

TEST(SyncPacketBytes, SequenceRecordPendingEntriesAndTileEvents)
{
    Game game;
    MakeGame(game);
    AddShipmentAndGovernor(game);
    game.pendingEntries.RemoveHead(); // the shipment was sent already
    game.AddPlantationEvent(1, -1, 0);
    const Bytes expected =
        Concat({Dword(10), RECORD, Dword(1), GOVERNOR_ENTRY, Dword(1), TILE_EVENT, TURN_STATE});

    Bytes packet(expected.size() + 8, 0xAA);
    DWORD length = static_cast<DWORD>(packet.size());
    ASSERT_EQ(game.WriteSyncPacket(packet.data(), &length), 1);
    ASSERT_EQ(length, expected.size());
    packet.resize(length);
    EXPECT_EQ(packet, expected);
    EXPECT_EQ(game.syncSequence, 10);
    EXPECT_TRUE(game.pendingEntries.IsEmpty());
    EXPECT_EQ(game.logHistory.GetCount(), 2);
    EXPECT_EQ(game.plantationEvents.GetCount(), 1);

    // The record sets the flags of three phases at once, which no game in play does; the same
    // packet around a record of a game in play applies.
    Game peer;
    EXPECT_EQ(peer.ReadSyncPacket(expected.data(), static_cast<DWORD>(expected.size())),
              SyncRejected);
    gametest::StartedGame playable(3);
    const Bytes record = RecordOf(playable.game);
    const Bytes applied =
        Concat({Dword(10), record, Dword(1), GOVERNOR_ENTRY, Dword(1), TILE_EVENT, Dword(0),
                Dword(0), Dword(0xFFFFFFFF), Dword(0), Dword(0), Dword(0)});
    const uint32_t counter = peer.changeCounter;
    ASSERT_EQ(peer.ReadSyncPacket(applied.data(), static_cast<DWORD>(applied.size())), SyncApplied);
    EXPECT_EQ(RecordOf(peer), record);
    EXPECT_EQ(peer.syncSequence, 10);
    EXPECT_EQ(peer.changeCounter, counter);
    EXPECT_EQ(peer.GetLogText(0, 5), "Ann\n");
    ASSERT_EQ(peer.plantationEvents.GetCount(), 1);
    EXPECT_EQ(peer.plantationEvents.GetHead()->seat, 1);
    EXPECT_EQ(peer.ReadSyncPacket(applied.data(), static_cast<DWORD>(applied.size())), SyncIgnored);
    Bytes older = applied;
    older[0] = 9;
    EXPECT_EQ(peer.ReadSyncPacket(older.data(), static_cast<DWORD>(older.size())), SyncIgnored);
    EXPECT_EQ(peer.logLines.GetCount(), 1);
}

TEST(SyncPacketBytes, StateThatDoesNotFitIsNotWritten)
{
    Game game;
    MakeGame(game);
    AddShipmentAndGovernor(game);
    const DWORD size = static_cast<DWORD>(4 + RECORD.size() + 4 + SHIPMENT_ENTRY.size() +
                                          GOVERNOR_ENTRY.size() + 4 + TURN_STATE.size());
    Bytes packet(size, 0xAA);
    DWORD length = size - 1;
    EXPECT_EQ(game.WriteSyncPacket(packet.data(), &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(packet, Bytes(size, 0xAA));
    EXPECT_EQ(game.syncSequence, 9);
    EXPECT_EQ(game.pendingEntries.GetCount(), 2);
    length = size;
    EXPECT_EQ(game.WriteSyncPacket(packet.data(), &length), 1);
    EXPECT_EQ(length, size);
}

// A game in play, to read damaged records into: it must stay exactly as it is.
struct StateSnapshot
{
    explicit StateSnapshot(Game& game)
        : record(RecordOf(game)), counter(game.changeCounter), lines(game.logLines.GetCount()),
          history(game.logHistory.GetCount()), current(game.currentPlayer),
          sequence(game.syncSequence)
    {
    }
    bool operator==(const StateSnapshot& other) const
    {
        return record == other.record && counter == other.counter && lines == other.lines &&
               history == other.history && current == other.current && sequence == other.sequence;
    }
    Bytes record;
    uint32_t counter;
    int lines;
    int history;
    Player* current;
    int32_t sequence;
};

// Bytes written over the record at an offset.
struct Damage
{
    const char* what;
    size_t at;
    Bytes values;
};

const Damage RECORD_DAMAGE[] = {
    {"version 3", 0, {3}},
    {"version 4", 0, {4}},
    {"version 1", 0, {1}},
    {"corn supply above the start", AT_GOODS_SUPPLY, {11}},
    {"negative doubloons on a card", AT_ROLE_DOUBLOONS, {0xFF}},
    {"quarry pile above the start", AT_PILES + 5, {9}},
    {"Statue copies above the start", AT_BUILDING_SUPPLY + 36, {2}},
    {"building 37 on the board", AT_BOARD + 7, {37}},
    {"plantation type 7 in the offer", AT_OFFER, {7}},
    {"ship with good 5", AT_SHIPS + 3, {5}},
    {"ship loaded above its capacity", AT_SHIPS + 5, {6}},
    {"trading house with good 5", AT_TRADING_HOUSE + 2, {5}},
    {"two seats", AT_PLAYER_COUNT, {2}},
    {"six seats", AT_PLAYER_COUNT, {6}},
    {"flag of 2", AT_PLAYER_COUNT + 2, {2}},
    {"governor seat 3", AT_GOVERNOR, {3}},
    {"role chooser seat 3", AT_GOVERNOR + 1, {3}},
    {"acting seat 3", AT_GOVERNOR + 2, {3}},
    {"no acting seat in a running game", AT_GOVERNOR + 2, {0xFF}},
    {"negative round", AT_GOVERNOR + 3, {0xFF}},
    {"card 2 showing role 3", AT_ROLE_CARDS + 2, {3}},
    {"phase 8", AT_PHASE, {8}},
    {"role taken by seat 3", AT_ROLE_TAKERS + 1, {3}},
    {"settler flag of 2", AT_FLAGS, {2}},
    {"three extra goods", AT_EXTRA_GOODS, {3}},
    {"storage step 2", AT_EXTRA_GOODS + 1, {2}},
    {"record count of 4 seats", AT_PLAYERS, {4}},
    {"record count of 6 seats", AT_PLAYERS, {6}},
    {"seat type 5", AT_ANN_SEAT_TYPE, {5}},
    {"negative town colonists", AT_ANN_SEAT_TYPE + 3, {0xFF}},
    {"negative barrels", AT_ANN_GOODS, {0xFF}},
    {"wharf good 5", AT_ANN_WHARF, {5}},
    {"small wharf state 3", AT_ANN_WHARF + 2, {3}},
    {"38 buildings", AT_ANN_BUILDINGS, {38}},
    {"building id 37", AT_ANN_BUILDINGS + 4, {37}},
    {"building cost not its definition's", AT_ANN_BUILDINGS + 5, {2}},
    {"colonists above the slots", AT_ANN_BUILDINGS + 9, {2}},
    {"spare field set", AT_ANN_BUILDINGS + 10, {1}},
    {"a second SmallMarket", AT_ANN_FORTRESS, {6, 1, 1, 1, 1, 0, 0}},
    {"a large building before a small one",
     AT_ANN_BUILDINGS + 4,
     {20, 10, 4, 2, 1, 0, 0, 6, 1, 1, 1, 1, 1, 0}},
    {"13 plantations", AT_ANN_PLANTATIONS, {13}},
    {"plantation type 7", AT_ANN_PLANTATIONS + 4, {7}},
    {"occupied twice", AT_ANN_PLANTATIONS + 5, {2}},
    {"occupied forest", AT_ANN_PLANTATIONS + 4, {PlantationForest}},
    {"Bob's wharf barrels without a wharf good", AT_BOB + 14, {0xFF}},
};

TEST(DamagedRecord, RefusedWithTheGameLeftAsItWas)
{
    ASSERT_EQ(RECORD[AT_ANN_FORTRESS], Fortress);
    ASSERT_EQ(RECORD[AT_BOB], 8);
    gametest::StartedGame started(4);
    Game& game = started.game;
    const StateSnapshot before(game);
    for (const Damage& damage : RECORD_DAMAGE)
    {
        Bytes bytes = RECORD;
        std::copy(damage.values.begin(), damage.values.end(), bytes.begin() + damage.at);
        EXPECT_TRUE(Refused(bytes, [&game](CArchive& ar) { game.Serialize(ar); })) << damage.what;
        EXPECT_TRUE(StateSnapshot(game) == before) << damage.what;

        Bytes packet = Concat({Dword(1), bytes, Dword(0), Dword(0)});
        EXPECT_EQ(game.ReadSyncPacket(packet.data(), static_cast<DWORD>(packet.size())),
                  SyncRejected)
            << damage.what;
        EXPECT_TRUE(StateSnapshot(game) == before) << damage.what;
    }
}

TEST(DamagedRecord, EveryTruncationIsRefused)
{
    gametest::StartedGame started(3);
    Game& game = started.game;
    const StateSnapshot before(game);
    const Bytes packet =
        Concat({Dword(1), RECORD, Dword(1), GOVERNOR_ENTRY, Dword(1), TILE_EVENT, TURN_STATE});
    for (size_t length = 0; length < packet.size(); ++length)
    {
        EXPECT_EQ(game.ReadSyncPacket(packet.data(), static_cast<DWORD>(length)), SyncRejected)
            << length;
        if (length >= 4 && length < 4 + RECORD.size())
        {
            const Bytes record(packet.begin() + 4, packet.begin() + static_cast<long>(length));
            EXPECT_TRUE(Refused(record, [&game](CArchive& ar) { game.Serialize(ar); })) << length;
        }
    }
    EXPECT_TRUE(StateSnapshot(game) == before);
    // Whole, the record is still refused: it sets the flags of three phases at once.
    EXPECT_EQ(game.ReadSyncPacket(packet.data(), static_cast<DWORD>(packet.size())), SyncRejected);
}

TEST(DamagedRecord, LongNameIsRefused)
{
    Game source;
    MakeGame(source);
    source.GetPlayer(1)->name = CString(std::string(2000, 'x').c_str());
    const Bytes bytes = RecordOf(source);
    gametest::StartedGame started(3);
    const StateSnapshot before(started.game);
    EXPECT_TRUE(Refused(bytes, [&started](CArchive& ar) { started.game.Serialize(ar); }));
    EXPECT_TRUE(StateSnapshot(started.game) == before);

    Player seat(1, "");
    const Bytes seatBytes =
        Stored([&source](CArchive& ar) { source.GetPlayer(1)->SerializeSeat(ar); });
    EXPECT_TRUE(Refused(seatBytes, [&seat](CArchive& ar) { seat.SerializeSeat(ar); }));
}

TEST(DamagedRecord, BadLogEntriesAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes entries;
    };
    const Case cases[] = {
        {"seat 3 of three", Concat({Dword(1), Dword(61), Dword(1), Dword(0), Dword(3)})},
        {"negative seat", Concat({Dword(1), Dword(61), Dword(1), Dword(0), Dword(0xFFFFFFFF)})},
        {"parameter kind 6", Concat({Dword(1), Dword(61), Dword(1), Dword(6), Dword(0)})},
        {"role 8", Concat({Dword(1), Dword(0), Dword(2), Dword(0), Dword(0), Dword(1), Dword(8)})},
        {"plantation 7",
         Concat({Dword(1), Dword(1), Dword(2), Dword(0), Dword(0), Dword(3), Dword(7)})},
        {"building 37",
         Concat({Dword(1), Dword(6), Dword(2), Dword(0), Dword(0), Dword(4), Dword(37)})},
        {"good 5", Concat({Dword(1), Dword(9), Dword(2), Dword(0), Dword(0), Dword(5), Dword(5)})},
        {"twelve parameters", Concat({Dword(1), Dword(49), Dword(12)})},
        {"four thousand million entries", Dword(0xFFFFFFFF)},
        {"entry cut short", Concat({Dword(2), GOVERNOR_ENTRY, Dword(61), Dword(1)})},
    };
    for (const Case& c : cases)
    {
        gametest::StartedGame started(3);
        Game& game = started.game;
        const StateSnapshot before(game);
        EXPECT_TRUE(Refused(c.entries, [&game](CArchive& ar) { game.SerializeLog(ar); })) << c.what;
        EXPECT_TRUE(StateSnapshot(game) == before) << c.what;

        const Bytes packet = Concat({Dword(1), RECORD, c.entries, Dword(0)});
        EXPECT_EQ(game.ReadSyncPacket(packet.data(), static_cast<DWORD>(packet.size())),
                  SyncRejected)
            << c.what;
        EXPECT_TRUE(StateSnapshot(game) == before) << c.what;
    }
}

TEST(DamagedRecord, TileEventOutsideTheSeatsOrTheirTiles)
{
    struct Case
    {
        const char* what;
        Bytes event;
    };
    const Case cases[] = {
        {"seat 3", Concat({Dword(3), Dword(0xFFFFFFFF), Dword(0)})},
        {"Ann's building 2", Concat({Dword(0), Dword(2), Dword(0xFFFFFFFF)})},
        {"Bob's plantation 1", Concat({Dword(1), Dword(0xFFFFFFFF), Dword(1)})},
        {"index below -1", Concat({Dword(0), Dword(0xFFFFFFFE), Dword(0xFFFFFFFF)})},
    };
    for (const Case& c : cases)
    {
        gametest::StartedGame started(3);
        Game& game = started.game;
        const StateSnapshot before(game);
        const Bytes packet = Concat({Dword(1), RECORD, Dword(0), Dword(1), c.event});
        EXPECT_EQ(game.ReadSyncPacket(packet.data(), static_cast<DWORD>(packet.size())),
                  SyncRejected)
            << c.what;
        EXPECT_TRUE(StateSnapshot(game) == before) << c.what;
    }
}
} // namespace

namespace
{
// A wide record is read as carefully as a one-byte one: cut short anywhere, or with a value of
// more than a byte where the field holds a flag, a seat or a count of seats, it is refused and
// the game reading it stays as it was.
TEST(DamagedRecord, WideRecordsCutShortOrOutOfRangeAreRefused)
{
    gametest::StartedGame source(3);
    source.game.round = 200;
    const Bytes good = RecordOf(source.game);
    ASSERT_EQ(good[0], GAME_RECORD_WIDE_VERSION);
    ASSERT_EQ(Bytes(good.begin() + WIDE_AT_ANN + 4, good.begin() + WIDE_AT_ANN + 24),
              Concat({{3, 'A', 'n', 'n'}, Wide(SeatLocalHuman), Wide(0), Wide(2), Wide(0)}));
    gametest::StartedGame started(4);
    Game& game = started.game;
    const StateSnapshot before(game);
    const auto read = [&game](const Bytes& bytes)
    { return Refused(bytes, [&game](CArchive& ar) { game.Serialize(ar); }); };
    for (size_t length = 0; length < good.size(); ++length)
    {
        EXPECT_TRUE(read(Bytes(good.begin(), good.begin() + static_cast<long>(length)))) << length;
    }
    const Damage damage[] = {
        // A wide record under a version byte of neither known version.
        {"version 1", 0, {1}},
        {"version 4", 0, {4}},
        {"version -1", 0, {0xFF}},
        {"started 257", WideAt(AT_PLAYER_COUNT + 1), {1, 1, 0, 0}},
        {"259 seats", WideAt(AT_PLAYER_COUNT), {3, 1, 0, 0}},
        {"governor seat 256", WideAt(AT_GOVERNOR), {0, 1, 0, 0}},
        {"a negative round", WideAt(AT_GOVERNOR + 3), {0xC8, 0, 0, 0x80}},
        // Past the bounds that let the whole-state check add the seats' counters up.
        {"Ann's 32768 chips", WIDE_AT_ANN + 12, {0, 0x80, 0, 0}},
        {"101 colonists in Ann's town", WIDE_AT_ANN + 20, {101, 0, 0, 0}},
    };
    for (const Damage& d : damage)
    {
        Bytes bytes = good;
        ASSERT_FALSE(std::equal(d.values.begin(), d.values.end(), bytes.begin() + d.at)) << d.what;
        std::copy(d.values.begin(), d.values.end(), bytes.begin() + d.at);
        EXPECT_TRUE(read(bytes)) << d.what;
    }
    // Chips or colonists that add up to the game's only once their sum wraps around 32 bits.
    const std::function<int32_t&(Player*)> wrappingCounters[] = {
        [](Player* p) -> int32_t& { return p->vpChips; },
        [](Player* p) -> int32_t& { return p->townColonists; }};
    for (const auto& counter : wrappingCounters)
    {
        gametest::StartedGame wrapping(3);
        counter(wrapping.Seat(0)) += INT32_MAX;
        counter(wrapping.Seat(1)) += INT32_MAX;
        counter(wrapping.Seat(2)) += 2;
        EXPECT_TRUE(read(RecordOf(wrapping.game)));
    }
    EXPECT_TRUE(StateSnapshot(game) == before);
    ASSERT_FALSE(read(good));
    EXPECT_EQ(RecordOf(game), good);
}
} // namespace
