#include "e2e/ProgramUnderX.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace
{
constexpr int FIRST_DISPLAY = 90;
constexpr int LAST_DISPLAY = 190;
// Xvfb's start, on a machine whose every core is busy.
constexpr int SERVER_START_MS = 60000;
constexpr int POLL_MS = 50;
// Two clicks closer than the program's double-click time make a double click, which presses no
// button: clicks are spaced as a person's would be.
constexpr int CLICK_SPACING_MS = 400;
// The longest a running program may take to write a state dump asked for: the frame it writes it
// in (one that loads a screen's data, say), sanitized on a machine whose every core is busy.
// Asked again after that: a request can come before the program listens for it.
constexpr int DUMP_LIMIT_MS = 30000;
// The key changes the program keeps between two of its reads; a character typed takes at most
// six (its key's press and release within a Shift's and an AltGr's; xdotool types one the layout
// lacks on a spare key of its own, two), a Backspace two.
constexpr size_t KEYBOARD_RECORDS = 32;
constexpr size_t CHARACTERS_PER_PIECE = KEYBOARD_RECORDS / 6;
constexpr size_t BACKSPACES_PER_PIECE = KEYBOARD_RECORDS / 2;
// Between two keys, as quick fingers type.
constexpr int KEY_DELAY_MS = 30;
// A frame is drawn after the state it shows was dumped, and reaches the screen by the time the
// program has drawn the next: the program sends the frame to the X server when it next reads its
// messages, before it draws again.
constexpr long long FRAMES_TO_SCREEN = 2;

bool Exists(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0;
}

std::vector<char*> Argv(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
    {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Starts the command with the extra environment; its output goes to /dev/null, or to the file
// output when that is not negative. ignoreDumpRequests for the program under test.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const char* folder, bool ignoreDumpRequests = false, int output = -1)
{
    // SIGUSR1 stays blocked in the child until it chose how to take it: a request sent at once
    // would otherwise find the child with the default action, which ends it.
    sigset_t dumpRequest;
    sigset_t before;
    sigemptyset(&dumpRequest);
    sigaddset(&dumpRequest, SIGUSR1);
    sigprocmask(SIG_BLOCK, &dumpRequest, &before);
    const pid_t pid = fork();
    if (pid != 0)
    {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return pid;
    }
    const int quiet = output >= 0 ? output : open("/dev/null", O_WRONLY);
    if (quiet >= 0)
    {
        dup2(quiet, STDOUT_FILENO);
        close(quiet);
    }
    // A program started with a quit signal ignored would keep ignoring it: the test's own
    // starter (a shell running it in the background) must not decide that for the program.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    for (const std::string& entry : environment)
    {
        putenv(const_cast<char*>(entry.c_str()));
    }
    // A state dump asked for before the program listens for the request would end it: until then
    // the request is ignored (the program's own handler replaces this). Not for Xvfb, which takes
    // an ignored SIGUSR1 as a wish to be told, by that signal, when it is ready.
    if (ignoreDumpRequests)
    {
        signal(SIGUSR1, SIG_IGN);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (folder != nullptr && chdir(folder) != 0)
    {
        _exit(127);
    }
    std::vector<char*> argv = Argv(command);
    execvp(argv[0], argv.data());
    _exit(127);
}

uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
}

// The ZPixmap form of xwd at 24 or 32 bits a pixel.
Screenshot ParseXwd(const std::vector<uint8_t>& bytes)
{
    Screenshot shot;
    constexpr size_t HEADER_FIELDS = 25;
    if (bytes.size() < HEADER_FIELDS * 4)
    {
        return shot;
    }
    const uint32_t headerSize = Big32(bytes, 0);
    const uint32_t format = Big32(bytes, 8);
    const uint32_t width = Big32(bytes, 16);
    const uint32_t height = Big32(bytes, 20);
    const uint32_t byteOrder = Big32(bytes, 28);
    const uint32_t bitsPerPixel = Big32(bytes, 44);
    const uint32_t bytesPerLine = Big32(bytes, 48);
    const uint32_t colours = Big32(bytes, 76);
    constexpr uint32_t Z_PIXMAP = 2;
    const size_t data = size_t(headerSize) + size_t(colours) * 12;
    if (format != Z_PIXMAP || (bitsPerPixel != 32 && bitsPerPixel != 24) || width > 16384 ||
        height > 16384 || data + size_t(bytesPerLine) * height > bytes.size())
    {
        return shot;
    }
    const size_t step = bitsPerPixel / 8;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &bytes[data + size_t(y) * bytesPerLine + x * step];
            uint8_t* out = &shot.rgb[(size_t(y) * width + x) * 3];
            // Least significant byte first: blue, green, red.
            const bool lsbFirst = byteOrder == 0;
            out[0] = lsbFirst ? p[2] : p[step - 3];
            out[1] = lsbFirst ? p[1] : p[step - 2];
            out[2] = lsbFirst ? p[0] : p[step - 1];
        }
    }
    return shot;
}

bool NamesScreen(const ProgramState& state, const std::string& screen)
{
    return Value(state, "screen") == screen;
}

// A counter of the state dump ("frame", "releases"), 0 when the dump has none.
long long Count(const ProgramState& state, const std::string& key)
{
    return std::atoll(Value(state, key).c_str());
}

// The first byte of a character in UTF-8: not a continuation byte.
bool StartsCharacter(char byte)
{
    constexpr unsigned char CONTINUATION_MASK = 0xC0;
    constexpr unsigned char CONTINUATION = 0x80;
    return (static_cast<unsigned char>(byte) & CONTINUATION_MASK) != CONTINUATION;
}

// The characters of a UTF-8 text.
size_t Characters(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

// The program's state dump once its window takes input, empty when that did not come within
// limitMs.
ProgramState WaitForInput(Program& program, int limitMs)
{
    const auto takesInput = [](const ProgramState& state) { return Value(state, "input") == "1"; };
    const ProgramState state = WaitForProgramState(program, limitMs, takesInput);
    return takesInput(state) ? state : ProgramState();
}

// What the edit box (its state dump key) holds once the program takes input; nothing when that
// did not come within limitMs or the screen has no such box.
std::optional<std::string> EditText(Program& program, const std::string& edit, int limitMs)
{
    const ProgramState state = WaitForInput(program, limitMs);
    if (state.count(edit) == 0)
    {
        return std::nullopt;
    }
    return Value(state, edit);
}

// Runs the xdotool command that types or erases, then waits for the edit box to show the text and
// a frame of it to be on the screen: false when either failed, each within limitMs.
bool KeysShown(const XServer& server, Program& program, const std::vector<std::string>& command,
               const std::string& edit, const std::string& shown, int limitMs)
{
    return server.Run(command) == 0 &&
           !WaitForDrawnState(program, limitMs,
                              [&](const ProgramState& now) { return Value(now, edit) == shown; })
                .empty();
}
} // namespace

std::string Value(const ProgramState& state, const std::string& key)
{
    const auto found = state.find(key);
    return found != state.end() ? found->second : std::string();
}

bool WritePpm(const Screenshot& shot, const std::filesystem::path& path)
{
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", shot.width, shot.height);
    const bool written = std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), file) == shot.rgb.size();
    return std::fclose(file) == 0 && written;
}

