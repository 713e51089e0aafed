#include "game/screens/newgame/MenuNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Core/PCore.h"
#include "Core/PEdit.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "aimatch/HeadlessGame.h"
#include "crt/PFileLock.h"
#include "dplay8/DPlay8Stream.h"
#include "game/app/AppHelpers.h"
#include "game/app/HighScores.h"
#include "game/app/StateDump.h"
#include "game/net/NetHost.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"
#include "tests/support/game/AppTestSupport.h"
#include "tests/support/game/MenuFixture.h"
#include "tests/support/game/StoredText.h"

namespace
{
// One computer of a lobby: its document, seat table, session and network play, bound as the
// application binds its own.
class Peer final : public NetHost
{
public:
    Peer() : play(session, *this, seats) {}

    Game* GetNetGame() override { return doc.GetGame(); }
    void AddChatLine(const CString& line) override { doc.AddChatLine(line); }
    void SetSessionLost() override { doc.SessionLost = true; }
    void TellPlayerLeft(const CString&) override {}
    void TellHostLeft() override {}
    void SetMainPlayer(int32_t seat) override { doc.MainPlayer = seat; }
    void SaveOptions() override { doc.SaveHighScores(); }
    CString DefaultSeatName(int seat) override { return NumberedPlayerName(seat); }

    Doc doc;
    SeatTable seats;
    // Declared last: the play binds the session's callbacks and unbinds them first.
    NetSession session;
    NetPlay play;
};

PWindow* OpenDraft(PControl* parent)
{
    return new PWindow(parent, "MenuBuildingEx", PVector2::ZERO, nullptr);
}

class MenuNewTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        *GetOptions() = GameOptions();
        GetScreenLinks() = ScreenLinks();
        std::vector<std::string> keys = {"Player",
                                         "SessionLost",
                                         "CannotCreateServer",
                                         "CannotConnectToServer",
                                         "NoServerAvailable",
                                         "NoServerOnNetwork"};
        for (int i = 1; i <= NAME_KEY_COUNT; ++i)
        {
            char key[16];
            std::snprintf(key, sizeof key, "Name%2.2d", i);
            keys.push_back(key);
        }
        UseKeyLanguage(keys);
        Image("message_box/tlo_msg_01.png", 524, 230);
        Image("message_box/tlo_msg_02.png", 524, 230);
        archive->Put("lua/MessageBox.lua",
                     "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                     "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n");
        std::string script;
        for (const char* text : {"GameType", "Expansion", "ServerIPLabel", "Type1", "Type2",
                                 "Type3", "Type4", "Type5", "ServerIPBk"})
        {
            script += std::string("AddStaticText('MenuNew', '") + text + "', 10, 10, 200, 30)\n";
        }
        for (const char* edit : {"Name1", "Name2", "Name3", "Name4", "Name5", "ServerIP", "Chat"})
        {
            script += std::string("AddEdit('MenuNew', '") + edit + "', 10, 40, 300, 70)\n";
        }
        for (const char* button :
             {"GameTypeArrow", "ExpansionArrow", "PlayerArrow1", "PlayerArrow2", "PlayerArrow3",
              "PlayerArrow4", "PlayerArrow5", "ServerIPArrow", "ChatButton", "Start", "Back"})
        {
            script += std::string("AddButton('MenuNew', '") + button +
                      "', 402, 600, 'b.png', '', '', '', '')\n";
        }
        // The chat's lines get a box of their own size.
        script += "AddStaticText('MenuNew', 'Dump', 600, 100, 900, 400)\n";
        archive->Put("lua/MenuNew.lua", script);
        menuScript = script;
    }

    void TearDown() override
    {
        GetScreenLinks() = ScreenLinks();
        MenuMain::SetScreen("GameNew", nullptr);
        *GetOptions() = GameOptions();
        MenuFixture::TearDown();
    }

    // The action of a control of the screen, as the control posts it.
    static int Press(PControl* screen, const char* source, uint32_t id = AE_ACTION_PERFORMED)
    {
        PActionEvent event(id, nullptr, 0);
        event.SetSrcName(source);
        PControl* const root = screen->GetParent();
        const int done = screen->ActionPerformed(&event);
        Settle(root);
        return done;
    }

