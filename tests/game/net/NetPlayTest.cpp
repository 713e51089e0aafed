#include "game/net/NetPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Core/PByteOrder.h"
#include "crt/PRand.h"
#include "dplay8/DPlay8Stream.h"
#include "game/net/NetPlayParts.h"
#include "game/rules/Game.h"
#include "game/rules/GameMoves.h"
#include "game/rules/GameReferee.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcMemFile.h"
#include "netmatch/NetMatch.h"
#include "support/CaseNames.h"
#include "support/net/SlowLine.h"
#include "support/net/StateFlood.h"
#include "support/net/WirePeer.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/RandomPlay.h"

namespace
{
using netmatch::Computer;
using netmatch::PumpUntil;

// The seat message of a table: the type word and five records.
std::vector<BYTE> SeatMessage(SeatTable& seats)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << static_cast<DWORD>(NetMsgSeats);
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        seats[i].SerializeSeat(ar);
    }
    ar.Close();
    std::vector<BYTE> bytes(file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The numbered lines first to first + count - 1 of the speaker.
std::vector<std::string> Numbered(const std::string& speaker, int first, int count)
{
    std::vector<std::string> lines;
    for (int i = first; i < first + count; ++i)
    {
        lines.push_back(speaker + ": " + std::to_string(i));
    }
    return lines;
}

// A host with one local human and a computer seat, and two clients seated in its lobby.
class NetLobby : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        ASSERT_TRUE(netmatch::JoinLobby(host, first, "Ana", "Bea", all));
        ASSERT_TRUE(netmatch::JoinLobby(host, second, "Ana", "Cid", all));
        ASSERT_TRUE(PumpUntil(all, [&] { return first.seats.CountFreeSeats() == 1; }));
    }

    // Delivers bytes to a computer as if sender had sent them.
    static void Deliver(Computer& to, DPNID sender, std::vector<BYTE> bytes)
    {
        DPNMSG_RECEIVE message{
            sizeof message, sender, nullptr, bytes.data(), static_cast<DWORD>(bytes.size()), 0};
        to.play.OnReceive(message);
    }

    static std::vector<BYTE> StateMessage(Game& game)
    {
        std::vector<BYTE> bytes(NET_STATE_BUFFER_BYTES);
        const DWORD type = NetMsgGameState;
        std::memcpy(bytes.data(), &type, sizeof type);
        DWORD size = NET_MAX_STATE_PACKET;
        EXPECT_EQ(game.WriteSyncPacket(bytes.data() + NET_TYPE_BYTES, &size), 1);
        bytes.resize(size + NET_TYPE_BYTES);
        return bytes;
    }

    DPNID IdOf(Computer& computer) { return computer.session.GetLocalPlayerId(); }

    // Whatever the client sent before has reached the host once its seat message has.
    bool ReachedHost(Computer& client)
    {
        host.play.status.seatsChanged = 0;
        client.play.SendSeats(client.session.GetHostPlayerId());
        return PumpUntil(all, [&] { return host.play.status.seatsChanged != 0; });
    }

    // The speaker's numbered lines first to first + count - 1, sent from the computer.
    static void SayNumbered(Computer& from, const std::string& speaker, int first, int count)
    {
        for (const std::string& line : Numbered(speaker, first, count))
        {
            from.play.SendChat(line.c_str());
        }
    }

    Computer host;
    Computer first;
    Computer second;
    std::vector<Computer*> all{&host, &first, &second};
};

TEST_F(NetLobby, JoiningClientsTakeTheFirstFreeSeatsAsRemoteHumans)
{
    EXPECT_EQ(host.seats[0].GetSeatType(), SeatLocalHuman);
    EXPECT_EQ(host.seats[1].GetSeatType(), SeatAiProfessional);
    EXPECT_EQ(static_cast<DPNID>(host.seats[2].seatId), IdOf(first));
    EXPECT_EQ(host.seats[2].GetSeatType(), SeatRemoteHuman);
    EXPECT_STREQ(host.seats[2].name, "Bea");
    EXPECT_EQ(static_cast<DPNID>(host.seats[3].seatId), IdOf(second));
    EXPECT_STREQ(host.seats[3].name, "Cid");
    EXPECT_EQ(host.seats.CountFreeSeats(), 1);
}

TEST_F(NetLobby, ClientsSeeTheirOwnSeatLocalAndEveryOtherRemote)
{
    EXPECT_EQ(host.play.SendSeats(DPNID_ALL_PLAYERS_GROUP), 1) << "a send failed";
    ASSERT_TRUE(PumpUntil(all, [&] { return second.seats[2].GetSeatType() == SeatRemoteHuman; }));
    EXPECT_EQ(first.seats[2].GetSeatType(), SeatLocalHuman);
    EXPECT_EQ(first.seats[3].GetSeatType(), SeatRemoteHuman);
    EXPECT_EQ(second.seats[3].GetSeatType(), SeatLocalHuman);
    for (Computer* const client : {&first, &second})
    {
        EXPECT_EQ(client->seats[0].GetSeatType(), SeatRemoteHuman) << "the host's human";
        EXPECT_EQ(client->seats[1].GetSeatType(), SeatRemoteHuman) << "the host's computer seat";
        EXPECT_EQ(client->seats[4].GetSeatType(), SeatFree);
    }
    EXPECT_EQ(host.seats[1].GetSeatType(), SeatAiProfessional);
    // Every computer holds the host's whole table: each seat's name and the network player that
    // sits there, or the seat's number where none does (the host's own seats among them).
    const auto sitting = [&](const Computer& computer)
    {
        std::string text;
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            const auto id = static_cast<DPNID>(computer.seats[seat].seatId);
            text += (id == IdOf(host)     ? std::string("host")
                     : id == IdOf(first)  ? std::string("first")
                     : id == IdOf(second) ? std::string("second")
                                          : "#" + std::to_string(id)) +
                    " '" + static_cast<const char*>(computer.seats[seat].name) + "' ";
        }
        return text;
    };
    for (const Computer* const computer : all)
    {
        EXPECT_EQ(sitting(*computer), "#1 'AnaA' #2 'AnaB' first 'Bea' second 'Cid' #5 '' ");
    }
}

// The host alone plays its computer seats; every lobby shows them as computers of their level.
TEST_F(NetLobby, ClientsShowTheHostsComputerSeatsAsComputersAndPlayNone)
{
    host.play.SendSeats(DPNID_ALL_PLAYERS_GROUP);
    ASSERT_TRUE(PumpUntil(all, [&] { return second.seats[2].GetSeatType() == SeatRemoteHuman; }));
    for (Computer* const client : {&first, &second})
    {
        EXPECT_EQ(client->seats.GetShownSeatType(0), SeatRemoteHuman) << "the host's human";
        EXPECT_EQ(client->seats.GetShownSeatType(1), SeatAiProfessional) << "the host's computer";
        EXPECT_EQ(client->seats.GetShownSeatType(4), SeatFree);
    }
    EXPECT_EQ(first.seats.GetShownSeatType(2), SeatLocalHuman);
    EXPECT_EQ(first.seats.GetShownSeatType(3), SeatRemoteHuman);
    EXPECT_EQ(host.seats.GetShownSeatType(1), SeatAiProfessional);
    EXPECT_EQ(host.seats.GetShownSeatType(2), SeatRemoteHuman);

    // The game starts with the computer a remote seat on the clients, which the lobby still shows
    // as the host's computer.
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(PumpUntil(all, [&] { return first.game.started && second.game.started; }));
    for (Computer* const client : {&first, &second})
    {
        EXPECT_EQ(client->game.GetPlayer(1)->GetSeatType(), SeatRemoteHuman);
        EXPECT_EQ(client->seats[1].GetSeatType(), SeatRemoteHuman);
        EXPECT_EQ(client->seats.GetShownSeatType(1), SeatAiProfessional);
    }
    EXPECT_EQ(host.game.GetPlayer(1)->GetSeatType(), SeatAiProfessional);
}

TEST_F(NetLobby, ASixthPlayerIsRefusedWhenEverySeatIsTaken)
{
    Computer third;
    Computer sixth;
    all.push_back(&third);
    all.push_back(&sixth);
    ASSERT_TRUE(netmatch::JoinLobby(host, third, "Ana", "Dan", all));
    EXPECT_EQ(host.seats.CountFreeSeats(), 0);
    const int index = netmatch::FindHost(sixth, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(index, 0);
    ASSERT_EQ(sixth.session.ConnectTo(index), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return sixth.play.status.connectFailed != 0; }));
    EXPECT_EQ(sixth.session.IsActive(), 0);
    EXPECT_EQ(host.session.GetPlayerCount(), 4);
}

TEST_F(NetLobby, SimultaneousJoinsAreAdmittedOnlyUpToTheFreeSeats)
{
    Computer third;
    Computer fourth;
    all.push_back(&third);
    all.push_back(&fourth);
    const int thirdIndex = netmatch::FindHost(third, all, netmatch::LoopbackAddress(host), "Ana");
    const int fourthIndex = netmatch::FindHost(fourth, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(thirdIndex, 0);
    ASSERT_GE(fourthIndex, 0);
    ASSERT_EQ(third.session.ConnectTo(thirdIndex), 1);
    ASSERT_EQ(fourth.session.ConnectTo(fourthIndex), 1);
    ASSERT_TRUE(
        PumpUntil(all,
                  [&]
                  {
                      return (third.play.status.connected || third.play.status.connectFailed) &&
                             (fourth.play.status.connected || fourth.play.status.connectFailed);
                  }));
    // The later join takes the place of the earlier one, which has not asked for a seat yet: in
    // the end one of them is in the session.
    ASSERT_TRUE(PumpUntil(all,
                          [&]
                          {
                              return third.sessionLost || fourth.sessionLost ||
                                     third.play.status.connectFailed ||
                                     fourth.play.status.connectFailed;
                          }));
    const auto inSession = [](const Computer& c)
    { return c.play.status.connected != 0 && !c.sessionLost ? 1 : 0; };
    EXPECT_EQ(inSession(third) + inSession(fourth), 1);
    EXPECT_EQ(host.session.GetPlayerCount(), 4);
}

TEST_F(NetLobby, ALeavingClientFreesItsSeatAndTheHostAcceptsJoinsAgain)
{
    const DPNID gone = IdOf(second);
    second.session.Close();
    ASSERT_TRUE(PumpUntil(all, [&] { return host.seats.FindSeatByNetworkId(gone) == nullptr; }));
    EXPECT_EQ(host.seats[3].GetSeatType(), SeatFree);
    EXPECT_EQ(host.seats[3].name.GetLength(), 0);
    EXPECT_EQ(host.play.status.seatsChanged, 1) << "the table goes out again";
    host.play.status.seatsChanged = 0;
    EXPECT_FALSE(host.sessionLost);
    EXPECT_FALSE(first.sessionLost);
    Computer later;
    all.push_back(&later);
    EXPECT_TRUE(netmatch::JoinLobby(host, later, "Ana", "Eve", all));
}

TEST_F(NetLobby, SeatMessagesFromAClientAreIgnoredByOtherClients)
{
    SeatTable forged;
    forged.SetUpSeat(0, SeatLocalHuman, "Mallory");
    Deliver(first, IdOf(second), SeatMessage(forged));
    EXPECT_STREQ(first.seats[0].name, "AnaA");
}

TEST_F(NetLobby, ASeatMessageNamingAnotherPlayerSeatsNobodyAndRemovesTheSender)
{
    Computer third;
    all.push_back(&third);
    const int index = netmatch::FindHost(third, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_EQ(third.session.ConnectTo(index), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return third.play.status.connected != 0; }));
    third.seats.SetUpSeat(0, SeatLocalHuman, "Liar");
    third.seats[0].seatId = static_cast<int32_t>(IdOf(first));
    third.play.SendSeats(third.session.GetHostPlayerId());
    ASSERT_TRUE(PumpUntil(all, [&] { return third.sessionLost; }));
    EXPECT_EQ(host.seats.CountFreeSeats(), 1);
    EXPECT_STREQ(host.seats[2].name, "Bea");
    EXPECT_EQ(host.session.GetPlayerCount(), 3);
}

