#include "game/net/Lobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "crt/PRand.h"
#include "dplay8/DPlay8Stream.h"
#include "netmatch/NetMatch.h"
#include "support/CaseNames.h"

namespace
{
using netmatch::Computer;

// Runs a frame of each lobby and pumps each session until done holds; done().
bool StepUntil(const std::vector<Computer*>& all, const std::function<bool()>& done)
{
    return netmatch::PumpUntil(all,
                               [&]
                               {
                                   for (Computer* const computer : all)
                                   {
                                       if (computer->lobby.Step(computer->game) !=
                                           Lobby::Next::Stay)
                                       {
                                           return true;
                                       }
                                   }
                                   return done();
                               });
}

// Runs the guest's lobby frames until the host's start leads it on; where it leads.
Lobby::Next FollowHost(Computer& guest, const std::vector<Computer*>& all)
{
    Lobby::Next next = Lobby::Next::Stay;
    netmatch::PumpUntil(all,
                        [&]
                        {
                            next = guest.lobby.Step(guest.game);
                            return next != Lobby::Next::Stay;
                        });
    return next;
}

TEST(Lobby, AGuestAtATypedAddressJoinsTheOneHostThereAndFollowsItOntoTheBoard)
{
    Computer host;
    Computer guest;
    const std::vector<Computer*> all{&host, &guest};
    // A typed address is searched at its port and the next ones of the span, so the host takes
    // the first port of this program's own span, where no other process hosts.
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiBeginner, SeatFree},
                                    dplay8::SearchPortBase()));
    netmatch::SeatGuest(guest, "Bea");
    guest.lobby.SetTypedAddress(netmatch::LoopbackAddress(host).c_str());
    EXPECT_STREQ(guest.lobby.StartKey(), "Join");
    EXPECT_FALSE(guest.lobby.Start()) << "a guest seeks, it does not begin";
    EXPECT_FALSE(guest.lobby.StartEnabled()) << "while the search runs";

    // One host at a typed address is joined without a choice; its table comes back.
    ASSERT_TRUE(StepUntil(all, [&] { return host.seats[2].GetSeatType() == SeatRemoteHuman; }));
    EXPECT_TRUE(guest.lobby.IsJoining());
    ASSERT_TRUE(StepUntil(all, [&] { return guest.seats[2].GetSeatType() == SeatLocalHuman; }));
    EXPECT_STREQ(guest.seats[0].name, "AnaA");
    EXPECT_EQ(guest.seats[0].GetSeatType(), SeatRemoteHuman);
    EXPECT_STREQ(host.seats[2].name, "Bea");
    EXPECT_STREQ(host.lobby.StartKey(), "Start");
    EXPECT_TRUE(host.lobby.StartEnabled());

    ASSERT_TRUE(host.lobby.Start()) << "a hosted session with three seats begins";
    host.game.Reset();
    EXPECT_EQ(host.lobby.BeginGame(host.game, Lobby::TABLE_ORDER), 0);
    host.game.Start(EditionStandard);
    host.play.SendGameState();
    const Lobby::Next next = FollowHost(guest, all);
    EXPECT_EQ(next, Lobby::Next::Board);
    EXPECT_EQ(guest.mainPlayer, 2);
    EXPECT_TRUE(guest.told.empty());
}

namespace
{
// Two games on neighbouring ports of this program's own span, Ana's and one hosted by cid under
// the name second, both searched at one address by the guest, whose search has begun.
void SearchTwoGamesAtOneAddress(Computer& ana, Computer& cid, Computer& guest,
                                const char* second = "Cid")
{
    const int port = dplay8::SearchPortBase();
    ASSERT_TRUE(netmatch::HostLobby(ana, "Ana", {SeatLocalHuman, SeatFree}, port));
    ASSERT_TRUE(netmatch::HostLobby(cid, second, {SeatLocalHuman, SeatFree}, port + 1));
    netmatch::SeatGuest(guest, "Bea");
    guest.lobby.SetTypedAddress(("127.0.0.1:" + std::to_string(port)).c_str());
    EXPECT_FALSE(guest.lobby.Start());
}
} // namespace