    static PControl* Control(PControl* screen, const char* name)
    {
        PControl* const control = screen->GetDescendant(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    static std::string Text(PControl* screen, const char* name)
    {
        return Control(screen, name)->GetText().Str();
    }

    // Types the letters into the box as the window system reports them.
    static void Type(PControl* screen, const char* name, const std::u32string& letters)
    {
        PControl* const box = Control(screen, name);
        for (const char32_t typed : letters)
        {
            PKeyEvent click(KE_KEY_CLICKED, PInput::KEY_NONE, 0, 0, typed);
            box->KeyClicked(&click);
        }
    }

    static bool Shown(PControl* screen, const char* name)
    {
        return Control(screen, name)->IsVisible() != 0;
    }

    static bool Enabled(PControl* screen, const char* name)
    {
        return (Control(screen, name)->GetState() & PCS_DISABLED) == 0;
    }

    static std::vector<int32_t> Types(const SeatTable& seats)
    {
        std::vector<int32_t> types;
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            types.push_back(seats[seat].GetSeatType());
        }
        return types;
    }

    // The message box of that name over the application's root, or null.
    PControl* Box(const char* name) { return app.GetWindowMgr()->GetDescendant(name); }

    MenuNew* OpenLobby(PControl* parent, Peer& peer)
    {
        auto* const screen = new MenuNew(parent, peer.play, peer.doc);
        screen->UpdateState();
        return screen;
    }

    // Pumps both sessions and runs a frame of both roots until done holds; done(). Each frame
    // refreshes the lobbies unless refresh is off.
    bool RunUntil(const std::function<bool()>& done, int milliseconds = 8000, bool refresh = true)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            host.session.Pump();
            guest.session.Pump();
            for (PControl* const parent :
                 {static_cast<PControl*>(root.get()), static_cast<PControl*>(guestRoot.get())})
            {
                parent->OnLoop(40.0f);
                PControl* const lobby = parent->GetDescendant(MenuNew::NAME);
                if (refresh && lobby != nullptr)
                {
                    lobby->UpdateState();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // The host's lobby, hosted on the first port of this program's own search span: the guest's
    // typed address is searched there and at the next ports, where no other process hosts. The
    // edition is chosen before, as a hosted session keeps it.
    MenuNew* HostLobby(int edition = MenuNew::EditionStandardChoice)
    {
        MenuNew* const screen = OpenLobby(root.get(), host);
        Press(screen, "GameTypeArrow");
        for (int i = 0; i < edition; ++i)
        {
            Press(screen, "ExpansionArrow");
        }
        host.session.SetHostPort(dplay8::SearchPortBase());
        Press(screen, "Start");
        screen->UpdateState();
        return screen;
    }

    // The joining player's lobby in join mode, the address typed (empty: the local network).
    MenuNew* GuestLobby(const std::string& address)
    {
        MenuNew* const screen = OpenLobby(guestRoot.get(), guest);
        Press(screen, "GameTypeArrow");
        Press(screen, "GameTypeArrow");
        Control(screen, "ServerIP")->SetText(address.c_str());
        screen->UpdateState();
        return screen;
    }

    // The joining player's lobby, looking for the host at its port on this computer.
    MenuNew* JoinLobby(const char* name)
    {
        GetOptions()->playerNames[0] = name;
        MenuNew* const screen =
            GuestLobby("127.0.0.1:" + std::to_string(host.session.GetListenPort()));
        Press(screen, "Start");
        return screen;
    }

    // Whether the guest sits in the host's table and sees the host's table, with its own seat
    // there as the local human.
    bool GuestSeated()
    {
        const DPNID id = guest.session.GetLocalPlayerId();
        for (int seat = 0; id != 0 && seat < SeatTable::SEAT_COUNT; ++seat)
        {
            if (static_cast<DPNID>(host.seats[seat].seatId) == id)
            {
                return static_cast<DPNID>(guest.seats[seat].seatId) == id &&
                       guest.seats[seat].GetSeatType() == SeatLocalHuman;
            }
        }
        return false;
    }

    UserFolder user;
    BareApp app;
    Peer host;
    Peer guest;
    std::unique_ptr<PWindowMgr> guestRoot = std::make_unique<PWindowMgr>();

    // The lobby's layout as SetUp made it.
    std::string menuScript;
};

TEST_F(MenuNewTest, TheDefaultSetUpIsALocalHumanAndTwoProfessionalComputers)
{
    MenuNew* const screen = OpenLobby(root.get(), host);
    EXPECT_EQ(Types(host.seats), (std::vector<int32_t>{0, 3, 3, -1, -1}));
    EXPECT_STREQ(host.seats[0].name, "T:Player 1");
    EXPECT_EQ(std::string(host.seats[1].name).rfind("T:Name", 0), 0u);
    EXPECT_STRNE(host.seats[1].name, host.seats[2].name);
    EXPECT_STREQ(host.seats[3].name, "");
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        EXPECT_EQ(host.seats[seat].seatId, seat + 1);
        EXPECT_EQ(host.seats[seat].gameIndex, -1);
    }
    EXPECT_EQ(Text(screen, "Name1"), "T:Player 1");
    EXPECT_EQ(Text(screen, "Type2"), "AI.Professional");
    EXPECT_EQ(Text(screen, "Type4"), "Player.None");
    EXPECT_EQ(Text(screen, "GameType"), "Net.Local");
    EXPECT_EQ(Control(screen, "GameType")->GetToolTipText().Str(), "Net.Local.Tip");
    EXPECT_EQ(Text(screen, "Start"), "Start");
    EXPECT_TRUE(Enabled(screen, "Start"));
    EXPECT_TRUE(Shown(screen, "Expansion"));
    EXPECT_FALSE(Shown(screen, "ServerIP"));
    EXPECT_FALSE(Shown(screen, "ServerIPBk"));
    EXPECT_FALSE(Shown(screen, "Chat"));
    EXPECT_FALSE(Shown(screen, "Dump"));
}

// Every control of the set-up screen, its text, tip, size and state, after each of a row of
// presses through the seats, the editions and the game types, as kept for them.
TEST_F(MenuNewTest, EveryControlFollowsTheSeatsEditionAndGameTypeChosen)
{
    // The computers' names are drawn from the tick count.
    const SeededTicks ticks(9701u);
    MenuNew* const screen = OpenLobby(root.get(), host);
    std::string shown = "== opened\n" + ControlTable(*screen);
    for (const char* press :
         {"PlayerArrow2", "PlayerArrow4", "PlayerArrow4", "PlayerArrow5", "PlayerArrow3",
          "PlayerArrow3", "PlayerArrow3", "PlayerArrow3", "ExpansionArrow", "ExpansionArrow",
          "ExpansionArrow", "PlayerArrow1", "GameTypeArrow", "PlayerArrow4", "GameTypeArrow",
          "ServerIPArrow", "GameTypeArrow"})
    {
        Press(screen, press);
        screen->UpdateState();
        shown += std::string("== ") + press + "\n" + ControlTable(*screen);
    }
    ExpectStoredText("menu_new_presses", shown);
}

TEST_F(MenuNewTest, AStoredNameIsTheLocalHumansNameAndTheAddressIsTheStoredOne)
{
    GetOptions()->playerNames[0] = "Ana";
    GetOptions()->serverAddress = "10.0.0.7";
    MenuNew* const screen = OpenLobby(root.get(), host);
    EXPECT_STREQ(host.seats[0].name, "Ana");
    EXPECT_EQ(Text(screen, "ServerIP"), "10.0.0.7");
}

TEST_F(MenuNewTest, ASeatArrowCyclesFreeHumanTheThreeComputersAndFreeAgain)
{
    GetOptions()->playerNames[3] = "Dora";
    MenuNew* const screen = OpenLobby(root.get(), host);
    const struct
    {
        int32_t type;
        const char* name; // null: a default computer name
    } steps[] = {{SeatLocalHuman, "Dora"}, {SeatAiBeginner, nullptr},
                 {SeatAiAmateur, nullptr}, {SeatAiProfessional, nullptr},
                 {SeatFree, ""},           {SeatLocalHuman, "Dora"}};
    for (const auto& step : steps)
    {
        EXPECT_EQ(Press(screen, "PlayerArrow4"), 1);
        EXPECT_EQ(host.seats[3].GetSeatType(), step.type);
        if (step.name != nullptr)
        {
            EXPECT_STREQ(host.seats[3].name, step.name) << step.type;
        }
        else
        {
            EXPECT_EQ(std::string(host.seats[3].name).rfind("T:Name", 0), 0u) << step.type;
        }
    }
    EXPECT_EQ(screen->GetFocus(), screen->GetDescendant("Name4"));
    // A human without a stored name is "Player" and the seat's number.
    Press(screen, "PlayerArrow5");
    EXPECT_STREQ(host.seats[4].name, "T:Player 5");
}

TEST_F(MenuNewTest, TheGameTypeCyclesThroughHostAndJoinBackToLocal)
{
    MenuNew* const screen = OpenLobby(root.get(), host);
    Press(screen, "GameTypeArrow");
    screen->UpdateState();
    EXPECT_EQ(screen->GetGameType(), MenuNew::GameHost);
    EXPECT_EQ(Types(host.seats), (std::vector<int32_t>{0, -1, -1, -1, -1}));
    EXPECT_EQ(screen->GetFocus(), screen->GetDescendant("Name1"));
    EXPECT_EQ(Text(screen, "Type2"), "Player.None") << "the host's free seats say so, as locally";
    EXPECT_TRUE(Enabled(screen, "Start")) << "one seat is enough to host";
    EXPECT_TRUE(Enabled(screen, "PlayerArrow2")) << "computer seats are chosen before hosting";

    host.seats[0].SetSeatType(SeatAiAmateur);
    Press(screen, "GameTypeArrow");
    Control(screen, "ServerIP")->SetText("");
    screen->UpdateState();
    EXPECT_EQ(screen->GetGameType(), MenuNew::GameJoin);
    EXPECT_EQ(host.seats[0].GetSeatType(), SeatLocalHuman);
    EXPECT_FALSE(Shown(screen, "Expansion"));
    EXPECT_FALSE(Shown(screen, "ExpansionArrow"));
    EXPECT_TRUE(Shown(screen, "ServerIP"));
    EXPECT_TRUE(Shown(screen, "ServerIPBk"));
    EXPECT_TRUE(Shown(screen, "ServerIPLabel"));
    EXPECT_EQ(Text(screen, "ServerIPLabel"), "ServerIPLabel");
    EXPECT_EQ(Text(screen, "Type2"), "") << "a joining player's other seats wait for the host's";
    EXPECT_FALSE(Enabled(screen, "ServerIPArrow"));
    EXPECT_EQ(Text(screen, "Start"), "FindHost");
    Type(screen, "ServerIP", U"192.168.1.4");
    screen->UpdateState();
    EXPECT_EQ(Text(screen, "ServerIP"), "192.168.1.4") << "an address is typed into the box";
    EXPECT_EQ(Text(screen, "Start"), "Join");
    EXPECT_FALSE(Enabled(screen, "PlayerArrow2"));
    EXPECT_EQ(Press(screen, "PlayerArrow2"), 1);
    EXPECT_EQ(host.seats[1].GetSeatType(), SeatFree) << "no seat arrows when joining";

    Press(screen, "GameTypeArrow");
    EXPECT_EQ(screen->GetGameType(), MenuNew::GameLocal);
    EXPECT_EQ(Types(host.seats), (std::vector<int32_t>{0, 1, 1, -1, -1}));
    EXPECT_STRNE(host.seats[1].name, host.seats[2].name);
}

TEST_F(MenuNewTest, StartNeedsThreeSeatsInALocalGameAndNamesTheDraft)
{
    MenuNew* const screen = OpenLobby(root.get(), host);
    const struct
    {
        const char* press;
        const char* key;
        bool enabled;
    } steps[] = {{"PlayerArrow3", "Start", false}, // the third seat is freed
                 {"PlayerArrow3", "Start", true},  // a human again
                 {"ExpansionArrow", "Choose", true},
                 {"ExpansionArrow", "Start", true},
                 {"ExpansionArrow", "Start", true}};
    for (const auto& step : steps)
    {
        Press(screen, step.press);
        screen->UpdateState();
        EXPECT_EQ(Text(screen, "Start"), step.key) << step.press;
        EXPECT_EQ(Enabled(screen, "Start"), step.enabled) << step.press;
        EXPECT_EQ(Control(screen, "Start")->GetToolTipText().Str(), std::string(step.key) + ".Tip");
    }
    EXPECT_EQ(screen->GetEditionChoice(), MenuNew::EditionStandardChoice);
}

TEST_F(MenuNewTest, ATypedNameBecomesTheSeatsName)
{
    MenuNew* const screen = OpenLobby(root.get(), host);
    Control(screen, "Name1")->SetText("Bruno");
    EXPECT_EQ(Press(screen, "Name1", AE_TEXT_CHANGED), 1);
    EXPECT_STREQ(host.seats[0].name, "Bruno");
    EXPECT_EQ(Press(screen, "Chat", AE_TEXT_CHANGED), 0);
    EXPECT_EQ(Press(screen, "Nothing"), 0);
}

// A box that takes typing holds the whole name (a key adds to it); once the boxes are locked a
// name too long for its box is shown fitted to it, cut keeping its end, and the seat keeps the
// whole name.
TEST_F(MenuNewTest, ALockedNameBoxShowsALongNameFittedAndTheSeatKeepsItWhole)
{
    const std::string name = std::string(80, 'N') + " 7";
    MenuNew* const local = OpenLobby(root.get(), host);
    host.seats[0].name = name.c_str();
    local->UpdateState();
    EXPECT_EQ(Text(local, "Name1"), name);
    delete local;

    MenuNew* const hosted = HostLobby();
    PControl* const box = Control(hosted, "Name1");
    ASSERT_TRUE(box->GetState() & PCS_READONLY);
    host.seats[0].name = name.c_str();
    hosted->UpdateState();
    const std::string shown = Text(hosted, "Name1");
    EXPECT_NE(shown.find(screens::ELLIPSIS), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), " 7") << shown;
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    fonts.SetFont(box->GetFontDesc());
    EXPECT_LE(screens::TextWidth(fonts, shown.c_str()),
              box->GetRect().GetWidth() - box->GetTextOffset().x - PEdit::FIT_MARGIN)
        << shown;
    EXPECT_STREQ(host.seats[0].name, name.c_str());
}

// Locking the name boxes for a search fits a long name to its box at once, and unlocking them when
// the search fails shows the whole name at once: a key typed before the next refresh edits the
// whole name, not the cut one.
TEST_F(MenuNewTest, LockingOrUnlockingTheNameBoxesRefitsTheNamesAtOnce)
{
    dplay8test::SetSearchTargets({"192.0.2.1"});
    const std::string name = std::string(80, 'N') + " 7";
    GetOptions()->playerNames[0] = name.c_str();
    // Name boxes in a size that a long name is fitted below, as the game's own are.
    archive->Put("lua/MenuNew.lua",
                 menuScript + "SetFont('MenuNew', 'Name1', 'Tahoma', " +
                     std::to_string(MenuNew::NAME_MIN_FONT_SIZE + 2) + ", 0, nil)\n");
    MenuNew* const screen = OpenLobby(guestRoot.get(), guest);
    Press(screen, "GameTypeArrow");
    Press(screen, "GameTypeArrow");
    Control(screen, "ServerIP")->SetText("127.0.0.1:9");
    screen->UpdateState();
    ASSERT_EQ(Text(screen, "Name1"), name);
    const uint32_t typingSize = Control(screen, "Name1")->GetFontDesc().size;

    Press(screen, "Start");
    ASSERT_TRUE(Control(screen, "Name1")->GetState() & PCS_READONLY);
    EXPECT_NE(Text(screen, "Name1").find(screens::ELLIPSIS), std::string::npos)
        << "locked: " << Text(screen, "Name1");
    EXPECT_LT(Control(screen, "Name1")->GetFontDesc().size, typingSize)
        << "the long name is fitted smaller";
    // Refreshed while the search runs, then no more till it has failed.
    screen->UpdateState();
    ASSERT_TRUE(RunUntil([&] { return Box("NoServerAvailable") != nullptr; }, 8000, false));
    ASSERT_FALSE(Control(screen, "Name1")->GetState() & PCS_READONLY);
    EXPECT_EQ(Text(screen, "Name1"), name) << "unlocked";
    EXPECT_EQ(Control(screen, "Name1")->GetFontDesc().size, typingSize)
        << "unlocked, the name is typed in the box's own size again";
    delete Box("NoServerAvailable");
    delete screen;
    dplay8test::SetSearchTargets({});
}

TEST_F(MenuNewTest, StartingALocalGameSeatsEveryTakenSeatOnceInAShuffledOrder)
{
    std::set<int> firstSeats;
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        const SeededTicks ticks(seed);
        MenuNew* const screen = OpenLobby(root.get(), host);
        Press(screen, "PlayerArrow3"); // seat 3 free
        Press(screen, "PlayerArrow4"); // seat 4 a human
        Press(screen, "PlayerArrow5");
        Press(screen, "PlayerArrow5"); // seat 5 a beginner
        EXPECT_EQ(screen->CountSeats(), 4);
        host.doc.MainPlayer = 3;
        EXPECT_EQ(screen->StartLocalGame(), 1);
        const Game& game = *host.doc.GetGame();
        ASSERT_EQ(game.playerCount, 4);
        EXPECT_EQ(host.seats[2].gameIndex, -1);
        std::set<int32_t> indexes;
        for (int seat : {0, 1, 3, 4})
        {
            const Player& record = host.seats[seat];
            indexes.insert(record.gameIndex);
            const Player* const player = game.GetPlayer(record.gameIndex);
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(player->seatId, seat + 1);
            EXPECT_STREQ(player->name, record.name);
            EXPECT_EQ(player->GetSeatType(), record.GetSeatType());
        }
        EXPECT_EQ(indexes, (std::set<int32_t>{0, 1, 2, 3}));
        const int firstHuman = std::min(host.seats[0].gameIndex, host.seats[3].gameIndex);
        EXPECT_EQ(host.doc.MainPlayer, firstHuman);
        firstSeats.insert(game.GetPlayer(0)->seatId);
        delete screen;
    }
    EXPECT_GT(firstSeats.size(), 1u) << "the first player is not always the first seat";
}

