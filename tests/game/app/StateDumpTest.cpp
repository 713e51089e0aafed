/*
 * Compares the text of a state dump with games built by hand, and checks when that text reaches a
 * file. The formatting tests set up a game, a lobby, edit boxes or a tutorial and look for
 * key=value lines, so a renamed key or a changed order breaks them. The writing test works through
 * the process: an environment variable names the file, a signal asks for a dump, and the next
 * write call answers it once. The request has to be armed before the signal is raised, since an
 * unhandled SIGUSR1 ends the process.
 */
#include "game/app/StateDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Core/PEdit.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "support/FileSizeLimit.h"
#include "tests/support/game/AITestGame.h"
#include "tests/support/game/TutorialFixture.h"

namespace
{
// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// text, so a missing dump fails the comparison instead of stopping the test.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(StateDumpTest, ListsTheGameAndEverySeat)
{
    AITestGame t(3);
    // The seat and the role given here come back in the dump as current=1 and phase=0.
    t.SetTurn(1, RoleSettler);
    Player& seat = *t.Seat(1);
    seat.doubloons = 7;
    seat.goods[GoodSugar] = 2;
    // The seat already holds an unoccupied plantation of this kind from the set-up, so the added
    // one is listed second: 1:0, then 1:1.
    seat.AddPlantation(PlantationIndigo)->occupied = 1;
    // The third argument is the number of colonists: this building is listed as 6:1, and the next
    // one, given without a number, as 9:0.
    t.GiveBuilding(1, SmallMarket, 1);
    t.GiveBuilding(1, Hacienda);
    const std::string dump = FormatStateDump(*t.game, "SelvanBoard");
    // The line break in the searched text closes the value: without it, seats=3 would also be
    // found in seats=30.
    EXPECT_NE(dump.find("screen=SelvanBoard\n"), std::string::npos);
    EXPECT_NE(dump.find("seats=3\n"), std::string::npos);
    EXPECT_NE(dump.find("current=1\n"), std::string::npos);
    EXPECT_NE(dump.find("phase=0\n"), std::string::npos);
    // A seat's lists: the goods by kind, then type:occupied of each plantation and
    // id:colonists of each building, in the seat's order.
    EXPECT_NE(dump.find("seat1.name=Seat 2\n"
                        "seat1.type=3\n"
                        "seat1.doubloons=7\n"
                        "seat1.vpChips=0\n"
                        "seat1.town=0\n"
                        "seat1.goods=0,0,2,0,0\n"
                        "seat1.plantations=1:0,1:1\n"
                        "seat1.buildings=6:1,9:0\n"),
              std::string::npos)
        << dump;
    // Keys count seats from 0 while the default names count from 1, so three seats end at seat2,
    // whose name is Seat 3.
    EXPECT_NE(dump.find("seat2.name="), std::string::npos);
    EXPECT_EQ(dump.find("seat3."), std::string::npos);
    // The lobby and the tutorial are optional arguments. Left out, they must add no line at all,
    // not even an empty one.
    EXPECT_EQ(dump.find("lobby."), std::string::npos);
    EXPECT_EQ(dump.find("tutorial."), std::string::npos);
}

// The whole dump, line by line: a value written under another key, a seat or a list entry left
// out, or a line too many all show.
TEST(StateDumpTest, TheWholeDumpOfAGameInPlayWithALobby)
{
    AITestGame t(3);
    t.SetTurn(2, RoleBuilder);
    Game& game = *t.game;
    game.started = 1;
    game.gameOver = 0;
    game.round = 6;
    game.governor = 1;
    game.awaitingGoAhead = 1;
    game.vpChipSupply = 57;
    game.colonistSupply = 41;
    // One number for each role, written in array order. The uneven values make a shifted or
    // reversed list visible.
    const int32_t roleCards[ROLE_COUNT] = {3, 0, 1, 0, 2, 0, 1, 0};
    std::copy(std::begin(roleCards), std::end(roleCards), game.roleCards);
    // An entry of -1 keeps its place in the written list, so the position of each slot can still
    // be read from the dump.
    const int32_t offer[OFFER_SLOTS] = {4, 0, -1, 2, 5, -1, 1};
    std::copy(std::begin(offer), std::end(offer), game.plantationOffer);
    for (int32_t seat = 0; seat < 3; ++seat)
    {
        // Takes away what the set-up dealt, such as the first plantation of seat 1, so that the
        // lists below hold only what this test gives.
        t.ClearSeat(seat);
    }
    t.Seat(0)->SetSeatType(SeatLocalHuman);
    t.Seat(0)->doubloons = 3;
    t.Seat(0)->vpChips = 12;
    t.Seat(0)->townColonists = 2;
    t.Seat(0)->goods[GoodCorn] = 4;
    t.Seat(0)->goods[GoodCoffee] = 1;
    // The kinds are given in the order 5, 4, 0 and expected in that order, which shows that the
    // dump does not sort them. The last argument marks a plantation as occupied: 5:1, 4:0, 0:1.
    t.GivePlantation(0, PlantationQuarry, true);
    t.GivePlantation(0, PlantationCoffee);
    t.GivePlantation(0, PlantationCorn, true);
    t.GiveBuilding(0, SmallMarket, 1);
    t.GiveBuilding(0, Residence);
    // This seat gets no plantation and no building: both keys must still be written, with nothing
    // after the equals sign.
    t.Seat(1)->SetSeatType(SeatRemoteHuman);
    t.Seat(1)->doubloons = 9;
    t.Seat(1)->goods[GoodIndigo] = 3;
    t.Seat(2)->SetSeatType(SeatAiBeginner);
    t.Seat(2)->vpChips = 1;
    t.GivePlantation(2, PlantationTobacco, true);
    SeatTable lobby;
    // All five kinds differ, so two exchanged lobby seats would show. The -1 has to come out as a
    // signed number.
    const int lobbyKinds[SeatTable::SEAT_COUNT] = {0, 4, 1, -1, 3};
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        lobby[seat].SetSeatType(lobbyKinds[seat]);
    }
    // Equality, not a search: the game comes first, then the seats, then the lobby, and no
    // tutorial lines follow because none was passed.
    EXPECT_EQ(FormatStateDump(game, "SelvanBoard", &lobby), "screen=SelvanBoard\n"
                                                            "started=1\n"
                                                            "gameOver=0\n"
                                                            "round=6\n"
                                                            "phase=2\n"
                                                            "governor=1\n"
                                                            "current=2\n"
                                                            "awaitingGoAhead=1\n"
                                                            "vpChipSupply=57\n"
                                                            "colonistSupply=41\n"
                                                            "roleCards=3,0,1,0,2,0,1,0\n"
                                                            "plantationOffer=4,0,-1,2,5,-1,1\n"
                                                            "seats=3\n"
                                                            "seat0.name=Seat 1\n"
                                                            "seat0.type=0\n"
                                                            "seat0.doubloons=3\n"
                                                            "seat0.vpChips=12\n"
                                                            "seat0.town=2\n"
                                                            "seat0.goods=4,0,0,0,1\n"
                                                            "seat0.plantations=5:1,4:0,0:1\n"
                                                            "seat0.buildings=6:1,19:0\n"
                                                            "seat1.name=Seat 2\n"
                                                            "seat1.type=4\n"
                                                            "seat1.doubloons=9\n"
                                                            "seat1.vpChips=0\n"
                                                            "seat1.town=0\n"
                                                            "seat1.goods=0,3,0,0,0\n"
                                                            "seat1.plantations=\n"
                                                            "seat1.buildings=\n"
                                                            "seat2.name=Seat 3\n"
                                                            "seat2.type=1\n"
                                                            "seat2.doubloons=0\n"
                                                            "seat2.vpChips=1\n"
                                                            "seat2.town=0\n"
                                                            "seat2.goods=0,0,0,0,0\n"
                                                            "seat2.plantations=3:1\n"
                                                            "seat2.buildings=\n"
                                                            "lobby.seat0.type=0\n"
                                                            "lobby.seat1.type=4\n"
                                                            "lobby.seat2.type=1\n"
                                                            "lobby.seat3.type=-1\n"
                                                            "lobby.seat4.type=3\n");
}