TEST(Lobby, AGuestFindingTwoGamesAtATypedAddressJoinsOnlyTheOneItPicks)
{
    Computer ana;
    Computer cid;
    Computer guest;
    const std::vector<Computer*> all{&ana, &cid, &guest};
    ASSERT_NO_FATAL_FAILURE(SearchTwoGamesAtOneAddress(ana, cid, guest));
    ASSERT_TRUE(StepUntil(all, [&] { return guest.lobby.StartEnabled(); })) << "the search ends";
    EXPECT_EQ(guest.lobby.GetHostNameCount(), 2);
    EXPECT_FALSE(guest.lobby.IsJoining()) << "the guest chooses";
    EXPECT_EQ(ana.session.GetPlayerCount(), 1);
    EXPECT_EQ(cid.session.GetPlayerCount(), 1);

    const int picked = netmatch::IndexOfHost(guest, "Cid");
    ASSERT_GE(picked, 0);
    for (int i = 0; i < picked; ++i)
    {
        EXPECT_TRUE(guest.lobby.SelectNextHost());
    }
    EXPECT_FALSE(guest.lobby.Start());
    EXPECT_TRUE(guest.lobby.IsJoining());
    ASSERT_TRUE(StepUntil(all, [&] { return guest.seats[1].GetSeatType() == SeatLocalHuman; }));
    EXPECT_STREQ(guest.seats[0].name, "CidA");
    EXPECT_EQ(ana.session.GetPlayerCount(), 1);
    EXPECT_EQ(ana.seats[1].GetSeatType(), SeatFree);
}

// The player's file is written before the lobby begins anything on the network: the write may
// wait seconds on another program's hold of the file, and a hosted game, a search or a join begun
// before it would spend that time unheard. A search keeps the address it looks at.
TEST(Lobby, TheSetUpIsKeptBeforeTheLobbyHostsSeeksOrJoins)
{
    using Kept = std::vector<std::pair<bool, std::string>>;
    Computer ana;
    Computer cid;
    Computer guest;
    const std::vector<Computer*> all{&ana, &cid, &guest};
    ASSERT_NO_FATAL_FAILURE(SearchTwoGamesAtOneAddress(ana, cid, guest));
    const std::string address = "127.0.0.1:" + std::to_string(dplay8::SearchPortBase());
    EXPECT_EQ(guest.keptSetUps, (Kept{{true, address}})) << "the search";
    ASSERT_TRUE(StepUntil(all, [&] { return guest.lobby.StartEnabled(); })) << "the search ends";
    EXPECT_FALSE(guest.lobby.Start());
    EXPECT_TRUE(guest.lobby.IsJoining());
    EXPECT_EQ(guest.keptSetUps, (Kept{{true, address}, {true, address}})) << "the join";

    Computer host;
    host.lobby.SetGameType(Lobby::GameHost);
    host.seats.SetUpSeat(0, SeatLocalHuman, "Ana");
    // A port of the system's choice, where no search of another test looks.
    host.session.SetHostPort(0);
    EXPECT_FALSE(host.lobby.Start());
    EXPECT_EQ(host.session.IsHost(), 1);
    EXPECT_EQ(host.keptSetUps, (Kept{{true, ""}})) << "the hosted game";
}

// A port another game holds cannot be hosted on: the player is told so, and no session is left
// behind, so that the next try on a free port hosts afresh.
TEST(Lobby, AGameThatCannotBeHostedTellsThePlayerAndLeavesNoSession)
{
    Computer ana;
    ASSERT_TRUE(netmatch::HostLobby(ana, "Ana", {SeatLocalHuman, SeatFree}));
    Computer cid;
    EXPECT_FALSE(
        netmatch::HostLobby(cid, "Cid", {SeatLocalHuman, SeatFree}, ana.session.GetListenPort()));
    EXPECT_EQ(cid.session.IsActive(), 0);
    EXPECT_EQ(cid.told, std::vector<std::string>{"CannotCreateServer"});

    ASSERT_TRUE(netmatch::HostLobby(cid, "Cid", {SeatLocalHuman, SeatFree}));
    EXPECT_EQ(cid.session.IsHost(), 1);
    EXPECT_NE(cid.session.GetListenPort(), ana.session.GetListenPort());
    EXPECT_EQ(cid.session.GetPlayerCount(), 1);
}

