/*
 * Checks that a game survives being saved, sent, copied and loaded, and that damaged or impossible
 * data is refused without changing the game that reads it. Most tests turn a game into bytes with
 * RecordBytes, pass them through Serialize, a sync packet or Clone, and compare the bytes of the
 * result with the original's. The refusal tests start from a state that loads, change one thing,
 * and then compare the target's bytes before and after the attempt. Random play driven by fixed
 * seeds supplies the states for the later tests. The log format table and the test clocks are
 * shared between tests, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Core/PByteOrder.h"

#include "game/net/NetPlay.h"
#include "game/rules/Game.h"
#include "mfc/MfcException.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/RandomPlay.h"
#include "win32/Win32Time.h"

namespace
{
using gametest::Give;
using gametest::GivePlantation;
using gametest::StartedGame;
using randomplay::RecordBytes;

// Offsets in a Game record.
constexpr size_t VERSION_AT = 0;
// These offsets hold only for the one-byte record, where a count or an id takes a single byte. A
// record in the wide version cannot be indexed with them.
constexpr size_t COLONIST_SUPPLY_AT = 2;
// One byte per building id up to the board: 68 - 31 = 37 ids, which is why a test can add an id
// such as Statue to this offset.
constexpr size_t BUILDING_SUPPLY_AT = 31;
constexpr size_t BOARD_AT = 68;
constexpr size_t OFFER_AT = 91;
// Three bytes for each of three ships, in the order good, capacity, load: 98 + 3 * 3 = 107, where
// the trading house begins.
constexpr size_t SHIPS_AT = 98;
constexpr size_t TRADING_HOUSE_AT = 107;
constexpr size_t PLAYER_COUNT_AT = 111;
constexpr size_t GOVERNOR_AT = 118;
constexpr size_t ACTING_AT = 120;
constexpr size_t ROLE_CARDS_AT = 122;
constexpr size_t PHASE_AT = 130;
constexpr size_t EXTRA_GOODS_AT = 151;
// A four-byte little-endian count of the player records stands here, apart from the one-byte seat
// count at PLAYER_COUNT_AT. The two must agree.
constexpr size_t PLAYERS_AT = 153;
// In the first player record, after the count, with the name "Ann".
constexpr size_t FIRST_PLAYER_AT = PLAYERS_AT + 4;
constexpr size_t FIRST_NAME_LENGTH_AT = FIRST_PLAYER_AT + 1;
// One byte before the name, four for the length and the letters of "Ann", then four more before
// the goods: offset 9 within the player. Another name length would shift this and what follows it.
constexpr size_t FIRST_GOODS_AT = FIRST_PLAYER_AT + 1 + 4 + 1 + 3;
// Points at the four-byte building count. With one building its id is at +4, cost at +5 and
// colonists at +9. The plantation count follows at +11, with the first tile's type at +15 and its
// occupied flag at +16.
constexpr size_t FIRST_BUILDINGS_AT = FIRST_GOODS_AT + 5 + 3 + 5;

// Reads a record into the game the way a saved file is read. With the log wanted, the log is read
// straight after the record from the same archive, so the bytes must have been made with the log
// too. An exception from the record leaves the log unread and reaches the caller.
void Load(Game& game, const std::vector<BYTE>& bytes, bool withLog = false)
{
    CMemFile file;
    file.Attach(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    game.Serialize(ar);
    if (withLog)
    {
        game.SerializeLog(ar);
    }
}

// Reads a little-endian value on a host of either byte order. The vector must hold four bytes from
// that position on.
DWORD ReadDword(const std::vector<BYTE>& bytes, size_t at)
{
    return PReadLE32(&bytes[at]);
}

TEST(GameRecord, BytesOfAStartedGame)
{
    StartedGame started(3);
    Game& game = started.game;
    // A negative value shows that the byte is signed: -3 is expected as 0xFD in the player record
    // below.
    started.Seat(0)->doubloons = -3;
    Give(started.Seat(0), SmallMarket, 1);
    const std::vector<BYTE> bytes = RecordBytes(game);
    EXPECT_EQ(bytes[VERSION_AT], 2);
    EXPECT_EQ(bytes[1], 75);
    EXPECT_EQ(bytes[2], 55);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(bytes[4], 10); // corn in the supply
    EXPECT_EQ(bytes[BUILDING_SUPPLY_AT], 4);
    // The last of the board's 23 places, 68 + 22 = 90, just before the offer.
    EXPECT_EQ(bytes[BOARD_AT + 22], CityHall);
    // The quarry lies in the slot after the crops, at the seat count plus one: slot 4 with three
    // seats. The slot past it is empty and reads 0xFF, which is -1 in a byte.
    EXPECT_EQ(bytes[OFFER_AT + 4], PlantationQuarry);
    EXPECT_EQ(bytes[OFFER_AT + 5], 0xFF);
    EXPECT_EQ(bytes[SHIPS_AT], 0xFF);
    EXPECT_EQ(bytes[SHIPS_AT + 1], 4);
    EXPECT_EQ(bytes[TRADING_HOUSE_AT], 0xFF);
    EXPECT_EQ(bytes[PLAYER_COUNT_AT], 3);
    EXPECT_EQ(bytes[PLAYER_COUNT_AT + 1], 1); // started
    // A role card that is not in play with three seats is stored as -1, just like other empty
    // places.
    EXPECT_EQ(bytes[ROLE_CARDS_AT + 6], 0xFF);
    EXPECT_EQ(bytes[PHASE_AT], 0xFF);
    EXPECT_EQ(ReadDword(bytes, PLAYERS_AT), 3u);
    // One whole player record: the name with its length, doubloons of -3 as 0xFD, then goods and
    // flags, one building and one indigo tile. The runs "1, 0, 0, 0" are the four-byte counts
    // ahead of the two lists.
    const std::vector<BYTE> ann = {
        0, 3, 'A', 'n', 'n', 0, 0, 0xFD,        0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0,
        0, 0, 0,   1,   0,   0, 0, SmallMarket, 1, 1, 1, 1, 1, 0, 1,    0, 0, 0, PlantationIndigo,
        0};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + FIRST_PLAYER_AT,
                                bytes.begin() + FIRST_PLAYER_AT + ann.size()),
              ann);
}

TEST(GameRecord, SaveAndLoadReproduceTheGame)
{
    StartedGame started(4, EditionExpansion);
    Game& game = started.game;
    Player* const bob = started.Seat(1);
    Give(bob, Residence, 1);
    Give(bob, SmallMarket, 1);
    GivePlantation(bob, PlantationForest, 0);
    bob->doubloons = 17;
    bob->vpChips = 20;
    // Bob's buildings stand on the board.
    game.SetStandardLayout();
    gametest::Settle(game);
    game.gameOver = 1;
    // Loading refuses a state with a fault, so the game has to be consistent here or the failure
    // below would say nothing about saving.
    ASSERT_STREQ(game.FindStateFault(), nullptr);
    game.ComputeFinalScores();
    game.Log(LogLightHouse, {LogParam::Seat(1)});
    const std::vector<BYTE> saved = RecordBytes(game, true);

    Game loaded;
    Load(loaded, saved, true);
    // Saving the loaded game again must give the same bytes, log included. That covers the stored
    // fields together. The checks after it look at list order, at scores and at what loading must
    // not bring along.
    EXPECT_EQ(RecordBytes(loaded, true), saved);
    const Player* const copy = loaded.GetPlayer(1);
    EXPECT_EQ(copy->doubloons, 17);
    // The list order is part of the state: the market, given after the residence, stands at the
    // head and must do so in the copy as well.
    EXPECT_EQ(copy->buildings.GetHead()->id, SmallMarket);
    EXPECT_EQ(copy->buildings.GetTail()->id, Residence);
    EXPECT_EQ(copy->plantations.GetTail()->type, PlantationForest);
    EXPECT_EQ(copy->totalVP, bob->totalVP);
    EXPECT_EQ(copy->residenceBonus, 4);
    EXPECT_EQ(copy->place, bob->place);
    // A load does not count as a change of the game, and the log entries it reads are not queued
    // for sending, though the log lines themselves are all there.
    EXPECT_EQ(loaded.changeCounter, 0u);
    EXPECT_EQ(loaded.pendingEntries.GetCount(), 0);
    EXPECT_EQ(loaded.logLines.GetCount(), game.logLines.GetCount());
}

TEST(GameRecord, LoadedLogSpeaksTheCurrentLanguage)
{
    StartedGame started(3);
    started.game.Log(LogLightHouse, {LogParam::Seat(2)});
    const std::vector<BYTE> saved = RecordBytes(started.game, true);
    // The table changes between saving and loading. The loaded line can come out in the new
    // wording only because the log stores the entry and its seat and builds the text when it is
    // read.
    LogFormatTable[LogLightHouse] = "%s bekam einen Dublone vom Leuchtturm";
    Game loaded;
    Load(loaded, saved, true);
    EXPECT_STREQ(loaded.logLines.GetTail()->text, "Cid bekam einen Dublone vom Leuchtturm");
    // The table is shared by the whole program, so later tests would see the changed wording. The
    // comparison above is an EXPECT, so a mismatch still gets here.
    ResetLogFormatTable();
}

// Each case overwrites one byte of a record that loads, and the later loop cuts the record short.
// In both the load must throw and leave the target byte for byte as it was, which means the reader
// may not write into the game until the data has been checked.
TEST(GameRecord, DamagedRecordsLeaveTheGameAsItWas)
{
    StartedGame source(3);
    Give(source.Seat(0), SmallMarket, 1);
    gametest::Settle(source.game);
    const std::vector<BYTE> good = RecordBytes(source.game);
    struct Case
    {
        const char* what;
        size_t at;
        BYTE value;
    };
    // Most values lie just past a limit: governor 3 with seats 0 to 2, or a load of 5 on a ship of
    // capacity 4. The high-byte case turns the player count 3 into 0x01000003, so a reader
    // trusting it would go on for millions of players. Length 0xFE is the longest a single byte
    // can give.
    const Case cases[] = {
        {"version", VERSION_AT, 3},
        {"unknown version", VERSION_AT, 4},
        {"too few seats", PLAYER_COUNT_AT, 2},
        {"too many seats", PLAYER_COUNT_AT, 6},
        {"governor", GOVERNOR_AT, 3},
        {"no acting seat in a running game", ACTING_AT, 0xFF},
        {"building supply", BUILDING_SUPPLY_AT + Statue, 2},
        {"board building", BOARD_AT + 7, 37},
        {"offer type", OFFER_AT, 7},
        {"ship good", SHIPS_AT, 5},
        {"ship overloaded", SHIPS_AT + 2, 5},
        {"trading house good", TRADING_HOUSE_AT, 9},
        {"role card", ROLE_CARDS_AT, 3},
        {"phase", PHASE_AT, 8},
        {"extra goods", EXTRA_GOODS_AT, 3},
        {"player count", PLAYERS_AT, 4},
        {"player count, high byte", PLAYERS_AT + 3, 1},
        {"name longer than the data", FIRST_NAME_LENGTH_AT, 0xFE},
        {"barrels beyond the supply", FIRST_GOODS_AT, 11},
        {"building count", FIRST_BUILDINGS_AT, 38},
        {"building id", FIRST_BUILDINGS_AT + 4, 40},
        {"building cost", FIRST_BUILDINGS_AT + 5, 9},
        {"building colonists", FIRST_BUILDINGS_AT + 9, 2},
        {"plantation count", FIRST_BUILDINGS_AT + 11, 13},
        {"plantation type", FIRST_BUILDINGS_AT + 15, 7},
        {"plantation occupied", FIRST_BUILDINGS_AT + 16, 2},
    };
    // The target has four seats and a role chosen, while the record has three seats. A load that
    // went only partly through would therefore show in the comparison.
    StartedGame target(4);
    target.game.ChooseRole(RoleBuilder);
    const std::vector<BYTE> before = RecordBytes(target.game);
    const uint32_t counter = target.game.changeCounter;
    for (const Case& c : cases)
    {
        std::vector<BYTE> bad = good;
        ASSERT_LT(c.at, bad.size());
        // Guards the table itself: a value equal to the one already in the record would damage
        // nothing, and the load would rightly succeed.
        ASSERT_NE(bad[c.at], c.value) << c.what;
        bad[c.at] = c.value;
        EXPECT_THROW(Load(target.game, bad), CArchiveException) << c.what;
        EXPECT_EQ(RecordBytes(target.game), before) << c.what;
        EXPECT_EQ(target.game.changeCounter, counter) << c.what;
    }
    // Tries cuts from the empty record upward in steps of 7. Running out of data may surface as
    // another exception than a failed check, so the common base class is expected here.
    for (size_t length = 0; length < good.size(); length += 7)
    {
        const std::vector<BYTE> cut(good.begin(), good.begin() + length);
        EXPECT_THROW(Load(target.game, cut), CException) << length;
        EXPECT_EQ(RecordBytes(target.game), before) << length;
    }
    // The unchanged record loads into the same target, so the refusals above came from the damage
    // and not from the target or the source.
    Load(target.game, good);
    EXPECT_EQ(RecordBytes(target.game), good);
}

// A building has limited slots and a forest takes no colonist. A check of the colonist total alone
// would miss both, so these cases keep the total right.
TEST(GameRecord, OverfullPlacesAreRefusedThoughTheColonistsAddUp)
{
    StartedGame source(3);
    // Without the seat's starting tile the forest is the first plantation in the list, so its
    // occupied flag is at FIRST_BUILDINGS_AT + 16.
    gametest::Strip(source.Seat(0));
    Give(source.Seat(0), SmallMarket, 1);
    GivePlantation(source.Seat(0), PlantationForest, 0);
    gametest::Settle(source.game);
    const std::vector<BYTE> good = RecordBytes(source.game);
    StartedGame target(3);
    // Shows that the record with a forest and a full market is accepted before it is changed.
    ASSERT_NO_THROW(Load(target.game, good));
    struct Case
    {
        const char* what;
        size_t at;
    };
    // Each takes its colonist from the supply, so that only the place it stands on is wrong.
    const Case cases[] = {
        {"a second colonist in a one-slot building", FIRST_BUILDINGS_AT + 9},
        {"a colonist on a forest", FIRST_BUILDINGS_AT + 16},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> bad = good;
        // The market goes from 1 colonist to 2, or the forest from 0 to 1, while the supply falls
        // by one.
        ++bad[c.at];
        --bad[COLONIST_SUPPLY_AT];
        EXPECT_THROW(Load(target.game, bad), CArchiveException) << c.what;
    }
}

// The record itself is good and is read first, and only the log after it is wrong. Even then no
// entry may be kept, neither in the history nor as a line of text.
TEST(GameRecord, LogWithAnUnknownSeatIsRefusedWhole)
{
    StartedGame started(3);
    started.game.Log(LogLightHouse, {LogParam::Seat(2)});
    std::vector<BYTE> saved = RecordBytes(started.game, true);
    // The last entry's seat value: its last four bytes.
    saved[saved.size() - 4] = 3;
    Game loaded;
    EXPECT_THROW(Load(loaded, saved, true), CArchiveException);
    EXPECT_TRUE(loaded.logHistory.IsEmpty());
    EXPECT_TRUE(loaded.logLines.IsEmpty());
}

TEST(SeatRecord, Bytes)
{
    Player player(7, "Eve");
    player.gameIndex = 2;
    player.SetSeatType(SeatRemoteHuman);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        player.SerializeSeat(ar);
    }
    // Seat id 7 and game index 2 take four bytes each, then come the length byte and letters of
    // the name and one byte for the seat type: 4 + 4 + 1 + 3 + 1 = 13.
    const std::vector<BYTE> expected = {7, 0, 0, 0, 2, 0, 0, 0, 3, 'E', 'v', 'e', 4};
    ASSERT_EQ(file.GetLength(), expected.size());
    std::vector<BYTE> bytes(expected.size());
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_EQ(bytes, expected);

    file.SeekToBegin();
    Player read(0, "");
    CArchive ar(&file, CArchive::load);
    read.SerializeSeat(ar);
    EXPECT_EQ(read.seatId, 7);
    EXPECT_EQ(read.gameIndex, 2);
    EXPECT_STREQ(read.name, "Eve");
    EXPECT_EQ(read.GetSeatType(), SeatRemoteHuman);
}

// Gives each test two separate four-seat games, one that writes packets and one that reads them. A
// packet holds the sequence number in four bytes, the game record, the count of log entries with
// the entries, the count of tile events with the events, and the turn state.
class SyncPacketTest : public testing::Test
{
protected:
    // Writes the sender's next packet and cuts the buffer to the length used. Each call has side
    // effects on the sender: the sequence goes up by one and the waiting log entries are taken, so
    // two calls in a row give different packets.
    std::vector<BYTE> Packet(DWORD capacity = NET_MAX_STATE_PACKET)
    {
        std::vector<BYTE> bytes(capacity);
        // Goes in as the room in the buffer and comes back as the number of bytes written.
        DWORD length = capacity;
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // reported and the test goes on.
        EXPECT_EQ(sender.game.WriteSyncPacket(bytes.data(), &length), 1);
        bytes.resize(length);
        return bytes;
    }

    StartedGame sender{4};
    StartedGame receiver{4};
};

TEST_F(SyncPacketTest, NewerStatesApplyOlderOnesAreIgnored)
{
    sender.game.ChooseRole(RoleSettler);
    sender.game.TakePlantation(0);
    const std::vector<BYTE> first = Packet();
    EXPECT_EQ(ReadDword(first, 0), 1u);
    EXPECT_EQ(sender.game.syncSequence, 1);
    EXPECT_TRUE(sender.game.pendingEntries.IsEmpty());

    // Gives the receiver a log line and a waiting entry of its own. Applying the packet must add
    // to the lines and must also empty the queue, or the receiver would send entries of its own on
    // top of the state it took over.
    receiver.game.Log(LogLightHouse, {LogParam::Seat(0)});
    const int32_t lines = receiver.game.logLines.GetCount();
    const uint32_t counter = receiver.game.changeCounter;
    ASSERT_EQ(receiver.game.ReadSyncPacket(first.data(), static_cast<DWORD>(first.size())),
              SyncApplied);
    EXPECT_EQ(receiver.game.syncSequence, 1);
    EXPECT_EQ(RecordBytes(receiver.game), RecordBytes(sender.game));
    EXPECT_EQ(receiver.game.logLines.GetCount(), lines + 3); // governor, role, plantation
    EXPECT_TRUE(receiver.game.pendingEntries.IsEmpty());
    EXPECT_EQ(receiver.game.plantationEvents.GetCount(), 1);
    // Taking over a state is not a change made here, so the counter must stand still.
    EXPECT_EQ(receiver.game.changeCounter, counter);

    EXPECT_EQ(receiver.game.ReadSyncPacket(first.data(), static_cast<DWORD>(first.size())),
              SyncIgnored);
    // Sequence 1 was ignored above as equal to the receiver's own. With the receiver at 5 it is
    // older, and it must be ignored as well rather than rejected.
    receiver.game.syncSequence = 5;
    EXPECT_EQ(receiver.game.ReadSyncPacket(first.data(), static_cast<DWORD>(first.size())),
              SyncIgnored);
}

TEST_F(SyncPacketTest, ASequenceFarAheadIsRefusedAndTheCountGoesOnAcrossTheWrap)
{
    sender.game.syncSequence = 1000;
    // The packet carries 1001 while the receiver stands at 0. A jump that large is rejected, and
    // the receiver's own count must not follow it.
    const std::vector<BYTE> farAhead = Packet();
    EXPECT_EQ(receiver.game.ReadSyncPacket(farAhead.data(), static_cast<DWORD>(farAhead.size())),
              SyncRejected);
    EXPECT_EQ(receiver.game.syncSequence, 0);

    sender.game.syncSequence = INT32_MAX;
    receiver.game.syncSequence = INT32_MAX - 1;
    // The count rises before it is written, so from INT32_MAX these two packets carry INT32_MIN
    // and INT32_MIN + 1. Seen from the receiver's INT32_MAX - 1 they are two and three steps
    // ahead, though a plain signed comparison would take them for far older.
    const std::vector<BYTE> atMaximum = Packet();
    const std::vector<BYTE> pastMaximum = Packet();
    EXPECT_EQ(sender.game.syncSequence, INT32_MIN + 1);
    EXPECT_EQ(receiver.game.ReadSyncPacket(atMaximum.data(), static_cast<DWORD>(atMaximum.size())),
              SyncApplied);
    EXPECT_EQ(
        receiver.game.ReadSyncPacket(pastMaximum.data(), static_cast<DWORD>(pastMaximum.size())),
        SyncApplied);
    // After the second packet the receiver is one step further on, so the first is now old, again
    // across the wrap.
    EXPECT_EQ(receiver.game.ReadSyncPacket(atMaximum.data(), static_cast<DWORD>(atMaximum.size())),
              SyncIgnored);
}

TEST_F(SyncPacketTest, ThePacketCarriesTheTurnStateOfThePhase)
{
    sender.game.chooserLaps = 2;
    sender.game.shippedThisTurn = 1;
    sender.game.tradingPostGood = 3;
    sender.game.GetPlayer(1)->passedShipping = 1;
    const std::vector<BYTE> packet = Packet();
    ASSERT_EQ(receiver.game.ReadSyncPacket(packet.data(), static_cast<DWORD>(packet.size())),
              SyncApplied);
    EXPECT_EQ(receiver.game.chooserLaps, 2);
    EXPECT_EQ(receiver.game.shippedThisTurn, 1);
    EXPECT_EQ(receiver.game.tradingPostGood, 3);
    EXPECT_EQ(receiver.game.GetPlayer(1)->passedShipping, 1);
    // Only seat 1 was marked. A flag put at the wrong seat would show here.
    EXPECT_EQ(receiver.game.GetPlayer(0)->passedShipping, 0);
}

// Tile events go out once: sent again, or sent back by the computer that received them, they would
// be shown twice and grow with every exchange until no state fits a message.
TEST_F(SyncPacketTest, TileEventsGoOutOnceAndNeverBackToTheirSender)
{
    sender.game.ChooseRole(RoleSettler);
    sender.game.TakePlantation(0);
    const std::vector<BYTE> first = Packet();
    const std::vector<BYTE> second = Packet();
    // The record's length gives the place of what follows it: the entry count is at 4 + record,
    // and when there are no entries the event count comes four bytes later.
    const size_t record = RecordBytes(sender.game).size();
    // The three entries are the governor, the role and the plantation. The second packet has
    // nothing new to tell, so both of its counts are 0.
    EXPECT_EQ(ReadDword(first, 4 + record), 3u);
    EXPECT_EQ(ReadDword(second, 4 + record), 0u);
    EXPECT_EQ(ReadDword(second, 4 + record + 4), 0u);
    // The views still show it here.
    EXPECT_EQ(sender.game.plantationEvents.GetCount(), 1);

    ASSERT_EQ(receiver.game.ReadSyncPacket(first.data(), static_cast<DWORD>(first.size())),
              SyncApplied);
    EXPECT_EQ(receiver.game.plantationEvents.GetCount(), 1);
    DWORD size = 10000;
    std::vector<BYTE> back(size);
    ASSERT_EQ(receiver.game.WriteSyncPacket(back.data(), &size), 1);
    back.resize(size);
    // The receiver holds one tile event to show, yet its own packet counts none. It has no waiting
    // log entries either, so the event count again follows directly.
    EXPECT_EQ(ReadDword(back, 4 + RecordBytes(receiver.game).size() + 4), 0u);
    // The turn state follows: three words and one per seat.
    EXPECT_EQ(second.size(), 4 + record + 8 + 12 + 4 * sender.game.playerCount);
}

TEST_F(SyncPacketTest, DamagedPacketsChangeNothing)
{
    sender.game.ChooseRole(RoleSettler);
    sender.game.TakePlantation(0);
    const std::vector<BYTE> packet = Packet();
    const std::vector<BYTE> before = RecordBytes(receiver.game);
    // Tries every length short of the whole packet, including none at all. The cuts fall in the
    // record, the log entries, the events and the turn state, so no part may be applied before the
    // last one has been read.
    for (size_t length = 0; length < packet.size(); ++length)
    {
        EXPECT_EQ(receiver.game.ReadSyncPacket(packet.data(), static_cast<DWORD>(length)),
                  SyncRejected)
            << length;
        EXPECT_EQ(receiver.game.syncSequence, 0);
        ASSERT_EQ(RecordBytes(receiver.game), before) << length;
        EXPECT_TRUE(receiver.game.plantationEvents.IsEmpty());
    }
    std::vector<BYTE> badVersion = packet;
    // The record starts after the four-byte sequence number, so this is its version byte.
    badVersion[4] = 1;
    EXPECT_EQ(receiver.game.ReadSyncPacket(badVersion.data(), static_cast<DWORD>(packet.size())),
              SyncRejected);
    EXPECT_EQ(receiver.game.syncSequence, 0);
    std::vector<BYTE> badEvent = packet;
    badEvent[badEvent.size() - 12] = 9; // the event's seat
    EXPECT_EQ(receiver.game.ReadSyncPacket(badEvent.data(), static_cast<DWORD>(packet.size())),
              SyncRejected);
    // The good packet carries sequence 1 and is applied only while the receiver still stands at 0.
    // Had a refused packet moved the count, this one would be ignored.
    EXPECT_EQ(receiver.game.ReadSyncPacket(packet.data(), static_cast<DWORD>(packet.size())),
              SyncApplied);
}

// A write that fails must leave no trace: the buffer, the sequence and the waiting entries all
// stay, so that a later write can still send the whole state without a gap in the count.
TEST_F(SyncPacketTest, AStateThatDoesNotFitIsNotWritten)
{
    for (int32_t i = 0; i < 700; ++i)
    {
        sender.game.Log(LogLightHouse, {LogParam::Seat(0)});
    }
    // The filler byte would show a write that started and was given up halfway.
    std::vector<BYTE> buffer(NET_MAX_STATE_PACKET, 0xAB);
    DWORD length = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(sender.game.WriteSyncPacket(buffer.data(), &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(buffer, std::vector<BYTE>(NET_MAX_STATE_PACKET, 0xAB));
    EXPECT_EQ(sender.game.syncSequence, 0);
    // The 700 entries logged here and the governor's from the start of the game.
    EXPECT_EQ(sender.game.pendingEntries.GetCount(), 701);
    // With 65536 bytes of room the same state is written. Its length is past the message limit, so
    // it was the size that stopped the first attempt.
    length = 1 << 16;
    std::vector<BYTE> large(length);
    EXPECT_EQ(sender.game.WriteSyncPacket(large.data(), &length), 1);
    EXPECT_GT(length, NET_MAX_STATE_PACKET);
}

TEST(GameCopy, CloneOfAFinishedGameRecomputesTheScores)
{
    StartedGame started(3);
    Game& game = started.game;
    Give(started.Seat(2), Fortress, 1);
    // One colonist on the building and five in town make six, which gives the bonus of 2 expected
    // from the copy.
    started.Seat(2)->townColonists = 5;
    game.gameOver = 1;
    game.ComputeFinalScores();
    std::unique_ptr<Game> copy(game.Clone());
    EXPECT_EQ(copy->GetPlayer(2)->fortressBonus, 2);
    EXPECT_EQ(copy->GetPlayer(2)->place, 1);
    // The current player is a pointer into the game's own players. A copy that took it over
    // unchanged would point into the original.
    EXPECT_EQ(copy->currentPlayer, copy->GetPlayer(0));
}
} // namespace

namespace
{
// A clone must also work before a game has started: with no players there is no seat to make the
// current one, and during a building draft the turn has already moved on to the second player.
TEST(GameCopy, GamesBeingSetUpCopyToo)
{
    Game empty;
    std::unique_ptr<Game> copy(empty.Clone());
    EXPECT_EQ(copy->playerCount, 0);
    EXPECT_EQ(copy->currentPlayer, nullptr);

    Game drafting;
    drafting.AddPlayer(new Player(0, "Ann"));
    drafting.AddPlayer(new Player(1, "Bob"));
    drafting.BeginBuildingDraft();
    drafting.DraftBuilding(Hacienda, 0);
    copy.reset(drafting.Clone());
    EXPECT_EQ(RecordBytes(*copy), RecordBytes(drafting));
    EXPECT_EQ(copy->currentPlayer, copy->GetPlayer(1));
}
} // namespace

namespace
{
// A name of up to 254 bytes has its length in one byte. From 255 on the prefix is 0xFF and a
// 16-bit little-endian length: 300 is 0x012C and so gives FF 2C 01. Length 255 needs the long form
// because 0xFF itself is the mark.
TEST(PlayerRecord, NamesInEveryLengthForm)
{
    const struct
    {
        int length;
        std::vector<BYTE> prefix;
    } cases[] = {{0, {0}},
                 {254, {254}},
                 {255, {0xFF, 0xFF, 0x00}},
                 {300, {0xFF, 0x2C, 0x01}},
                 {1024, {0xFF, 0x00, 0x04}}};
    for (const auto& c : cases)
    {
        Player player(1, std::string(c.length, 'n').c_str());
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            player.Serialize(ar);
        }
        std::vector<BYTE> bytes(file.GetLength());
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        // The first byte of a player record comes before the name, so the prefix starts at index
        // 1.
        EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 1, bytes.begin() + 1 + c.prefix.size()),
                  c.prefix)
            << c.length;
        file.SeekToBegin();
        Player read(0, "");
        CArchive ar(&file, CArchive::load);
        read.Serialize(ar);
        EXPECT_EQ(read.name.GetLength(), c.length);
    }
    // One past the longest name the reader takes. Writing it raises no error, and the limit is
    // enforced when it is read.
    Player tooLong(1, std::string(1025, 'n').c_str());
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        tooLong.Serialize(ar);
    }
    file.SeekToBegin();
    Player read(0, "");
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(read.Serialize(ar), CArchiveException);
}
} // namespace

namespace
{
// The first state of seeded random games of that many seats (seed 1, 2, ...) that is wanted: a
// state play really reaches, for the cases below to change.
std::unique_ptr<Game> StateInPlay(int32_t seats, const std::function<bool(const Game&)>& wanted)
{
    constexpr uint32_t SEEDS = 40;
    for (uint32_t seed = 1; seed <= SEEDS; ++seed)
    {
        // With the tick count tied to the seed, a seed gives the same game on each run.
        // ResetClocks below undoes this after each game.
        win32test::SetTickCount([seed] { return seed; });
        std::mt19937 random(seed);
        auto game = std::make_unique<Game>();
        randomplay::SetUp(*game, seats, randomplay::BoardKind::RandomBoard, random);
        while (game->gameOver == 0 && game->round <= randomplay::MAX_ROUNDS && !wanted(*game))
        {
            const auto moves = randomplay::LegalMoves(*game);
            // The generator's numbers are fixed by the C++ standard, while those of its
            // distribution classes are not, hence the plain remainder. The list of moves must not
            // be empty, as its size is the divisor.
            randomplay::ApplyMove(*game, moves[random() % moves.size()]);
        }
        win32test::ResetClocks();
        // The loop may also have stopped because the game ended or ran out of rounds, so the
        // condition has to be asked again.
        if (game->gameOver == 0 && wanted(*game))
        {
            return game;
        }
    }
    ADD_FAILURE() << "no game reached the state";
    return nullptr;
}

// Finds a ship that has cargo and still has room. A full ship is passed over, and -1 means there
// is none.
int32_t LoadedShip(const Game& game)
{
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        if (game.ships[s].load > 0 && game.ships[s].load < game.ships[s].capacity)
        {
            return s;
        }
    }
    return -1;
}

int32_t EmptyShip(const Game& game)
{
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        if (game.ships[s].load == 0)
        {
            return s;
        }
    }
    return -1;
}

// Adds up one good over the supply, the ships, the trading house and the seats. Barrels in a wharf
// or small wharf are not counted, so the sum is the game's total only where these are empty, as at
// a role choice.
int32_t CountBarrels(const Game& game, int32_t good)
{
    int32_t barrels = game.goodsSupply[good];
    for (const Ship& ship : game.ships)
    {
        barrels += ship.good == good ? ship.load : 0;
    }
    for (const int32_t sold : game.tradingHouse)
    {
        barrels += sold == good ? 1 : 0;
    }
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        barrels += it.Current()->goods[good];
    }
    return barrels;
}

// A good of which the supply still holds a barrel to move elsewhere.
int32_t GoodInSupply(const Game& game)
{
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        // A good that lies on one of the three ships is passed over as well, so a case that places
        // this good elsewhere does not mix with a ship's cargo. The result is -1 when no good
        // qualifies.
        if (game.goodsSupply[good] > 0 && game.ships[0].good != good &&
            game.ships[1].good != good && game.ships[2].good != good)
        {
            return good;
        }
    }
    return -1;
}

// A card taken this round, and one lying on the table with nothing on it.
int32_t TakenCard(const Game& game)
{
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        // The card of the running phase is left out, so in a captain phase this finds a card other
        // than the captain's.
        if (game.roleTaker[r] >= 0 && r != game.phase)
        {
            return r;
        }
    }
    return -1;
}

int32_t BareCard(const Game& game)
{
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        // A card on the table holds its own number. One that is taken or not in play holds -1 and
        // fails this test.
        if (game.roleCards[r] == r && game.roleDoubloons[r] == 0)
        {
            return r;
        }
    }
    return -1;
}

// Gives the index of a building on the board, or -1 when it is not there, which can happen on a
// random board.
int32_t BoardPlace(const Game& game, int32_t id)
{
    const int32_t* const end = game.boardLayout + BOARD_SIZE;
    const int32_t* const at = std::find(game.boardLayout, end, id);
    return at != end ? static_cast<int32_t>(at - game.boardLayout) : -1;
}

// A four-seat game some rounds in, at a role choice after the governor and one more seat took
// their cards, with a ship partly loaded, an empty one, goods to move and the first prospector
// and a bare card on the table.
bool IsRichRoleChoice(const Game& g)
{
    // Counts the seats from the governor round to the chooser: governor 3 and chooser 1 of four
    // give (1 - 3 + 4) % 4 = 2. Adding the seat count keeps the remainder from being negative.
    const int32_t chosen = (g.roleChooser - g.governor + g.playerCount) % g.playerCount;
    if (g.round < 4 || g.phase != -1 || chosen != 2 || EmptyShip(g) < 0 || GoodInSupply(g) < 0 ||
        g.roleCards[RoleProspector1] < 0 || BareCard(g) < 0 ||
        g.tradingHouse[TRADING_HOUSE_PLACES - 2] != -1 || g.GetPlayer(0)->GetBuildingCount() == 0)
    {
        return false;
    }
    const int32_t loaded = LoadedShip(g);
    const int32_t quarrySlot = g.playerCount + 1;
    // Short-circuiting keeps the index -1 from being used when no ship is loaded. The supply must
    // hold more than the ship's free room, since the overload case takes one barrel beyond it:
    // capacity 5 and load 3 need three barrels.
    return loaded >= 0 &&
           g.goodsSupply[g.ships[loaded].good] > g.ships[loaded].capacity - g.ships[loaded].load &&
           g.plantationOffer[0] >= 0 && g.plantationOffer[quarrySlot] == PlantationQuarry &&
           g.plantationPile[PlantationIndigo] > 0 && g.plantationPile[PlantationQuarry] > 0 &&
           g.plantationPile[PlantationForest] > 0 && g.buildingSupply[SmallIndigoPlant] > 0 &&
           g.colonistSupply > 0;
}

// A captain phase of a board with the Small Wharf still to buy, after another seat's card.
bool IsCaptainWithSmallWharfToBuy(const Game& g)
{
    return g.phase == RoleCaptain && g.storageStep == 0 && g.roleChooser != g.governor &&
           BoardPlace(g, SmallWharf) >= 0 && g.buildingSupply[SmallWharf] > 0 &&
           GoodInSupply(g) >= 0;
}

// Sets the round, and seat 1's doubloons so that the game holds that many.
void SetDoubloons(Game& g, int32_t round, int32_t all)
{
    g.round = round;
    int32_t others = 0;
    for (const int32_t onCard : g.roleDoubloons)
    {
        others += onCard;
    }
    for (int32_t seat = 0; seat < g.playerCount; ++seat)
    {
        others += seat != 1 ? g.GetPlayer(seat)->doubloons : 0;
    }
    g.GetPlayer(1)->doubloons = all - others;
}

// Gives seat 1 chips past the supply of the game's start, in its last round.
void ChipsPastSupply(Game& g, int32_t past)
{
    g.lastRound = 1;
    g.GetPlayer(1)->vpChips += past;
}

// Moves one barrel of the good from the supply, so that the totals still hold.
int32_t& FromSupply(Game& g, int32_t good, int32_t& to)
{
    --g.goodsSupply[good];
    return to;
}

// Each case clones a state reached by play and changes it so that one rule is broken. The expected
// text is compared exactly, so a change must keep the other totals right, or another fault could
// be reported first. Each bad state is then offered both as a saved record and as a packet.
TEST(GameRecord, StatesThatPlayCannotReachAreRefusedWhole)
{
    const std::unique_ptr<Game> choice = StateInPlay(4, IsRichRoleChoice);
    const std::unique_ptr<Game> captain = StateInPlay(4, IsCaptainWithSmallWharfToBuy);
    ASSERT_TRUE(choice && captain);
    ASSERT_STREQ(choice->FindStateFault(), nullptr);
    ASSERT_STREQ(captain->FindStateFault(), nullptr);
    const int32_t loaded = LoadedShip(*choice);
    const int32_t empty = EmptyShip(*choice);
    const int32_t good = GoodInSupply(*choice);
    const int32_t bare = BareCard(*choice);
    const int32_t taken = TakenCard(*choice);
    ASSERT_GE(taken, 0);
    const int32_t owner = choice->roleTaker[taken];
    // A building some seat owns, and the seat that is not yet on turn.
    const int32_t owned = choice->GetPlayer(0)->buildings.GetHead()->id;
    const int32_t waiting = choice->NextSeat(choice->roleChooser);
    const int32_t quarrySlot = choice->playerCount + 1;
    struct Case
    {
        const char* what;
        // Not owned: it points at one of the two games above, which outlive the table. The change
        // is made to a clone, so the cases do not affect each other.
        Game* base;
        std::function<void(Game&)> change;
        const char* fault;
        // Play keeps within this bound, but a state read must leave room below it to play on.
        bool roomOnly = false;
    };
    const Case cases[] = {
        {"a seat too few", choice.get(), [](Game& g) { g.playerCount = 3; }, "seat count"},
        {"a round past any game", choice.get(), [](Game& g) { g.round = MAX_ROUND + 1001; },
         "more rounds than a game can last"},
        {"more doubloons on a card than rounds played", choice.get(),
         [bare](Game& g) { g.roleDoubloons[bare] = g.round + 1; },
         "more doubloons on a role card than rounds played"},
        {"a million doubloons after a few rounds", choice.get(),
         [](Game& g) { g.GetPlayer(1)->doubloons = 1000000; },
         "more doubloons than the rounds played can bring"},
        {"negative chips", choice.get(), [](Game& g) { g.GetPlayer(1)->vpChips = -1; },
         "negative victory-point chips"},
        {"more corn than the game has", choice.get(),
         [](Game& g) {
             // Brings the total to exactly one above the start supply, wherever the random game
             // has put its corn.
             g.GetPlayer(0)->goods[GoodCorn] +=
                 GoodsStartSupply[GoodCorn] + 1 - CountBarrels(g, GoodCorn);
         },
         "more barrels than the game has"},
        {"a plantation tile from nowhere", choice.get(),
         [](Game& g) { g.plantationDiscard[PlantationCorn] = PlantationStartPile[PlantationCorn]; },
         "more plantation tiles than the game has"},
        {"a crop tile gone missing", choice.get(),
         [](Game& g) { --g.plantationPile[PlantationIndigo]; }, "plantation tiles do not add up"},
        {"a forest gone missing", choice.get(),
         [](Game& g) { --g.plantationPile[PlantationForest]; }, "forest tiles do not add up"},
        {"a building copy from nowhere", choice.get(),
         [](Game& g) { ++g.buildingSupply[SmallIndigoPlant]; }, "building copies do not add up"},
        {"a building copy gone missing", choice.get(),
         [](Game& g) { --g.buildingSupply[SmallIndigoPlant]; }, "building copies do not add up"},
        {"a colonist from nowhere", choice.get(), [](Game& g) { ++g.colonistSupply; },
         "colonists do not add up"},
        {"a colonist gone missing", choice.get(), [](Game& g) { --g.colonistSupply; },
         "colonists do not add up"},
        {"a chip from nowhere", choice.get(), [](Game& g) { ++g.GetPlayer(1)->vpChips; },
         "victory-point chips do not add up"},
        {"a chip gone missing", choice.get(), [](Game& g) { --g.vpChipSupply; },
         "victory-point chips do not add up"},
        // The last round pays at most 4 chips for each of the game's 50 barrels: 200.
        {"401 chips past the supply", choice.get(), [](Game& g) { ChipsPastSupply(g, 401); },
         "more victory-point chips than the last round can pay"},
        {"400 chips past the supply", choice.get(), [](Game& g) { ChipsPastSupply(g, 400); },
         "victory-point chips too close to what the last round can pay", true},
        {"201 chips past the supply", choice.get(), [](Game& g) { ChipsPastSupply(g, 201); },
         "victory-point chips too close to what the last round can pay", true},
        {"a round past the last a read state may hold", choice.get(),
         [](Game& g) { g.round = MAX_ROUND + 1; }, "a round past the last a read state may hold",
         true},
        // Four seats' 16 starting doubloons and 500 a round for eleven rounds: 5516.
        {"5267 doubloons after ten rounds", choice.get(),
         [](Game& g) { SetDoubloons(g, 10, 5267); },
         "doubloons too close to what the rounds played can bring", true},
        {"5516 doubloons after ten rounds", choice.get(),
         [](Game& g) { SetDoubloons(g, 10, 5516); },
         "doubloons too close to what the rounds played can bring", true},
        {"5517 doubloons after ten rounds", choice.get(),
         [](Game& g) { SetDoubloons(g, 10, 5517); },
         "more doubloons than the rounds played can bring"},
        {"the chip supply empty before the last round", choice.get(),
         [](Game& g)
         {
             // The chips still add up after the move. What is wrong is that the supply is empty
             // while the last round has not been announced.
             g.GetPlayer(2)->vpChips += g.vpChipSupply;
             g.vpChipSupply = 0;
         },
         "the chips ran out before the last round"},
        {"a quarry in a crop's slot", choice.get(),
         [](Game& g) { std::swap(g.plantationOffer[0], g.plantationOffer[g.playerCount + 1]); },
         "a quarry or forest in a crop's slot"},
        {"a crop in the quarry's slot", choice.get(),
         [quarrySlot](Game& g)
         {
             // The quarry from the slot goes back to its pile and the indigo tile comes out of its
             // own, so both tile totals hold and only the slot is wrong.
             ++g.plantationPile[PlantationQuarry];
             --g.plantationPile[PlantationIndigo];
             g.plantationOffer[quarrySlot] = PlantationIndigo;
         },
         "a crop in the quarry's slot"},
        {"a crop past the offer's slots", choice.get(),
         [](Game& g)
         {
             --g.plantationPile[PlantationIndigo];
             // The last slot lies past the quarry's, which is slot 5 with four seats.
             g.plantationOffer[OFFER_SLOTS - 1] = PlantationIndigo;
         },
         "a plantation past the offer's slots"},
        {"a quarry discarded", choice.get(),
         [](Game& g)
         {
             --g.plantationPile[PlantationQuarry];
             g.plantationDiscard[PlantationQuarry] = 1;
         },
         "a quarry or forest discarded"},
        {"a building twice on the board", choice.get(),
         [](Game& g) { g.boardLayout[BOARD_SIZE - 1] = g.boardLayout[0]; },
         "a building twice on the board"},
        {"two buildings of different costs swapped", choice.get(),
         [](Game& g) { std::swap(g.boardLayout[0], g.boardLayout[1]); },
         "a building at a place of another cost"},
        {"an owned building taken off the board", choice.get(),
         [owned](Game& g) { g.boardLayout[BoardPlace(g, owned)] = -1; },
         "a building that is not on the board"},
        {"an empty ship without room", choice.get(),
         [empty](Game& g) { g.ships[empty].capacity = 0; }, "a ship of another capacity"},
        {"a ship of another seat count", choice.get(),
         [empty](Game& g) { ++g.ships[empty].capacity; }, "a ship of another capacity"},
        {"an overloaded ship", choice.get(),
         [loaded](Game& g)
         {
             Ship& ship = g.ships[loaded];
             // The supply has to be lowered before the load is overwritten, because the number
             // taken depends on the old load.
             g.goodsSupply[ship.good] -= ship.capacity + 1 - ship.load;
             ship.load = ship.capacity + 1;
         },
         "an overloaded ship"},
        {"a loaded ship without a good", choice.get(),
         [loaded](Game& g) { g.ships[loaded].good = -1; }, "a ship's good and load disagree"},
        {"a full ship at the role choice", choice.get(),
         [loaded](Game& g)
         {
             Ship& ship = g.ships[loaded];
             g.goodsSupply[ship.good] -= ship.capacity - ship.load;
             ship.load = ship.capacity;
         },
         "a full ship outside the captain phase"},
        {"one good on two ships", choice.get(),
         [loaded, empty](Game& g)
         {
             g.ships[empty].good = g.ships[loaded].good;
             // The barrel comes from the supply, so the total of the good stays right and the
             // doubled good is the only fault.
             FromSupply(g, g.ships[loaded].good, g.ships[empty].load) = 1;
         },
         "one good on two ships"},
        {"a gap in the trading house", choice.get(),
         [good](Game& g) { FromSupply(g, good, g.tradingHouse[TRADING_HOUSE_PLACES - 1]) = good; },
         "a gap in the trading house"},
        {"a full trading house at the role choice", choice.get(),
         [](Game& g)
         {
             for (int32_t& place : g.tradingHouse)
             {
                 if (place == -1)
                 {
                     // Asked anew for each place, since the barrel moved before may have been the
                     // last of its good.
                     place = GoodInSupply(g);
                     --g.goodsSupply[place];
                 }
             }
         },
         "a full trading house outside the trader phase"},
        {"debt outside the builder's turn", choice.get(),
         [](Game& g) { g.GetPlayer(2)->doubloons = -1; }, "debt the Black Market cannot pay"},
        {"a wharf good without barrels", choice.get(),
         [good](Game& g) { g.GetPlayer(1)->wharfGood = good; },
         "a wharf's good and barrels disagree"},
        {"a wharf shipment at the role choice", choice.get(),
         [good](Game& g)
         {
             g.GetPlayer(1)->wharfGood = good;
             FromSupply(g, good, g.GetPlayer(1)->wharfBarrels) = 1;
         },
         "a wharf shipment outside the captain phase or without a wharf"},
        {"a small wharf loading without barrels", choice.get(),
         [](Game& g) { g.GetPlayer(0)->smallWharfState = 1; },
         "a small wharf's state and barrels disagree"},
        {"a small wharf closed at the role choice", choice.get(),
         [good](Game& g)
         {
             g.GetPlayer(0)->smallWharfState = 2;
             // State and barrels must agree or another fault would be named, so the closed wharf
             // gets one barrel.
             FromSupply(g, good, g.GetPlayer(0)->smallWharfBarrels[good]) = 1;
         },
         "a small wharf used outside the captain phase or without one"},
        {"a small wharf closed in the captain phase by a seat without one", captain.get(),
         [good](Game& g)
         {
             Player* const seat = g.GetPlayer(g.actingPlayer);
             seat->smallWharfState = 2;
             FromSupply(g, good, seat->smallWharfBarrels[good]) = 1;
         },
         "a small wharf used outside the captain phase or without one"},
        {"a small wharf of its own closed after the captain phase", captain.get(),
         [good](Game& g)
         {
             Player* const seat = g.GetPlayer(g.actingPlayer);
             // Here the seat does own a wharf, and its copy leaves the supply to keep the copies
             // right. That rules out the reason of the case before and leaves the phase.
             gametest::Give(seat, SmallWharf, 0);
             --g.buildingSupply[SmallWharf];
             seat->smallWharfState = 2;
             FromSupply(g, good, seat->smallWharfBarrels[good]) = 1;
             g.phase = RoleTrader;
         },
         "a small wharf used outside the captain phase or without one"},
        {"a small wharf loading for a seat not on turn", captain.get(),
         [](Game& g)
         {
             Player* const other = g.GetPlayer(g.NextSeat(g.actingPlayer));
             // The seat has the building and the phase is right, so what is left is that it is not
             // this seat's turn.
             gametest::Give(other, SmallWharf, 0);
             --g.buildingSupply[SmallWharf];
             const int32_t good = GoodInSupply(g);
             other->smallWharfState = 1;
             FromSupply(g, good, other->smallWharfBarrels[good]) = 1;
         },
         "a small wharf loading outside its seat's shipping"},
        {"doubloons on a card not in play", choice.get(),
         [](Game& g) { g.roleDoubloons[RoleProspector2] = 1; }, "a role card that is not in play"},
        {"a taken card back on the table", choice.get(),
         [taken](Game& g) { g.roleCards[taken] = taken; },
         "a role card both on the table and taken, or neither"},
        {"doubloons on a taken card", choice.get(),
         [taken](Game& g) { g.roleDoubloons[taken] = 1; }, "doubloons on a taken role card"},
        {"a seat with two cards", choice.get(),
         [owner, bare](Game& g)
         {
             // Card and taker are changed together. With only one of them changed, the card would
             // count as both on the table and taken, or as neither.
             g.roleCards[bare] = -1;
             g.roleTaker[bare] = owner;
         },
         "a seat that took two role cards"},
        {"no role card left at the role choice", choice.get(),
         [](Game& g) { std::fill(g.roleCards, g.roleCards + ROLE_COUNT, -1); },
         "a role card both on the table and taken, or neither"},
        {"a role chooser a seat ahead of the cards taken", choice.get(),
         [waiting](Game& g)
         {
             // Chooser, acting seat and current player move together, so they agree with each
             // other and only the count of cards taken contradicts them.
             g.roleChooser = g.actingPlayer = waiting;
             g.currentPlayer = g.GetPlayer(waiting);
         },
         "role cards taken and the role chooser disagree"},
        {"the phase of another seat's card", captain.get(),
         [](Game& g) { std::swap(g.roleTaker[g.phase], g.roleTaker[TakenCard(g)]); },
         "a phase whose card the role chooser did not take"},
        {"a card taken by a seat not yet on turn", choice.get(),
         [taken, waiting](Game& g) { g.roleTaker[taken] = waiting; },
         "a role card taken out of turn"},
        {"a role chooser who is not acting", choice.get(),
         [](Game& g)
         {
             g.actingPlayer = g.NextSeat(g.roleChooser);
             // Moved along with the acting seat. A record names only the acting seat, and
             // otherwise the mismatch between the two would be the fault found.
             g.currentPlayer = g.GetPlayer(g.actingPlayer);
         },
         "a role choice by a seat other than the role chooser"},
        {"craftsman's barrels at the role choice", choice.get(),
         [](Game& g) { g.chooserProduction[GoodCorn] = 1; }, "flags of another phase"},
        {"a prospector card taken whose phase never ran", choice.get(),
         [](Game& g)
         {
             // The card's doubloons are cleared first because a taken card may not hold any. The
             // rest agrees as well: the chooser took the card and its phase runs, but that phase
             // leaves the seat nothing to do.
             g.roleDoubloons[RoleProspector1] = 0;
             g.roleCards[RoleProspector1] = -1;
             g.roleTaker[RoleProspector1] = g.roleChooser;
             g.phase = RoleProspector1;
         },
         "the acting seat has no move"},
    };
    // Three seats and at least five rounds, so it differs from the four-seat games offered to it
    // and a partial load would show.
    const std::unique_ptr<Game> target = StateInPlay(3, [](const Game& g) { return g.round >= 5; });
    ASSERT_TRUE(target);
    const std::vector<BYTE> before = RecordBytes(*target, true);
    for (const Case& c : cases)
    {
        const std::unique_ptr<Game> bad(c.base->Clone());
        c.change(*bad);
        // The check for states that are read is the stricter one. A case marked roomOnly fails it
        // but passes FindStateFault, because play itself may go that far.
        EXPECT_STREQ(bad->FindReadStateFault(), c.fault) << c.what;
        EXPECT_STREQ(bad->FindStateFault(), c.roomOnly ? nullptr : c.fault) << c.what;
        // Writing a record or a packet does not check the state, so a bad game can be turned into
        // bytes here and the refusal is the reader's.
        EXPECT_THROW(Load(*target, RecordBytes(*bad, true), true), CArchiveException) << c.what;
        std::vector<BYTE> packet(1 << 16);
        DWORD length = static_cast<DWORD>(packet.size());
        ASSERT_EQ(bad->WriteSyncPacket(packet.data(), &length), 1) << c.what;
        EXPECT_EQ(target->ReadSyncPacket(packet.data(), length), SyncRejected) << c.what;
        // Compares inside EXPECT_TRUE, so a failure does not print two whole records.
        EXPECT_TRUE(RecordBytes(*target, true) == before) << c.what;
    }
    // Only in memory can the current player be another than the acting seat: a record names
    // just the acting seat.
    const std::unique_ptr<Game> moved(choice->Clone());
    moved->currentPlayer = moved->GetPlayer(moved->NextSeat(moved->actingPlayer));
    EXPECT_STREQ(moved->FindStateFault(), "the current player is not the acting seat");
    // The games they were made from load, and so do states just within the bounds a read state
    // keeps.
    const std::unique_ptr<Game> chips(choice->Clone());
    // The largest number accepted on reading. 201 is refused as too close to the bound and 401 as
    // beyond what can be paid.
    ChipsPastSupply(*chips, 200);
    const std::unique_ptr<Game> doubloons(choice->Clone());
    // One below the refused 5267, which leaves 250 doubloons up to the bound of 5516.
    SetDoubloons(*doubloons, 10, 5266);
    for (Game* base : {choice.get(), captain.get(), chips.get(), doubloons.get()})
    {
        EXPECT_STREQ(base->FindReadStateFault(), nullptr);
        Load(*target, RecordBytes(*base, true), true);
        EXPECT_EQ(RecordBytes(*target), RecordBytes(*base));
    }
}
} // namespace

namespace
{
// A game in which nobody takes the mayor, the builder or the captain never ends: its round and
// the doubloons on those three cards pass what one byte holds.
bool EndsNoGame(const randomplay::Move& move)
{
    return move.kind != randomplay::MoveKind::ChooseRole || move.a == RoleSettler ||
           move.a == RoleCraftsman || move.a == RoleTrader;
}

// Plays one random move the filter lets through, then saves and loads the game, sends it to the
// peer and copies it: each must reproduce it. While every value fits one byte the record is the
// one-byte one.
void PlayAndCopy(Game& game, Game& peer, std::mt19937& random, int32_t& actions,
                 const std::function<bool(const randomplay::Move&)>& allowed)
{
    std::vector<randomplay::Move> moves = randomplay::LegalMoves(game);
    moves.erase(std::remove_if(moves.begin(), moves.end(),
                               [&allowed](const randomplay::Move& m) { return !allowed(m); }),
                moves.end());
    // An ASSERT in a helper ends only the helper. Callers have to look at HasFatalFailure before
    // they go on.
    ASSERT_FALSE(moves.empty()) << "round " << game.round;
    ASSERT_EQ(randomplay::ApplyMove(game, moves[random() % moves.size()]), 1);
    ++actions;
    const std::vector<BYTE> record = RecordBytes(game);
    ASSERT_EQ(randomplay::CheckCopies(game, peer, actions % randomplay::WHOLE_COPY_EVERY == 0), "")
        << "round " << game.round;
    const std::unique_ptr<Game> copy(game.Clone());
    // The record was taken before the game was sent to the peer, so this also fails if saving or
    // sending changed the game itself.
    ASSERT_EQ(RecordBytes(*copy), record) << "round " << game.round;
}

TEST(GameRecord, AGameThatOutgrowsTheByteRecordSavesCopiesAndSyncsWhole)
{
    constexpr int32_t ROUNDS = 200;
    // The largest value of a signed byte. Round 128 is the first that needs the wide record.
    constexpr int32_t LAST_BYTE_ROUND = 127;
    win32test::SetTickCount([] { return 5u; });
    std::mt19937 random(5);
    Game game;
    randomplay::SetUp(game, 3, randomplay::BoardKind::RandomBoard, random);
    Game peer;
    int32_t actions = 0;
    while (game.round < ROUNDS)
    {
        PlayAndCopy(game, peer, random, actions, EndsNoGame);
        if (testing::Test::HasFatalFailure())
        {
            win32test::ResetClocks();
            return;
        }
        // The round and the mayor's doubloons outgrow the byte together.
        ASSERT_EQ(game.roleDoubloons[RoleMayor], game.round);
        // The version is chosen anew on each save from the values present, so it must switch
        // exactly as round 127 turns to 128.
        ASSERT_EQ(RecordBytes(game)[0],
                  game.round <= LAST_BYTE_ROUND ? GAME_RECORD_VERSION : GAME_RECORD_WIDE_VERSION)
            << "round " << game.round;
    }

    // The builder's card brings its chooser the doubloons of every round so far.
    ASSERT_EQ(game.phase, -1);
    Player* const builder = game.currentPlayer;
    const int32_t before = builder->doubloons;
    const auto takeBuilder = [](const randomplay::Move& m)
    { return m.kind == randomplay::MoveKind::ChooseRole && m.a == RoleBuilder; };
    PlayAndCopy(game, peer, random, actions, takeBuilder);
    // The card lay untouched for 200 rounds and gained one doubloon in each. The full sum must
    // arrive, with no loss at the width of a byte.
    ASSERT_EQ(builder->doubloons, before + ROUNDS);
    // Plays the builder's phase out, so that the changes below are made at a role choice.
    while (game.phase != -1 && !testing::Test::HasFatalFailure())
    {
        PlayAndCopy(game, peer, random, actions, EndsNoGame);
    }
    EXPECT_GT(builder->doubloons, LAST_BYTE_ROUND);

    // The last round's shipments pay on past the chip supply: one seat holds more chips than a
    // byte, and the game plays to its end.
    Player* const shipper = game.GetPlayer(0);
    // Takes the whole supply and 60 more. That is allowed in the last round and stays within the
    // 200 past the supply that a read state may hold, so the copies made during the rest of the
    // game still load.
    shipper->vpChips += game.vpChipSupply + 60;
    game.vpChipSupply = 0;
    game.lastRound = 1;
    ASSERT_STREQ(game.FindStateFault(), nullptr);
    ASSERT_GT(shipper->vpChips, LAST_BYTE_ROUND);
    while (game.gameOver == 0 && !testing::Test::HasFatalFailure())
    {
        // The filter is lifted, since the roles it held back are the ones that bring a game to its
        // end.
        PlayAndCopy(game, peer, random, actions, [](const randomplay::Move&) { return true; });
    }
    win32test::ResetClocks();
    EXPECT_EQ(randomplay::CheckCopies(game, peer, true), "");
    EXPECT_EQ(RecordBytes(game)[0], GAME_RECORD_WIDE_VERSION);
    EXPECT_GT(shipper->totalVP, LAST_BYTE_ROUND);
}

// Five seats of full estates and the longest names the reader takes, in the wide record: the
// state still fits a network message.
TEST(SyncPacket, AWideStateOfFiveFullEstatesFitsAMessage)
{
    StartedGame started(5, EditionExpansion);
    Game& game = started.game;
    // A round above 127 forces the wide record, which the version byte at the end confirms.
    game.round = 200;
    for (int32_t seat = 0; seat < game.playerCount; ++seat)
    {
        Player* const player = started.Seat(seat);
        // The longest name the reader accepts. Five of them alone take 5120 bytes of the message.
        player->name = CString(std::string(1024, 'n').c_str());
        while (player->GetPlantationCount() < MAX_PLANTATIONS)
        {
            GivePlantation(player, PlantationCorn, 1);
        }
        // Twelve buildings of one city space each.
        for (int32_t id = SmallIndigoPlant; id < SmallIndigoPlant + CITY_SPACES; ++id)
        {
            Give(player, id, 1);
        }
        // Checks the premise that these consecutive building ids take one space each, so the city
        // is exactly full.
        ASSERT_EQ(player->GetUsedCitySpaces(), CITY_SPACES);
    }
    std::vector<BYTE> packet(NET_MAX_STATE_PACKET);
    DWORD length = static_cast<DWORD>(packet.size());
    // Five seats with the same twelve buildings are more pieces than a game has. That does not
    // matter here, because writing does not check the state and the packet is never read.
    ASSERT_EQ(game.WriteSyncPacket(packet.data(), &length), 1);
    EXPECT_EQ(packet[4], GAME_RECORD_WIDE_VERSION);
}
} // namespace