std::filesystem::path ArtifactFolder()
{
    const char* const configured = std::getenv("QEL_E2E_ARTIFACTS");
    const std::filesystem::path folder = configured != nullptr
                                             ? std::filesystem::path(configured)
                                             : std::filesystem::path(QEL_E2E_ARTIFACTS);
    std::filesystem::create_directories(folder);
    return folder;
}

Screenshot::Pixel Screenshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return {-1, -1, -1};
    }
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

XServer::XServer(int width, int height)
{
    for (int number = FIRST_DISPLAY; number <= LAST_DISPLAY; ++number)
    {
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (Exists(lock) || Exists(socket))
        {
            continue;
        }
        const std::string claim = "/tmp/.selvan-e2e-X" + std::to_string(number) + ".lock";
        m_claim = open(claim.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (m_claim < 0 || flock(m_claim, LOCK_EX | LOCK_NB) != 0 || Exists(socket))
        {
            Unclaim();
            continue;
        }
        m_display = ":" + std::to_string(number);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // As a desktop's server, it keeps what a client set (a keyboard layout) when the last
        // client leaves, rather than starting afresh.
        m_pid = Spawn({"Xvfb", m_display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                      {}, nullptr);
        for (int waited = 0; waited < SERVER_START_MS; waited += POLL_MS)
        {
            if (Exists(socket))
            {
                return;
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                // Another server took the number first. Its process is gone and its number may
                // already be another's, which must get no signal of ours.
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
        }
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        Unclaim();
    }
}

XServer::~XServer()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Unclaim();
}

void XServer::Unclaim()
{
    if (m_claim >= 0)
    {
        close(m_claim);
        m_claim = -1;
    }
}

int XServer::Run(const std::vector<std::string>& command) const
{
    const pid_t pid = Spawn(command, {"DISPLAY=" + m_display}, nullptr);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string XServer::Output(const std::vector<std::string>& command) const
{
    // A command that exits with a failure answers "not yet" (no such window, say) and is asked
    // again; one that cannot be run at all makes every later answer empty, so the test fails here
    // with its name rather than on a time limit.
    std::FILE* const file = std::tmpfile();
    const int output = file != nullptr ? dup(fileno(file)) : -1;
    const pid_t pid =
        output >= 0 ? Spawn(command, {"DISPLAY=" + m_display}, nullptr, false, output) : -1;
    if (output >= 0)
    {
        close(output);
    }
    int status = 0;
    const bool ran = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    if (!ran || WEXITSTATUS(status) == 127)
    {
        ADD_FAILURE() << "could not run " << command.front();
    }
    std::string text;
    if (ran && WEXITSTATUS(status) == 0)
    {
        std::rewind(file);
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        {
            text.append(buffer, read);
        }
    }
    if (file != nullptr)
    {
        std::fclose(file);
    }
    return text;
}

Screenshot XServer::Shoot() const
{
    char path[] = "/tmp/selvan_shot_XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
    {
        return {};
    }
    close(file);
    Screenshot shot;
    if (Run({"xwd", "-root", "-silent", "-out", path}) == 0)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        shot = ParseXwd(bytes);
    }
    std::remove(path);
    return shot;
}

bool XServer::Click(int x, int y) const
{
    std::this_thread::sleep_until(m_lastClick + std::chrono::milliseconds(CLICK_SPACING_MS));
    const bool clicked =
        Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
    m_lastClick = std::chrono::steady_clock::now();
    return clicked;
}

void XServer::ClickTakenNow() const
{
    m_lastClick = std::chrono::steady_clock::now();
}

bool XServer::PressKey(const std::string& key, int holdMs) const
{
    return Run({"xdotool", "keydown", key, "sleep", std::to_string(holdMs / 1000.0), "keyup",
                key}) == 0;
}

Program::Program(const XServer& server, const std::string& path, const std::string& userFolder)
    : m_dumpPath(userFolder + "/state-dump.txt")
{
    m_pid = Spawn({path},
                  {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                   "XDG_DATA_HOME=" + userFolder, "SELVAN_STATE_DUMP=" + m_dumpPath},
                  "/", true);
}

std::map<std::string, std::string> Program::DumpState(int limitMs)
{
    std::map<std::string, std::string> state;
    std::remove(m_dumpPath.c_str());
    if (!IsRunning() || kill(m_pid, SIGUSR1) != 0)
    {
        return state;
    }
    for (int waited = 0; waited <= limitMs; waited += POLL_MS)
    {
        std::ifstream in(m_dumpPath);
        if (in)
        {
            std::string line;
            while (std::getline(in, line))
            {
                const size_t equals = line.find('=');
                if (equals != std::string::npos)
                {
                    state[line.substr(0, equals)] = line.substr(equals + 1);
                }
            }
            return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    return state;
}

Program::~Program()
{
    if (IsRunning())
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool Program::IsRunning()
{
    if (m_pid <= 0)
    {
        return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid)
    {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return false;
    }
    return true;
}

bool Program::Signal(int signal)
{
    return IsRunning() && kill(m_pid, signal) == 0;
}

int Program::WaitForExit(int limitMs)
{
    // Looked at often: the end is timed by the quit benchmark, and a look costs a system call.
    constexpr auto EXIT_POLL = std::chrono::milliseconds(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    do
    {
        if (!IsRunning())
        {
            return m_status;
        }
        std::this_thread::sleep_for(EXIT_POLL);
    } while (std::chrono::steady_clock::now() < deadline);
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return -1;
}

ProgramState WaitForProgramState(Program& program, int limitMs, const ProgramStateTest& test)
{
    constexpr int POLL_STATE_MS = 200;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    ProgramState state;
    do
    {
        state = program.DumpState(DUMP_LIMIT_MS);
        if (test(state))
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STATE_MS));
    } while (std::chrono::steady_clock::now() < deadline);
    return state;
}

ProgramState SkipIntroMovies(const XServer& server, Program& program, int limitMs)
{
    // Held longer than a frame, so that the program sees the key down and then up.
    constexpr int HOLD_MS = 150;
    // Asked again this often: a request that comes before the program listens for it is lost.
    constexpr int ASK_MS = 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    ProgramState state;
    while (program.IsRunning() && std::chrono::steady_clock::now() < deadline)
    {
        state = program.DumpState(ASK_MS);
        if (!Value(state, "screen").empty())
        {
            break;
        }
        // Before the first movie, or before its window takes the key, nothing is pressed.
        const std::string movie = Value(state, "movie");
        if (movie.empty() || Value(state, "input") != "1")
        {
            continue;
        }
        if (!server.PressKey("space", HOLD_MS))
        {
            break;
        }
        // One press a movie: the next is pressed only once another movie plays.
        const int remainingMs =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
        state = WaitForProgramState(program, remainingMs,
                                    [&movie](const ProgramState& next)
                                    { return !next.empty() && Value(next, "movie") != movie; });
    }
    return state;
}

ProgramState WaitForProgramScreen(Program& program, const std::string& screen, int limitMs)
{
    return WaitForProgramState(program, limitMs,
                               [&screen](const ProgramState& state)
                               { return NamesScreen(state, screen); });
}

bool WaitsForThePerson(const ProgramState& state)
{
    return Value(state, "waitsForPerson") == "1";
}

ProgramState WaitForDrawnState(Program& program, int limitMs, const ProgramStateTest& test)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // The frame from which the state passed is on the screen; none while it does not pass.
    std::optional<long long> shownFrom;
    do
    {
        const ProgramState state = program.DumpState(DUMP_LIMIT_MS);
        if (!test(state))
        {
            shownFrom.reset();
        }
        else if (!shownFrom)
        {
            shownFrom = Count(state, "frame") + FRAMES_TO_SCREEN;
        }
        else if (Count(state, "frame") >= *shownFrom)
        {
            return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

ProgramState WaitForDrawnScreen(Program& program, const std::string& screen, int limitMs)
{
    return WaitForDrawnState(program, limitMs,
                             [&screen](const ProgramState& state)
                             { return NamesScreen(state, screen); });
}

ProgramState ReachMainMenu(const XServer& server, Program& program, int limitMs)
{
    SkipIntroMovies(server, program, limitMs);
    return WaitForDrawnScreen(program, "MenuMain", limitMs);
}

ProgramState ReachNewGameScreen(const XServer& server, Program& program, int limitMs)
{
    const ProgramState menu = ReachMainMenu(server, program, limitMs);
    if (!NamesScreen(menu, "MenuMain"))
    {
        return menu;
    }
    return ClickToScreen(server, program, MAIN_MENU_NEW_GAME.x, MAIN_MENU_NEW_GAME.y, "MenuNew",
                         limitMs);
}

bool ClickTaken(const XServer& server, Program& program, int x, int y, int limitMs)
{
    const ProgramState before = WaitForInput(program, limitMs);
    if (before.empty() || !server.Click(x, y))
    {
        return false;
    }
    const long long released = Count(before, "releases");
    const auto taken = [released](const ProgramState& state)
    { return Count(state, "releases") > released; };
    if (!taken(WaitForProgramState(program, limitMs, taken)))
    {
        return false;
    }
    server.ClickTakenNow();
    return true;
}

Screenshot WaitForSettledScreen(const XServer& server, Program& program, int limitMs,
                                const std::vector<Point>& points,
                                const std::function<bool(const Screenshot&)>& test)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    Screenshot previous = server.Shoot();
    do
    {
        // A frame drawn after the previous shot was taken is on the screen.
        const long long drawn = Count(program.DumpState(DUMP_LIMIT_MS), "frame") + FRAMES_TO_SCREEN;
        WaitForProgramState(program, limitMs,
                            [drawn](const ProgramState& state)
                            { return Count(state, "frame") >= drawn; });
        const Screenshot shot = server.Shoot();
        const bool same = std::all_of(points.begin(), points.end(),
                                      [&](const Point& point)
                                      {
                                          const Screenshot::Pixel a = shot.At(point.x, point.y);
                                          const Screenshot::Pixel b = previous.At(point.x, point.y);
                                          return a.r == b.r && a.g == b.g && a.b == b.b;
                                      });
        previous = shot;
        if (same && test(shot))
        {
            break;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return previous;
}

bool WaitForInputRead(Program& program, int limitMs)
{
    return !WaitForDrawnState(program, limitMs,
                              [](const ProgramState& state) { return !state.empty(); })
                .empty();
}

bool PressKeyTaken(const XServer& server, Program& program, const std::string& key, int holdMs,
                   int limitMs)
{
    return !WaitForInput(program, limitMs).empty() && server.PressKey(key, holdMs) &&
           WaitForInputRead(program, limitMs);
}

std::vector<std::string> TextPieces(const std::string& text, size_t characters)
{
    std::vector<std::string> pieces;
    // The characters of the last piece; a full one is followed by a new piece.
    size_t inPiece = characters;
    for (const char byte : text)
    {
        // A text that begins inside a character still begins a piece.
        const bool starts = StartsCharacter(byte) || pieces.empty();
        if (starts && inPiece == characters)
        {
            pieces.emplace_back();
            inPiece = 0;
        }
        inPiece += starts ? 1 : 0;
        pieces.back() += byte;
    }
    return pieces;
}

bool TypeTaken(const XServer& server, Program& program, const std::string& edit,
               const std::string& text, int limitMs)
{
    std::optional<std::string> shown = EditText(program, edit, limitMs);
    if (!shown)
    {
        return false;
    }
    for (const std::string& piece : TextPieces(text, CHARACTERS_PER_PIECE))
    {
        *shown += piece;
        // "--": a piece that begins with a hyphen is text, not an option.
        if (!KeysShown(server, program,
                       {"xdotool", "type", "--delay", std::to_string(KEY_DELAY_MS), "--", piece},
                       edit, *shown, limitMs))
        {
            return false;
        }
    }
    return true;
}

bool EraseTaken(const XServer& server, Program& program, const std::string& edit, int limitMs)
{
    std::optional<std::string> shown = EditText(program, edit, limitMs);
    if (!shown)
    {
        return false;
    }
    while (!shown->empty())
    {
        const size_t keys = std::min(BACKSPACES_PER_PIECE, Characters(*shown));
        std::vector<std::string> command = {"xdotool", "key", "--delay",
                                            std::to_string(KEY_DELAY_MS)};
        command.insert(command.end(), keys, "BackSpace");
        for (size_t erased = 0; erased < keys;)
        {
            erased += StartsCharacter(shown->back()) ? 1 : 0;
            shown->pop_back();
        }
        if (!KeysShown(server, program, command, edit, *shown, limitMs))
        {
            return false;
        }
    }
    return true;
}

ProgramState ClickForState(const XServer& server, Program& program, int x, int y, int limitMs,
                           const ProgramStateTest& test)
{
    if (!ClickTaken(server, program, x, y, limitMs))
    {
        return {};
    }
    return WaitForDrawnState(program, limitMs, test);
}

ProgramState ClickToScreen(const XServer& server, Program& program, int x, int y,
                           const std::string& screen, int limitMs)
{
    return ClickForState(server, program, x, y, limitMs,
                         [&screen](const ProgramState& state)
                         { return NamesScreen(state, screen); });
}

int ClickToExit(const XServer& server, Program& program, int x, int y, int limitMs)
{
    if (WaitForInput(program, limitMs).empty() || !server.Click(x, y))
    {
        return -1;
    }
    return program.WaitForExit(limitMs);
}