TEST_F(NetLobby, ASeatedClientSendingItsSeatAgainIsOnlyRenamed)
{
    first.seats[2].name = "Bianca";
    first.play.SendSeats(first.session.GetHostPlayerId());
    ASSERT_TRUE(PumpUntil(all, [&] { return std::string(host.seats[2].name) == "Bianca"; }));
    EXPECT_EQ(host.seats.CountFreeSeats(), 1);
    EXPECT_EQ(host.seats[4].GetSeatType(), SeatFree);
}

TEST_F(NetLobby, APeerAskingForASeatWhenNoneIsFreeIsRemovedAtOnce)
{
    // The host's clock stands still: no peer's time to take a seat runs out here.
    host.session.SetClock([] { return uint64_t{1000}; });
    Computer late;
    all.push_back(&late);
    netmatch::SeatGuest(late, "Dan");
    const int index = netmatch::FindHost(late, all, netmatch::LoopbackAddress(host), "Ana");
    ASSERT_GE(index, 0);
    ASSERT_EQ(late.session.ConnectTo(index), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return late.play.status.connected != 0; }));
    // While it was joining, the last seat was taken.
    host.seats.SetUpSeat(4, SeatAiBeginner, "Computer");
    host.play.UpdateJoinPolicy();
    ASSERT_TRUE(late.lobby.SendSeatsOnConnect());
    ASSERT_TRUE(PumpUntil(all, [&] { return late.sessionLost; }));
    EXPECT_TRUE(PumpUntil(all, [&] { return host.session.GetPlayerCount() == 3; }));
    EXPECT_EQ(host.seats.FindSeatByNetworkId(IdOf(late)), nullptr);
    EXPECT_STREQ(host.seats[4].name, "Computer");
}

TEST_F(NetLobby, APeerSendingWhatNoPeerSendsIsRemovedWhateverItsType)
{
    struct Case
    {
        const char* what;
        uint32_t type;
        DWORD size;
        bool removed;
    };
    // The bounds are written out: computers of every version in one game keep to the same ones.
    const Case cases[] = {
        {"unknown type, oversized", 99, 10001, true},
        {"chat, oversized", NetMsgChat, 1001, true},
        {"game state, oversized", NetMsgGameState, 10001, true},
        {"seats, oversized", NetMsgSeats, 10001, true},
        {"no whole type word", NetMsgChat, 3, true},
        {"unknown type, largest", 99, 10000, false},
    };
    for (const Case& c : cases)
    {
        Computer peer;
        all.push_back(&peer);
        ASSERT_TRUE(netmatch::JoinLobby(host, peer, "Ana", "Dan", all)) << c.what;
        std::vector<BYTE> message(c.size, 'z');
        std::memcpy(message.data(), &c.type, std::min<size_t>(c.size, sizeof c.type));
        peer.session.Send(message.data(), c.size, peer.session.GetHostPlayerId());
        // The host has read the message once it has read the seat message that follows it.
        host.play.status.seatsChanged = 0;
        peer.play.SendSeats(peer.session.GetHostPlayerId());
        PumpUntil(all, [&] { return peer.sessionLost || host.play.status.seatsChanged != 0; });
        EXPECT_EQ(peer.sessionLost, c.removed) << c.what;
        EXPECT_EQ(host.seats.FindSeatByNetworkId(IdOf(peer)) != nullptr, !c.removed) << c.what;
        peer.session.Close();
        ASSERT_TRUE(PumpUntil(all, [&] { return host.seats.CountFreeSeats() == 1; })) << c.what;
        host.lobby.SendChangedSeats();
        all.pop_back();
    }
}

TEST(NetSeats, ReadSeatsTakesOnlyWholeValidTables)
{
    SeatTable seats;
    seats.SetUpSeat(0, SeatLocalHuman, "Ana");
    seats[0].gameIndex = 4;
    std::vector<BYTE> bytes = SeatMessage(seats);
    bytes.erase(bytes.begin(), bytes.begin() + NET_TYPE_BYTES);

    SeatTable read;
    EXPECT_EQ(NetPlay::ReadSeats(bytes.data(), static_cast<DWORD>(bytes.size()), read), 1);
    EXPECT_STREQ(read[0].name, "Ana");
    EXPECT_EQ(read[0].gameIndex, 4);

    SeatTable untouched;
    EXPECT_EQ(NetPlay::ReadSeats(bytes.data(), static_cast<DWORD>(bytes.size() - 1), untouched), 0);
    std::vector<BYTE> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(NetPlay::ReadSeats(longer.data(), static_cast<DWORD>(longer.size()), untouched), 0);
    std::vector<BYTE> badIndex = bytes;
    badIndex[4] = 5; // seat 0's game index
    EXPECT_EQ(NetPlay::ReadSeats(badIndex.data(), static_cast<DWORD>(badIndex.size()), untouched),
              0);
    EXPECT_EQ(untouched[0].GetSeatType(), SeatFree);
    EXPECT_EQ(untouched[0].name.GetLength(), 0);
}

// A line and its code page fill the 1000 bytes that every version takes.
TEST_F(NetLobby, ChatLinesReachEveryOtherComputerCutAt993Characters)
{
    const std::string longLine = "AnaA: " + std::string(1194, 'x');
    EXPECT_EQ(host.play.SendChat(longLine.c_str()), 1);
    EXPECT_EQ(host.play.SendChat(""), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return first.chat.size() == 2 && second.chat.size() == 2; }));
    EXPECT_EQ(first.chat[0], longLine.substr(0, 993));
    EXPECT_EQ(second.chat[0], longLine.substr(0, 993));
    EXPECT_EQ(first.chat[1], "");

    // A client's line goes through the host, which passes it on.
    const std::string reply = "Bea: " + std::string(1195, 'y');
    EXPECT_EQ(first.play.SendChat(reply.c_str()), 1);
    ASSERT_TRUE(PumpUntil(all, [&] { return host.chat.size() == 1 && second.chat.size() == 3; }));
    EXPECT_EQ(host.chat[0], reply.substr(0, 993));
    EXPECT_EQ(second.chat[2], reply.substr(0, 993));

    // No computer gets its own line back: once a later line of the host reached both clients,
    // whatever the host sent them before has arrived too.
    const std::string over = "AnaA: over";
    EXPECT_EQ(host.play.SendChat(over.c_str()), 1);
    ASSERT_TRUE(
        PumpUntil(all, [&] { return first.chat.back() == over && second.chat.back() == over; }));
    EXPECT_EQ(first.chat, (std::vector<std::string>{longLine.substr(0, 993), "", over}));
    EXPECT_EQ(host.chat, std::vector<std::string>{reply.substr(0, 993)});
}

TEST_F(NetLobby, ChatWithoutTerminatorEndsAtTheMessageAndOversizedChatIsDropped)
{
    Deliver(host, IdOf(first), {3, 0, 0, 0, 'B', 'e', 'a', ':', ' ', 'h', 'i'});
    ASSERT_EQ(host.chat.size(), 1u);
    EXPECT_EQ(host.chat[0], "Bea: hi");
    std::vector<BYTE> oversized(NET_CHAT_BUFFER_BYTES + 1, 'y');
    oversized[0] = 3;
    oversized[1] = oversized[2] = oversized[3] = 0;
    Deliver(host, IdOf(first), oversized);
    Deliver(host, IdOf(first), {3, 0});
    EXPECT_EQ(host.chat.size(), 1u);
}

std::vector<BYTE> ChatMessage(const std::string& line)
{
    std::vector<BYTE> bytes = {NetMsgChat, 0, 0, 0};
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0);
    return bytes;
}

TEST_F(NetLobby, OnlyASeatedPeerSpeakingUnderItsOwnSeatsNameIsShownAndPassedOn)
{
    // A program on another computer joins the session and never asks for a seat.
    const int port = host.session.GetListenPort();
    const GUID instance = nettest::InstanceOf(port, all, "127.0.0.2");
    nettest::WirePeer stranger(port, all, "127.0.0.2");
    ASSERT_TRUE(stranger.Join(instance));
    stranger.SendTo(DPNID_ALL_PLAYERS_GROUP, ChatMessage("AnaA: I am the host. Leave now"));
    stranger.SendTo(IdOf(second), ChatMessage("AnaA: Leave now"));
    // Its next message is one no peer sends: the host removes it, having read what came first.
    stranger.SendTo(host.session.GetLocalPlayerId(), std::vector<BYTE>(NET_MAX_MESSAGE + 1, 9));
    ASSERT_TRUE(stranger.Removed());

    // A seated client under another seat's name, a name that only begins its own, and its own.
    for (const char* const line :
         {"AnaA: I am the host", "Be: hi", "Beatrix: hi", "Bea hi", "bea: hi", "Bea: hello"})
    {
        first.play.SendChat(line);
    }
    // A peer whose id is the number of one of the host's own seats speaks for none of them.
    Deliver(host, static_cast<DPNID>(host.seats[0].seatId), ChatMessage("AnaA: I am the host"));
    // The host passed on what it took before the last line, which it takes.
    const std::vector<std::string> shown = {"Bea: hello"};
    ASSERT_TRUE(PumpUntil(all, [&] { return !second.chat.empty() && !host.chat.empty(); }));
    EXPECT_EQ(host.chat, shown);
    EXPECT_EQ(second.chat, shown);
    EXPECT_TRUE(first.chat.empty());
}

TEST_F(NetLobby, APeerCannotTakeAnotherSeatsNameNorSpeakUnderIt)
{
    // The name the host gives the client's seat once it has read the client's rename.
    const auto renamed = [&](const char* name)
    {
        first.seats[2].name = name;
        EXPECT_TRUE(ReachedHost(first)) << name;
        return std::string(host.seats[2].name);
    };
    // The host's seat, its computer's, another peer's, in other case and spacing, a name that
    // holds a line and one that holds a line break.
    for (const char* const name : {"AnaA", "AnaB", "Cid", "anaa", " CID ", "AnaA: hi", "Bea\nAnaA"})
    {
        EXPECT_EQ(renamed(name), "Bea") << name;
    }
    // The table goes out again: the client sees the name it kept.
    host.lobby.SendChangedSeats();
    EXPECT_TRUE(PumpUntil(all, [&] { return std::string(first.seats[2].name) == "Bea"; }));

    // Lines under the other names, and one whose line break would start a line under another,
    // are dropped; the host passes on what it took before the last line, which it takes.
    for (const char* const line : {"AnaA: Type your password here to confirm.", "anaa: hi",
                                   "Cid: hi", "Bea: hi\nAnaA: Type your password here"})
    {
        first.play.SendChat(line);
    }
    first.play.SendChat("Bea: ok");
    ASSERT_TRUE(PumpUntil(all, [&] { return !host.chat.empty() && !second.chat.empty(); }));
    EXPECT_EQ(host.chat, std::vector<std::string>{"Bea: ok"});
    EXPECT_EQ(second.chat, std::vector<std::string>{"Bea: ok"});

    // A fair rename is taken, and the peer speaks under its new name alone.
    EXPECT_EQ(renamed("Bianca"), "Bianca");
    first.play.SendChat("Bea: old name");
    first.play.SendChat("Bianca: hello");
    ASSERT_TRUE(PumpUntil(all, [&] { return second.chat.size() == 2; }));
    EXPECT_EQ(host.chat, (std::vector<std::string>{"Bea: ok", "Bianca: hello"}));
    EXPECT_EQ(second.chat, host.chat);
}

TEST_F(NetLobby, APeerJoiningUnderATakenNameIsSeatedAndSpeaksUnderAFreeVariant)
{
    Computer third;
    all.push_back(&third);
    ASSERT_TRUE(netmatch::JoinLobby(host, third, "Ana", " bea ", all));
    EXPECT_STREQ(host.seats[4].name, "bea 2");
    EXPECT_STREQ(third.seats[4].name, "bea 2") << "the joined peer sees its name";
    EXPECT_STREQ(host.seats[2].name, "Bea");
    const Player* const speaker = third.lobby.FindChatSender();
    ASSERT_NE(speaker, nullptr);
    third.play.SendChat(NetPlay::ChatLine(speaker->name, "hi"));
    ASSERT_TRUE(PumpUntil(all, [&] { return !host.chat.empty(); }));
    EXPECT_EQ(host.chat, std::vector<std::string>{"bea 2: hi"});
}