TEST_F(MenuNewTest, StartOpensTheBoardOrTheDraftAndKeepsTheHumansNames)
{
    GetScreenLinks().board2D = StandInBoard2D;
    GetScreenLinks().buildingDraft = OpenDraft;
    for (const int edition :
         {MenuNew::EditionStandardChoice, MenuNew::EditionDraft, MenuNew::EditionRandom})
    {
        SCOPED_TRACE(edition);
        MenuNew* const screen = OpenLobby(root.get(), host);
        for (int i = 0; i < edition; ++i)
        {
            Press(screen, "ExpansionArrow");
        }
        Control(screen, "Name1")->SetText("Ines");
        Press(screen, "Name1", AE_TEXT_CHANGED);
        EXPECT_EQ(Press(screen, "Start"), 1);
        const Game& game = *host.doc.GetGame();
        EXPECT_EQ(game.playerCount, 3);
        if (edition == MenuNew::EditionDraft)
        {
            EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuBuildingEx"}));
            EXPECT_EQ(game.draftLayout, 1);
            EXPECT_EQ(game.started, 0);
        }
        else
        {
            EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
            EXPECT_EQ(game.started, 1);
            EXPECT_EQ(game.edition,
                      edition == MenuNew::EditionRandom ? EditionExpansion : EditionStandard);
        }
        EXPECT_STREQ(GetOptions()->playerNames[0], "Ines");
        EXPECT_STREQ(GetOptions()->playerNames[1], "") << "computer names are not kept";
        delete root->GetDescendants()[0];
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(user / Doc::HIGH_SCORE_FILE));
}