// The search takes its list again every frame until it ends: a game the player picks while it runs
// stays picked, in the box and for "Join" (which joins the game at the picked place of the list),
// whether or not the other game bears its name.
TEST(Lobby, AGamePickedWhileTheSearchRunsStaysPickedToItsEnd)
{
    for (const char* const second : {"Cid", "Ana"})
    {
        SCOPED_TRACE(second);
        Computer ana;
        Computer cid;
        Computer guest;
        const std::vector<Computer*> all{&ana, &cid, &guest};
        ASSERT_NO_FATAL_FAILURE(SearchTwoGamesAtOneAddress(ana, cid, guest, second));
        ASSERT_TRUE(StepUntil(all, [&] { return guest.lobby.GetHostNameCount() == 2; }));
        ASSERT_TRUE(guest.lobby.IsSearching()) << "the search ended with its second answer";

        ASSERT_TRUE(guest.lobby.SelectNextHost());
        const CString picked = guest.lobby.ChosenHostName();
        EXPECT_STREQ(guest.shownAddress, picked);
        ASSERT_TRUE(StepUntil(all, [&] { return guest.lobby.StartEnabled(); }))
            << "the search ends";
        EXPECT_FALSE(guest.lobby.IsSearching());
        EXPECT_STREQ(guest.lobby.ChosenHostName(), picked);
        EXPECT_STREQ(guest.shownAddress, picked);
        EXPECT_EQ(guest.lobby.GetChosenHost(), 1);
    }
}

// The games a search finds are named in the seeker's letters whatever the host's language: the
// session carries the name's letters, not the bytes of the host's code page.
TEST(Lobby, AFoundGameIsNamedInTheSeekersLetters)
{
    struct Case
    {
        uint32_t hostCodePage;
        const char* name;
        uint32_t seekerCodePage;
        const char* found;
    };
    const Case cases[] = {
        {NAME_CODE_PAGE_CYRILLIC, "\xC8\xE3\xF0\xEE\xEA", NAME_CODE_PAGE_WESTERN, "Igrok"},
        {NAME_CODE_PAGE_CYRILLIC, "\xC8\xE3\xF0\xEE\xEA", NAME_CODE_PAGE_CYRILLIC,
         "\xC8\xE3\xF0\xEE\xEA"},
        {NAME_CODE_PAGE_WESTERN, "J\xFCrgen", NAME_CODE_PAGE_CYRILLIC, "Juergen"},
        {NAME_CODE_PAGE_WESTERN, "J\xFCrgen", NAME_CODE_PAGE_WESTERN, "J\xFCrgen"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.found);
        Computer host;
        Computer guest;
        const std::vector<Computer*> all{&host, &guest};
        host.seats.SetOwnCodePage(c.hostCodePage);
        ASSERT_TRUE(netmatch::HostLobby(host, c.name, {SeatLocalHuman, SeatFree}));
        guest.seats.SetOwnCodePage(c.seekerCodePage);
        ASSERT_TRUE(guest.lobby.SearchHosts(netmatch::LoopbackAddress(host).c_str()));
        ASSERT_TRUE(netmatch::PumpUntil(all, [&] { return guest.session.GetHostCount() == 1; }));
        char found[NetSession::MAX_SESSION_NAME] = {};
        ASSERT_GT(guest.session.GetHostName(0, found, sizeof found), 0);
        EXPECT_EQ(std::string(found), c.found + netmatch::SessionSuffix());
    }
}

TEST(Lobby, TheHostSendsItsSeatsOnlyWhenTheyChanged)
{
    Computer host;
    Computer bea;
    Computer cid;
    const std::vector<Computer*> all{&host, &bea, &cid};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree, SeatFree}));
    ASSERT_TRUE(netmatch::JoinLobby(host, bea, "Ana", "Bea", all));
    ASSERT_TRUE(netmatch::JoinLobby(host, cid, "Ana", "Cid", all));
    ASSERT_TRUE(StepUntil(all, [&] { return bea.seats[2].GetSeatType() == SeatRemoteHuman; }));
    // A table that came again would overwrite what the guest keeps in its copy.
    bea.seats[4].name = "kept";
    constexpr int FRAMES = 50;
    int frames = 0;
    ASSERT_TRUE(StepUntil(all, [&] { return ++frames == FRAMES; }));
    EXPECT_STREQ(bea.seats[4].name, "kept") << "an unchanged table went out again";

    // A guest leaving changes the table: the others see its seat free.
    cid.session.Close();
    ASSERT_TRUE(StepUntil(all, [&] { return bea.seats[2].GetSeatType() == SeatFree; }));
    EXPECT_EQ(bea.seats[4].name.GetLength(), 0);
}

