// A player on a computer where a game is hosted finds it without typing an address: "Find games"
// with the address box empty searches the local network, the game appears, and "Join" seats the
// player there; the host (a headless computer of tools/netmatch) then starts the game and the
// program follows onto its board. Other games answer the same search (another host of this test
// runs beside it, and other tests host theirs): the player chooses their own with the arrow. The
// same holds while another copy of the program holds the player's file: the names cannot be
// saved, and the search and the join still succeed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "crt/PFileLock.h"
#include "e2e/ProgramUnderX.h"
#include "support/TestFiles.h"

namespace
{

// lua/MenuNew.lua: a point of the address box (shown only when joining); "Start" finds games and
// joins.
constexpr Point ADDRESS_BOX = {60, 465};
// The arrow beside the address box, which chooses the next game found.
constexpr Point FOUND_GAME_ARROW = {355, 465};
// A point of the face of "Start" (at 90, 524), left of its text, and the tool tip it has when it
// joins the game found.
constexpr Point START_FACE = {110, 546};
constexpr const char* JOIN_TIP = "Join the chosen game";
// lua/MessageBox.lua: "OK" of a note (the message box at 250, 250), and the name of the note
// that the player names could not be saved.
constexpr Point NOTE_OK = {511, 437};
constexpr const char* NAMES_NOT_SAVED = "NamesSaveError";

// A headless host. The player's own is ended by the program's leaving; another's waits for a
// player that never comes, and is ended when the test is.
class Host
{
public:
    enum class End
    {
        WithItsGame,
        WithTheTest
    };