TEST_F(MenuNewTest, NamesThatCannotBeWrittenAreToldOverTheNextScreenOrTheLobby)
{
    // A folder where the file belongs: nothing can write the file there, not even the superuser.
    std::filesystem::create_directories(user / Doc::HIGH_SCORE_FILE);
    GetScreenLinks().board2D = StandInBoard2D;
    PWindowMgr& top = *app.GetWindowMgr();
    const struct
    {
        const char* what;
        int gameTypePresses;
        std::vector<std::string> windows;
    } cases[] = {
        {"a local game starts", 0, {BOARD_2D_NAME, MenuNew::SAVE_FAILED_KEY}},
        {"a game is hosted", 1, {MenuNew::NAME, MenuNew::SAVE_FAILED_KEY}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MenuNew* const screen = OpenLobby(&top, host);
        for (int i = 0; i < c.gameTypePresses; ++i)
        {
            Press(screen, "GameTypeArrow");
        }
        host.session.SetHostPort(dplay8::SearchPortBase());
        Control(screen, "Name1")->SetText("Ines");
        Press(screen, "Name1", AE_TEXT_CHANGED);
        EXPECT_EQ(Press(screen, "Start"), 1);
        EXPECT_EQ(WindowNames(top), c.windows);
        PControl* const note = Box(MenuNew::SAVE_FAILED_KEY);
        ASSERT_NE(note, nullptr);
        EXPECT_STREQ(note->GetDescendant("Text")->GetText(), PString(MenuNew::SAVE_FAILED_KEY));
        while (top.GetDescendantCount() > 0)
        {
            delete top.GetDescendants()[0];
        }
        host.play.CloseNetwork();
    }
    // The names stay in the options, and the next save that succeeds writes them.
    std::filesystem::remove(user / Doc::HIGH_SCORE_FILE);
    ASSERT_EQ(host.doc.SaveHighScores(), 1);
    *GetOptions() = GameOptions();
    HighScoreTable written;
    ASSERT_EQ(written.Load((user / Doc::HIGH_SCORE_FILE).c_str()), HighScoresRead);
    EXPECT_STREQ(GetOptions()->playerNames[0], "Ines");
}

TEST_F(MenuNewTest, BackReturnsToTheMainMenuAndRegistrationGivesTheMenuItsButton)
{
    MenuNew* const screen = OpenLobby(root.get(), host);
    EXPECT_EQ(Press(screen, "Back"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{"MenuMain"}));
    RegisterNewGameScreen();
    EXPECT_NE(MenuMain::GetScreen("GameNew"), nullptr);
    EXPECT_EQ(GetScreenLinks().newGame, MenuMain::GetScreen("GameNew"));
    // Without an application there is no lobby to open.
    EXPECT_EQ(GetScreenLinks().newGame(root.get()), nullptr);
}

// The box's height and the font's line height are both in screen units, at every display size.
TEST_F(MenuNewTest, TheChatShowsItsNewestLinesAsManyAsItsBoxHolds)
{
    MenuNew* const screen = OpenLobby(root.get(), host);
    for (int i = 0; i < 40; ++i)
    {
        host.doc.AddChatLine(("line " + std::to_string(i)).c_str());
    }
    for (const uint32_t width : {1024u, 800u})
    {
        SCOPED_TRACE(width);
        rs->UseDisplay(width, width * 3 / 4);
        screen->UpdateState();
        PControl* const dump = Control(screen, "Dump");
        PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
        fonts->SetFont(dump->GetFontDesc());
        const int room =
            static_cast<int>(dump->GetRect().GetHeight()) / static_cast<int>(fonts->GetHeight());
        ASSERT_GT(room, 1);
        ASSERT_LT(room, MenuNew::CHAT_LINES) << "the box must hold fewer lines than the chat keeps";
        std::string expected;
        for (int i = 40 - room; i < 40; ++i)
        {
            expected += "line " + std::to_string(i) + "\n";
        }
        EXPECT_EQ(Text(screen, "Dump"), expected);
    }
}

TEST_F(MenuNewTest, TheLobbyExchangesSeatsAndChatAndTheGuestFollowsTheHostIntoTheGame)
{
    GetScreenLinks().board2D = StandInBoard2D;
    MenuNew* const hostScreen = HostLobby();
    ASSERT_EQ(host.session.IsHost(), 1);
    EXPECT_TRUE(Control(hostScreen, "Name1")->GetState() & PCS_READONLY);
    EXPECT_FALSE(Enabled(hostScreen, "Start")) << "two seats short of a game";
    EXPECT_FALSE(Enabled(hostScreen, "PlayerArrow2"));
    Press(hostScreen, "PlayerArrow2");
    EXPECT_EQ(host.seats[1].GetSeatType(), SeatFree) << "seats are fixed once hosted";

    MenuNew* const guestScreen = JoinLobby("Gus");
    ASSERT_TRUE(RunUntil([&] { return GuestSeated(); }));
    EXPECT_EQ(host.seats[1].GetSeatType(), SeatRemoteHuman);
    EXPECT_STREQ(host.seats[1].name, "Gus");
    EXPECT_EQ(guest.seats[0].GetSeatType(), SeatRemoteHuman) << "the host's human";
    EXPECT_STREQ(guest.seats[0].name, "T:Player 1");
    EXPECT_TRUE(guestScreen->IsJoining());
    EXPECT_TRUE(Shown(guestScreen, "Chat"));
    EXPECT_TRUE(Control(guestScreen, "ServerIP")->GetState() & PCS_READONLY);
    EXPECT_FALSE(Enabled(guestScreen, "Start"));

    // A chat line goes both ways, each side adding its own line itself.
    Control(guestScreen, "Chat")->SetText("hello");
    PKeyEvent enter(KE_KEY_PRESSED, PInput::KEY_RETURN, 0, 0);
    guestScreen->KeyPressed(&enter);
    EXPECT_EQ(Text(guestScreen, "Chat"), "");
    ASSERT_TRUE(RunUntil([&] { return host.doc.ChatLines.GetCount() == 1; }));
    EXPECT_STREQ(*host.doc.ChatLines.GetHead(), "Gus: hello");
    EXPECT_EQ(Text(hostScreen, "Dump"), "Gus: hello\n");
    Control(hostScreen, "Chat")->SetText("hi");
    PKeyEvent numpadEnter(KE_KEY_PRESSED, PInput::KEY_NUMPAD_ENTER, 0, 0);
    hostScreen->KeyPressed(&numpadEnter);
    ASSERT_TRUE(RunUntil([&] { return guest.doc.ChatLines.GetCount() == 2; }));
    EXPECT_STREQ(*guest.doc.ChatLines.GetTail(), "T:Player 1: hi");
    // "Send" sends the typed line as Enter does.
    Control(guestScreen, "Chat")->SetText("bye");
    EXPECT_EQ(Press(guestScreen, "ChatButton"), 1);
    EXPECT_EQ(guestScreen->GetFocus(), guestScreen->GetDescendant("Chat"));
    ASSERT_TRUE(RunUntil([&] { return host.doc.ChatLines.GetCount() == 3; }));
    EXPECT_STREQ(*host.doc.ChatLines.GetTail(), "Gus: bye");

    // A computer seat fills the table; the host starts and the guest follows onto its board.
    host.seats[2].SetSeatType(SeatAiBeginner);
    host.seats[2].name = "Cal";
    hostScreen->UpdateState();
    ASSERT_TRUE(Enabled(hostScreen, "Start"));
    EXPECT_EQ(Press(hostScreen, "Start"), 1);
    EXPECT_EQ(RootWindows(), (std::vector<std::string>{BOARD_2D_NAME}));
    ASSERT_TRUE(RunUntil([&] { return guestRoot->GetDescendant(BOARD_2D_NAME) != nullptr; }));
    EXPECT_EQ(guestRoot->GetDescendant(MenuNew::NAME), nullptr);
    const Game& game = *guest.doc.GetGame();
    EXPECT_EQ(game.started, 1);
    ASSERT_EQ(game.playerCount, 3);
    const int32_t mine = guest.seats[1].gameIndex;
    EXPECT_EQ(guest.doc.MainPlayer, mine);
    for (int32_t i = 0; i < game.playerCount; ++i)
    {
        EXPECT_EQ(game.GetPlayer(i)->GetSeatType(), i == mine ? SeatLocalHuman : SeatRemoteHuman)
            << i;
    }
    EXPECT_EQ(host.doc.GetGame()->GetPlayer(mine)->GetSeatType(), SeatRemoteHuman);
}

// One player hosts a game in one program and joins it from another: both give the game the
// session's identity, whether it opens on the board or with the draft, so the results that each
// enters into the player's one file stand there once. The next such game has an identity of its
// own, and its results, alike to the first game's, stand beside them.
TEST_F(MenuNewTest, TheHostAndTheGuestGiveTheGameOneIdentityAndItsResultsStandInTheFileOnce)
{
    GetScreenLinks().board2D = StandInBoard2D;
    GetScreenLinks().buildingDraft = OpenDraft;
    GameIdentity previous;
    size_t games = 0;
    for (const int edition : {MenuNew::EditionStandardChoice, MenuNew::EditionDraft})
    {
        SCOPED_TRACE(edition);
        MenuNew* const hostScreen = HostLobby(edition);
        JoinLobby("Gus");
        ASSERT_TRUE(RunUntil([&] { return GuestSeated(); }));
        host.seats[2].SetSeatType(SeatAiBeginner);
        host.seats[2].name = "Cal";
        hostScreen->UpdateState();
        ASSERT_EQ(Press(hostScreen, "Start"), 1);
        const char* const next =
            edition == MenuNew::EditionDraft ? "MenuBuildingEx" : BOARD_2D_NAME;
        ASSERT_TRUE(RunUntil([&] { return guestRoot->GetDescendant(next) != nullptr; }));
        Game& hosted = *host.doc.GetGame();
        Game& joined = *guest.doc.GetGame();
        EXPECT_TRUE(hosted.identity.IsKnown());
        EXPECT_EQ(joined.identity, hosted.identity);
        EXPECT_FALSE(hosted.identity == previous);
        previous = hosted.identity;

        // The game ends alike on both computers, and each program enters and saves its results.
        for (Game* const game : {&hosted, &joined})
        {
            for (int32_t seat = 0; seat < game->playerCount; ++seat)
            {
                Player& player = *game->GetPlayer(seat);
                player.totalVP = 40 - seat;
                player.place = seat + 1;
            }
        }
        host.doc.HighScores.InsertGame(hosted);
        ASSERT_EQ(host.doc.SaveHighScores(), 1);
        guest.doc.HighScores.InsertGame(joined);
        ASSERT_EQ(guest.doc.SaveHighScores(), 1);
        ++games;
        HighScoreTable read;
        ASSERT_EQ(read.Load((user / Doc::HIGH_SCORE_FILE).c_str()), HighScoresRead);
        std::vector<std::string> expected;
        for (int32_t seat = 0; seat < hosted.playerCount; ++seat)
        {
            expected.insert(expected.end(), games, std::string(hosted.GetPlayer(seat)->name));
        }
        std::vector<std::string> listed;
        for (int i = 0; read.GetEntryName(i, hosted.playerCount, hosted.edition) != nullptr; ++i)
        {
            listed.emplace_back(read.GetEntryName(i, hosted.playerCount, hosted.edition));
        }
        // The seats are shuffled afresh for each game.
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);

        host.play.CloseNetwork();
        guest.play.CloseNetwork();
        delete root->GetDescendants()[0];
        delete guestRoot->GetDescendants()[0];
    }
}