TEST(Lobby, AGuestInANetworkedDraftPlaysItsOwnSeatAndNoOther)
{
    Computer host;
    Computer guest;
    const std::vector<Computer*> all{&host, &guest};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatAiBeginner, SeatFree}));
    ASSERT_TRUE(netmatch::JoinLobby(host, guest, "Ana", "Bea", all));
    host.game.Reset();
    host.lobby.BeginGame(host.game, Lobby::TABLE_ORDER);
    host.game.BeginBuildingDraft();
    host.play.SendGameState();
    const Lobby::Next next = FollowHost(guest, all);
    EXPECT_EQ(next, Lobby::Next::Draft);
    const std::vector<int32_t> hostView = {SeatLocalHuman, SeatAiBeginner, SeatRemoteHuman};
    const std::vector<int32_t> guestView = {SeatRemoteHuman, SeatRemoteHuman, SeatLocalHuman};
    ASSERT_EQ(guest.game.playerCount, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(host.game.GetPlayer(i)->GetSeatType(), hostView[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(guest.game.GetPlayer(i)->GetSeatType(), guestView[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(guest.mainPlayer, 2);
}

TEST(Lobby, EverySeatCarriesOnlyTheGameIndexOfTheGameBegunFromIt)
{
    Computer computer;
    computer.lobby.SetGameType(Lobby::GameLocal);
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        computer.seats.SetUpSeat(seat, seat == 0 ? SeatLocalHuman : SeatAiBeginner,
                                 ("P" + std::to_string(seat)).c_str());
    }
    computer.lobby.BeginGame(computer.game, Lobby::TABLE_ORDER);
    ASSERT_EQ(computer.game.playerCount, 5);

    // The next set-up opens with no game index; its seats are taken anew.
    computer.lobby.Reset();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        EXPECT_EQ(computer.seats[seat].gameIndex, -1) << seat;
    }
    // Seats 0 to 2 are taken: the former indexes of seats 3 and 4 name no seat any more.
    // The seat the network finds for each game player, by the player's game index.
    const auto seatsOfPlayers = [&]
    {
        std::vector<int> seats;
        for (int32_t i = 0; i < computer.game.playerCount; ++i)
        {
            const Player* const found = computer.seats.FindSeatByPlayerIndex(i);
            int seat = 0;
            while (seat < SeatTable::SEAT_COUNT && &computer.seats[seat] != found)
            {
                ++seat;
            }
            seats.push_back(seat);
        }
        return seats;
    };
    computer.game.Reset();
    computer.lobby.BeginGame(computer.game, {2, 4, 0, 3, 1});
    ASSERT_EQ(computer.game.playerCount, 3);
    EXPECT_EQ(seatsOfPlayers(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(computer.seats.FindSeatByPlayerIndex(3), nullptr);
    EXPECT_EQ(computer.seats[3].gameIndex, -1);
    EXPECT_EQ(computer.seats[4].gameIndex, -1);

    // A seat freed after a game began and taken for the next one gets its new index.
    computer.lobby.FreeSeat(0);
    computer.lobby.MakeComputer(3, SeatAiAmateur);
    computer.game.Reset();
    computer.lobby.BeginGame(computer.game, Lobby::TABLE_ORDER);
    ASSERT_EQ(computer.game.playerCount, 3);
    EXPECT_EQ(computer.seats[0].gameIndex, -1);
    EXPECT_EQ(seatsOfPlayers(), (std::vector<int>{1, 2, 3}));
}

TEST(Lobby, AGuestWhoseHostLeavesIsToldAndKeepsOnlyItsOwnSeat)
{
    Computer host;
    Computer guest;
    const std::vector<Computer*> all{&host, &guest};
    ASSERT_TRUE(netmatch::HostLobby(host, "Ana", {SeatLocalHuman, SeatFree}));
    ASSERT_TRUE(netmatch::JoinLobby(host, guest, "Ana", "Bea", all));
    guest.serverAddress = "stored.example";
    host.play.CloseNetwork();
    ASSERT_TRUE(StepUntil(all, [&] { return !guest.told.empty(); }));
    EXPECT_EQ(guest.told, (std::vector<std::string>{"SessionLost"}));
    EXPECT_FALSE(guest.sessionLost);
    EXPECT_EQ(guest.session.IsActive(), 0);
    EXPECT_STREQ(guest.seats[0].name, "Bea");
    EXPECT_EQ(guest.seats[0].GetSeatType(), SeatLocalHuman);
    EXPECT_EQ(guest.seats.CountFreeSeats(), SeatTable::SEAT_COUNT - 1);
    EXPECT_STREQ(guest.lobby.GetServerAddress(), "stored.example");
}

TEST(Lobby, ALocalOrHostingComputersOwnSeatsTakeFairNamesAtStart)
{
    for (const int type : {Lobby::GameLocal, Lobby::GameHost})
    {
        Computer computer;
        computer.lobby.SetGameType(type);
        const char* const typed[] = {"Ana", " ana", "Computer", "Computer", "Bo: hi\n"};
        const int32_t kinds[] = {SeatLocalHuman, SeatLocalHuman, SeatAiBeginner, SeatAiBeginner,
                                 SeatLocalHuman};
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            computer.seats.SetUpSeat(seat, kinds[seat], typed[seat]);
        }
        EXPECT_EQ(computer.lobby.Start(), type == Lobby::GameLocal);
        const std::vector<std::string> fair = {"Ana", "ana 2", "Computer", "Computer 2", "Bo:hi"};
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            EXPECT_STREQ(computer.seats[seat].name, fair[static_cast<size_t>(seat)].c_str())
                << "game type " << type << ", seat " << seat;
        }
        EXPECT_EQ(computer.session.IsHost(), type == Lobby::GameHost ? 1 : 0);
    }
}

// Two of the computer's own seats that only the other language reads alike: a computer of that
// language may join the hosted game, and every computer may show the local game's log later.
TEST(Lobby, OwnSeatsThatTheOtherLanguageReadsAlikeTakeFairNamesAtStart)
{
    struct Case
    {
        uint32_t codePage;
        const char* first;
        const char* second;
        const char* fair;
    };
    const Case cases[] = {
        {NAME_CODE_PAGE_WESTERN, "IsleA", "\xCCsleA", "\xCCsleA 2"},
        {NAME_CODE_PAGE_CYRILLIC, "\xC8\xF1\xEB\xE5", "\xC8\xF1\xEB\xFC\xE5",
         "\xC8\xF1\xEB\xFC\xE5 2"},
    };
    for (const Case& c : cases)
    {
        for (const int type : {Lobby::GameLocal, Lobby::GameHost})
        {
            Computer computer;
            computer.seats.SetOwnCodePage(c.codePage);
            computer.lobby.SetGameType(type);
            computer.seats.SetUpSeat(0, SeatLocalHuman, c.first);
            computer.seats.SetUpSeat(1, SeatAiBeginner, c.second);
            computer.seats.SetUpSeat(2, SeatAiBeginner, "Computer");
            computer.seats.SetUpSeat(3, SeatFree, "");
            computer.seats.SetUpSeat(4, SeatFree, "");
            computer.lobby.Start();
            EXPECT_STREQ(computer.seats[0].name, c.first) << "game type " << type;
            EXPECT_STREQ(computer.seats[1].name, c.fair) << "game type " << type;
        }
    }
}

TEST(Lobby, TheShuffledSeatOrderIsAlwaysAPermutationAndAnySeatMayComeFirst)
{
    std::set<int> firstSeats;
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        crt::srand(seed);
        const Lobby::SeatOrder order = Lobby::ShuffledSeatOrder();
        EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4}));
        firstSeats.insert(order[0]);
    }
    EXPECT_EQ(firstSeats, (std::set<int>{0, 1, 2, 3, 4}));
}
} // namespace

