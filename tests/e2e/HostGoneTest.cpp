// A player who joined a game has the purchase window open when the host's program goes: the
// window goes with the game, and the note that the connection is lost shows over the main menu
// at once, not only when the player closes the window. The host is a headless computer of
// tools/netmatch on this computer, found by the search of the local network.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "e2e/ProgramUnderX.h"
#include "game/app/HighScores.h"
#include "support/TestFiles.h"

namespace
{
// Points of the virtual 1024 x 768 screen: lua/MenuNew.lua's address box (shown only when
// joining), the arrow that chooses the next game found and "Start" (which finds games and joins);
// lua/PanelCello.lua's "BuildingMenu".
constexpr Point ADDRESS_BOX = {60, 465};
constexpr Point FOUND_GAME_ARROW = {355, 465};
constexpr Point START = {200, 546};
constexpr Point BUILDINGS = {940, 67};

struct Look
{
    const char* language; // "game.language" of the player's configuration: 1 English, 2 German,
                          // 3 Russian
    int resolution;       // the options' index
    int width;
    int height;
    const char* shot;
};

// A headless host of one joiner and two computer seats; it starts its game once the player sits.
class Host
{
public:
    explicit Host(const std::string& name)
        : m_pipe(popen(
              ("echo $$; exec " + std::string(QEL_NETMATCH) + " host " + name + " 7 1").c_str(),
              "r")),
          m_pid(std::atoi(ReadLine().c_str()))
    {
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host()
    {
        Close();
        if (m_pipe != nullptr)
        {
            pclose(m_pipe);
        }
    }

    std::string ReadLine()
    {
        char line[4096];
        return m_pipe != nullptr && std::fgets(line, sizeof line, m_pipe) != nullptr ? line : "";
    }
    // The host's program goes, as when its window is closed in the middle of the game.
    void Close()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            m_pid = -1;
        }
    }

private:
    FILE* m_pipe;
    pid_t m_pid;
};