// A German host with a computer seat and a Russian guest: each lobby shows every name in the
// letters of its own language, and the guest shows the host's computer as a computer, which it
// does not play.
TEST_F(MenuNewTest, AGuestShowsTheHostsComputersAsComputersAndEveryNameInItsLetters)
{
    host.seats.SetOwnCodePage(NAME_CODE_PAGE_WESTERN);
    guest.seats.SetOwnCodePage(NAME_CODE_PAGE_CYRILLIC);
    MenuNew* const hostScreen = HostLobby();
    host.seats[0].name = "J\xFCrgen";
    host.seats[2].SetSeatType(SeatAiAmateur);
    host.seats[2].name = "Cal";
    MenuNew* const guestScreen = JoinLobby("\xC8\xE3\xF0\xEE\xEA 1");
    ASSERT_TRUE(RunUntil([&] { return GuestSeated(); }));
    EXPECT_EQ(Text(hostScreen, "Name2"), "Igrok 1");
    EXPECT_EQ(Text(hostScreen, "Type2"), "Player.Remote");
    EXPECT_EQ(Text(hostScreen, "Type3"), "AI.Amateur");
    EXPECT_EQ(Text(guestScreen, "Name1"), "Juergen");
    EXPECT_EQ(Text(guestScreen, "Type1"), "Player.Remote");
    EXPECT_EQ(Text(guestScreen, "Name2"), "\xC8\xE3\xF0\xEE\xEA 1");
    EXPECT_EQ(Text(guestScreen, "Type2"), "Player.Human");
    EXPECT_EQ(Text(guestScreen, "Name3"), "Cal");
    EXPECT_EQ(Text(guestScreen, "Type3"), "AI.Amateur");
    EXPECT_EQ(guest.seats[2].GetSeatType(), SeatRemoteHuman) << "the host plays its computer";
}

