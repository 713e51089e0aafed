// End-to-end runs of the real program: a virtual X server of its own (Xvfb on a free display
// number), the program started in it with the real plug-ins and a player folder of its own,
// screenshots read back as pixels, and the mouse driven with xdotool as a person would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The screen the tests run the program on unless they need another.
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;

// The longest the tests wait for the program. Each tells a program that hangs from one that
// answers, and is no speed goal (how fast the program starts and quits is measured in bench/): the
// program, sanitized, on a machine whose every core is busy three times over, answers well within
// it. Its start (intro movies skipped, packs loaded) to its first screen:
constexpr int START_LIMIT_MS = 240000;
// A screen or a state that an input leads to, or that the computer players reach by their moves:
constexpr int STEP_LIMIT_MS = 120000;
// Its end once it is asked to quit; sanitized, it checks its memory on the way out:
constexpr int EXIT_LIMIT_MS = 120000;

// A point of the window, in its own pixels, where a test clicks or looks.
struct Point
{
    int x;
    int y;
};

// The way into a game, at 1024 x 768: lua/MenuMain.lua's "New game", which heads the column, and
// lua/MenuNew.lua's game type arrow and "Start".
constexpr Point MAIN_MENU_NEW_GAME = {512, 290};
constexpr Point NEW_GAME_TYPE_ARROW = {315, 155};
constexpr Point NEW_GAME_START = {200, 546};
// Saving and loading, at 1024 x 768: the board's "Back" and the quit question's "Yes" (the message
// box at 250, 250); the in-game menu at (251, 157): "Save game", and the save window's name field
// and "Save"; lua/MenuMain.lua's "Load game"; lua/MenuLoad.lua's first row of the list of saves
// (at 8, 142, rows of 28) and "GameLoad".
constexpr Point BOARD_BACK = {641, 748};
constexpr Point QUIT_YES = {412, 439};
constexpr Point GAME_SAVE = {512, 312};
constexpr Point SAVE_NAME = {497, 482};
constexpr Point SAVE = {352, 564};
constexpr Point MENU_LOAD = {512, 352};
constexpr Point FIRST_SAVE = {150, 156};
constexpr int SAVE_ROW_HEIGHT = 28;
constexpr Point LOAD = {150, 522};

// A 24-bit screenshot of the whole screen.
struct Screenshot
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // three bytes a pixel, rows top first

    struct Pixel
    {
        int r, g, b;
    };
    Pixel At(int x, int y) const;
};

// The shot as a binary PPM file; false when it could not be written.
bool WritePpm(const Screenshot& shot, const std::filesystem::path& path);
// The folder for the files a run keeps (screenshots), made when missing: QEL_E2E_ARTIFACTS from
// the environment, else the build's own.
std::filesystem::path ArtifactFolder();

class XServer
{
public:
    // Starts Xvfb with one screen of the size; Running() tells whether it came up.
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return m_pid > 0; }
    const std::string& Display() const { return m_display; }

    // Runs a command with DISPLAY set to this server and waits for it; its exit status.
    int Run(const std::vector<std::string>& command) const;
    // Runs it likewise and gives what it wrote on its standard output; empty when it failed.
    std::string Output(const std::vector<std::string>& command) const;
    // Holds the key (an X key name) down for holdMs, then lets it go.
    bool PressKey(const std::string& key, int holdMs) const;
    // xwd of the root window, parsed; an empty shot when it failed.
    Screenshot Shoot() const;
    // Moves the pointer there and clicks the left button, once enough time has passed since the
    // previous click for the program to take this one as a click of its own.
    bool Click(int x, int y) const;
    // The program has taken the last click: it times clicks by when it reads them, which on a
    // busy machine can be long after they were sent, and the next one is spaced from now.
    void ClickTakenNow() const;

private:
    std::string m_display;
    pid_t m_pid = -1;
    mutable std::chrono::steady_clock::time_point m_lastClick;
    // A lock of ours on the display number, held while the server runs: test programs started
    // side by side would otherwise pick the same free number, and the one whose server lost would
    // take the other's for its own.
    int m_claim = -1;
    void Unclaim();
};