    // The shell names its own process and then becomes the host, which keeps that process.
    Host(const std::string& name, End end)
        : m_pipe(popen(
              ("echo $$; exec " + std::string(QEL_NETMATCH) + " host " + name + " 31 1").c_str(),
              "r")),
          m_pid(std::atoi(ReadLine().c_str())), m_end(end)
    {
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host()
    {
        if (m_pipe == nullptr)
        {
            return;
        }
        if (m_end == End::WithTheTest && m_pid > 0)
        {
            kill(m_pid, SIGTERM);
        }
        pclose(m_pipe);
    }

    std::string ReadLine()
    {
        char line[4096];
        return m_pipe != nullptr && std::fgets(line, sizeof line, m_pipe) != nullptr ? line : "";
    }

private:
    FILE* m_pipe;
    pid_t m_pid;
    End m_end;
};

// The wooden face of an enabled button: warm, red well above blue (a disabled one is grey).
bool IsWood(const Screenshot::Pixel& p)
{
    return p.r > p.b + 40 && p.g > p.b && p.r > 60;
}

bool StartEnabled(const Screenshot& shot)
{
    return IsWood(shot.At(START_FACE.x, START_FACE.y));
}

int Distance(const Screenshot::Pixel& a, const Screenshot::Pixel& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// From the program's start to the joined game's lobby: on the new-game screen the hosted game
// frees every seat but the first; one more step is the joined game, which shows the (empty)
// address box.
void ReachJoinedGameLobby(const XServer& server, Program& program)
{
    ASSERT_EQ(Value(ReachNewGameScreen(server, program, START_LIMIT_MS), "screen"), "MenuNew")
        << "the program ended or never showed its new-game screen";
    const ProgramState hosted =
        ClickForState(server, program, NEW_GAME_TYPE_ARROW.x, NEW_GAME_TYPE_ARROW.y, STEP_LIMIT_MS,
                      [](const ProgramState& s) { return Value(s, "lobby.seat1.type") == "-1"; });
    ASSERT_EQ(Value(hosted, "lobby.seat1.type"), "-1");
    const Screenshot::Pixel before = server.Shoot().At(ADDRESS_BOX.x, ADDRESS_BOX.y);
    const Screenshot joining =
        ClickForScreen(server, program, NEW_GAME_TYPE_ARROW.x, NEW_GAME_TYPE_ARROW.y, STEP_LIMIT_MS,
                       [&](const Screenshot& s)
                       { return Distance(s.At(ADDRESS_BOX.x, ADDRESS_BOX.y), before) > 60; });
    ASSERT_GT(Distance(joining.At(ADDRESS_BOX.x, ADDRESS_BOX.y), before), 60) << "no address box";
}

// Once the search has ended, the arrow steps through the games found to the one named own, and
// "Join" seats the player beside the host's two computers, which the lobby shows as the others'
// seats; the screen is kept under the name shot.
void JoinFoundGame(const XServer& server, Program& program, const std::string& own,
                   const char* shot)
{
    // The lobby takes the search's last answers a frame after its end, and that chooses the first
    // game again: the arrow steps only from then on.
    ProgramState chosen = WaitForProgramState(program, STEP_LIMIT_MS,
                                              [](const ProgramState& s)
                                              { return Value(s, "lobby.searching") == "0"; });
    ASSERT_EQ(Value(chosen, "lobby.searching"), "0") << "the search never ended";
    const int found = std::atoi(Value(chosen, "lobby.foundCount").c_str());
    for (int next = 1; next < found && Value(chosen, "lobby.found") != own; ++next)
    {
        const std::string index = std::to_string(next);
        chosen = ClickForState(
            server, program, FOUND_GAME_ARROW.x, FOUND_GAME_ARROW.y, STEP_LIMIT_MS,
            [&](const ProgramState& s) { return Value(s, "lobby.foundIndex") == index; });
        ASSERT_EQ(Value(chosen, "lobby.foundIndex"), index) << "the arrow chose no next game";
    }
    ASSERT_EQ(Value(chosen, "lobby.found"), own) << "not among the " << found << " games found";
    // Judged from the dump alone: the host starts its game as soon as the player is seated, and
    // the lobby may be gone before a frame of it is drawn.
    ASSERT_TRUE(ClickTaken(server, program, NEW_GAME_START.x, NEW_GAME_START.y, STEP_LIMIT_MS))
        << "no Join";
    const ProgramState seated =
        WaitForProgramState(program, STEP_LIMIT_MS,
                            [](const ProgramState& s)
                            {
                                return Value(s, "lobby.seat0.type") == "4" &&
                                       Value(s, "lobby.seat1.type") == "0" &&
                                       Value(s, "lobby.seat2.type") == "4";
                            });
    WritePpm(server.Shoot(), ArtifactFolder() / shot);
    ASSERT_EQ(Value(seated, "lobby.seat1.type"), "0") << "not joined";
}

// The host starts as soon as its player is seated, and the program follows onto the board of the
// game joined: the host named its computers' seats after its game.
void FollowHostOntoTheBoard(Program& program, const std::string& own)
{
    const ProgramState board = WaitForDrawnScreen(program, "SelvanBoard", STEP_LIMIT_MS);
    ASSERT_EQ(Value(board, "screen"), "SelvanBoard");
    EXPECT_EQ(Value(board, "started"), "1");
    EXPECT_EQ(Value(board, "seats"), "3");
    bool ownSeats = false;
    for (const char* const seat : {"seat0.name", "seat1.name", "seat2.name"})
    {
        ownSeats = ownSeats || Value(board, seat).rfind(own, 0) == 0;
    }
    EXPECT_TRUE(ownSeats) << "another game was joined: " << Value(board, "seat0.name") << ", "
                          << Value(board, "seat1.name") << ", " << Value(board, "seat2.name");
}

// The program in the joined game's lobby, under an X server of its own, and the hosts a test
// opens.
class NetFindHostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Running()) << "Xvfb did not start";
        ASSERT_NO_FATAL_FAILURE(ReachJoinedGameLobby(server, program));
    }

    // Declared first, so that they end last: the program's leaving ends the host's game.
    std::optional<Host> other;
    std::optional<Host> host;
    XServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    TempFolder user;
    Program program{server, QEL_SELVAN, user.Path()};
};