TEST_F(MenuNewTest, AGuestThatHostsNoneIsToldSoAndMayTryAgain)
{
    // An address where nothing listens, and no address: a search of a network where nothing
    // answers (an address reserved for documentation).
    dplay8test::SetSearchTargets({"192.0.2.1"});
    const struct
    {
        const char* address;
        const char* message;
    } cases[] = {{"127.0.0.1:9", "NoServerAvailable"}, {"", "NoServerOnNetwork"}};
    for (const auto& c : cases)
    {
        // Named apart: a lambda may not capture a structured binding in every compiler we build
        // with.
        const char* const address = c.address;
        const char* const message = c.message;
        SCOPED_TRACE(address);
        MenuNew* const screen = GuestLobby(address);
        Press(screen, "Start");
        ASSERT_TRUE(RunUntil([&] { return Box(message) != nullptr; }));
        EXPECT_EQ(guest.session.IsActive(), 0);
        EXPECT_EQ(guest.session.IsEnumPending(), 0);
        EXPECT_EQ(guest.play.status.noHostFound, 0);
        EXPECT_FALSE(screen->IsJoining());
        screen->UpdateState();
        EXPECT_TRUE(Enabled(screen, "Start"));
        EXPECT_FALSE(Control(screen, "Name1")->GetState() & PCS_READONLY);
        EXPECT_STREQ(GetOptions()->serverAddress, address);
        delete Box(message);
        delete screen;
    }
    dplay8test::SetSearchTargets({});
}