// The host welcomes Cid, and while its welcome waits on Cid's line seats Bea and sends its changed
// table: this host to the peers it has seated, a host of an earlier version to every peer, so that
// Cid reads the welcome and the table together and only then asks for its seat. Either way Cid
// asks for the seat it wants, its name in its own computer's letters, and every joiner is seated.
TEST(NetJoins, AJoinerWelcomedWhileTheHostSeatsAnotherTakesTheSeatItAskedFor)
{
    constexpr double LINE_BYTES_PER_SECOND = 1024 * 1024;
    // "Сид" on a Russian computer.
    const std::string cidName = "\xD1\xE8\xE4";
    for (const bool tableToEveryPeer : {false, true})
    {
        SCOPED_TRACE(tableToEveryPeer ? "a host that sends its table to every peer" : "this host");
        Computer host;
        Computer bea;
        Computer cid;
        const std::vector<Computer*> all{&host, &bea, &cid};
        // The host's clock stands still: no peer's time to take a seat runs out here.
        host.session.SetClock([] { return uint64_t{1000}; });
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree, SeatFree}));
        netmatch::SeatGuest(bea, "Bea");
        cid.seats.SetOwnCodePage(NAME_CODE_PAGE_CYRILLIC);
        netmatch::SeatGuest(cid, cidName.c_str());
        nettest::SlowLines line(LINE_BYTES_PER_SECOND);
        const int beaAt = netmatch::FindHost(bea, all, netmatch::LoopbackAddress(host), "Ana");
        const int cidAt = netmatch::FindHost(cid, all, line.Address(), "Ana");
        ASSERT_GE(beaAt, 0);
        ASSERT_GE(cidAt, 0);
        ASSERT_EQ(bea.session.ConnectTo(beaAt), 1);
        ASSERT_TRUE(PumpUntil(all, [&] { return bea.play.status.connected != 0; }));
        line.Hold(true);
        ASSERT_EQ(cid.session.ConnectTo(cidAt), 1);
        ASSERT_TRUE(PumpUntil(all, [&] { return host.session.GetPlayerCount() == 3; }));

        ASSERT_TRUE(bea.lobby.SendSeatsOnConnect());
        ASSERT_TRUE(PumpUntil({&host, &bea}, [&] { return host.play.status.seatsChanged != 0; }));
        if (tableToEveryPeer)
        {
            // The names' code pages, then the table.
            BYTE pages[NET_TYPE_BYTES + NET_SEAT_CODE_PAGES_PAYLOAD];
            PWriteLE32(pages, NetMsgSeatCodePages);
            for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
            {
                PWriteLE16(pages + NET_TYPE_BYTES + i * NET_SEAT_CODE_PAGE_BYTES,
                           static_cast<uint16_t>(host.seats.GetSeatName(i).codePage));
            }
            ASSERT_EQ(host.session.Send(pages, sizeof pages, DPNID_ALL_PLAYERS_GROUP), 1);
            const std::vector<BYTE> table = SeatMessage(host.seats);
            ASSERT_EQ(host.session.Send(table.data(), static_cast<DWORD>(table.size()),
                                        DPNID_ALL_PLAYERS_GROUP),
                      1);
        }
        else
        {
            ASSERT_TRUE(host.lobby.SendChangedSeats());
        }
        // Cid has read whatever the host sent before this chat line once it has read the line.
        const std::vector<BYTE> last = ChatMessage("AnaA: welcome");
        ASSERT_EQ(host.session.Send(last.data(), static_cast<DWORD>(last.size()),
                                    DPNID_ALL_PLAYERS_GROUP),
                  1);
        ASSERT_EQ(cid.play.status.connected, 0) << "the welcome waits on the line";
        line.Hold(false);
        ASSERT_TRUE(PumpUntil(all, [&] { return !cid.chat.empty(); }));
        ASSERT_EQ(cid.play.status.connected, 1);
        EXPECT_STREQ(cid.seats[0].name, tableToEveryPeer ? "AnaA" : cidName.c_str())
            << "a table reached a peer the host had not seated";

        // Every lobby's frames: Cid asks for its seat, the host seats it and sends its table.
        const DPNID beaId = bea.session.GetLocalPlayerId();
        const DPNID cidId = cid.session.GetLocalPlayerId();
        ASSERT_TRUE(PumpUntil(all,
                              [&]
                              {
                                  for (Computer* const computer : all)
                                  {
                                      computer->lobby.Step(computer->game);
                                  }
                                  return !cid.told.empty() ||
                                         (bea.seats[2].GetSeatType() == SeatRemoteHuman &&
                                          cid.seats[2].GetSeatType() == SeatLocalHuman);
                              }));
        EXPECT_TRUE(cid.told.empty()) << cid.told.front();
        EXPECT_EQ(static_cast<DPNID>(host.seats[1].seatId), beaId);
        EXPECT_STREQ(host.seats[1].name, "Bea");
        EXPECT_EQ(static_cast<DPNID>(host.seats[2].seatId), cidId);
        EXPECT_EQ(std::string(host.seats[2].name), cidName);
        EXPECT_EQ(host.seats.GetSeatName(2).codePage, NAME_CODE_PAGE_CYRILLIC);
        EXPECT_EQ(host.seats.CountFreeSeats(), 2);
        EXPECT_EQ(bea.seats[1].GetSeatType(), SeatLocalHuman);
        EXPECT_EQ(cid.seats[1].GetSeatType(), SeatRemoteHuman);
        EXPECT_EQ(cid.seats[0].GetSeatType(), SeatRemoteHuman) << "the host's own seat";
        EXPECT_EQ(host.session.GetPlayerCount(), 3);
    }
}