TEST_F(NetFindHostTest, AGameOnThisComputerIsFoundWithNoAddressAndJoined)
{
    // The host opens its game only now: its lobby waits a bounded time for the player, and a
    // sanitized program on a busy machine can take most of that to reach this screen.
    // Another game opens first, so that it is likely to answer first.
    other.emplace("Other" + std::to_string(getpid()), Host::End::WithTheTest);
    ASSERT_EQ(other->ReadLine().rfind("port ", 0), 0u) << "the other host did not start";
    const std::string own = "Lan" + std::to_string(getpid());
    host.emplace(own, Host::End::WithItsGame);
    ASSERT_EQ(host->ReadLine().rfind("port ", 0), 0u) << "the host did not start";

    // "Find games"; once the search has listed the game and ended, the same button says "Join"
    // (its tool tip, the pointer resting on it) and stands enabled again: the host seats this
    // player beside its two computers, which the lobby shows as the others' seats.
    const ProgramState listed =
        ClickForState(server, program, NEW_GAME_START.x, NEW_GAME_START.y, STEP_LIMIT_MS,
                      [](const ProgramState& s) { return Value(s, "toolTip") == JOIN_TIP; });
    ASSERT_EQ(Value(listed, "toolTip"), JOIN_TIP) << "no game found";
    ASSERT_TRUE(
        IsWood(WaitForScreen(server, STEP_LIMIT_MS, StartEnabled).At(START_FACE.x, START_FACE.y)))
        << "the search never ended";
    ASSERT_NO_FATAL_FAILURE(JoinFoundGame(server, program, own, "net-find-host-lobby.ppm"));
    ASSERT_NO_FATAL_FAILURE(FollowHostOntoTheBoard(program, own));
    WritePpm(server.Shoot(), ArtifactFolder() / "net-find-host-board.ppm");
}

// Another copy of the program holds the player's file from the search on: the names cannot be
// saved, and the player is told so once the wait for the file is over; the search begins after
// that wait and lists the game, and the join seats the player, whose program waits for the file
// again once connected while the host already has its seat request.
TEST_F(NetFindHostTest, AGameIsFoundAndJoinedWhileAnotherCopyHoldsThePlayersFile)
{
    const std::filesystem::path folder = std::filesystem::path(user.Path()) / "selvan";
    std::filesystem::create_directories(folder);
    const crt::FileLock otherCopy((folder / "hiscores.sff").c_str(), std::chrono::milliseconds(0));
    ASSERT_EQ(otherCopy.GetState(), crt::FileLock::Held);
    const std::string own = "Held" + std::to_string(getpid());
    host.emplace(own, Host::End::WithItsGame);
    ASSERT_EQ(host->ReadLine().rfind("port ", 0), 0u) << "the host did not start";

    // "Find games": the note of the names lies over the lobby once its search has ended.
    const ProgramState searched = ClickForState(
        server, program, NEW_GAME_START.x, NEW_GAME_START.y, STEP_LIMIT_MS,
        [](const ProgramState& s)
        { return Value(s, "lobby.searching") == "0" && Value(s, "screen") != "MenuNew"; });
    WritePpm(server.Shoot(), ArtifactFolder() / "net-find-host-held-file.ppm");
    ASSERT_EQ(Value(searched, "screen"), NAMES_NOT_SAVED);
    ASSERT_GE(std::atoi(Value(searched, "lobby.foundCount").c_str()), 1) << "no game found";
    const ProgramState closed =
        ClickForState(server, program, NOTE_OK.x, NOTE_OK.y, STEP_LIMIT_MS,
                      [](const ProgramState& s) { return Value(s, "screen") == "MenuNew"; });
    ASSERT_EQ(Value(closed, "screen"), "MenuNew") << "the note stayed";
    ASSERT_NO_FATAL_FAILURE(
        JoinFoundGame(server, program, own, "net-find-host-held-file-lobby.ppm"));
}
} // namespace