// The box that names a game found is no address to edit: it takes no keys.
TEST_F(MenuNewTest, AGuestWithNoAddressFindsTheGamesOnThisComputerAndJoinsTheChosenOne)
{
    // A name of its own: games of other programs running beside this one may be found too.
    const std::string hostName = "Host" + std::to_string(getpid());
    GetOptions()->playerNames[0] = hostName.c_str();
    HostLobby();
    // Another game beside it, so that the choice has somewhere to step.
    Peer other;
    other.session.SetHostPort(dplay8::SearchPortBase() + 1);
    ASSERT_NE(other.session.Host(("Other" + std::to_string(getpid())).c_str(), 1), 0);
    GetOptions()->playerNames[0] = "Gus";
    MenuNew* const screen = GuestLobby("");
    EXPECT_EQ(Text(screen, "Start"), "FindHost");
    Press(screen, "Start");
    EXPECT_EQ(guest.session.IsEnumPending(), 1);
    // Not refreshed: the box takes no keys from the moment it shows a game found.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            other.session.Pump();
            // The frame after the search's end takes its last answers.
            return guest.session.IsEnumPending() == 0 && !screen->GetLobby().IsSearching();
        },
        8000, false));
    EXPECT_EQ(Box("NoServerOnNetwork"), nullptr);
    const std::string game = Text(screen, "ServerIP");
    Type(screen, "ServerIP", U"9");
    EXPECT_EQ(Text(screen, "ServerIP"), game) << "a game found is no address to edit";
    screen->UpdateState();
    Type(screen, "ServerIP", U"9");
    EXPECT_EQ(Text(screen, "ServerIP"), game) << "refreshed";
    EXPECT_FALSE(screen->IsJoining()) << "with no address typed the player chooses the game";
    EXPECT_GE(screen->GetHostNameCount(), 2);
    screen->UpdateState();
    EXPECT_EQ(Text(screen, "Start"), "Join");
    // The state dump names the game the box shows, by its place among those found, all the way
    // round the list.
    const int found = screen->GetHostNameCount();
    for (int chosen = 0; chosen <= found; ++chosen)
    {
        EXPECT_EQ(FormatFoundGames(screen->GetLobby()),
                  "lobby.searching=0\nlobby.foundCount=" + std::to_string(found) +
                      "\nlobby.foundIndex=" + std::to_string(chosen % found) +
                      "\nlobby.found=" + Text(screen, "ServerIP") + "\n");
        Press(screen, "ServerIPArrow");
    }
    for (int i = 0; i < found && Text(screen, "ServerIP") != hostName; ++i)
    {
        Press(screen, "ServerIPArrow");
    }
    ASSERT_EQ(Text(screen, "ServerIP"), hostName);
    Press(screen, "Start");
    ASSERT_TRUE(RunUntil([&] { return GuestSeated(); }));
    EXPECT_STREQ(host.seats[1].name, "Gus");
}