// The screen name is free text to the formatter, and the lobby is listed although the game itself
// has seats of its own.
TEST(StateDumpTest, ListsTheLobbySeatKindsWhenGiven)
{
    AITestGame t(3);
    SeatTable lobby;
    lobby[0].SetSeatType(0);
    lobby[3].SetSeatType(2);
    lobby[4].SetSeatType(-1);
    const std::string dump = FormatStateDump(*t.game, "MenuNew", &lobby);
    EXPECT_NE(dump.find("lobby.seat0.type=0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("lobby.seat3.type=2\n"), std::string::npos);
    EXPECT_NE(dump.find("lobby.seat4.type=-1\n"), std::string::npos);
}

// What was typed reads back as the letters typed, whatever the code page of the language: the edit
// boxes shown at any depth below the screen (none above it, none hidden), and the newest chat
// line.
TEST(StateDumpTest, ListsTheTypedTextsInUtf8)
{
    AITestGame t(3);
    PControl root(nullptr, "root", PRect(0, 0, 1024, 768));
    PControl* const screen = new PControl(&root, "MenuNew", PRect(0, 0, 1024, 768));
    // A sibling of the screen, not a descendant: the search starts at the control passed in, so
    // this box must not be listed.
    new PEdit(&root, "Outside", PRect(0, 0, 100, 20));
    new PEdit(screen, "Name1", PRect(0, 0, 100, 20));
    PControl* const panel = new PControl(screen, "PanelConsole", PRect(0, 0, 100, 100));
    new PEdit(panel, "Chat", PRect(0, 0, 100, 20));
    (new PEdit(screen, "Hidden", PRect(0, 0, 100, 20)))->Show(0);
    // The box inside this panel is never hidden itself. Only its parent is, which must be enough
    // to leave it out.
    PControl* const hiddenPanel = new PControl(screen, "HiddenPanel", PRect(0, 0, 100, 100));
    new PEdit(hiddenPanel, "Chat", PRect(0, 0, 100, 20));
    hiddenPanel->Show(0);
    // The texts are set as single bytes of a code page. 0xFC is ü in code page 1252 and ь in 1251,
    // so the same bytes read differently below.
    screen->GetDescendant("Name1")->SetText("J\xFCrgen");
    // Looked up from the panel, because a second box named Chat exists under the hidden panel.
    panel->GetDescendant("Chat")->SetText("\xC8\xE3\xF0\xEE\xEA");
    // The key is the path of names below the screen, joined by dots. With no chat line yet,
    // chat.last is still written, with an empty value.
    EXPECT_EQ(FormatTypedTexts(screen, t.doc, 1252),
              "edit.Name1=Jürgen\nedit.PanelConsole.Chat=Èãðîê\nchat.last=\n");
    // Two lines are added, and only the later one may appear as chat.last.
    t.doc.AddChatLine("Host: \xC8\xE3\xF0\xEE\xEA");
    t.doc.AddChatLine("Host: J\xFCrgen \xB9");
    // Starting from the panel shortens the key to edit.Chat, since the path leaves out the control
    // the search begins at. In code page 1251, 0xB9 is the № sign.
    EXPECT_EQ(FormatTypedTexts(panel, t.doc, 1251), "edit.Chat=Игрок\nchat.last=Host: Jьrgen №\n");
    // Without a screen there are no edit lines, but the chat line is still written; 0xB9 now reads
    // as ¹.
    EXPECT_EQ(FormatTypedTexts(nullptr, t.doc, 1252), "chat.last=Host: Jürgen ¹\n");
}

// Adds the dump of the fixture's own tutorial, with no lobby, so each call shows the tutorial's
// state at that moment.
class StateDumpTutorialTest : public TutorialFixture
{
protected:
    std::string Dump()
    {
        return FormatStateDump(*GetDoc()->GetGame(), "SelvanBoard", nullptr, &tutorial);
    }
};

TEST_F(StateDumpTutorialTest, ListsTheRoleTheStepAndWhetherTheNextMessageIsPending)
{
    // Before a start the three keys are present with an empty role and zeros.
    EXPECT_NE(Dump().find("tutorial.role=\ntutorial.step=0\ntutorial.pending=0\n"),
              std::string::npos)
        << Dump();
    ASSERT_EQ(tutorial.Start("Settler"), 1);
    // Two calls after the start bring the dump to step 1, not 2.
    tutorial.NextStep();
    tutorial.NextStep();
    EXPECT_NE(Dump().find("tutorial.role=Settler\ntutorial.step=1\ntutorial.pending=0\n"),
              std::string::npos)
        << Dump();
    PActionEvent card(AE_ACTION_PERFORMED, nullptr, 0);
    card.SetSrcName("RoleSettler");
    // The action on the role card leaves the step at 1 and only sets pending, so the two values
    // must be read together.
    ASSERT_EQ(tutorial.FilterAction(&card), 0);
    EXPECT_NE(Dump().find("tutorial.role=Settler\ntutorial.step=1\ntutorial.pending=1\n"),
              std::string::npos)
        << Dump();
}

TEST(StateDumpTest, WritesTheFileOnlyWhenAskedForAndNamed)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "selvan_state_dump_test.txt";
    // A file left by an earlier, broken-off run would make the first existence check fail.
    std::filesystem::remove(path);
    setenv("SELVAN_STATE_DUMP", path.c_str(), 1);
    // From here on SIGUSR1 is a request for a dump. Raised before this call, its default action
    // would end the test program.
    ArmStateDumpRequest();
    AITestGame t(3);
    int asked = 0;
    const auto more = [&asked]
    {
        ++asked;
        return std::string("pointer=1,2\n");
    };
    // Nothing has been asked for yet, so neither the file nor the further lines may be made.
    WriteRequestedStateDump(*t.game, "MenuMain", nullptr, nullptr, more);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(asked, 0) << "the further lines are made only for a dump";
    // A signal raised by the thread itself is handled before raise returns, so the next write call
    // already sees the request.
    std::raise(SIGUSR1);
    WriteRequestedStateDump(*t.game, "MenuMain", nullptr, nullptr, more);
    EXPECT_EQ(ReadFile(path), FormatStateDump(*t.game, "MenuMain") + "pointer=1,2\n");
    // Removed so that the next comparison can only pass on a newly written file.
    std::filesystem::remove(path);
    std::raise(SIGUSR1);
    WriteRequestedStateDump(*t.game, "MenuMain", nullptr);
    EXPECT_EQ(ReadFile(path), FormatStateDump(*t.game, "MenuMain"));
    // The .part file is the unfinished dump; none may remain after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    // A dump the disk cannot take whole leaves the last one as it was, and no part of itself.
    std::raise(SIGUSR1);
    {
        // The first line, screen=Menu3D with its line break, takes 14 bytes, so a limit of 16 is
        // hit in the second line. The limit ends with this block, before the files are checked.
        const FileSizeLimit full(16);
        WriteRequestedStateDump(*t.game, "Menu3D", nullptr);
    }
    // The failed dump was for Menu3D, so the old text with MenuMain proves that the file was not
    // replaced.
    EXPECT_EQ(ReadFile(path), FormatStateDump(*t.game, "MenuMain"));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    std::filesystem::remove(path);
    // No signal came since the failed attempt, which shows that a request is used up even when its
    // dump could not be written.
    WriteRequestedStateDump(*t.game, "MenuMain", nullptr);
    EXPECT_FALSE(std::filesystem::exists(path)) << "one request writes one dump";
    // The variable and the signal's handling belong to the process, so both are reset for the
    // tests that follow.
    unsetenv("SELVAN_STATE_DUMP");
    std::signal(SIGUSR1, SIG_DFL);
}