namespace
{
// A lobby's owner that names new seats as a stored set-up would: a local human "Stored" and the
// seat's number, a computer the first of a few names no seat bears.
class SetUpOwner final : public LobbyOwner
{
public:
    CString LocalHumanName(int seat) override
    {
        CString name;
        name.Format("Stored %d", seat + 1);
        return name;
    }
    CString ComputerName(const CString (&names)[SeatTable::SEAT_COUNT]) override
    {
        for (const char* const name : {"Ada", "Bob", "Cyd", "Dot", "Eve", "Fay"})
        {
            if (std::none_of(std::begin(names), std::end(names),
                             [&](const CString& taken) { return taken == name; }))
            {
                return name;
            }
        }
        return "";
    }
    CString StoredServerAddress() override { return "stored.example"; }
    void StoreServerAddress(const CString&) override {}
    void StoreSetUp() override {}
    void ShowAddress(const CString& text) override { shown = static_cast<const char*>(text); }
    void LockNames(bool) override {}
    void Tell(const char*, bool) override {}
    bool& SessionLost() override { return lost; }

    std::string shown;
    bool lost = false;
};

const char* TypeName(int32_t type)
{
    switch (type)
    {
    case SeatFree:
        return "free";
    case SeatLocalHuman:
        return "human";
    case SeatAiBeginner:
        return "beginner";
    case SeatAiAmateur:
        return "amateur";
    case SeatAiProfessional:
        return "professional";
    default:
        return "remote";
    }
}

// One seat: its kind, its name and its network id.
std::string SeatText(const Player& seat)
{
    return std::string(TypeName(seat.GetSeatType())) + " '" + static_cast<const char*>(seat.name) +
           "' #" + std::to_string(seat.seatId);
}

// The whole set-up as the screen shows it: the five seats, the game type, the edition, the start
// button and what the address box shows.
std::string SetUpText(const Lobby& lobby, const SetUpOwner& owner)
{
    std::string text;
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        text += SeatText(lobby.Seats()[seat]) + " | ";
    }
    return text + "type " + std::to_string(lobby.GetGameType()) + " edition " +
           std::to_string(lobby.GetEditionChoice()) + " " + lobby.StartKey() +
           (lobby.StartEnabled() ? " enabled" : " disabled") + " at '" + owner.shown + "'";
}