// Another program holds the player's file for the whole of the lock's wait when the search
// begins: the names cannot be saved and the player is told so, and the search still has its
// whole time after the wait and lists the open game.
TEST_F(MenuNewTest, AGuestSearchingWhileAnotherProgramHoldsThePlayersFileFindsTheOpenGame)
{
    const std::string hostName = "Host" + std::to_string(getpid());
    GetOptions()->playerNames[0] = hostName.c_str();
    HostLobby();
    const crt::FileLock otherProgram((user / Doc::HIGH_SCORE_FILE).c_str(),
                                     HighScoreTable::LOCK_WAIT);
    ASSERT_EQ(otherProgram.GetState(), crt::FileLock::Held);
    GetOptions()->playerNames[0] = "Gus";
    MenuNew* const screen = GuestLobby("");
    Press(screen, "Start");
    EXPECT_NE(Box(MenuNew::SAVE_FAILED_KEY), nullptr);
    ASSERT_TRUE(RunUntil(
        [&] { return guest.session.IsEnumPending() == 0 && !screen->GetLobby().IsSearching(); }));
    EXPECT_EQ(Box("NoServerOnNetwork"), nullptr);
    const std::vector<CString>& found = screen->GetLobby().GetHostNames();
    EXPECT_TRUE(std::find(found.begin(), found.end(), CString(hostName.c_str())) != found.end())
        << "not among the " << found.size() << " games found";
}

TEST_F(MenuNewTest, AGuestTheHostRefusesCannotConnect)
{
    MenuNew* const hostScreen = OpenLobby(root.get(), host);
    Press(hostScreen, "GameTypeArrow");
    for (int seat = 1; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        host.seats[seat].SetSeatType(SeatAiBeginner);
    }
    host.session.SetHostPort(dplay8::SearchPortBase());
    Press(hostScreen, "Start");
    ASSERT_EQ(host.session.IsHost(), 1);
    MenuNew* const guestScreen = JoinLobby("Gus");
    ASSERT_TRUE(RunUntil([&] { return Box("CannotConnectToServer") != nullptr; }));
    EXPECT_EQ(guest.session.IsActive(), 0);
    EXPECT_EQ(guest.play.status.connectFailed, 0);
    EXPECT_FALSE(guestScreen->IsJoining());
    EXPECT_EQ(guestScreen->GetHostNameCount(), 0);
    guestScreen->UpdateState();
    EXPECT_EQ(Text(guestScreen, "ServerIP"),
              "127.0.0.1:" + std::to_string(host.session.GetListenPort()))
        << "the typed address, not the found game's name";
    EXPECT_EQ(Text(guestScreen, "Start"), "Join");
}

TEST_F(MenuNewTest, AGuestWhoseHostLeavesKeepsOnlyItsOwnSeat)
{
    HostLobby();
    MenuNew* const guestScreen = JoinLobby("Gus");
    ASSERT_TRUE(RunUntil([&] { return GuestSeated(); }));
    GetOptions()->serverAddress = "stored.example";
    host.play.CloseNetwork();
    ASSERT_TRUE(RunUntil([&] { return Box("SessionLost") != nullptr; }));
    EXPECT_FALSE(guest.doc.SessionLost);
    EXPECT_EQ(guest.session.IsActive(), 0);
    EXPECT_FALSE(guestScreen->IsJoining());
    EXPECT_EQ(Types(guest.seats), (std::vector<int32_t>{0, -1, -1, -1, -1}));
    EXPECT_STREQ(guest.seats[0].name, "Gus");
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        EXPECT_EQ(guest.seats[seat].seatId, 0);
    }
    EXPECT_EQ(Text(guestScreen, "ServerIP"), "stored.example");
}

TEST_F(MenuNewTest, AChatLineIsSentOnlyWithTextAndASeatOfThisComputer)
{
    MenuNew* const hostScreen = HostLobby();
    MenuNew* const guestScreen = JoinLobby("Gus");
    ASSERT_TRUE(RunUntil([&] { return GuestSeated(); }));
    PKeyEvent enter(KE_KEY_PRESSED, PInput::KEY_RETURN, 0, 0);
    guestScreen->KeyPressed(&enter);
    EXPECT_EQ(guest.doc.ChatLines.GetCount(), 0) << "an empty line";
    // The guest's own seat is gone from its table: nobody here could have written the line.
    guest.seats.FindSeatByNetworkId(guest.session.GetLocalPlayerId())->seatId = 0;
    Control(guestScreen, "Chat")->SetText("ghost");
    guestScreen->KeyPressed(&enter);
    EXPECT_EQ(guest.doc.ChatLines.GetCount(), 0);
    EXPECT_EQ(Text(guestScreen, "Chat"), "ghost");
    // The host without a local human has no sender either.
    host.seats[0].SetSeatType(SeatAiAmateur);
    Control(hostScreen, "Chat")->SetText("ghost");
    hostScreen->KeyPressed(&enter);
    EXPECT_EQ(host.doc.ChatLines.GetCount(), 0);
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(guest.doc.ChatLines.GetCount(), 0) << "nothing was sent";
}
} // namespace