// The program, started in the server's display from another working folder.
class Program
{
public:
    Program(const XServer& server, const std::string& path, const std::string& userFolder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits up to the limit for the program to end: its exit status, or -1 when it still runs
    // (it is then killed) or ended by a signal.
    int WaitForExit(int limitMs);
    // Sends the signal to the running program; false when it runs no more.
    bool Signal(int signal);
    bool IsRunning();

    // Asks the running program for its state dump and reads it: key to value, empty when none
    // came within the limit (a request made before the program listens for it is ignored).
    std::map<std::string, std::string> DumpState(int limitMs);

private:
    std::string m_dumpPath;
    pid_t m_pid = -1;
    int m_status = -1;
};

using ProgramState = std::map<std::string, std::string>;
using ProgramStateTest = std::function<bool(const ProgramState&)>;

// The value of a key of the state dump, empty when the dump has none.
std::string Value(const ProgramState& state, const std::string& key);

// The program's state dump once it passes the test, or the last one read when none did within
// limitMs.
ProgramState WaitForProgramState(Program& program, int limitMs, const ProgramStateTest& test);
// Skips the intro movies with the space bar, as a player would, until the program shows its first
// screen (loading or the main menu): the state dump that names it, else the last one read.
ProgramState SkipIntroMovies(const XServer& server, Program& program, int limitMs);
// The program's state dump once it names the screen, or the last one read when it never did within
// limitMs. Only for what the dump itself says: the screen it names may not be drawn yet.
ProgramState WaitForProgramScreen(Program& program, const std::string& screen, int limitMs);
// The program's state dump once it passes the test and the program has since drawn a frame of that
// state and put it on the screen; empty when that did not happen within limitMs. A screenshot
// taken after it shows the state (a screen that fades in may still be fading).
ProgramState WaitForDrawnState(Program& program, int limitMs, const ProgramStateTest& test);
// The same for the screen the dump names.
ProgramState WaitForDrawnScreen(Program& program, const std::string& screen, int limitMs);
// The computer players have made their moves and wait for the person: for the go-ahead, or for
// the person's own turn, which nothing but his move ends. Until then a computer player's move can
// change the screen a click aims at (a new building flies the 3D camera to it), and a click that
// needs the person's turn may land while it is not his: after his move the turn is still his
// until its delay runs out, then passes on to the computer seats.
bool WaitsForThePerson(const ProgramState& state);
// Skips the intro movies, then waits for the main menu on the screen: the state dump that names
// it, empty when it was not drawn (each step within limitMs).
ProgramState ReachMainMenu(const XServer& server, Program& program, int limitMs);
// Reaches the main menu, then clicks "New game": the state dump once it names the new-game screen,
// else the last one read (each step within limitMs).
ProgramState ReachNewGameScreen(const XServer& server, Program& program, int limitMs);

// Input is given once, and only when the program takes it: once its window has the focus (a click
// before that is lost), and never again while the first may still be on its way (a click sent
// again after a time without an answer may land twice on a loaded machine).

// Waits until the program takes input, clicks at (x, y) once, and waits until the program has
// taken the click: false when either did not happen within limitMs. The next input may then go
// elsewhere: clicks the program reads in one frame all land where the pointer is by then.
bool ClickTaken(const XServer& server, Program& program, int x, int y, int limitMs);
// Waits until the program takes input, presses the key once (held holdMs) and waits until the
// program has read it: false when any of that did not happen within limitMs.
bool PressKeyTaken(const XServer& server, Program& program, const std::string& key, int holdMs,
                   int limitMs);
// Waits until the program has read the input sent before the call (keys typed, which carry no
// answer of their own): two frames drawn since, the first of which may have been drawn before the
// input came. False when it did not draw them within limitMs.
bool WaitForInputRead(Program& program, int limitMs);
// Typed text reaches the program as key changes, which it keeps from one of its reads to the next
// in a buffer of 32. On a loaded machine one frame can outlast a burst of typing, and a read that
// finds more changes than fit drops all it found, as the program's input is built to: text is
// typed a few characters at a time, each piece once the box shows the one before, as a person
// types on while watching the letters come.

// Types the text (UTF-8) on the desktop's layout into the edit box that has the focus, whose state
// dump key is edit ("edit.Name"), after what the box holds: true once the box shows all of it and
// a frame of that is on the screen, false when a piece was not shown within limitMs.
bool TypeTaken(const XServer& server, Program& program, const std::string& edit,
               const std::string& text, int limitMs);
// Empties that edit box with Backspace, a few keys at a time likewise: true once it is empty (on
// the screen, when it held text), false when it did not lose each piece's characters within
// limitMs.
bool EraseTaken(const XServer& server, Program& program, const std::string& edit, int limitMs);
// The text (UTF-8) in pieces of at most the given number of characters, none cut inside a
// character; none for an empty text.
std::vector<std::string> TextPieces(const std::string& text, size_t characters);
// Clicks at (x, y) once it is taken, then waits for the program's state to pass the test on the
// screen (WaitForDrawnState); empty when the click was not taken or the state not drawn, each
// within limitMs.
ProgramState ClickForState(const XServer& server, Program& program, int x, int y, int limitMs,
                           const ProgramStateTest& test);
// The same, until the dump names the screen.
ProgramState ClickToScreen(const XServer& server, Program& program, int x, int y,
                           const std::string& screen, int limitMs);
// Clicks at (x, y) once the program takes input and waits for it to end: its exit status, or -1
// when it still runs after limitMs (it is then killed).
int ClickToExit(const XServer& server, Program& program, int x, int y, int limitMs);

// Takes screenshots until one satisfies the test or limitMs have passed; the last one taken.
template <class Test> Screenshot WaitForScreen(const XServer& server, int limitMs, const Test& test)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    Screenshot shot;
    do
    {
        shot = server.Shoot();
        if (test(shot))
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return shot;
}

// Takes screenshots until one satisfies the test and shows at each of the points what the shot
// before it showed there, with a frame of the program drawn between the two (what slides or fades
// in there has come to rest); the last one taken.
Screenshot WaitForSettledScreen(const XServer& server, Program& program, int limitMs,
                                const std::vector<Point>& points,
                                const std::function<bool(const Screenshot&)>& test);

// Clicks at (x, y) once it is taken, then takes screenshots until one satisfies the test; the last
// one taken, empty when the click was not taken, each within limitMs.
template <class Test>
Screenshot ClickForScreen(const XServer& server, Program& program, int x, int y, int limitMs,
                          const Test& test)
{
    if (!ClickTaken(server, program, x, y, limitMs))
    {
        return {};
    }
    return WaitForScreen(server, limitMs, test);
}