int Distance(const Screenshot::Pixel& a, const Screenshot::Pixel& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

void JoinAndLoseTheHost(const Look& look)
{
    XServer server(look.width, look.height);
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    TempFolder user;
    std::filesystem::create_directories(user / "selvan");
    WriteBytes(user / "selvan/QelLib.cfg", std::string("game.language = ") + look.language + "\n");
    GetOptions()->resolution = look.resolution;
    ASSERT_EQ(HighScoreTable().Save((user / "selvan/hiscores.sff").c_str()), 1);
    *GetOptions() = GameOptions();
    Program program(server, QEL_SELVAN, user.Path());
    // Points of the virtual screen, where the window of this size shows them.
    const auto at = [&](Point p) {
        return Point{p.x * look.width / SCREEN_WIDTH, p.y * look.height / SCREEN_HEIGHT};
    };
    const auto click = [&](Point p, const ProgramStateTest& test)
    {
        const Point to = at(p);
        return ClickForState(server, program, to.x, to.y, STEP_LIMIT_MS, test);
    };
    ASSERT_EQ(Value(ReachMainMenu(server, program, START_LIMIT_MS), "screen"), "MenuMain")
        << "the program ended or never showed its menu";
    ASSERT_EQ(Value(click(MAIN_MENU_NEW_GAME,
                          [](const ProgramState& s) { return Value(s, "screen") == "MenuNew"; }),
                    "screen"),
              "MenuNew");

    // The hosted game frees every seat but the first; one more step is the joined game, which
    // shows the (empty) address box.
    const Point arrow = at(NEW_GAME_TYPE_ARROW);
    const ProgramState hosted = click(NEW_GAME_TYPE_ARROW, [](const ProgramState& s)
                                      { return Value(s, "lobby.seat1.type") == "-1"; });
    ASSERT_EQ(Value(hosted, "lobby.seat1.type"), "-1");
    const Point box = at(ADDRESS_BOX);
    const Screenshot::Pixel before = server.Shoot().At(box.x, box.y);
    const Screenshot joining = ClickForScreen(
        server, program, arrow.x, arrow.y, STEP_LIMIT_MS,
        [&](const Screenshot& s) { return Distance(s.At(box.x, box.y), before) > 60; });
    ASSERT_GT(Distance(joining.At(box.x, box.y), before), 60) << "no address box";

    const std::string own = "Gone" + std::to_string(getpid());
    Host host(own);
    ASSERT_EQ(host.ReadLine().rfind("port ", 0), 0u) << "the host did not start";
    const Point start = at(START);
    ASSERT_TRUE(ClickTaken(server, program, start.x, start.y, STEP_LIMIT_MS)) << "no search";
    // Other tests' games may answer the same search: the arrow steps to this one.
    ProgramState chosen = WaitForProgramState(program, STEP_LIMIT_MS,
                                              [](const ProgramState& s) {
                                                  return Value(s, "lobby.searching") == "0" &&
                                                         Value(s, "lobby.foundCount") != "0";
                                              });
    const int found = std::atoi(Value(chosen, "lobby.foundCount").c_str());
    for (int next = 1; next < found && Value(chosen, "lobby.found") != own; ++next)
    {
        const std::string index = std::to_string(next);
        chosen = click(FOUND_GAME_ARROW, [&](const ProgramState& s)
                       { return Value(s, "lobby.foundIndex") == index; });
    }
    ASSERT_EQ(Value(chosen, "lobby.found"), own) << "not among the " << found << " games found";
    ASSERT_TRUE(ClickTaken(server, program, start.x, start.y, STEP_LIMIT_MS)) << "no Join";
    ASSERT_EQ(Value(WaitForDrawnScreen(program, "SelvanBoard", STEP_LIMIT_MS), "screen"),
              "SelvanBoard")
        << "the host's game never came";
    ASSERT_EQ(Value(click(BUILDINGS, [](const ProgramState& s)
                          { return Value(s, "screen") == "MenuBuilding"; }),
                    "screen"),
              "MenuBuilding");

    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / (std::string("before-") + look.shot)));
    host.Close();
    const auto closed = std::chrono::steady_clock::now();
    // The limit only tells a program that never says it from one that does: the note is wanted
    // within a second, and the time is printed.
    const ProgramState told = WaitForDrawnScreen(program, "SessionLost", STEP_LIMIT_MS);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - closed)
                            .count();
    ASSERT_EQ(Value(told, "screen"), "SessionLost") << "the purchase window stayed";
    EXPECT_EQ(Value(told, "started"), "0") << "the lost game is emptied";
    std::printf("the note was drawn %lld ms after the host went\n", static_cast<long long>(waited));
    EXPECT_TRUE(WritePpm(server.Shoot(), ArtifactFolder() / look.shot));
}

// The first look runs always; QEL_HOST_GONE_LOOKS=all also shows the note in the other languages
// and at the other size, for a person to judge from the shots.
TEST(HostGoneTest, AJoinerWithThePurchaseWindowOpenIsToldAtOnce)
{
    const Look looks[] = {
        {"1", 1, 1024, 768, "host-gone-en-1024.ppm"}, {"1", 0, 800, 600, "host-gone-en-800.ppm"},
        {"2", 1, 1024, 768, "host-gone-de-1024.ppm"}, {"2", 0, 800, 600, "host-gone-de-800.ppm"},
        {"3", 1, 1024, 768, "host-gone-ru-1024.ppm"}, {"3", 0, 800, 600, "host-gone-ru-800.ppm"},
    };
    const char* const asked = std::getenv("QEL_HOST_GONE_LOOKS");
    const bool all = asked != nullptr && std::string(asked) == "all";
    for (const Look& look : looks)
    {
        SCOPED_TRACE(look.shot);
        JoinAndLoseTheHost(look);
        if (!all || HasFatalFailure())
        {
            return;
        }
    }
}
} // namespace