struct SetUpCase
{
    const char* name;
    // What the player does after the lobby opened; what it saw on the way.
    std::function<std::string(Lobby&)> act;
    std::string saw;
    std::string setUp;
};

void PrintTo(const SetUpCase& c, std::ostream* out)
{
    *out << c.name;
}

// Cycles the seat count times; the seat after each.
std::string CycleSeat(Lobby& lobby, int seat, int count)
{
    std::string saw;
    for (int i = 0; i < count; ++i)
    {
        const int32_t type = lobby.CycleSeat(seat);
        saw += std::string(TypeName(type)) + "=" + SeatText(lobby.Seats()[seat]) + "; ";
    }
    return saw;
}

const std::string OPENED = "human 'Stored 1' #1 | professional 'Ada' #2 | professional 'Bob' #3 | "
                           "free '' #4 | free '' #5 | ";

const std::vector<SetUpCase>& SetUpCases()
{
    static const std::vector<SetUpCase> cases{
        {"opened", [](Lobby&) { return std::string(); }, "",
         OPENED + "type 0 edition 0 Start enabled at 'stored.example'"},
        {"hosting",
         [](Lobby& lobby)
         {
             lobby.SetGameType(Lobby::GameHost);
             return std::string();
         },
         "",
         "human 'Stored 1' #1 | free '' #2 | free '' #3 | free '' #4 | free '' #5 | type 1 edition "
         "0 Start enabled at 'stored.example'"},
        {"hosting with every seat free",
         [](Lobby& lobby)
         {
             lobby.SetGameType(Lobby::GameHost);
             return CycleSeat(lobby, 0, 4);
         },
         "beginner=beginner 'Ada' #1; amateur=amateur 'Bob' #1; professional=professional 'Ada' "
         "#1; "
         "free=free '' #1; ",
         "free '' #1 | free '' #2 | free '' #3 | free '' #4 | free '' #5 | type 1 edition 0 Start "
         "disabled at 'stored.example'"},
        {"a free seat cycled through every kind",
         [](Lobby& lobby) { return CycleSeat(lobby, 3, 5); },
         "human=human 'Stored 4' #4; beginner=beginner 'Cyd' #4; amateur=amateur 'Dot' #4; "
         "professional=professional 'Cyd' #4; free=free '' #4; ",
         OPENED + "type 0 edition 0 Start enabled at 'stored.example'"},
        {"two seats freed",
         [](Lobby& lobby) { return CycleSeat(lobby, 1, 1) + CycleSeat(lobby, 2, 1); },
         "free=free '' #2; free=free '' #3; ",
         "human 'Stored 1' #1 | free '' #2 | free '' #3 | free '' #4 | free '' #5 | type 0 edition "
         "0 Start disabled at 'stored.example'"},
        {"joining",
         [](Lobby& lobby)
         {
             lobby.SetGameType(Lobby::GameJoin);
             // The seats are the host's to choose.
             return CycleSeat(lobby, 3, 1);
         },
         "free=free '' #4; ", OPENED + "type 2 edition 0 Join enabled at 'stored.example'"},
        {"joining without an address",
         [](Lobby& lobby)
         {
             lobby.SetGameType(Lobby::GameJoin);
             lobby.SetTypedAddress("");
             return std::string();
         },
         "", OPENED + "type 2 edition 0 FindHost enabled at 'stored.example'"},
        {"joining with a computer at the first seat",
         [](Lobby& lobby)
         {
             const std::string saw = CycleSeat(lobby, 0, 1);
             lobby.SetGameType(Lobby::GameJoin);
             return saw;
         },
         "beginner=beginner 'Cyd' #1; ",
         "human 'Stored 1' #1 | professional 'Ada' #2 | professional 'Bob' #3 | free '' #4 | free "
         "'' #5 | type 2 edition 0 Join enabled at 'stored.example'"},
        {"every game type in turn",
         [](Lobby& lobby)
         {
             std::string saw;
             for (int i = 0; i < 3; ++i)
             {
                 lobby.CycleGameType();
                 saw += std::to_string(lobby.GetGameType()) + " ";
             }
             return saw;
         },
         "1 2 0 ",
         "human 'Stored 1' #1 | beginner 'Ada' #2 | beginner 'Bob' #3 | free '' #4 | free '' #5 | "
         "type 0 edition 0 Start enabled at 'stored.example'"},
        {"every edition in turn",
         [](Lobby& lobby)
         {
             std::string saw;
             for (int i = 0; i < 3; ++i)
             {
                 lobby.CycleEdition();
                 saw += std::to_string(lobby.GetEditionChoice()) + lobby.StartKey() + " ";
             }
             lobby.CycleEdition();
             return saw;
         },
         "1Choose 2Start 0Start ", OPENED + "type 0 edition 1 Choose enabled at 'stored.example'"},
        {"a draft hosted",
         [](Lobby& lobby)
         {
             lobby.SetGameType(Lobby::GameHost);
             lobby.CycleEdition();
             return std::string();
         },
         "",
         "human 'Stored 1' #1 | free '' #2 | free '' #3 | free '' #4 | free '' #5 | type 1 edition "
         "1 Start enabled at 'stored.example'"},
    };
    return cases;
}

class LobbySetUp : public testing::TestWithParam<SetUpCase>
{
};

// What the player does with the set-up before any session, and the whole set-up it leads to.
TEST_P(LobbySetUp, ShowsEverySeatAndTheStartAsThePlayersChoicesLeaveThem)
{
    Computer computer;
    SetUpOwner owner;
    Lobby lobby(computer.play, owner);
    lobby.Reset();
    EXPECT_EQ(GetParam().act(lobby), GetParam().saw);
    EXPECT_EQ(SetUpText(lobby, owner), GetParam().setUp);
}

INSTANTIATE_TEST_SUITE_P(Choices, LobbySetUp, testing::ValuesIn(SetUpCases()), CaseName<SetUpCase>);
} // namespace