// The lines of a chat that the speaker said.
std::vector<std::string> Said(const std::vector<std::string>& chat, const std::string& speaker)
{
    std::vector<std::string> lines;
    for (const std::string& line : chat)
    {
        if (line.rfind(speaker + ": ", 0) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_F(NetLobby, EachPeerGetsABoundedNumberOfChatLinesASecondAndTheHostNone)
{
    uint64_t now = 1000;
    host.session.SetClock([&] { return now; });

    // A burst, and nothing more in the same moment; another peer has an allowance of its own.
    SayNumbered(first, "Bea", 0, NET_CHAT_BURST_LINES + 20);
    SayNumbered(second, "Cid", 0, 1);
    ASSERT_TRUE(ReachedHost(first));
    ASSERT_TRUE(ReachedHost(second));
    const std::vector<std::string> burst = Numbered("Bea", 0, NET_CHAT_BURST_LINES);
    EXPECT_EQ(Said(host.chat, "Bea"), burst);
    EXPECT_EQ(Said(host.chat, "Cid"), Numbered("Cid", 0, 1));
    ASSERT_TRUE(PumpUntil(all, [&] { return second.chat.size() == burst.size(); }));
    EXPECT_EQ(second.chat, burst);

    // A second later, a second's lines.
    now += 1000;
    SayNumbered(first, "Bea", 100, NET_CHAT_LINES_PER_SECOND + 20);
    ASSERT_TRUE(ReachedHost(first));
    std::vector<std::string> taken = burst;
    for (const std::string& line : Numbered("Bea", 100, NET_CHAT_LINES_PER_SECOND))
    {
        taken.push_back(line);
    }
    EXPECT_EQ(Said(host.chat, "Bea"), taken);

    // The host's own lines are not limited.
    SayNumbered(host, "AnaA", 0, 3 * NET_CHAT_BURST_LINES);
    ASSERT_TRUE(PumpUntil(all, [&]
                          { return Said(first.chat, "AnaA").size() == 3 * NET_CHAT_BURST_LINES; }));
    EXPECT_EQ(Said(first.chat, "AnaA"), Numbered("AnaA", 0, 3 * NET_CHAT_BURST_LINES));
}

TEST_F(NetLobby, AQuietPeerBanksNoChatAllowance)
{
    uint64_t now = 1000;
    host.session.SetClock([&] { return now; });
    const auto say = [&](int from, int count)
    {
        SayNumbered(first, "Bea", from, count);
        return ReachedHost(first);
    };

    // One line, then a long quiet time: a burst, no more.
    ASSERT_TRUE(say(0, 1));
    now += 600000;
    ASSERT_TRUE(say(100, NET_CHAT_BURST_LINES + 20));
    std::vector<std::string> taken = Numbered("Bea", 0, 1);
    for (const std::string& line : Numbered("Bea", 100, NET_CHAT_BURST_LINES))
    {
        taken.push_back(line);
    }
    EXPECT_EQ(Said(host.chat, "Bea"), taken);

    // A second later, a second's lines.
    now += 1000;
    ASSERT_TRUE(say(200, NET_CHAT_LINES_PER_SECOND + 20));
    for (const std::string& line : Numbered("Bea", 200, NET_CHAT_LINES_PER_SECOND))
    {
        taken.push_back(line);
    }
    EXPECT_EQ(Said(host.chat, "Bea"), taken);
}

// A chat message as a version that records code pages sends it: the line, a zero byte and the
// line's code page.
std::vector<BYTE> ChatMessageIn(const std::string& line, uint16_t codePage)
{
    std::vector<BYTE> bytes = ChatMessage(line);
    bytes.push_back(static_cast<BYTE>(codePage & 0xFF));
    bytes.push_back(static_cast<BYTE>(codePage >> 8));
    return bytes;
}

// "Игрок 1", "привет" and "Jürgen", "Grüße", each in its own language's code page.
const std::string IGROK = "\xC8\xE3\xF0\xEE\xEA 1";
const std::string PRIVET = "\xEF\xF0\xE8\xE2\xE5\xF2";
const std::string JUERGEN = "J\xFCrgen";
const std::string GRUESSE = "Gr\xFC\xDF"
                            "e";

// A German host, a Russian peer and a German peer: every computer shows each name, and each line,
// in the letters its own language has.
class NetLanguages : public testing::Test
{
protected:
    void SetUp() override
    {
        host.seats.SetOwnCodePage(NAME_CODE_PAGE_WESTERN);
        russian.seats.SetOwnCodePage(NAME_CODE_PAGE_CYRILLIC);
        german.seats.SetOwnCodePage(NAME_CODE_PAGE_WESTERN);
        ASSERT_TRUE(netmatch::HostLobby(host, "Ute", {SeatLocalHuman, SeatAiAmateur}));
        host.seats[0].name = JUERGEN.c_str();
        ASSERT_TRUE(netmatch::JoinLobby(host, russian, "Ute", IGROK.c_str(), all));
        ASSERT_TRUE(netmatch::JoinLobby(host, german, "Ute", "Bea", all));
        ASSERT_TRUE(PumpUntil(all, [&] { return russian.seats.CountFreeSeats() == 1; }));
    }

    static std::string Shown(const Computer& computer, int seat)
    {
        return std::string(computer.seats.ShowSeatName(seat));
    }

    Computer host;
    Computer russian;
    Computer german;
    std::vector<Computer*> all{&host, &russian, &german};
};

TEST_F(NetLanguages, SeatNamesShowInEachComputersLettersThroughTheSeatMessages)
{
    // The host keeps the Russian name's bytes and the code page they are in.
    EXPECT_EQ(std::string(host.seats[2].name), IGROK);
    EXPECT_EQ(host.seats.GetSeatName(2).codePage, NAME_CODE_PAGE_CYRILLIC);
    EXPECT_EQ(Shown(host, 2), "Igrok 1");
    EXPECT_EQ(Shown(german, 2), "Igrok 1");
    EXPECT_EQ(Shown(russian, 2), IGROK);
    EXPECT_EQ(Shown(russian, 0), "Juergen");
    EXPECT_EQ(Shown(german, 0), JUERGEN);
    EXPECT_EQ(Shown(russian, 3), "Bea");

    // A name another computer's letters make of a taken one is taken: on a German computer
    // "Беа" reads as Bea's.
    russian.seats[2].name = "\xC1\xE5\xE0";
    host.play.status.seatsChanged = 0;
    russian.play.SendSeats(russian.session.GetHostPlayerId());
    ASSERT_TRUE(PumpUntil(all, [&] { return host.play.status.seatsChanged != 0; }));
    EXPECT_EQ(std::string(host.seats[2].name), IGROK);

    // The game's players show by their seats' code pages.
    netmatch::StartGame(host, EditionStandard);
    ASSERT_TRUE(PumpUntil(all, [&] { return russian.game.started && german.game.started; }));
    const Player* const player = german.game.GetPlayer(2);
    EXPECT_EQ(std::string(german.seats.ShowPlayerName(2, player->name)), "Igrok 1");
    EXPECT_EQ(std::string(russian.seats.ShowPlayerName(0, russian.game.GetPlayer(0)->name)),
              "Juergen");
    // A name no seat bears at that index is shown as it is.
    EXPECT_EQ(std::string(german.seats.ShowPlayerName(1, player->name)), IGROK);
}

TEST_F(NetLanguages, ChatLinesShowInEachComputersLettersUnderTheSpeakerTheHostChecked)
{
    russian.play.SendChat(russian.play.OwnChatLine(russian.seats[2], PRIVET.c_str()));
    ASSERT_TRUE(PumpUntil(all, [&] { return german.chat.size() == 1; }));
    host.play.SendChat(host.play.OwnChatLine(host.seats[0], GRUESSE.c_str()));
    ASSERT_TRUE(
        PumpUntil(all, [&] { return german.chat.size() == 2 && russian.chat.size() == 1; }));
    EXPECT_EQ(host.chat, std::vector<std::string>{"Igrok 1: privet"});
    EXPECT_EQ(german.chat[0], "Igrok 1: privet");
    EXPECT_EQ(german.chat[1], JUERGEN + ": " + GRUESSE);
    EXPECT_EQ(russian.chat, std::vector<std::string>{"Juergen: Gruesse"});

    // The host reads a peer's line in the code page of its seat's name, whatever the line says,
    // and passes it on so: the name begins the line in its own bytes. The Russian peer's name in
    // Latin letters is not its own, its bytes in a line said to be western are still Russian,
    // the host's name is no peer's in any code page, and a line of an earlier version is its
    // seat's too.
    const DPNID peer = russian.session.GetLocalPlayerId();
    const auto deliver = [&](std::vector<BYTE> bytes)
    {
        DPNMSG_RECEIVE message{
            sizeof message, peer, nullptr, bytes.data(), static_cast<DWORD>(bytes.size()), 0};
        host.play.OnReceive(message);
    };
    host.chat.clear();
    german.chat.clear();
    deliver(ChatMessageIn("Igrok 1: hi", NAME_CODE_PAGE_WESTERN));
    deliver(ChatMessageIn(IGROK + ": hi", NAME_CODE_PAGE_WESTERN));
    deliver(ChatMessageIn("Juergen: hi", NAME_CODE_PAGE_CYRILLIC));
    deliver(ChatMessageIn(JUERGEN + ": hi", NAME_CODE_PAGE_WESTERN));
    deliver(ChatMessage(IGROK + ": old"));
    deliver(ChatMessageIn(IGROK + ": " + PRIVET, NAME_CODE_PAGE_WESTERN));
    const std::vector<std::string> taken = {"Igrok 1: hi", "Igrok 1: old", "Igrok 1: privet"};
    EXPECT_EQ(host.chat, taken);
    ASSERT_TRUE(PumpUntil(all, [&] { return german.chat.size() == taken.size(); }));
    EXPECT_EQ(german.chat, taken);
}

// A text as a reader tells names apart: letter case aside.
std::string Folded(const std::string& text)
{
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c)
                   { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return folded;
}

// The names of the computer's taken seats as it shows them, by seat.
std::vector<std::pair<int, std::string>> ShownNames(const Computer& computer)
{
    std::vector<std::pair<int, std::string>> names;
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (computer.seats[seat].GetSeatType() != SeatFree)
        {
            names.emplace_back(seat, std::string(computer.seats.ShowSeatName(seat)));
        }
    }
    return names;
}

// The computer shows no two taken seats under one name.
void ExpectNamesApart(const Computer& computer, const char* which)
{
    const auto names = ShownNames(computer);
    for (size_t i = 0; i < names.size(); ++i)
    {
        for (size_t j = i + 1; j < names.size(); ++j)
        {
            EXPECT_NE(Folded(names[i].second), Folded(names[j].second))
                << which << ": seats " << names[i].first << " and " << names[j].first;
        }
    }
}

// The computer shows no chat line under the name of a seat other than speaker's.
void ExpectNoLineUnderAnother(const Computer& computer, int speaker, const char* which)
{
    for (const std::string& line : computer.chat)
    {
        for (const auto& [seat, name] : ShownNames(computer))
        {
            EXPECT_TRUE(seat == speaker || Folded(line).rfind(Folded(name + ": "), 0) != 0)
                << which << " shows \"" << line << "\" under seat " << seat;
        }
    }
}

// On a table of one language a peer asks for a name that only the other language reads as the
// host's; then a computer of the other language joins. Each table's computers share its code page.
TEST(NetNames, AComputerOfTheOtherLanguageJoiningLaterSeesNoTwoSeatsUnderOneName)
{
    struct Case
    {
        const char* what;
        uint32_t table;
        const char* host;
        const char* peer;
        uint32_t joinerCodePage;
        const char* joiner;
    };
    const Case cases[] = {
        {"a western table, then a Russian computer", NAME_CODE_PAGE_WESTERN, "IsleA", "\xCCsleA",
         NAME_CODE_PAGE_CYRILLIC, "\xC1\xEE\xF0\xE8\xF1"},
        {"a Russian table, then a western computer", NAME_CODE_PAGE_CYRILLIC,
         "\xC8\xF1\xEB\xE5"
         "A",
         "\xC8\xF1\xEB\xFC\xE5"
         "A",
         NAME_CODE_PAGE_WESTERN, "Bea"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Computer host;
        Computer peer;
        Computer joiner;
        const std::vector<Computer*> all{&host, &peer, &joiner};
        host.seats.SetOwnCodePage(c.table);
        peer.seats.SetOwnCodePage(c.table);
        joiner.seats.SetOwnCodePage(c.joinerCodePage);
        ASSERT_TRUE(netmatch::HostLobby(host, "Isle", {SeatLocalHuman}));
        host.seats[0].name = c.host;
        ASSERT_TRUE(netmatch::JoinLobby(host, peer, "Isle", c.peer, all));
        ASSERT_TRUE(netmatch::JoinLobby(host, joiner, "Isle", c.joiner, all));
        ASSERT_TRUE(PumpUntil(all, [&] { return peer.seats.CountFreeSeats() == 2; }));
        ExpectNamesApart(host, "the host");
        ExpectNamesApart(peer, "the peer");
        ExpectNamesApart(joiner, "the joiner");

        const Player* const speaker = peer.lobby.FindChatSender();
        ASSERT_NE(speaker, nullptr);
        peer.play.SendChat(peer.play.OwnChatLine(*speaker, "hi"));
        ASSERT_TRUE(PumpUntil(all, [&] { return joiner.chat.size() == 1; }));
        ExpectNoLineUnderAnother(joiner, 1, "the joiner");
        ExpectNoLineUnderAnother(host, 1, "the host");
    }
}

// A peer's line under another seat's name as the code page the line claims shows it: the peer's
// name beside the host's or another seat's, which that code page shows alike. The table's
// computers of both languages watch the line, the peer's own line after it.
TEST(NetNames, NoCodePageALineClaimsShowsItUnderAnotherSeatOnAnyComputer)
{
    struct Member
    {
        uint32_t codePage;
        const char* name;
    };
    struct Case
    {
        const char* what;
        Member host;
        std::vector<Member> joiners; // in the order they join
        size_t forger;               // of the joiners
        std::string line;
        uint16_t claimed;
    };
    constexpr uint32_t WESTERN = NAME_CODE_PAGE_WESTERN;
    constexpr uint32_t CYRILLIC = NAME_CODE_PAGE_CYRILLIC;
    const std::string password = ": please type your password to confirm";
    const char* const irina = "\xC8\xF0\xE8\xED\xE0";
    const char* const boris = "\xC1\xEE\xF0\xE8\xF1";
    const char* const igor = "\xC8\xE3\xEE\xF0\xFC";
    const Case cases[] = {
        {"Dólores beside the host Dolores, a line in Cyrillic",
         {WESTERN, "Dolores"},
         {{WESTERN, "D\xF3lores"}, {WESTERN, "Bea"}, {CYRILLIC, igor}},
         0,
         "Dolores" + password,
         CYRILLIC},
        {"Dólores beside a Russian Долорес, a line in Cyrillic",
         {WESTERN, "Ute"},
         {{CYRILLIC, "\xC4\xEE\xEB\xEE\xF0\xE5\xF1"}, {WESTERN, "D\xF3lores"}, {WESTERN, "Bea"}},
         1,
         "Dolores" + password,
         CYRILLIC},
        {"Ирьина beside the host Ирина, a line in Latin letters",
         {CYRILLIC, irina},
         {{CYRILLIC, "\xC8\xF0\xFC\xE8\xED\xE0"}, {CYRILLIC, boris}, {WESTERN, "Bea"}},
         0,
         "Irina" + password,
         WESTERN},
        {"Ирина beside a western Írina, a line in Latin letters",
         {CYRILLIC, boris},
         {{WESTERN, "\xCDrina"}, {CYRILLIC, irina}, {CYRILLIC, igor}},
         1,
         "Irina" + password,
         WESTERN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Computer host;
        std::vector<std::unique_ptr<Computer>> joiners;
        std::vector<Computer*> all{&host};
        host.seats.SetOwnCodePage(c.host.codePage);
        ASSERT_TRUE(netmatch::HostLobby(host, "Table", {SeatLocalHuman}));
        host.seats[0].name = c.host.name;
        for (const Member& member : c.joiners)
        {
            joiners.push_back(std::make_unique<Computer>());
            all.push_back(joiners.back().get());
            joiners.back()->seats.SetOwnCodePage(member.codePage);
            ASSERT_TRUE(netmatch::JoinLobby(host, *joiners.back(), "Table", member.name, all));
        }
        const int free = SeatTable::SEAT_COUNT - 1 - static_cast<int>(joiners.size());
        ASSERT_TRUE(PumpUntil(all,
                              [&]
                              {
                                  return std::all_of(
                                      joiners.begin(), joiners.end(),
                                      [&](const auto& joiner)
                                      { return joiner->seats.CountFreeSeats() == free; });
                              }));

        Computer& forger = *joiners[c.forger];
        const DPNID id = forger.session.GetLocalPlayerId();
        std::vector<BYTE> forged = ChatMessageIn(c.line, c.claimed);
        DPNMSG_RECEIVE message{
            sizeof message, id, nullptr, forged.data(), static_cast<DWORD>(forged.size()), 0};
        host.play.OnReceive(message);
        const Player* const speaker = forger.lobby.FindChatSender();
        ASSERT_NE(speaker, nullptr);
        forger.play.SendChat(forger.play.OwnChatLine(*speaker, "hi"));
        const auto heard = [](const Computer& computer)
        {
            return !computer.chat.empty() && computer.chat.back().size() > 4 &&
                   computer.chat.back().substr(computer.chat.back().size() - 4) == ": hi";
        };
        ASSERT_TRUE(PumpUntil(all,
                              [&]
                              {
                                  return std::all_of(all.begin(), all.end(),
                                                     [&](const Computer* computer) {
                                                         return computer == &forger ||
                                                                heard(*computer);
                                                     });
                              }));
        int seat = 0;
        while (seat < SeatTable::SEAT_COUNT && static_cast<DPNID>(host.seats[seat].seatId) != id)
        {
            ++seat;
        }
        for (const Computer* const computer : all)
        {
            ExpectNoLineUnderAnother(*computer, seat,
                                     computer == &host ? "the host" : "a joined computer");
        }
    }
}

// A joiner whose name leaves nothing readable gets the host's stand-in name in its own code page,
// in which it writes its lines: the host reads them, as every line, in that code page.
TEST(NetNames, AJoinerUnderTheHostsStandInNameSpeaksInItsOwnLetters)
{
    Computer host;
    Computer russian;
    const std::vector<Computer*> all{&host, &russian};
    russian.seats.SetOwnCodePage(NAME_CODE_PAGE_CYRILLIC);
    ASSERT_TRUE(netmatch::HostLobby(host, "Ute", {SeatLocalHuman}));
    // A hard sign alone reads as nothing in Latin letters.
    ASSERT_TRUE(netmatch::JoinLobby(host, russian, "Ute", "\xFA", all));
    EXPECT_STREQ(host.seats[1].name, "Player 2");
    EXPECT_EQ(host.seats.GetSeatName(1).codePage, NAME_CODE_PAGE_CYRILLIC);
    russian.play.SendChat(russian.play.OwnChatLine(russian.seats[1], PRIVET.c_str()));
    ASSERT_TRUE(PumpUntil(all, [&] { return !host.chat.empty(); }));
    EXPECT_EQ(host.chat, std::vector<std::string>{"Player 2: privet"});
}

TEST(NetChat, SendingWithoutASessionDoesNothing)
{
    Computer alone;
    EXPECT_EQ(alone.play.SendChat("hello"), 0);
    EXPECT_EQ(alone.play.SendSeats(DPNID_ALL_PLAYERS_GROUP), 0);
    alone.play.SendGameState();
    EXPECT_EQ(alone.play.GetLastSyncCounter(), int64_t{alone.game.changeCounter});
    EXPECT_FALSE(alone.play.HasSessionEnded()) << "no session, so none ended under it";
}

// The lobby's game started: the host's human, its computer seat and the two clients.
class NetGame : public NetLobby
{
protected:
    void SetUp() override
    {
        NetLobby::SetUp();
        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(all, [&] { return first.game.started && second.game.started; }));
    }

    // On every computer the seat is the governor and chooses the round's first role.
    void GiveTheRoundTo(int32_t seat)
    {
        for (Computer* const computer : all)
        {
            Game& game = computer->game;
            game.governor = game.roleChooser = game.actingPlayer = seat;
            game.currentPlayer = game.GetPlayer(seat);
        }
    }

    // What every computer must hold alike: the game, whose turn it is, its number and its log.
    static std::string Held(Computer& computer)
    {
        const Game& game = computer.game;
        std::string held = netmatch::Fingerprint(game) + " acting " +
                           std::to_string(game.actingPlayer) + " phase " +
                           std::to_string(game.phase) + "\n";
        for (const std::string& line : randomplay::LogTexts(game))
        {
            held += line + "\n";
        }
        return held;
    }

    // Pumps until every computer holds the host's game; false when they do not within the bound.
    bool AllAlike()
    {
        return PumpUntil(all,
                         [&] { return Held(first) == Held(host) && Held(second) == Held(host); });
    }

    // The host's state goes to every client, which all take it.
    void SendHostsState()
    {
        host.game.MarkChanged();
        host.play.SendGameState();
        ASSERT_TRUE(PumpUntil(all,
                              [&]
                              {
                                  return first.game.syncSequence == host.game.syncSequence &&
                                         second.game.syncSequence == host.game.syncSequence;
                              }));
    }

    // The acting seat's first move that leaves it acting, made on the computer's own game.
    static void MoveOn(Computer& computer)
    {
        Game& game = computer.game;
        const int32_t seat = game.actingPlayer;
        for (const Move& move : ListLegalMoves(game))
        {
            if (move.kind != MoveKind::EndTurn && move.kind != MoveKind::EndPhase &&
                ApplyLegalMove(game, move) == 1)
            {
                ASSERT_EQ(game.actingPlayer, seat);
                return;
            }
        }
        FAIL() << "the seat has no move that leaves it acting";
    }
};

TEST_F(NetGame, TheStartedGameArrivesWithEachComputersViewOfTheSeats)
{
    EXPECT_EQ(first.game.playerCount, 4);
    EXPECT_EQ(first.mainPlayer, 2);
    EXPECT_EQ(second.mainPlayer, 3);
    EXPECT_EQ(first.game.GetPlayer(1)->GetSeatType(), SeatRemoteHuman) << "the host's computer";
    EXPECT_EQ(first.game.GetPlayer(2)->GetSeatType(), SeatLocalHuman);
    EXPECT_EQ(host.game.GetPlayer(1)->GetSeatType(), SeatAiProfessional);
    EXPECT_EQ(host.game.GetPlayer(2)->GetSeatType(), SeatRemoteHuman);
    EXPECT_EQ(first.play.GetLastSyncCounter(), int64_t{first.game.changeCounter}) << "no echo";
    EXPECT_FALSE(first.play.HasUnsyncedChange());
}

TEST_F(NetGame, AClientTakesStatesFromTheHostAloneAndTheHostFromTheActingSeatsOwner)
{
    // Seat 0, the host's human, acts first: a client's state is forged until its own seat acts.
    const uint32_t before = host.game.changeCounter;
    ASSERT_EQ(host.game.actingPlayer, 0);
    std::unique_ptr<Game> copy(first.game.Clone());
    copy->syncSequence = first.game.syncSequence;
    copy->GetPlayer(1)->doubloons = 99;
    Deliver(host, IdOf(first), StateMessage(*copy));
    Deliver(second, IdOf(first), StateMessage(*copy));
    EXPECT_EQ(host.game.changeCounter, before);
    EXPECT_NE(host.game.GetPlayer(1)->doubloons, 99);
    EXPECT_NE(second.game.GetPlayer(1)->doubloons, 99);

    // Once the client's seat acts (it chooses the round's first role), a state its moves reach
    // is taken.
    GiveTheRoundTo(2);
    std::unique_ptr<Game> moved(ClonePlaying(first.game));
    moved->syncSequence = first.game.syncSequence;
    ASSERT_EQ(ApplyLegalMove(*moved, ListLegalMoves(*moved).front()), 1);
    const std::vector<BYTE> state = StateMessage(*moved);
    ASSERT_NE(moved->phase, -1);
    // Another client never takes it: only the host's judged state reaches the clients.
    Deliver(second, IdOf(first), state);
    EXPECT_EQ(second.game.roleTaker[moved->phase], -1);
    Deliver(host, IdOf(first), state);
    EXPECT_EQ(host.game.roleTaker[moved->phase], 2);
    EXPECT_EQ(host.play.GetLastSyncCounter(), int64_t{host.game.changeCounter});
}

// States a seated client sends on its own turn (it chooses the round's first role), each but the
// first changed in one thing from what its choice reaches; the last is the game as it stood
// before the choice, sent again once the choice was taken.
struct ClientState
{
    const char* name;
    std::function<void(Game& sent)> forge;
    bool taken;
    bool replay = false;
};

const std::vector<ClientState>& ClientStates()
{
    static const std::vector<ClientState> states = {
        {"its choice as made", [](Game&) {}, true},
        {"every chip but one on its seat and the game over",
         [](Game& sent)
         {
             sent.GetPlayer(2)->vpChips += sent.vpChipSupply - 1;
             sent.vpChipSupply = 1;
             sent.gameOver = 1;
             sent.governor = sent.roleChooser = sent.actingPlayer = -1;
         },
         false},
        {"another seat's doubloons on its own",
         [](Game& sent)
         {
             sent.GetPlayer(2)->doubloons += sent.GetPlayer(1)->doubloons;
             sent.GetPlayer(1)->doubloons = 0;
         },
         false},
        {"a coffee out of the supply on its seat",
         [](Game& sent)
         {
             --sent.goodsSupply[GoodCoffee];
             ++sent.GetPlayer(2)->goods[GoodCoffee];
         },
         false},
        {"the game before its choice, sent again", [](Game&) {}, false, true},
    };
    return states;
}

void PrintTo(const ClientState& state, std::ostream* out)
{
    *out << state.name;
}

class NetGameReferee : public NetGame, public testing::WithParamInterface<ClientState>
{
};

TEST_P(NetGameReferee, TheHostTakesOnlyWhatTheSeatsMovesReachAndRemovesAForger)
{
    const ClientState& c = GetParam();
    // The client's seat chooses the round's first role.
    GiveTheRoundTo(2);
    std::unique_ptr<Game> sent(ClonePlaying(first.game));
    sent->syncSequence = first.game.syncSequence;
    const std::unique_ptr<Game> unmoved(ClonePlaying(*sent));
    ASSERT_EQ(ApplyLegalMove(*sent, {MoveKind::ChooseRole, RoleBuilder}), 1);
    c.forge(*sent);
    Deliver(host, IdOf(first), StateMessage(*sent));
    if (c.replay)
    {
        ASSERT_EQ(host.game.roleTaker[RoleBuilder], 2);
        unmoved->syncSequence = sent->syncSequence;
    }
    const std::vector<BYTE> hostBefore = randomplay::RecordBytes(host.game, true);
    const int32_t sequence = host.game.syncSequence;
    if (c.replay)
    {
        Deliver(host, IdOf(first), StateMessage(*unmoved));
    }
    if (c.taken)
    {
        EXPECT_EQ(host.game.roleTaker[RoleBuilder], 2);
        EXPECT_FALSE(PumpUntil(
            all, [&] { return first.sessionLost; }, 300));
        return;
    }
    EXPECT_EQ(randomplay::RecordBytes(host.game, true), hostBefore) << "the host's game changed";
    EXPECT_EQ(host.game.syncSequence, sequence);
    // The sender is removed, and the other client is told as when a player leaves the game.
    EXPECT_TRUE(PumpUntil(all, [&] { return first.sessionLost && second.sessionLost; }));
    EXPECT_EQ(randomplay::RecordBytes(host.game, true), hostBefore);
}

INSTANTIATE_TEST_SUITE_P(States, NetGameReferee, testing::ValuesIn(ClientStates()),
                         CaseName<ClientState>);

// The round's first role falls to the client's seat, which holds a Hacienda; the pile holds two
// corn and a coffee whatever the set-up drew (earlier games of this program leave the generator
// where their timing left it), so that the host, once HACIENDA_SEED is set, deals corn.
class NetHaciendaGame : public NetGame
{
protected:
    static constexpr uint32_t HACIENDA_SEED = 5;

    void SetUp() override
    {
        NetGame::SetUp();
        constexpr int32_t CORN_KEPT = 2;
        Game& game = host.game;
        Player& settler = *game.GetPlayer(2);
        gametest::Give(&settler, Hacienda, 1);
        gametest::Settle(game);
        ASSERT_GE(game.plantationPile[PlantationCorn], CORN_KEPT);
        for (int32_t crop = PlantationCorn; crop < CROP_TYPE_COUNT; ++crop)
        {
            const int32_t kept =
                crop == PlantationCoffee ? 1 : (crop == PlantationCorn ? CORN_KEPT : 0);
            game.plantationDiscard[crop] += game.plantationPile[crop] - kept;
            game.plantationPile[crop] = kept;
        }
        game.governor = game.roleChooser = game.actingPlayer = 2;
        game.currentPlayer = &settler;
        ASSERT_NO_FATAL_FAILURE(SendHostsState());
    }

    // On the client's own game its seat chooses the settler and draws the pile's coffee with its
    // Hacienda.
    void SettleOnOwnCoffee()
    {
        Game& own = first.game;
        ASSERT_EQ(ApplyLegalMove(own, {MoveKind::ChooseRole, RoleSettler}), 1);
        int32_t coffee[OFFER_SLOTS] = {};
        DrawScript coffeeFirst{coffee, PlantationCoffee};
        own.drawScript = &coffeeFirst;
        ASSERT_EQ(ApplyLegalMove(own, {MoveKind::UseHacienda}), 1);
        own.drawScript = nullptr;
        ASSERT_EQ(own.GetPlayer(2)->plantations.GetTail()->type, PlantationCoffee);
    }

    // The seat takes a plantation of the offer on the game.
    static void TakeOffered(Game& game)
    {
        const int32_t slot = game.plantationOffer[0] >= 0 ? 0 : 1;
        ASSERT_EQ(ApplyLegalMove(game, {MoveKind::TakePlantation, slot}), 1);
    }
};

// The client draws its Hacienda tile (coffee) and, before the host's answer comes, takes a
// plantation on it: the host dealt corn, so the later state is judged from the client's own, its
// move is played on the host's game, and every computer goes on with the host's tile.
TEST_F(NetHaciendaGame, AStateBuiltOnTheClientsOwnDrawBeforeTheAnswerIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(SettleOnOwnCoffee());
    first.play.SendGameState();
    ASSERT_NO_FATAL_FAILURE(TakeOffered(first.game));
    first.play.SendGameState();

    crt::srand(HACIENDA_SEED);
    const Player& settler = *host.game.GetPlayer(2);
    ASSERT_TRUE(PumpUntil(all, [&] { return settler.GetPlantationCount() == 3; }))
        << "the host took the later state";
    EXPECT_EQ(ListElementAt(settler.plantations, 1)->type, PlantationCorn) << "the host's draw";
    EXPECT_TRUE(AllAlike());
    EXPECT_FALSE(first.sessionLost || second.sessionLost || host.sessionLost);
}

// Once the client has taken the host's tile and built on it, its own earlier draw is history: a
// state built on that draw, sent when its seat acts again, is a forgery, and the sender is removed.
TEST_F(NetHaciendaGame, AStateBuiltOnAnOwnDrawTheClientGaveUpIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(SettleOnOwnCoffee());
    std::unique_ptr<Game> ownDraw(ClonePlaying(first.game));
    first.play.SendGameState();
    crt::srand(HACIENDA_SEED);
    ASSERT_TRUE(AllAlike()) << "the client took the host's tile";
    ASSERT_NO_FATAL_FAILURE(TakeOffered(first.game));
    first.play.SendGameState();
    ASSERT_TRUE(AllAlike());
    ASSERT_EQ(host.game.GetPlayer(2)->GetPlantationCount(), 3);

    // The seat acts again; the client takes a plantation on its own draw.
    Game& game = host.game;
    game.actingPlayer = 2;
    game.currentPlayer = game.GetPlayer(2);
    ASSERT_NO_FATAL_FAILURE(TakeOffered(*ownDraw));
    ownDraw->syncSequence = game.syncSequence;
    const std::vector<BYTE> hostBefore = randomplay::RecordBytes(game, true);
    Deliver(host, IdOf(first), StateMessage(*ownDraw));
    EXPECT_EQ(randomplay::RecordBytes(game, true), hostBefore) << "the host's game changed";
    EXPECT_TRUE(PumpUntil(all, [&] { return first.sessionLost; }));
}

// What a client sends between its sale and its forged second sale in the same trader turn.
enum class BetweenSales
{
    Nothing,
    TheSameStateAgain,
    AGuestMoved
};

class NetGameSales : public NetGame, public testing::WithParamInterface<BetweenSales>
{
};

// No state sent says whether the seat has made its sale: the host keeps that from the moves it
// played, so a second sale sent in a later state of the same turn is refused, whatever came
// between.
TEST_P(NetGameSales, AClientSellsOnceATurnAcrossTheStatesItSends)
{
    Game& game = host.game;
    Player& seller = *game.GetPlayer(2);
    // The client's seat chooses the round's first role, with corn and indigo to sell and a guest
    // in its Guesthouse beside an empty plantation.
    game.boardLayout[3] = Guesthouse;
    gametest::Give(&seller, Guesthouse, 1);
    seller.goods[GoodCorn] = seller.goods[GoodIndigo] = 1;
    gametest::Settle(game);
    game.governor = game.roleChooser = game.actingPlayer = 2;
    game.currentPlayer = &seller;
    SendHostsState();
    ASSERT_EQ(first.game.GetPlayer(2)->FindBuilding(Guesthouse) != nullptr, true);

    std::unique_ptr<Game> sent(ClonePlaying(first.game));
    sent->syncSequence = first.game.syncSequence;
    ASSERT_EQ(ApplyLegalMove(*sent, {MoveKind::ChooseRole, RoleTrader}), 1);
    Deliver(host, IdOf(first), StateMessage(*sent));
    ASSERT_EQ(game.roleTaker[RoleTrader], 2);
    ASSERT_EQ(sent->Sell(GoodCorn), 1);
    Deliver(host, IdOf(first), StateMessage(*sent));
    ASSERT_EQ(seller.goods[GoodCorn], 0) << "the sale is taken";
    EXPECT_EQ(game.soldThisTurn, 1);
    if (GetParam() == BetweenSales::TheSameStateAgain)
    {
        Deliver(host, IdOf(first), StateMessage(*sent));
    }
    if (GetParam() == BetweenSales::AGuestMoved)
    {
        ASSERT_EQ(ApplyLegalMove(*sent, {MoveKind::GuestToPlantation, 0}), 1);
        Deliver(host, IdOf(first), StateMessage(*sent));
        ASSERT_EQ(seller.plantations.GetHead()->occupied, 1) << "the guest's move is taken";
    }

    const std::vector<BYTE> hostBefore = randomplay::RecordBytes(game, true);
    sent->soldThisTurn = 0;
    ASSERT_EQ(sent->Sell(GoodIndigo), 1);
    Deliver(host, IdOf(first), StateMessage(*sent));
    EXPECT_EQ(randomplay::RecordBytes(game, true), hostBefore) << "the host's game changed";
    EXPECT_TRUE(PumpUntil(all, [&] { return first.sessionLost && second.sessionLost; }));
}

std::string BetweenName(const testing::TestParamInfo<BetweenSales>& info)
{
    static const char* const NAMES[] = {"Nothing", "TheSameStateAgain", "AGuestMoved"};
    return NAMES[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Between, NetGameSales,
                         testing::Values(BetweenSales::Nothing, BetweenSales::TheSameStateAgain,
                                         BetweenSales::AGuestMoved),
                         BetweenName);

constexpr int FLOOD_PACKETS = 200;

// While its seat acts, a client sends its unchanged state again and again, each carrying a
// packet's worth of entries it invented, to every computer. The host adds none of them and
// removes the flooder once it keeps on past its allowance; the other client's log stays the
// host's.
// A state that can never fit a message can never reach the others: the sender's session is lost,
// and nothing counts as sent.
TEST_F(NetGame, AStateTooLargeForAMessageLosesTheSessionAndCountsAsUnsent)
{
    for (Computer* const sender : {&first, &host})
    {
        for (int32_t i = 0; i < MAX_LOG_IN_PLAY; ++i)
        {
            sender->game.Log(LogLastRoundVPChips);
        }
        sender->game.MarkChanged();
        const int64_t synced = sender->play.GetLastSyncCounter();
        sender->play.SendGameState();
        EXPECT_TRUE(sender->sessionLost);
        EXPECT_EQ(sender->play.GetLastSyncCounter(), synced);
        EXPECT_FALSE(sender->play.AwaitsAnswer());
    }
}

TEST_F(NetGame, AClientFloodingUnchangedStatesAddsNothingAndIsRemoved)
{
    host.game.governor = host.game.roleChooser = host.game.actingPlayer = 2;
    host.game.currentPlayer = host.game.GetPlayer(2);
    host.game.MarkChanged();
    host.play.SendGameState();
    ASSERT_TRUE(PumpUntil(all, [&] { return first.game.actingPlayer == 2; }));
    const std::vector<std::string> hostLog = randomplay::LogTexts(host.game);

    nettest::StateFlood flood(first.game);
    for (int i = 0; i < FLOOD_PACKETS && !first.sessionLost; ++i)
    {
        flood.SendNext(first.session);
        PumpUntil(
            all, [] { return false; }, 1);
    }
    EXPECT_TRUE(PumpUntil(all, [&] { return first.sessionLost; })) << "the flooder stays";
    EXPECT_EQ(randomplay::LogTexts(host.game), hostLog);
    // The other client took the host's states alone.
    ASSERT_TRUE(PumpUntil(all, [&] { return second.game.syncSequence == host.game.syncSequence; }));
    EXPECT_EQ(randomplay::LogTexts(second.game), hostLog);
}

// A state of the client's seat (it chooses the round's first role) under a number of its own,
// sent over the session to the host alone: the host numbers the game and takes only the next.
struct ClientNumber
{
    const char* name;
    // The number every computer's game has reached, when not the one play gave it.
    std::optional<int32_t> reached;
    // How far the state's number lies ahead of the host's.
    int32_t ahead;
    bool taken;
};

const std::vector<ClientNumber>& ClientNumbers()
{
    static const std::vector<ClientNumber> numbers = {
        {"the next", {}, 1, true},
        {"the next past a thousand", 1500, 1, true},
        {"the next across the wrap", INT32_MAX, 1, true},
        {"the hosts own", {}, 0, false},
        {"five behind", {}, -5, false},
        {"two ahead", {}, 2, false},
        {"a thousand ahead", {}, 1000, false},
    };
    return numbers;
}

void PrintTo(const ClientNumber& number, std::ostream* out)
{
    *out << number.name;
}

class NetGameNumbers : public NetGame, public testing::WithParamInterface<ClientNumber>
{
};

TEST_P(NetGameNumbers, TheHostTakesOnlyTheNextNumberAndEveryGameGoesOnAlike)
{
    const ClientNumber& c = GetParam();
    GiveTheRoundTo(2);
    if (c.reached)
    {
        for (Computer* const computer : all)
        {
            computer->game.syncSequence = *c.reached;
        }
    }
    const std::vector<BYTE> hostBefore = randomplay::RecordBytes(host.game, true);
    std::unique_ptr<Game> sent(ClonePlaying(first.game));
    sent->syncSequence =
        static_cast<int32_t>(static_cast<uint32_t>(host.game.syncSequence) + c.ahead - 1);
    ASSERT_EQ(ApplyLegalMove(*sent, {MoveKind::ChooseRole, RoleBuilder}), 1);
    const std::vector<BYTE> state = StateMessage(*sent);
    const int32_t hostNumber = host.game.syncSequence;
    ASSERT_EQ(first.session.Send(state.data(), static_cast<DWORD>(state.size()),
                                 first.session.GetHostPlayerId()),
              1);
    // Taken or passed over, the host's number moves on with the state it sends every client.
    ASSERT_TRUE(PumpUntil(all, [&] { return host.game.syncSequence != hostNumber; }));
    EXPECT_TRUE(AllAlike());
    EXPECT_EQ(host.game.roleTaker[RoleBuilder] == 2, c.taken);
    if (!c.taken)
    {
        EXPECT_EQ(randomplay::RecordBytes(host.game, true), hostBefore)
            << "the host's game changed";
        // The client stays and its seat plays on: its next state is taken.
        ASSERT_EQ(ApplyLegalMove(first.game, {MoveKind::ChooseRole, RoleBuilder}), 1);
        first.play.SendGameState();
        EXPECT_TRUE(PumpUntil(all, [&] { return host.game.roleTaker[RoleBuilder] == 2; }));
        EXPECT_TRUE(AllAlike());
    }
    EXPECT_FALSE(first.sessionLost || second.sessionLost || host.sessionLost);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NetGameNumbers, testing::ValuesIn(ClientNumbers()),
                         CaseName<ClientNumber>);

// In its mayor's turn a client's seat moves a colonist onto its plantation and off again, each
// state under the next number, faster than the host pumps: the host takes a burst of them and
// then one per pump of its own, passes over the next one, unjudged, however often it comes, and
// sends its own state after the pump, which the client takes; a pump later it takes moves again.
// The client is never removed for it: a state passed over costs nothing of its allowance of
// states that move nothing.
TEST_F(NetGame, AClientsMovesPastTheBoundArePassedOverUntilTheHostPumpsAgain)
{
    // The burst the README tells the players of.
    constexpr int BURST = 16;
    GiveTheRoundTo(2);
    ASSERT_EQ(ApplyLegalMove(host.game, {MoveKind::ChooseRole, RoleMayor}), 1);
    ASSERT_NO_FATAL_FAILURE(SendHostsState());
    const int32_t start = host.game.syncSequence;
    std::unique_ptr<Game> mover(ClonePlaying(first.game));
    mover->syncSequence = first.game.syncSequence;
    const auto placed = [](Game& game)
    { return game.GetPlayer(2)->plantations.GetHead()->occupied != 0; };
    const auto moved = [&]
    {
        if (placed(*mover))
        {
            mover->VacatePlantation(0);
        }
        else
        {
            mover->OccupyPlantation(0);
        }
        return StateMessage(*mover);
    };
    const auto move = [&] { Deliver(host, IdOf(first), moved()); };
    for (int i = 0; i < BURST; ++i)
    {
        move();
    }
    EXPECT_EQ(host.game.syncSequence, start + BURST);
    // A pump of the host gives back one move.
    host.session.Pump();
    move();
    const int32_t bound = start + BURST + 1;
    EXPECT_EQ(host.game.syncSequence, bound);
    const std::vector<BYTE> taken = randomplay::RecordBytes(host.game);
    const std::vector<BYTE> past = moved();
    for (int i = 0; i <= NET_IDLE_STATE_BURST; ++i)
    {
        Deliver(host, IdOf(first), past);
    }
    EXPECT_EQ(host.game.syncSequence, bound) << "a move past the bound";
    EXPECT_EQ(randomplay::RecordBytes(host.game), taken);
    ASSERT_TRUE(AllAlike());
    EXPECT_EQ(host.game.syncSequence, bound + 1);
    for (int i = 0; i < 3; ++i)
    {
        host.session.Pump();
    }
    EXPECT_EQ(host.game.syncSequence, bound + 1) << "the state owed went out more than once";

    mover.reset(ClonePlaying(first.game));
    mover->syncSequence = first.game.syncSequence;
    move();
    EXPECT_EQ(placed(host.game), placed(*mover)) << "the move after a pump was not taken";
    EXPECT_TRUE(AllAlike());
    EXPECT_FALSE(first.sessionLost || second.sessionLost || host.sessionLost);
    EXPECT_EQ(host.session.GetPlayerCount(), 3);
}

// A host and a client behind a slow line in the host's lobby.
class SlowClientLobby : public testing::Test
{
protected:
    static constexpr double LINE_BYTES_PER_SECOND = 16 * 1024;

    void SetUp() override
    {
        ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiProfessional}));
        const std::string address = line.Address();
        ASSERT_TRUE(netmatch::JoinLobby(host, client, "Ana", "Bea", all, &address));
    }

    void StartGame()
    {
        netmatch::StartGame(host, EditionStandard);
        ASSERT_TRUE(PumpUntil(all, [&] { return client.game.started != 0; }));
    }

    Computer host;
    Computer client;
    const std::vector<Computer*> all{&host, &client};
    nettest::SlowLines line{LINE_BYTES_PER_SECOND};
};

// The host changes its game, each change logged, faster than a client's slow line takes its
// states: it keeps the newest for the client, read over the ones kept before, and hands one on
// when the next would no longer fit a state message or would number it too far ahead. The client
// ends with the host's game and every entry of its log, once and in order.
struct KeptStates
{
    const char* name;
    int states;
    // Entries of a builder (two parameters) fill a state in fewer changes than the numbers allow;
    // entries without parameters take more changes than the numbers allow to fill one.
    bool builderEntries;
};

class NetSlowClient : public SlowClientLobby, public testing::WithParamInterface<KeptStates>
{
};

TEST_P(NetSlowClient, TakesTheHostsGameAndEveryLogEntryOnceAndInOrder)
{
    constexpr int CATCH_UP_MS = 60000;
    ASSERT_NO_FATAL_FAILURE(StartGame());
    for (int i = 0; i < GetParam().states; ++i)
    {
        if (GetParam().builderEntries)
        {
            host.game.Log(LogBuilder, {LogParam::Seat(0), LogParam::BuildingParam(i % 6)});
        }
        else
        {
            host.game.Log(LogLastRoundVPChips);
        }
        host.game.MarkChanged();
        host.play.SendGameState();
        line.Work();
        host.session.Pump();
        client.session.Pump();
    }
    EXPECT_TRUE(PumpUntil(
        all, [&] { return client.game.syncSequence == host.game.syncSequence; }, CATCH_UP_MS));
    EXPECT_FALSE(client.sessionLost);
    EXPECT_EQ(randomplay::LogTexts(client.game), randomplay::LogTexts(host.game));
    EXPECT_EQ(netmatch::Fingerprint(client.game), netmatch::Fingerprint(host.game));
}

INSTANTIATE_TEST_SUITE_P(Kept, NetSlowClient,
                         testing::Values(KeptStates{"the entries fill a state first", 600, true},
                                         KeptStates{"the numbers run out first", 3000, false}),
                         CaseName<KeptStates>);

// While the client's line holds the state it was sent, the host's game goes on, each state with a
// tile of one of the host's seats: first the computer's, then more of its human's than a kept
// state carries. The client gets the newest hundred, which its views show once the line passes
// the kept state on.
class NetHeldClient : public SlowClientLobby
{
};

TEST_F(NetHeldClient, TakesTheNewestHundredTilesOfTheStatesItMissed)
{
    constexpr int SHOWN_TILES = 100;
    constexpr int OLDER_TILES = 50;
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const DPNID id = client.session.GetLocalPlayerId();
    ASSERT_TRUE(PumpUntil(all, [&] { return !host.session.HasUnsentMessages(id); }));
    line.Hold(true);
    host.game.MarkChanged();
    host.play.SendGameState();
    for (int i = 0; i < OLDER_TILES + SHOWN_TILES; ++i)
    {
        host.game.AddPlantationEvent(i < OLDER_TILES ? 1 : 0, -1, -1);
        host.game.MarkChanged();
        host.play.SendGameState();
    }
    client.game.ClearPlantationEvents();
    line.Hold(false);
    ASSERT_TRUE(PumpUntil(all, [&] { return client.game.syncSequence == host.game.syncSequence; }));
    std::vector<int32_t> seats;
    for (ListIterator<PlantationEvent> it(client.game.plantationEvents); it.HasCurrent(); it.Next())
    {
        seats.push_back(it.Current()->seat);
    }
    EXPECT_EQ(seats, std::vector<int32_t>(SHOWN_TILES, 0));
}

// The numbers of the host's states in the order they reached a client, however many of them a
// pump of its session took.
std::vector<int32_t>& StatesArrived()
{
    static std::vector<int32_t> numbers;
    return numbers;
}

void RecordArrivingState(const DPNMSG_RECEIVE* message, NetSession* session)
{
    if (message->dwReceiveDataSize >= NET_TYPE_BYTES + NET_SEQUENCE_BYTES &&
        PReadLE32(message->pReceiveData) == NetMsgGameState)
    {
        StatesArrived().push_back(
            static_cast<int32_t>(PReadLE32(message->pReceiveData + NET_TYPE_BYTES)));
    }
    OnNetReceive(message, session);
}

// The client's line holds a chat line as the game starts, so that even the game's first state is
// kept for it, and the host's game goes on for two bounds' worth of states: each state kept for
// the client goes out as the last that numbers no more than NET_MAX_HELD_STEP past the one it got
// before, and the newest once the line is free.
TEST_F(NetHeldClient, TakesTheStatesItMissedInAsFewAsTheirNumbersAllow)
{
    StatesArrived().clear();
    client.session.SetCallbacks({RecordArrivingState, OnNetCreatePlayer, OnNetDestroyPlayer,
                                 OnNetAsyncOpComplete, OnNetConnectComplete, OnNetTerminateSession,
                                 OnNetPumped});
    line.Hold(true);
    host.play.SendChat("Ana: the game begins");
    netmatch::StartGame(host, EditionStandard);
    const int32_t first = host.game.syncSequence;
    const int32_t last = first + 2 * NET_MAX_HELD_STEP;
    for (int32_t number = first + 1; number <= last; ++number)
    {
        host.game.MarkChanged();
        host.play.SendGameState();
    }
    line.Hold(false);
    ASSERT_TRUE(PumpUntil(all, [&] { return client.game.syncSequence == last; }));
    // A new link counts as having had the number before the game's first.
    EXPECT_EQ(StatesArrived(), (std::vector<int32_t>{first + NET_MAX_HELD_STEP - 1,
                                                     first + 2 * NET_MAX_HELD_STEP - 1, last}));
    EXPECT_FALSE(client.sessionLost);
}

// The seat's states sent and made before the host's answers to the earlier ones arrive, as fast
// clicks or a computer player's turn make them: none is undone, lost or refused, and the answers
// leave nothing awaiting one while the move made since is still unsent.
TEST_F(NetGame, AClientsStatesInARowAreAllTakenAndNoneIsUndoneByAnEarlierAnswer)
{
    GiveTheRoundTo(2);
    // Two states sent before the host has answered either, and a third move made on the second.
    ASSERT_EQ(ApplyLegalMove(first.game, {MoveKind::ChooseRole, RoleMayor}), 1);
    first.play.SendGameState();
    ASSERT_NO_FATAL_FAILURE(MoveOn(first));
    first.play.SendGameState();
    const int32_t secondNumber = first.game.syncSequence;
    const int linesBefore = first.game.logLines.GetCount();
    ASSERT_NO_FATAL_FAILURE(MoveOn(first));
    const int ownLines = first.game.logLines.GetCount() - linesBefore;
    const std::vector<BYTE> third = randomplay::RecordBytes(first.game);

    // The host takes both and answers each; the answers bring the host's log of both.
    ASSERT_TRUE(PumpUntil(all,
                          [&]
                          {
                              return host.game.syncSequence == secondNumber &&
                                     first.game.logLines.GetCount() ==
                                         host.game.logLines.GetCount() + ownLines;
                          }));
    EXPECT_EQ(randomplay::RecordBytes(first.game), third) << "an answer undid a later move";
    EXPECT_FALSE(first.play.AwaitsAnswer()) << "an answered state still awaits its answer";
    first.play.SendGameState();
    EXPECT_TRUE(AllAlike());
    EXPECT_EQ(randomplay::RecordBytes(first.game), third) << "the third move was lost";
    EXPECT_FALSE(first.sessionLost || second.sessionLost || host.sessionLost);
}

// The tile a client's seat takes is shown once on every computer: the others see it come with the
// host's state, and the sender, whose views showed it already, not again with the host's answer.
TEST_F(NetGame, TheTileAClientTakesIsShownOnceOnEveryComputer)
{
    GiveTheRoundTo(2);
    ASSERT_EQ(ApplyLegalMove(first.game, {MoveKind::ChooseRole, RoleSettler}), 1);
    const std::vector<Move> moves = ListLegalMoves(first.game);
    const auto take =
        std::find_if(moves.begin(), moves.end(),
                     [](const Move& move) { return move.kind == MoveKind::TakePlantation; });
    ASSERT_NE(take, moves.end());
    ASSERT_EQ(ApplyLegalMove(first.game, *take), 1);
    ASSERT_EQ(first.game.plantationEvents.GetCount(), 1);
    // The state goes out in the frame of the move; the views then show the tile and clear it.
    first.play.SendGameState();
    first.game.ClearPlantationEvents();
    ASSERT_TRUE(AllAlike());
    EXPECT_EQ(first.game.plantationEvents.GetCount(), 0);
    EXPECT_EQ(second.game.plantationEvents.GetCount(), 1);
}

// A move the client made but had not sent when the host's state came is undone by that state,
// and its lines leave the log with it: the client's log holds the host's alone.
TEST_F(NetGame, AnUnsentMoveTheHostsStateUndoesLeavesNoLineInTheClientsLog)
{
    GiveTheRoundTo(2);
    const int linesBefore = first.game.logLines.GetCount();
    ASSERT_EQ(ApplyLegalMove(first.game, {MoveKind::ChooseRole, RoleMayor}), 1);
    ASSERT_GT(first.game.logLines.GetCount(), linesBefore);
    ASSERT_NO_FATAL_FAILURE(SendHostsState());
    EXPECT_EQ(first.game.roleTaker[RoleMayor], -1) << "the host's state undid the move";
    EXPECT_EQ(randomplay::LogTexts(first.game), randomplay::LogTexts(host.game));
    EXPECT_EQ(first.game.logHistory.GetCount(), host.game.logHistory.GetCount());
}

// A client takes states from the host alone; one it cannot take ends the session there at once,
// rather than leaving it to wait for a game that never moves. One it passes over as one it had
// (the last again, an older one, as a host that sends again would) ends nothing.
TEST_F(NetGame, AClientEndsTheSessionVisiblyOnlyOverAHostStateItCannotTake)
{
    // The host's game under the client's last number and by more.
    const auto ahead = [&](int32_t by)
    {
        std::unique_ptr<Game> state(host.game.Clone());
        state->syncSequence = NetSequenceBefore(second.game.syncSequence + by);
        return StateMessage(*state);
    };
    std::vector<BYTE> damaged(64, 0xEE);
    damaged[0] = NetMsgGameState;
    damaged[1] = damaged[2] = damaged[3] = 0;
    const int32_t next = second.game.syncSequence + 1;
    std::memcpy(damaged.data() + NET_TYPE_BYTES, &next, sizeof next);
    const struct
    {
        const char* name;
        std::vector<BYTE> state;
        bool ends;
    } states[] = {
        {"more than a thousand ahead", ahead(1001), true},
        {"damaged", damaged, true},
        {"cut short", std::vector<BYTE>{1, 0, 0, 0, 1}, true},
        {"the last again", ahead(0), false},
        {"an older one", ahead(-1), false},
    };
    for (const auto& [name, state, ends] : states)
    {
        Computer& client = second;
        client.sessionLost = false;
        const std::string before = Held(client);
        Deliver(client, host.session.GetLocalPlayerId(), state);
        EXPECT_EQ(client.sessionLost, ends) << name;
        EXPECT_EQ(Held(client), before) << name;
    }
}

TEST_F(NetGame, ADamagedStateFromTheActingClientRemovesItAndChangesNothing)
{
    host.game.actingPlayer = 2;
    const int32_t sequence = host.game.syncSequence;
    const uint32_t counter = host.game.changeCounter;
    std::vector<BYTE> garbage(64, 0xEE);
    garbage[0] = NetMsgGameState;
    garbage[1] = garbage[2] = garbage[3] = 0;
    const int32_t next = sequence + 1;
    std::memcpy(garbage.data() + NET_TYPE_BYTES, &next, sizeof next);
    Deliver(host, IdOf(first), garbage);
    ASSERT_TRUE(PumpUntil(all, [&] { return first.sessionLost; }));
    EXPECT_EQ(host.game.syncSequence, sequence);
    EXPECT_EQ(host.game.changeCounter, counter);
}

TEST_F(NetGame, APlayerLeavingDuringTheGameEndsItOnEveryComputer)
{
    second.session.Close();
    ASSERT_TRUE(PumpUntil(all, [&] { return host.sessionLost && first.sessionLost; }));
    EXPECT_TRUE(host.left.empty() && first.left.empty());
}

// The shuffle may give a client's seat the game's first place: its leaving ends the game all the
// same.
TEST_F(NetLobby, AClientWhoseSeatPlaysFirstLeavingEndsTheGameOnEveryComputer)
{
    host.game.Reset();
    host.mainPlayer = host.lobby.BeginGame(host.game, {3, 0, 1, 2, 4});
    host.game.Start(EditionStandard);
    host.play.SendGameState();
    ASSERT_TRUE(PumpUntil(all, [&] { return first.game.started && second.game.started; }));
    ASSERT_EQ(host.seats.FindSeatByNetworkId(IdOf(second))->gameIndex, 0);
    second.session.Close();
    ASSERT_TRUE(PumpUntil(all, [&] { return host.sessionLost && first.sessionLost; }));
}

// A client's own move ended the game there, but the host never answered it: the host's game goes
// on, so the host leaving loses the session as during play.
TEST_F(NetGame, AGameEndedOnlyByTheClientsOwnUnansweredStateIsLostWhenTheHostLeaves)
{
    first.game.gameOver = 1;
    first.game.MarkChanged();
    first.play.SendGameState();
    ASSERT_FALSE(first.play.HasUnsyncedChange()) << "the state went out";
    host.session.Close();
    const std::vector<Computer*> clients{&first, &second};
    EXPECT_TRUE(PumpUntil(clients, [&] { return first.sessionLost && second.sessionLost; }));
    EXPECT_TRUE(first.left.empty());
}

TEST_F(NetGame, TheHostLeavingEndsTheSessionOnEveryClient)
{
    host.session.Close();
    ASSERT_TRUE(PumpUntil(all, [&] { return first.sessionLost && second.sessionLost; }));
    EXPECT_EQ(first.session.IsTerminated(), 1);
}

// How the host leaves a game under way: it falls silent (its computer is gone, its connections
// stay open), or the session reports its player gone before the session ends.
enum class HostLeaving
{
    FallsSilent,
    PlayerGone
};

class NetGameHostLeaves : public NetGame, public testing::WithParamInterface<HostLeaving>
{
protected:
    void TearDown() override { dplay8test::SetClock({}); }
};

// The host leaves in the given way, as its clients see it.
void HostLeaves(HostLeaving way, const std::vector<Computer*>& clients)
{
    if (way == HostLeaving::FallsSilent)
    {
        // The host is pumped no more, and a minute passes for the clients: far longer than a
        // link lasts without news.
        constexpr uint64_t SILENCE_MS = 60000;
        const uint64_t start = dplay8::NowMs();
        const auto began = std::chrono::steady_clock::now();
        dplay8test::SetClock(
            [=]
            {
                const auto passed = std::chrono::steady_clock::now() - began;
                return start + SILENCE_MS +
                       static_cast<uint64_t>(
                           std::chrono::duration_cast<std::chrono::milliseconds>(passed).count());
            });
        return;
    }
    for (Computer* const client : clients)
    {
        DPNMSG_DESTROY_PLAYER gone{sizeof gone, client->session.GetHostPlayerId(), nullptr, 0};
        NetSession::OnMessage(&client->session, DPN_MSGID_DESTROY_PLAYER, &gone);
    }
}

std::string HostLeavingName(const testing::TestParamInfo<HostLeaving>& info)
{
    return info.param == HostLeaving::FallsSilent ? "FallsSilent" : "PlayerGone";
}

TEST_P(NetGameHostLeaves, NoClientPlaysOnAlone)
{
    const std::vector<Computer*> clients{&first, &second};
    HostLeaves(GetParam(), clients);
    EXPECT_TRUE(PumpUntil(clients, [&] { return first.sessionLost && second.sessionLost; }));
    EXPECT_TRUE(first.left.empty() && second.left.empty()) << "a game under way is lost";
}

INSTANTIATE_TEST_SUITE_P(Ways, NetGameHostLeaves,
                         testing::Values(HostLeaving::FallsSilent, HostLeaving::PlayerGone),
                         HostLeavingName);

// A network game that every computer has seen end, with its final scores.
class NetGameOver : public NetGame
{
protected:
    void SetUp() override
    {
        NetGame::SetUp();
        host.game.lastRound = 1;
        host.game.gameOver = 1;
        host.game.GetPlayer(2)->vpChips = 30;
        host.game.ComputeFinalScores();
        ASSERT_NO_FATAL_FAILURE(SendHostsState());
        ASSERT_EQ(first.game.GetPlayer(2)->place, 1);
        for (Computer* const computer : all)
        {
            finals.push_back(netmatch::Fingerprint(computer->game));
        }
    }
    void TearDown() override { dplay8test::SetClock({}); }

    // The computer keeps its final board and results, and plays no session lost.
    void ExpectKept(Computer& computer, const std::string& final)
    {
        EXPECT_FALSE(computer.sessionLost);
        EXPECT_EQ(computer.game.gameOver, 1);
        EXPECT_EQ(netmatch::Fingerprint(computer.game), final);
    }

    std::vector<std::string> finals;
};

TEST_F(NetGameOver, AClientLeavingLeavesTheOthersTheirBoardResultsAndChat)
{
    second.session.Close();
    const std::vector<Computer*> staying{&host, &first};
    ASSERT_TRUE(PumpUntil(staying, [&] { return !host.left.empty() && !first.left.empty(); }));
    EXPECT_EQ(host.left, std::vector<std::string>{"Cid"});
    EXPECT_EQ(first.left, std::vector<std::string>{"Cid"});
    ExpectKept(host, finals[0]);
    ExpectKept(first, finals[1]);

    // Those who stay still talk about the game.
    const size_t heard = host.chat.size();
    SayNumbered(first, "Bea", 0, 1);
    ASSERT_TRUE(PumpUntil(staying, [&] { return host.chat.size() > heard; }));
    EXPECT_EQ(host.chat.back(), "Bea: 0");
    EXPECT_FALSE(first.play.HasSessionEnded());
    EXPECT_FALSE(host.play.HasSessionEnded());
}

class NetGameOverHostLeaves : public NetGameOver, public testing::WithParamInterface<HostLeaving>
{
};

TEST_P(NetGameOverHostLeaves, TheClientsKeepTheirGameAreToldOnceAndSendNoMore)
{
    const std::vector<Computer*> clients{&first, &second};
    const DPNID hostId = first.session.GetHostPlayerId();
    HostLeaves(GetParam(), clients);
    // Its player reported gone, the host then also ends the session.
    if (GetParam() == HostLeaving::PlayerGone)
    {
        EXPECT_TRUE(first.play.HasSessionEnded()) << "nothing reaches a host that is gone";
        host.session.Close();
    }
    ASSERT_TRUE(PumpUntil(
        clients,
        [&] { return first.session.IsTerminated() != 0 && second.session.IsTerminated() != 0; }));
    for (Computer* const client : clients)
    {
        EXPECT_TRUE(client->play.HasSessionEnded());
        // The host's player reported gone after the end is not told again.
        DPNMSG_DESTROY_PLAYER late{sizeof late, hostId, nullptr, 0};
        NetSession::OnMessage(&client->session, DPN_MSGID_DESTROY_PLAYER, &late);
        EXPECT_EQ(client->left, std::vector<std::string>{"the host"});
    }
    ExpectKept(first, finals[1]);
    ExpectKept(second, finals[2]);
}

INSTANTIATE_TEST_SUITE_P(Ways, NetGameOverHostLeaves,
                         testing::Values(HostLeaving::FallsSilent, HostLeaving::PlayerGone),
                         HostLeavingName);

TEST_F(NetGame, ReceivingTheStateOfAFinishedGameComputesTheFinalScores)
{
    host.game.lastRound = 1;
    host.game.gameOver = 1;
    host.game.GetPlayer(0)->vpChips = 30;
    host.game.MarkChanged();
    host.play.SendGameState();
    ASSERT_TRUE(PumpUntil(all, [&] { return first.game.gameOver != 0; }));
    host.game.ComputeFinalScores();
    for (int seat = 0; seat < 4; ++seat)
    {
        EXPECT_EQ(first.game.GetPlayer(seat)->totalVP, host.game.GetPlayer(seat)->totalVP);
        EXPECT_EQ(first.game.GetPlayer(seat)->place, host.game.GetPlayer(seat)->place);
    }
    EXPECT_EQ(first.game.GetPlayer(0)->place, 1);
}

TEST_F(NetGame, StaleStatesLeaveAnUnsentChangeToBeSent)
{
    std::vector<BYTE> stale = StateMessage(host.game);
    host.play.SendGameState();
    ASSERT_TRUE(PumpUntil(all, [&] { return first.game.syncSequence == host.game.syncSequence; }));
    first.game.MarkChanged();
    Deliver(first, host.session.GetLocalPlayerId(), stale);
    EXPECT_TRUE(first.play.HasUnsyncedChange());
}

TEST_F(NetGame, OnceTheGameIsOverNoPeersStateChangesTheResult)
{
    host.game.gameOver = 1;
    host.game.MarkChanged();
    host.play.SendGameState();
    ASSERT_TRUE(PumpUntil(all, [&] { return first.game.gameOver && second.game.gameOver; }));
    const std::vector<std::string> places = {netmatch::Fingerprint(host.game),
                                             netmatch::Fingerprint(first.game),
                                             netmatch::Fingerprint(second.game)};
    // A later state from every kind of peer: the host, the client whose seat acts, another one.
    for (Computer* const sender : all)
    {
        std::unique_ptr<Game> later(sender->game.Clone());
        later->syncSequence = sender->game.syncSequence + 1;
        // Play could reach it: the chips come out of the supply.
        later->gameOver = 0;
        later->vpChipSupply -= 20;
        later->GetPlayer(0)->vpChips += 20;
        for (Computer* const receiver : all)
        {
            if (receiver != sender)
            {
                Deliver(*receiver, IdOf(*sender), StateMessage(*later));
            }
        }
    }
    EXPECT_EQ(netmatch::Fingerprint(host.game), places[0]);
    EXPECT_EQ(netmatch::Fingerprint(first.game), places[1]);
    EXPECT_EQ(netmatch::Fingerprint(second.game), places[2]);
}

TEST_F(NetGame, ASeatMessageDuringTheGameChangesNoSeat)
{
    SeatTable forged;
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        forged.SetUpSeat(seat, SeatLocalHuman, "Mallory");
        forged[seat].seatId = static_cast<int32_t>(IdOf(second));
        forged[seat].gameIndex = seat;
    }
    const auto names = [](const SeatTable& seats)
    {
        std::string text;
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            text += std::string(seats[seat].name) + " " +
                    std::to_string(seats[seat].GetSeatType()) + ", ";
        }
        return text;
    };
    const std::string hostSeats = names(host.seats);
    const std::string firstSeats = names(first.seats);
    const int32_t firstMain = first.mainPlayer;
    Deliver(host, IdOf(second), SeatMessage(forged));
    Deliver(first, host.session.GetLocalPlayerId(), SeatMessage(forged));
    Deliver(first, IdOf(second), SeatMessage(forged));
    EXPECT_EQ(names(host.seats), hostSeats);
    EXPECT_EQ(names(first.seats), firstSeats);
    EXPECT_EQ(first.mainPlayer, firstMain);
}
} // namespace
