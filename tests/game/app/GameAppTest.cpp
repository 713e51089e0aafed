// The program's application, started for real over the test plug-ins beside this program (the
// recording renderer and the scripted input, loaded by the real plug-ins' names) and a program
// folder of the test's own with the data the start-up needs.
#include "game/app/GameApp.h"
#include "Core/PInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Core/PAnimation.h"
#include "Core/PArchivePAQ.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PFilmDeck.h"
#include "Core/PFont.h"
#include "Core/PFrameListener.h"
#include "Core/PMessageBox.h"
#include "Core/PRenderSystem.h"
#include "Core/PVFS.h"
#include "Core/PWindow.h"
#include "Core/PWindowMgr.h"
#include "crt/PFileLock.h"
#include "crt/PFileName.h"
#include "game/app/AppHelpers.h"
#include "game/app/StateDump.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/MenuFinish.h"
#include "game/screens/menus/Intro.h"
#include "openal/AlDevice.h"
#include "support/RecordingRenderSystem.h"
#include "support/ScriptedInput.h"
#include "support/TestImages.h"
#include "support/Thrown.h"
#include "support/net/SlowRelay.h"
#include "tests/support/game/AppTestSupport.h"
#include "win32/Win32Sync.h"
#include "win32/Win32Time.h"

namespace
{
constexpr const char* STAND_IN_FOLDERS[] = {"data", "3d", "tutorial", "3d-lo", "3d-hi"};

// A pack of one member: the header, the member's bytes, then the directory.
std::string OneMemberPack(const std::string& name, const std::string& bytes)
{
    const auto u32 = [](uint32_t value)
    {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
        {
            out[i] = static_cast<char>(value >> (8 * i));
        }
        return out;
    };
    const uint32_t member = PArchivePAQ::HEADER_SIZE;
    const auto directory = static_cast<uint32_t>(member + bytes.size());
    std::string record = name;
    record.resize(PaqEntry::NAME_SIZE, '\0');
    return std::string("PQ\x01\x00", 4) + u32(0) + u32(1) + u32(directory) + bytes + record +
           u32(static_cast<uint32_t>(bytes.size())) + u32(member);
}

TEST(GameAppRulesTest, TheLanguageIsClampedIntoTheThreeLanguages)
{
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-4, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameApp::SelectLanguage(c[0]), c[1]) << c[0];
    }
}

TEST(GameAppRulesTest, DisplayModesFollowTheResolutionIndex)
{
    const uint32_t cases[][3] = {{0, 800, 600}, {1, 1024, 768}, {2, 1152, 864}, {3, 1280, 1024}};
    for (const auto& c : cases)
    {
        const PRenderSystemMode mode = GameApp::DisplayModeFor(static_cast<int>(c[0]), 1);
        EXPECT_EQ(mode.width, c[1]);
        EXPECT_EQ(mode.height, c[2]);
        EXPECT_EQ(mode.bpp, 32u);
        EXPECT_EQ(mode.windowed, 1);
    }
}

TEST(GameAppRulesTest, FramesAreDrawnOnceFortyMillisecondsHaveGathered)
{
    DrawPacer sixteen;
    std::vector<bool> drawn;
    for (int frame = 0; frame < 6; ++frame)
    {
        drawn.push_back(sixteen.Add(16.0f));
    }
    EXPECT_EQ(drawn, (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_FLOAT_EQ(sixteen.GetFps(), 1000.0f / 48.0f);
    EXPECT_EQ(sixteen.GetIdleMs(), 40u);
    sixteen.Add(16.0f);
    EXPECT_EQ(sixteen.GetIdleMs(), 24u);
    sixteen.Add(23.5f);
    EXPECT_EQ(sixteen.GetIdleMs(), 0u);
    DrawPacer fifty;
    EXPECT_TRUE(fifty.Add(50.0f));
    EXPECT_TRUE(fifty.Add(50.0f));
    EXPECT_FLOAT_EQ(fifty.GetFps(), 20.0f);
    // Forty milliseconds exactly are enough.
    DrawPacer forty;
    EXPECT_FALSE(forty.Add(39.0f));
    EXPECT_EQ(forty.GetIdleMs(), 1u);
    EXPECT_TRUE(forty.Add(1.0f));
    EXPECT_FLOAT_EQ(forty.GetFps(), 25.0f);
}

TEST(GameAppRulesTest, ASilentOptionsVolumeBecomesTheSilentOffset)
{
    EXPECT_EQ(VolumeOffset(-1600), -5000);
    EXPECT_EQ(VolumeOffset(-1599), -1599);
    EXPECT_EQ(VolumeOffset(0), 0);
}

// A movie player whose frames are always ready; it runs for a number of Update calls, and a test
// hook runs at each of them. Its log holds, in order with its own calls, the calls that start,
// end and show the renderer's frames.
class ScriptedMovie : public PFilmDeck
{
public:
    ScriptedMovie(int length, std::function<void(int)> onUpdate, std::vector<std::string>& log)
        : m_length(length), m_onUpdate(std::move(onUpdate)), m_log(log),
          m_event(CreateEventA(nullptr, 1, 1, nullptr))
    {
    }
    ~ScriptedMovie() override
    {
        CloseHandle(m_event);
        Log("deleted");
    }
    bool IsOpen() override { return true; }
    void DrawFrame(const RECT& dst) override
    {
        Log("frame " + std::to_string(dst.left) + "," + std::to_string(dst.top) + " " +
            std::to_string(dst.right) + "," + std::to_string(dst.bottom));
    }
    void Play() override { Log("play"); }
    void Stop() override
    {
        Log("stop");
        m_stopped = true;
    }
    void Pause() override {}
    void Resume() override {}
    bool Update() override
    {
        Log("");
        m_onUpdate(m_updates);
        return !m_stopped && m_updates++ < m_length;
    }
    void SetVolume(int32_t) override {}
    PTexture* GetTexture() override { return nullptr; }
    uint32_t GetWidth() override { return 320; }
    uint32_t GetHeight() override { return 240; }
    float GetFrameRate() override { return 25.0f; }
    float GetMaxU() override { return 1.0f; }
    float GetMaxV() override { return 1.0f; }
    void* GetFrameEvent() override { return m_event; }

private:
    // Logs the renderer's frame calls since the last entry, then the entry (if any).
    void Log(const std::string& entry)
    {
        if (RecordingRenderSystem* const renderer = RecordingRenderSystem::FromCore())
        {
            for (const std::string& call : renderer->log.calls)
            {
                for (const char* frameCall : {"Clear(", "BeginScene(", "EndScene(", "Present("})
                {
                    m_log.insert(m_log.end(), call.rfind(frameCall, 0) == 0 ? 1 : 0, call);
                }
            }
            renderer->log.Clear();
        }
        m_log.insert(m_log.end(), entry.empty() ? 0 : 1, entry);
    }

    int m_length;
    std::function<void(int)> m_onUpdate;
    std::vector<std::string>& m_log;
    HANDLE m_event;
    int m_updates = 0;
    bool m_stopped = false;
};

// A movie frame drawn on a black screen and shown.
std::vector<std::string> ShownFrame(const std::string& frame)
{
    return {"Clear((0, 0, 0, 1))", "BeginScene()", frame, "EndScene()", "Present()"};
}

std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts)
    {
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
}

class ScriptedMovies : public PFilmDeckFactory
{
public:
    PFilmDeck* CreatePlayer(const char* fileName) override
    {
        log.push_back(std::string("open ") + fileName);
        auto it = scripts.find(fileName);
        if (it == scripts.end())
        {
            return nullptr;
        }
        return new ScriptedMovie(it->second.first, it->second.second, log);
    }

    std::map<std::string, std::pair<int, std::function<void(int)>>> scripts;
    std::vector<std::string> log;
};

// The application with scripted frames: every frame gives 50 ms, and the test's checks run after
// the application's own frame work; the program ends when the frames run out.
class TestGameApp : public GameApp
{
public:
    TestGameApp() : GameApp("Selvan test") {}

    std::vector<std::function<void(TestGameApp&)>> frames;
    size_t framesRun = 0;
    // Runs once the application has closed, while the engine still runs.
    std::function<void(TestGameApp&)> closed;

    using GameApp::MsgProc;
    PInput* Input() const { return m_input; }

protected:
    void OnCloseApp() override
    {
        GameApp::OnCloseApp();
        if (closed)
        {
            closed(*this);
        }
    }
    void OnLoopApp(float /*dt*/) override
    {
        GameApp::OnLoopApp(50.0f);
        if (framesRun < frames.size())
        {
            frames[framesRun](*this);
        }
        else if (!IsQuitting())
        {
            ADD_FAILURE() << "the program did not end within its frames";
            Shutdown();
        }
        ++framesRun;
    }
};

class GameAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartAfresh();
        *GetOptions() = GameOptions();
        ASSERT_NE(getcwd(m_oldFolder, sizeof m_oldFolder), nullptr);
        const std::string loose = m_program / "preload/";
        WriteBytes(loose + "lang_en.txt",
                   "<Language> <English>\n<CodePage> <1252>\n<Exit> <Exit>\n");
        WriteBytes(loose + "lang_de.txt", "<Language> <Deutsch>\n<CodePage> <1252>\n"
                                          "<StrLogSelectPhase> <%s w\xE4hlt die Rolle %s>\n"
                                          "<RoleSettler> <Siedler>\n");
        WriteBytes(loose + "lang_ru.txt", "<Language> <Russian>\n<CodePage> <1251>\n");
        for (const char* image : {"loading_tlo.png", "menu_main/menu_glowne_tlo.png", "b.png",
                                  "pasek.png", "pflare2.png"})
        {
            WriteBytes(loose + image, testimages::Png(64, 32));
        }
        WriteBytes(loose + "lua/MenuMain.lua",
                   "AddButton('MenuMain', 'GameNew', 402, 268, 'b.png', '', '', '', '')\n"
                   "AddButton('MenuMain', 'Exit', 402, 640, 'b.png', '', '', '', '')\n");
        Config("");
        // Folders of loose files stand in for the packs the start-up requires.
        for (const char* folder : STAND_IN_FOLDERS)
        {
            std::filesystem::create_directories(m_program / folder);
        }
        ASSERT_EQ(chdir(m_program.Path().c_str()), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(m_oldFolder), 0);
        PCore::Shutdown();
        PControl::mLangMgr.Destroy();
        ResetLogFormatTable();
        PFontObjMgr::DefaultCharset = 0;
        crt::SetNameCodePage(0);
        CaptionFontFace = CAPTION_FACE;
        PWindowMgr::PlaySnd = nullptr;
        win32test::ResetWindows();
        *GetOptions() = GameOptions();
    }

    // Ends the engine and the windows of a run, for the next run of the program in the same
    // test. Each run goes without the system's window layer (headless): with it, the run would
    // also read the system's events, and a quit request that reached this process from outside
    // (a signal) would end the run before its frames.
    static void StartAfresh()
    {
        PCore::Shutdown();
        win32test::ResetWindows();
        win32test::SetHeadless(true);
    }

    void Config(const std::string& extra)
    {
        WriteBytes(m_program / "preload/QelLib.cfg",
                   "renderer.width 1024\nrenderer.height 768\nrenderer.bpp 32\n"
                   "renderer.windowed 1\n" +
                       extra);
    }

    static std::string FocusName(TestGameApp& app)
    {
        PControl* const focus = app.GetWindowMgr()->GetFocus();
        return focus != nullptr ? std::string(focus->GetName()) : std::string("none");
    }

    static void PressExit(TestGameApp& app)
    {
        PActionEvent exit(AE_ACTION_PERFORMED, nullptr, 0);
        exit.SetSrcName("Exit");
        app.GetWindowMgr()->GetFocus()->ActionPerformed(&exit);
    }

    UserFolder m_user;
    TempFolder m_program;
    char m_oldFolder[4096] = {};
};

TEST_F(GameAppTest, StartsUpThroughTheLoadingScreenToTheMainMenuAndExits)
{
    TestGameApp app;
    app.SetFirstScreen([](PControl* parent) -> PWindow* { return new Intro(parent); });
    std::vector<std::string> seen;
    auto look = [&](TestGameApp& a) { seen.push_back(FocusName(a)); };
    app.frames = {look, look, PressExit, [](TestGameApp&) {}};
    app.Go();
    // The loading screen is drawn once before it loads; the menu follows on the next frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"Intro", "MenuMain"}));
    EXPECT_EQ(app.framesRun, 4u) << "the frame after Exit ends the program";
    EXPECT_EQ(PWindowMgr::PlaySnd, &PlayClickSound);
    EXPECT_EQ(crt::NewFileName("save/\xDC"), "save/Ü") << "the names of files";
}

TEST_F(GameAppTest, TheCyrillicLanguageSwitchesTheCharsetAndTheCaptionFace)
{
    Config("game.language 7\n");
    TestGameApp app;
    uint32_t language = 0;
    app.frames = {[&](TestGameApp& a)
                  {
                      language =
                          PControl::mLangMgr.GetCurrentLang() - PControl::mLangMgr[0]->GetID() + 1;
                      a.Shutdown();
                  }};
    app.Go();
    EXPECT_EQ(language, 3u);
    EXPECT_EQ(PFontObjMgr::DefaultCharset, 204u);
    EXPECT_STREQ(CaptionFontFace, "Book Antiqua");
    EXPECT_EQ(app.GetSeats().GetOwnCodePage(), NAME_CODE_PAGE_CYRILLIC) << "the seats' names";
    EXPECT_EQ(crt::NewFileName("save/\xD1\xEE\xF5"), "save/Сох") << "the names of files";
}

// On a German computer a Russian peer's seat shows in Latin letters wherever the game shows a
// player's name: the log and every screen take it from the application's seats.
TEST_F(GameAppTest, AGamePlayersNameShowsInTheLettersOfThisComputerByItsSeat)
{
    const char* const igrok = "\xC8\xE3\xF0\xEE\xEA 1";
    Game game;
    game.AddPlayer(new Player(2, igrok));
    game.AddPlayer(new Player(1, "J\xFCrgen"));
    {
        TestGameApp app;
        SeatTable& seats = app.GetSeats();
        seats.SetUpSeat(0, SeatLocalHuman, "J\xFCrgen");
        seats.SetUpSeat(1, SeatRemoteHuman, igrok);
        seats.SetNameCodePage(1, NAME_CODE_PAGE_CYRILLIC);
        seats[0].gameIndex = 1;
        seats[1].gameIndex = 0;
        ResetLogFormatTable();
        game.Log(LogSelectPhase, {LogParam::Seat(0), LogParam::Role(RoleSettler)});
        EXPECT_EQ(std::string(game.logLines.GetTail()->text).rfind("Igrok 1 ", 0), 0u)
            << game.logLines.GetTail()->text;
        EXPECT_STREQ(ShownPlayerName(game, 0), "Igrok 1");
        EXPECT_STREQ(ShownPlayerName(game, 1), "J\xFCrgen");
    }
    // Without the application a name shows as it is.
    EXPECT_STREQ(ShownPlayerName(game, 0), igrok);
}

TEST_F(GameAppTest, AConfigurationInThePlayersFolderChoosesTheLanguage)
{
    Config("game.language 1\n");
    WriteBytes(m_user / "QelLib.cfg", "game.language 2\n");
    TestGameApp app;
    std::string language;
    uint32_t width = 0;
    app.frames = {[&](TestGameApp& a)
                  {
                      language = std::string(PControl::mLangMgr.GetCurrent()->GetLang());
                      width = PCore::GetInstance().GetConfig()->GetInt("renderer.width", 0);
                      a.Shutdown();
                  }};
    app.Go();
    EXPECT_EQ(language, "Deutsch");
    EXPECT_EQ(width, 1024u) << "what the player's file leaves out stays the game's";
    // The game's log speaks the language from the start.
    Game game;
    game.AddPlayer(new Player(1, "J\xFCrgen"));
    game.Log(LogSelectPhase, {LogParam::Seat(0), LogParam::Role(RoleSettler)});
    EXPECT_STREQ(game.logLines.GetTail()->text, "J\xFCrgen w\xE4hlt die Rolle Siedler");
}

TEST_F(GameAppTest, ThePlayersOptionsHoldForWhatTheStartUpAndTheScreensReadLate)
{
    Config("swirl yes\nswirl.quantity 20\nswirl.color.g 255\nPublicText.color.g 255\n"
           "tentacle no\n");
    WriteBytes(m_user / "QelLib.cfg",
               "swirl.quantity 9\nswirl.color.g 51\nPublicText.color.g 102\ntentacle yes\n");
    TestGameApp app;
    size_t segments = 0;
    float swirlGreen = 0.0f;
    app.frames = {[&](TestGameApp& a)
                  {
                      PSwirl* const swirl = a.MakeSwirl(PVector2(100.0f, 200.0f));
                      if (swirl != nullptr)
                      {
                          PTentacle& trail = swirl->GetTentacle();
                          segments = trail.GetSegments().GetSize();
                          swirlGreen = trail.GetSegments()[0]->colour.g;
                      }
                      a.Shutdown();
                  }};
    app.Go();
    EXPECT_EQ(segments, 9u);
    EXPECT_FLOAT_EQ(swirlGreen, 0.2f);
    EXPECT_FLOAT_EQ(PublicText.g, 0.4f) << "the colours are read after the engine's start-up";
    EXPECT_NE(app.GetTentacle(), nullptr) << "so is the cursor trail";
}

TEST_F(GameAppTest, APlayersFileThatIsNoConfigurationIsNamedOnceAndTheGameStarts)
{
    namespace fs = std::filesystem;
    const std::string path = m_user / "QelLib.cfg";
    const std::string special = "it is not a regular file (a folder, a pipe or a device)";
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"folder", [&] { fs::create_directories(path); }, special},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, special},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", path); }, special},
        {"sparse 2 GB",
         [&]
         {
             WriteBytes(path, "game.language 2\n");
             fs::resize_file(path, uintmax_t{2} << 30);
         },
         "it holds more than 1048576 bytes"},
    };
    Config("game.language 1\n");
    for (const auto& c : cases)
    {
        fs::remove_all(path);
        fs::create_directories(fs::path(path).parent_path());
        c.make();
        std::string language;
        testing::internal::CaptureStderr();
        {
            TestGameApp app;
            app.frames = {[&](TestGameApp& a)
                          {
                              language = PControl::mLangMgr.GetCurrent()->GetLang();
                              a.Shutdown();
                          }};
            app.Go();
        }
        // The audio libraries may say their own lines; the program's are those it begins.
        std::vector<std::string> ours;
        std::istringstream said(testing::internal::GetCapturedStderr());
        for (std::string line; std::getline(said, line);)
        {
            if (line.rfind("Ignoring", 0) == 0)
            {
                ours.push_back(line);
            }
        }
        EXPECT_EQ(ours, (std::vector<std::string>{"Ignoring \"" + path + "\": " + c.reason +
                                                  "; the program's own configuration stands"}))
            << c.what;
        EXPECT_EQ(language, "English") << c.what;
        PControl::mLangMgr.Destroy();
        StartAfresh();
    }
}

TEST_F(GameAppTest, ASwirlsTrailIsHeldToTheSegmentsItCanMove)
{
    const struct
    {
        const char* quantity;
        size_t segments;
    } cases[] = {{"25", 25}, {"31", 31}, {"32", 31}, {"2000000000", 31}, {"-3", 0}};
    Config("swirl yes\n");
    TestGameApp app;
    std::vector<size_t> made;
    app.frames = {
        [&](TestGameApp& a)
        {
            for (const auto& c : cases)
            {
                PCore::GetInstance().GetConfig()->AddOpt("swirl.quantity", c.quantity, 1);
                made.push_back(a.MakeSwirl(PVector2::ZERO)->GetTentacle().GetSegments().GetSize());
            }
            a.Shutdown();
        }};
    app.Go();
    ASSERT_EQ(made.size(), std::size(cases));
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i], cases[i].segments) << cases[i].quantity;
    }
}

TEST_F(GameAppTest, ASwirlsSpritesAreHeldToWhatTheScreenCanShow)
{
    const struct
    {
        const char* size;
        float made;
    } cases[] = {{"", 30.0f},     {"45", 45.0f},      {"384", 384.0f},
                 {"385", 384.0f}, {"100000", 384.0f}, {"-3", 0.0f}};
    Config("swirl yes\n");
    TestGameApp app;
    std::vector<float> made;
    app.frames = {
        [&](TestGameApp& a)
        {
            PConfig& config = *PCore::GetInstance().GetConfig();
            for (const auto& c : cases)
            {
                if (*c.size != '\0')
                {
                    config.AddOpt("swirl.size", c.size, 1);
                }
                made.push_back(a.MakeSwirl(PVector2::ZERO)->GetTentacle().GetSegments()[0]->size);
            }
            a.Shutdown();
        }};
    app.Go();
    ASSERT_EQ(made.size(), std::size(cases));
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i], cases[i].made) << cases[i].size;
    }
}

// The loop's own order: events, the windows' frame, then the drawing. The frame time of the pass
// after the one that drew a timed question began before the drawing and holds whatever that pass
// took (a display mode switch before the question whether to keep it): the question keeps it.
TEST_F(GameAppTest, ATimedQuestionLosesNoTimeToTheFrameThatDrewIt)
{
    WriteBytes(m_program / "preload/lua/MessageBox.lua",
               "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
               "AddButton('MessageBox', 'Yes', 92, 172, 'b.png', '', '', '', '')\n"
               "AddButton('MessageBox', 'No', 292, 172, 'b.png', '', '', '', '')\n");
    WriteBytes(m_program / "preload/message_box/tlo_msg_01.png", testimages::Png(524, 230));
    constexpr uint32_t TIME_MS = 300;
    TestGameApp app;
    app.SetFirstScreen([](PControl* parent) -> PWindow*
                       { return new PWindow(parent, "Screen", PRect(0, 0, 1024, 768), nullptr); });
    PMessageBox* question = nullptr;
    std::vector<float> remaining;
    const auto look = [&](TestGameApp& a)
    {
        const bool open = a.GetWindowMgr()->GetDescendant("Timed") != nullptr;
        remaining.push_back(open ? static_cast<PMessageBoxWithTimer*>(question)->GetRemainingTime()
                                 : -1.0f);
    };
    app.frames = {[&](TestGameApp&)
                  { question = ShowMessageBox("Timed", "KeepChanges", true, false, TIME_MS); },
                  [&](TestGameApp& a)
                  {
                      look(a);
                      Sleep(2 * TIME_MS);
                  },
                  look,
                  [&](TestGameApp& a)
                  {
                      look(a);
                      a.Shutdown();
                  }};
    app.Go();
    ASSERT_EQ(remaining.size(), 3u);
    EXPECT_EQ(remaining[0], static_cast<float>(TIME_MS)) << "drawn, not counting yet";
    EXPECT_EQ(remaining[1], static_cast<float>(TIME_MS)) << "the long frame began before drawing";
    EXPECT_LT(remaining[2], static_cast<float>(TIME_MS)) << "the frames after it count";
}

// The application's frame shows a lost session whatever window of the running game is active,
// before that window's next frame; without a screen to return to, the note still shows and the
// game ends.
TEST_F(GameAppTest, ALostSessionOfARunningGameIsShownAtOnceOverTheActiveWindow)
{
    WriteBytes(m_program / "preload/lua/MessageBox.lua",
               "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
               "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n");
    WriteBytes(m_program / "preload/message_box/tlo_msg_01.png", testimages::Png(524, 230));
    const struct
    {
        const char* what;
        bool screen;
        std::vector<std::string> windows;
    } cases[] = {
        {"the main menu registered", true, {"MenuMain", "SessionLost", "focus SessionLost"}},
        {"no screen registered",
         false,
         {"SelvanBoard", "MenuBuilding", "SessionLost", "focus SessionLost"}},
    };
    for (const auto& c : cases)
    {
        if (c.screen)
        {
            RegisterLostGameScreen();
        }
        {
            TestGameApp app;
            app.SetFirstScreen(
                [](PControl* parent) -> PWindow*
                { return new PWindow(parent, "SelvanBoard", PRect(0, 0, 1024, 768), nullptr); });
            std::vector<std::string> windows;
            app.frames = {
                [](TestGameApp& a)
                {
                    a.GetDocument().GetGame()->started = 1;
                    new PWindow(a.GetWindowMgr(), "MenuBuilding", PRect(0, 0, 1024, 768), nullptr);
                    a.SetSessionLost();
                },
                [&](TestGameApp& a)
                {
                    for (uint32_t i = 0; i < a.GetWindowMgr()->GetDescendantCount(); ++i)
                    {
                        windows.push_back(a.GetWindowMgr()->GetDescendants()[i]->GetName().Str());
                    }
                    windows.push_back("focus " + FocusName(a));
                    a.Shutdown();
                }};
            app.Go();
            Doc::SetLostGameScreen(nullptr);
            EXPECT_EQ(windows, c.windows) << c.what;
            EXPECT_FALSE(app.GetDocument().SessionLost) << c.what;
            EXPECT_EQ(app.GetDocument().GetGame()->started, 0) << c.what;
        }
        PCore::Shutdown();
        win32test::ResetWindows();
    }
}

// The options choose the display, whatever size a player's configuration names; the screens
// and their veils cover the window that is made.
TEST_F(GameAppTest, TheDisplayModeComesFromTheOptions)
{
    struct Case
    {
        int resolution;
        const char* playersFile; // null: none
        uint32_t width, height;
    };
    const Case cases[] = {
        {2, nullptr, 1152, 864},
        {1, "renderer.width = \"800\"\nrenderer.height = \"600\"\n", 1024, 768},
        {0, "renderer.width = \"1280\"\nrenderer.height = \"1024\"\n", 800, 600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        StartAfresh();
        std::filesystem::remove(m_user / "QelLib.cfg");
        if (c.playersFile != nullptr)
        {
            WriteBytes(m_user / "QelLib.cfg", c.playersFile);
        }
        GetOptions()->resolution = c.resolution;
        TestGameApp app;
        uint32_t width = 0;
        uint32_t height = 0;
        RECT screen{};
        app.frames = {[&](TestGameApp& a)
                      {
                          PCore& core = PCore::GetInstance();
                          width = core.GetRenderWindow()->GetWidth();
                          height = core.GetRenderWindow()->GetHeight();
                          screen = core.GetRenderSystem()->GetScreenRect();
                          a.Shutdown();
                      }};
        app.Go();
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(screen.left, 0);
        EXPECT_EQ(screen.top, 0);
        EXPECT_EQ(screen.right, static_cast<LONG>(c.width));
        EXPECT_EQ(screen.bottom, static_cast<LONG>(c.height));
    }
}

TEST_F(GameAppTest, TheCursorTrailExistsOnlyWhenTheConfigurationAsksForIt)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"tentacle no\n", false}, {"tentacle yes\n", true}};
    for (const auto& [line, expected] : cases)
    {
        Config(line);
        TestGameApp app;
        bool exists = false;
        app.frames = {[&](TestGameApp& a)
                      {
                          exists = a.GetTentacle() != nullptr &&
                                   PCore::GetInstance().GetAnimationMgr()->GetQty() == 1;
                          a.Shutdown();
                      }};
        app.Go();
        EXPECT_EQ(exists, expected) << line;
        PControl::mLangMgr.Destroy();
        StartAfresh();
    }
}

// In debug mode each frame ends with the overlay: the frame rate, the pointer, the network, the
// options and the seats the views follow, or the lock that holds the computer seats.
TEST_F(GameAppTest, TheDebugOverlayTellsTheRateThePointerTheNetworkTheOptionsAndTheSeats)
{
    TestGameApp app;
    app.SetFirstScreen([](PControl* parent) -> PWindow* { return new Intro(parent); });
    std::vector<std::vector<std::string>> overlays;
    size_t from = 0;
    const auto mark = [&from] { from = RecordingRenderSystem::FromCore()->texts.size(); };
    const auto take = [&]
    {
        const RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
        std::vector<std::string> lines;
        for (size_t i = from; i < rs.texts.size(); ++i)
        {
            const RecordedText& text = rs.texts[i];
            lines.push_back(text.face + " " + std::to_string(text.height) + " " +
                            std::to_string(text.x) + "," + std::to_string(text.y) + " " +
                            rec::Colour(text.colour) + " " + text.text);
        }
        overlays.push_back(lines);
        mark();
    };
    app.frames = {[](TestGameApp&) {},
                  [&](TestGameApp& a)
                  {
                      GameOptions& options = *GetOptions();
                      options.aiDelay = 320;
                      options.musicVolume = -700;
                      options.sfxVolume = 150;
                      Doc& doc = a.GetDocument();
                      Game& game = *doc.GetGame();
                      for (int32_t seat = 0; seat < 3; ++seat)
                      {
                          game.AddPlayer(new Player(seat, "Seat"));
                      }
                      game.currentPlayer = game.GetPlayer(1);
                      game.awaitingGoAhead = 0;
                      doc.GamePlayer = 2;
                      doc.MainPlayer = 1;
                      doc.SelectedOpponent = 4;
                      doc.SelectedIsland = 3;
                      static_cast<ScriptedInput*>(a.Input())->Mouse()->Move(37, 21);
                      PControl::DebugMode = true;
                      mark();
                  },
                  [&](TestGameApp& a)
                  {
                      take();
                      a.GetDocument().GetGame()->awaitingGoAhead = 1;
                      a.GetDocument().BotLock = true;
                      ASSERT_EQ(a.GetSession().Host("Overlay", 1), 1);
                  },
                  [&](TestGameApp& a)
                  {
                      take();
                      PControl::DebugMode = false;
                      a.GetDocument().BotLock = false;
                      PressExit(a);
                  },
                  [](TestGameApp&) {}};
    app.Go();
    PControl::DebugMode = false;
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[0],
              (std::vector<std::string>{
                  "Tahoma 20 10,10 (1, 1, 1, 1) 20.00 FPS", "Tahoma 20 10,30 (1, 1, 0, 1) 37, 21",
                  "Tahoma 20 10,50 (0.5, 0, 0, 1) not connected",
                  "Tahoma 20 10,70 (1, 1, 1, 1) Delay: 320, MusicVol: -700, SFXVol: 150, "
                  "RequireGo: No",
                  "Tahoma 20 10,90 (1, 1, 1, 1) game->Player == 1, GamePlayer == 2, "
                  "MainPlayer == 1, \t\tSelectedOpponent == 4, SelectedIsland == 3"}));
    EXPECT_EQ(overlays[1],
              (std::vector<std::string>{
                  "Tahoma 20 10,10 (1, 1, 1, 1) 20.00 FPS", "Tahoma 20 10,30 (1, 1, 0, 1) 37, 21",
                  "Tahoma 20 10,50 (1, 0, 0, 1) CONNECTED (host)",
                  "Tahoma 20 10,70 (1, 1, 1, 1) Delay: 320, MusicVol: -700, SFXVol: 150, "
                  "RequireGo: YES",
                  "Tahoma 20 10,90 (1, 0, 0, 1) BotLock"}));
}

// A dump asked for while the program runs holds the game's lines and then the program's own: the
// pointer and its tool tip, the frames shown, the input, the releases taken, the wait for the
// person and what was typed.
TEST_F(GameAppTest, AStateDumpAddsThePointerTheFramesAndTheChatToTheGame)
{
    const std::string dump = m_program / "state_dump.txt";
    setenv("SELVAN_STATE_DUMP", dump.c_str(), 1);
    ArmStateDumpRequest();
    TestGameApp app;
    app.SetFirstScreen([](PControl* parent) -> PWindow* { return new Intro(parent); });
    std::string game;
    std::string unfocused;
    std::string focused;
    app.frames = {[](TestGameApp&) {},
                  [](TestGameApp&) {},
                  [&](TestGameApp& a)
                  {
                      static_cast<ScriptedInput*>(a.Input())->Mouse()->Move(37, 21);
                      // The menu's own tip, with a title the dump leaves out (no language is
                      // loaded: the keys stand for their texts).
                      PControl* const menu = a.GetWindowMgr()->GetFocus();
                      menu->SetToolTipText("Menu.Tip");
                      menu->SetToolTipTitle("Menu.TipTitle");
                      a.GetDocument().AddChatLine("Ann: hello");
                      a.GetSeats()[2].SetSeatType(SeatAiAmateur);
                      std::raise(SIGUSR1);
                  },
                  [&](TestGameApp& a)
                  {
                      game = FormatStateDump(*a.GetDocument().GetGame(), "MenuMain", &a.GetSeats());
                      unfocused = ReadBytes(dump);
                      // The window gains the system's focus: the next dump says input reaches it.
                      win32test::InjectFocus(a.GetHwnd(), true);
                  },
                  [](TestGameApp&) { std::raise(SIGUSR1); },
                  [&](TestGameApp& a)
                  {
                      focused = ReadBytes(dump);
                      PressExit(a);
                  },
                  [](TestGameApp&) {}};
    app.Go();
    unsetenv("SELVAN_STATE_DUMP");
    std::signal(SIGUSR1, SIG_DFL);
    const std::string rest = "releases=0\n"
                             "waitsForPerson=0\n"
                             "chat.last=Ann: hello\n";
    EXPECT_EQ(unfocused, game +
                             "pointer=37,21\n"
                             "toolTip=Menu.Tip\n"
                             "frame=3\n"
                             "input=0\n" +
                             rest);
    EXPECT_EQ(focused, game +
                           "pointer=37,21\n"
                           "toolTip=Menu.Tip\n"
                           "frame=5\n"
                           "input=1\n" +
                           rest);
}

TEST_F(GameAppTest, TheDetailArchivesSwitchOnceAndTheMountedLevelIsLeftAlone)
{
    TestGameApp app;
    std::vector<std::string> archives;
    auto names = [&]
    {
        std::string list;
        PVFSMgr& vfs = *PCore::GetInstance().GetVFSMgr();
        for (uint32_t i = 8; i < vfs.GetSize(); ++i)
        {
            list += std::string(vfs[i]->GetName()) + " ";
        }
        archives.push_back(list);
    };
    app.frames = {[&](TestGameApp& a)
                  {
                      names();
                      a.SetDetailLevel(0);
                      names();
                      a.SetDetailLevel(0);
                      names();
                      a.SetDetailLevel(1);
                      names();
                      a.Shutdown();
                  }};
    app.Go();
    EXPECT_EQ(archives,
              (std::vector<std::string>{"Selvan3D-hi.paq 3d-hi ", "Selvan3D-lo.paq 3d-lo ",
                                        "Selvan3D-lo.paq 3d-lo ", "Selvan3D-hi.paq 3d-hi "}));
    EXPECT_EQ(GetOptions()->quality, 1);
}

TEST_F(GameAppTest, LosingTheFocusPausesOnceAndRegainingItResumesOnceWithInputFlushed)
{
    TestGameApp app;
    std::vector<bool> paused;
    bool keyHeldAfter = true;
    app.frames = {[&](TestGameApp& a)
                  {
                      HWND window = a.GetHwnd();
                      for (WPARAM active : {0, 0, 1, 1})
                      {
                          a.MsgProc(window, WM_ACTIVATEAPP, active, 0);
                          paused.push_back(a.IsAudioPaused());
                      }
                      auto* const input = static_cast<ScriptedInput*>(a.Input());
                      input->Keyboard()->Press(PInput::KEY_A);
                      input->UpdateData();
                      a.MsgProc(window, WM_ACTIVATEAPP, 0, 0);
                      a.MsgProc(window, WM_ACTIVATEAPP, 1, 0);
                      keyHeldAfter = input->Keyboard()->KeyDown(PInput::KEY_A) != 0;
                      a.Shutdown();
                  }};
    app.Go();
    EXPECT_EQ(paused, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(keyHeldAfter);
}

// The tool tip of what lies under the pointer is drawn beside the pointer, over the screen, each
// frame: its box and its title and text in order. The fade follows the real frame times, so the
// colours are left out.
TEST_F(GameAppTest, TheToolTipUnderThePointerIsDrawnBesideItWithItsTitleAndText)
{
    TestGameApp app;
    app.SetFirstScreen([](PControl* parent) -> PWindow*
                       { return new PWindow(parent, "First", PVector2::ZERO, nullptr); });
    std::vector<std::vector<std::string>> frames;
    size_t from = 0;
    size_t textsFrom = 0;
    const auto mark = [&]
    {
        const RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
        from = rs.log.calls.size();
        textsFrom = rs.texts.size();
    };
    // The calls since the mark, each text with its letters, place and alignment.
    const auto take = [&]
    {
        const RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
        std::vector<std::string> drawn;
        size_t text = textsFrom;
        for (size_t i = from; i < rs.log.calls.size(); ++i)
        {
            const std::string& call = rs.log.calls[i];
            if (call.rfind("Font.DrawText", 0) == 0)
            {
                const RecordedText& t = rs.texts[text++];
                drawn.push_back("text " + std::to_string(t.height) + " \"" + t.text + "\" " +
                                std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                                std::to_string(t.horizontalAlign) +
                                std::to_string(t.verticalAlign));
                continue;
            }
            // Without the colour, which the fade sets.
            const size_t colour = call.rfind(", (");
            drawn.push_back(colour == std::string::npos ? call : call.substr(0, colour) + ")");
        }
        frames.push_back(drawn);
        mark();
    };
    app.frames = {[&](TestGameApp& a)
                  {
                      PControl* const screen = a.GetWindowMgr()->GetFocus();
                      screen->SetToolTipText("Sells a good");
                      screen->SetToolTipTitle("Trading post");
                      static_cast<ScriptedInput*>(a.Input())->Mouse()->Move(100, 200);
                  },
                  [&](TestGameApp&) { mark(); },
                  [&](TestGameApp& a)
                  {
                      take();
                      a.GetWindowMgr()->GetFocus()->SetToolTipTitle("");
                  },
                  [&](TestGameApp& a)
                  {
                      take();
                      a.Shutdown();
                  }};
    app.Go();
    // The screen, then the tip in blending: its box starts 32 units right of and below the
    // pointer, fitted to its lines with room around them, the title first.
    const std::vector<std::string> screen = {
        "Clear((0.25, 0.25, 0.25, 1))", "BeginScene()",         "SetRenderFlag(2, 0)",
        "SetRenderFlag(16, 0)",         "SetRenderFlag(32, 0)", "FillRect((0, 0, 1024, 768))",
        "SetBlendMode(1, 5, 6)",        "SetRenderFlag(64, 1)"};
    const std::vector<std::string> shown = {"SetRenderFlag(64, 0)", "EndScene()", "Present()"};
    EXPECT_EQ(
        frames,
        (std::vector<std::vector<std::string>>{
            Lines({screen,
                   {"FillRect((128, 228, 236, 272))", "DrawRect((128, 228, 236, 272))",
                    "text 16 \"Trading post\" 134,234 00", "text 16 \"Sells a good\" 134,250 00"},
                   shown}),
            Lines({screen,
                   {"FillRect((128, 228, 236, 256))", "DrawRect((128, 228, 236, 256))",
                    "text 16 \"Sells a good\" 134,234 00"},
                   shown})}));
}

// Without the focus the program draws nothing, but its network frame goes on: a save asked for
// is written, and the program still ends when its window is closed.
TEST_F(GameAppTest, AnInactiveProgramDrawsNothingButKeepsItsNetworkFrame)
{
    TestGameApp app;
    app.SetFirstScreen([](PControl* parent) -> PWindow*
                       { return new PWindow(parent, "First", PVector2::ZERO, nullptr); });
    const std::string scores = m_user / "hiscores.sff";
    size_t presents = 0;
    int idlePasses = 0;
    app.frames = {[&](TestGameApp& a)
                  {
                      presents = RecordingRenderSystem::FromCore()->log.Count("Present");
                      a.MsgProc(a.GetHwnd(), WM_ACTIVATEAPP, 0, 0);
                      a.SaveOptions();
                      win32test::SetIdleHook(
                          [&]
                          {
                              if (++idlePasses == 3)
                              {
                                  presents =
                                      RecordingRenderSystem::FromCore()->log.Count("Present") -
                                      presents;
                                  EXPECT_TRUE(std::filesystem::is_regular_file(scores));
                                  win32test::InjectCloseRequest(a.GetHwnd());
                              }
                          });
                  }};
    app.Go();
    win32test::SetIdleHook(nullptr);
    EXPECT_EQ(app.framesRun, 1u);
    EXPECT_EQ(idlePasses, 3);
    EXPECT_EQ(presents, 0u);
}

TEST_F(GameAppTest, IntroMoviesAreSkippedBySpaceOrEnterAndOtherKeysAreDiscarded)
{
    ScriptedMovies movies;
    auto keyboard = [] { return static_cast<ScriptedInput*>(PCore::GetInstance().GetInput()); };
    movies.scripts[GameApp::TRAILER_MOVIE] = {50, [&](int update)
                                              {
                                                  if (update == 2)
                                                  {
                                                      keyboard()->Keyboard()->Press(0x39);
                                                      keyboard()->Keyboard()->Release(0x39);
                                                  }
                                              }};
    movies.scripts[GameApp::LOGO_MOVIE] = {4, [&](int update)
                                           {
                                               if (update == 1)
                                               {
                                                   keyboard()->Keyboard()->Press(PInput::KEY_A);
                                                   keyboard()->Keyboard()->Release(PInput::KEY_A);
                                               }
                                           }};
    PCore::GetInstance().SetFilmDeckFactory(&movies);
    TestGameApp app;
    app.frames = {[](TestGameApp& a) { a.Shutdown(); }};
    app.Go();

    const std::string trailer = "frame 352,264 672,504";
    const std::string logo = "frame 0,0 1024,768";
    EXPECT_EQ(movies.log, Lines({{"open media/marlstow_trailer.avi", "play"},
                                 ShownFrame(trailer),
                                 ShownFrame(trailer),
                                 {"stop", "deleted", "open media/logo_halvorn.avi", "play"},
                                 ShownFrame(logo),
                                 ShownFrame(logo),
                                 ShownFrame(logo),
                                 ShownFrame(logo),
                                 {"deleted"}}));
}

// The window's close button, or a quit message posted to the program, during a movie.
TEST_F(GameAppTest, ClosingTheWindowDuringAMovieEndsTheProgramWithoutOpeningAScreen)
{
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"close button", [](HWND window) { win32test::InjectCloseRequest(window); }},
        {"quit message", [](HWND) { PostQuitMessage(0); }},
    };
    // Not a structured binding: this clang cannot capture one in the lambda below.
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.first);
        const std::function<void(HWND)>& close = way.second;
        StartAfresh();
        ScriptedMovies movies;
        TestGameApp app;
        movies.scripts[GameApp::TRAILER_MOVIE] = {50, [&](int update)
                                                  {
                                                      if (update == 1)
                                                      {
                                                          close(app.GetHwnd());
                                                      }
                                                  }};
        PCore::GetInstance().SetFilmDeckFactory(&movies);
        bool opened = false;
        app.SetFirstScreen([](PControl* parent) -> PWindow*
                           { return new PWindow(parent, "First", PVector2::ZERO, nullptr); });
        app.frames = {[&](TestGameApp& a) { opened = a.GetWindowMgr()->GetFocus() != nullptr; }};
        app.Go();
        EXPECT_EQ(movies.log, Lines({{"open media/marlstow_trailer.avi", "play"},
                                     ShownFrame("frame 352,264 672,504"),
                                     {"stop", "deleted"}}));
        EXPECT_EQ(app.framesRun, 0u);
        EXPECT_FALSE(opened);
    }
}

TEST_F(GameAppTest, SwirlsAreMadeOnlyWhenTheConfigurationAsksWithItsDefaults)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"swirl no\n", false}, {"swirl yes\n", true}};
    for (const auto& [line, expected] : cases)
    {
        Config(line);
        TestGameApp app;
        PSwirl* swirl = nullptr;
        std::string sprite;
        size_t segments = 0;
        uint32_t animations = 0;
        app.frames = {[&](TestGameApp& a)
                      {
                          swirl = a.MakeSwirl(PVector2(100.0f, 200.0f));
                          animations = PCore::GetInstance().GetAnimationMgr()->GetQty();
                          if (swirl != nullptr)
                          {
                              sprite = std::string(swirl->GetTentacle().GetSprite());
                              segments = swirl->GetTentacle().GetSegments().GetSize();
                          }
                          a.Shutdown();
                      }};
        app.Go();
        EXPECT_EQ(swirl != nullptr, expected) << line;
        EXPECT_EQ(animations, expected ? 1u : 0u) << line;
        if (expected)
        {
            EXPECT_EQ(sprite, "pflare2.png");
            EXPECT_EQ(segments, 20u);
        }
        PControl::mLangMgr.Destroy();
        StartAfresh();
    }
}

TEST_F(GameAppTest, AMissingConfigurationStopsTheStartUpWithItsName)
{
    std::remove((m_program / "preload/QelLib.cfg").c_str());
    TestGameApp app;
    EXPECT_EQ(ThrownMessage([&] { app.Go(); }), "Error opening file: \"QelLib.cfg\"");
}

TEST_F(GameAppTest, AnArchiveMissingEmptyOrAFolderStopsTheStartUpWithItsName)
{
    namespace fs = std::filesystem;
    const struct
    {
        const char* pack;
        const char* folder;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"Selvan.paq", "data", [](const std::string& path) { WriteBytes(path, ""); }},
        {"Selvan.paq", "data", [](const std::string& path) { fs::create_directory(path); }},
        {"Tutorial.paq", "tutorial", [](const std::string&) {}},
        {"Selvan3D-lo.paq", "3d-lo", [](const std::string& path) { WriteBytes(path, "PQ"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack);
        fs::remove_all(m_program / c.folder);
        c.make(m_program / c.pack);
        {
            TestGameApp app;
            EXPECT_EQ(ThrownMessage([&] { app.Go(); }),
                      std::string("Missing, empty or unreadable archive: \"") + c.pack + "\"");
        }
        StartAfresh();
        fs::remove_all(m_program / c.pack);
        fs::create_directory(m_program / c.folder);
    }
}

TEST_F(GameAppTest, APackWithoutItsFolderOfLooseFilesIsEnough)
{
    for (const char* folder : STAND_IN_FOLDERS)
    {
        std::filesystem::remove_all(m_program / folder);
    }
    for (const char* pack :
         {"Selvan.paq", "Selvan3D.paq", "Tutorial.paq", "Selvan3D-lo.paq", "Selvan3D-hi.paq"})
    {
        WriteBytes(m_program / pack, OneMemberPack("readme.txt", "in the pack"));
    }
    TestGameApp app;
    bool started = false;
    app.frames = {[&](TestGameApp& a)
                  {
                      started = true;
                      a.Shutdown();
                  }};
    app.Go();
    EXPECT_TRUE(started);
}
// A game's result whose save finds the high-score file locked by another program, which holds
// the lock it returns: the result waits for the next save. Null when the lock was not taken or
// the save went through.
std::unique_ptr<crt::FileLock> FinishAGameWhoseSaveFindsTheFileLocked(TestGameApp& app)
{
    Doc& doc = app.GetDocument();
    doc.HighScores.Insert("Finished", 44, 1, 3, 0);
    const CString path = UserFilePath(Doc::HIGH_SCORE_FILE, true);
    auto otherProgram = std::make_unique<crt::FileLock>(path, HighScoreTable::LOCK_WAIT);
    if (otherProgram->GetState() != crt::FileLock::Held ||
        doc.HighScores.Save(path, std::chrono::milliseconds(1)) != 0)
    {
        return nullptr;
    }
    return otherProgram;
}
} // namespace

// An option takes effect when the player sets it: a close of the window before any screen wrote
// the file keeps it all the same, and a close that changed nothing writes nothing. A file that
// cannot be written is named on the way out, as no screen is left to say so. Options a screen
// already wrote (the options screen, or the results with the high scores) are not written again:
// a folder that became unwritable since is no failure of the close.
TEST_F(GameAppTest, OptionsInForceAreWrittenWhenTheProgramCloses)
{
    using Write = void (*)(Doc&);
    const Write byTheOptionsScreen = [](Doc& doc) { ASSERT_EQ(doc.SaveHighScores(), 1); };
    const Write withTheResults = [](Doc& doc)
    { ASSERT_TRUE(doc.SaveHighScoresOrTell(MenuFinish::SAVE_FAILED_KEY)); };
    struct Case
    {
        const char* what;
        int32_t musicVolume;
        int32_t resolution;
        Write writtenBefore;
        bool folderBlocked;
        bool written;
        bool named;
    };
    const Case cases[] = {
        {"changed", -300, 2, nullptr, false, true, false},
        {"unchanged", GameOptions().musicVolume, GameOptions().resolution, nullptr, false, false,
         false},
        {"changed, folder blocked", -300, 2, nullptr, true, false, true},
        {"written by the options screen, folder blocked", -300, 2, byTheOptionsScreen, true, false,
         false},
        {"written with the results, folder blocked", -300, 2, withTheResults, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = m_user / "hiscores.sff";
        std::filesystem::remove_all(file.parent_path());
        *GetOptions() = GameOptions();
        StartAfresh();
        testing::internal::CaptureStderr();
        {
            TestGameApp app;
            app.frames = {[&](TestGameApp& a)
                          {
                              GetOptions()->musicVolume = c.musicVolume;
                              GetOptions()->resolution = c.resolution;
                              if (c.writtenBefore != nullptr)
                              {
                                  c.writtenBefore(a.GetDocument());
                                  EXPECT_TRUE(std::filesystem::exists(file));
                              }
                              if (c.folderBlocked)
                              {
                                  std::filesystem::remove_all(file.parent_path());
                                  WriteBytes(file.parent_path(), "not a folder");
                              }
                              win32test::InjectCloseRequest(a.GetHwnd());
                          },
                          [](TestGameApp&) {}};
            app.Go();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(GameApp::PLAYERS_FILE_NOT_WRITTEN) != std::string::npos, c.named)
            << said;
        ASSERT_EQ(std::filesystem::exists(file), c.written);
        if (c.written)
        {
            *GetOptions() = GameOptions();
            HighScoreTable read;
            ASSERT_EQ(read.Load(file.c_str()), HighScoresRead);
            EXPECT_EQ(GetOptions()->musicVolume, c.musicVolume);
            EXPECT_EQ(GetOptions()->resolution, c.resolution);
        }
        std::filesystem::remove_all(file.parent_path());
    }
}

// A game's result whose save found the file locked by another program for the whole wait waits
// for the next save; when the program closes first, closing writes it, options unchanged or not.
TEST_F(GameAppTest, AResultASaveCouldNotWriteIsWrittenWhenTheProgramCloses)
{
    const std::filesystem::path file = m_user / "hiscores.sff";
    std::unique_ptr<crt::FileLock> otherProgram;
    {
        TestGameApp app;
        app.frames = {[&](TestGameApp& a)
                      {
                          otherProgram = FinishAGameWhoseSaveFindsTheFileLocked(a);
                          ASSERT_NE(otherProgram, nullptr);
                          otherProgram.reset();
                          win32test::InjectCloseRequest(a.GetHwnd());
                      },
                      [](TestGameApp&) {}};
        app.Go();
    }
    HighScoreTable read;
    ASSERT_EQ(read.Load(file.c_str()), HighScoresRead);
    ASSERT_NE(read.GetEntryName(0, 3, 0), nullptr);
    EXPECT_STREQ(read.GetEntryName(0, 3, 0), "Finished");
    EXPECT_EQ(read.GetEntryScore(0, 3, 0), 44);
}

// A screen whose drawing a test watches.
class WatchedScreen : public PWindow
{
public:
    explicit WatchedScreen(PControl* parent)
        : PWindow(parent, NAME, PRect(0, 0, 1024, 768), nullptr)
    {
    }
    void Render() override
    {
        PWindow::Render();
        if (drawn)
        {
            drawn();
        }
    }
    static WatchedScreen& Of(GameApp& app)
    {
        return *static_cast<WatchedScreen*>(app.GetWindowMgr()->GetDescendant(NAME));
    }

    static constexpr const char* NAME = "Watched";
    std::function<void()> drawn;
};

// A wait on something outside the program keeps the window drawn, frame after frame, with the
// screen under a note that says what the program waits for.
class GameAppWaitTest : public GameAppTest
{
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        WriteBytes(m_program / "preload/lang_en.txt",
                   std::string("<Language> <English>\n<CodePage> <1252>\n<") +
                       GameApp::WAIT_NETWORK_KEY + "> <" + NETWORK_TEXT + ">\n<" +
                       Doc::WAIT_HIGH_SCORES_KEY + "> <" + HIGH_SCORES_TEXT + ">\n");
        WriteBytes(m_program / "preload/lua/MessageBox.lua",
                   "AddStaticText('MessageBox', 'Text', 24, 22, 500, 122)\n"
                   "AddButton('MessageBox', 'OK', 192, 172, 'b.png', '', '', '', '')\n");
        WriteBytes(m_program / "preload/message_box/tlo_msg_02.png", testimages::Png(524, 230));
        app.SetFirstScreen([](PControl* parent) -> PWindow* { return new WatchedScreen(parent); });
    }

    // Runs wait in a frame of the program while the screen counts the frames drawn; the screen
    // calls drawnFrame with their number after drawing itself, before the note. Gives the frames
    // shown (presented) during the wait and the texts drawn in them.
    void WhileCounting(const std::function<void(TestGameApp&)>& wait,
                       const std::function<void(int frame)>& drawnFrame)
    {
        app.frames = {[&](TestGameApp& a)
                      {
                          RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
                          const size_t presents = rs.log.Count("Present");
                          const size_t texts = rs.texts.size();
                          int frame = 0;
                          WatchedScreen::Of(a).drawn = [&] { drawnFrame(++frame); };
                          wait(a);
                          quitAfterWait = a.IsQuitting();
                          WatchedScreen::Of(a).drawn = nullptr;
                          framesDrawn = frame;
                          framesShown = rs.log.Count("Present") - presents;
                          for (size_t i = texts; i < rs.texts.size(); ++i)
                          {
                              textsDrawn.push_back(rs.texts[i].text);
                          }
                          a.Shutdown();
                      }};
        app.Go();
    }

    // The application hosts a session, the player joins it through a line of that rate, and the
    // host sends the player MESSAGES messages of MESSAGE_BYTES each: what the line has not carried
    // yet waits for the session's close. Gives the line.
    static std::unique_ptr<nettest::SlowRelay>
    SendBehindASlowLine(TestGameApp& a, NetSession& player, double bytesPerSecond)
    {
        NetSession& host = a.GetSession();
        EXPECT_EQ(host.Host("Waiting", 1), 1);
        auto line = std::make_unique<nettest::SlowRelay>(
            bytesPerSecond, static_cast<uint16_t>(host.GetListenPort()));
        const auto until = std::chrono::steady_clock::now() + LIMIT;
        const auto pumpUntil = [&](const std::function<bool()>& done)
        {
            while (!done() && std::chrono::steady_clock::now() < until)
            {
                host.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        if (player.CreatePeer(1) != 1 || player.CreateDeviceAddress() != 1 ||
            player.EnumHosts(line->Address().c_str()) != 1 ||
            !pumpUntil([&] { return player.GetHostCount() == 1; }) || player.ConnectTo(0) != 1 ||
            !pumpUntil([&] { return player.GetLocalPlayerId() != 0; }))
        {
            ADD_FAILURE() << "the player did not join through the line";
            return line;
        }
        const std::vector<BYTE> message(MESSAGE_BYTES, 'm');
        for (int i = 0; i < MESSAGES; ++i)
        {
            EXPECT_EQ(host.Send(message.data(), static_cast<DWORD>(message.size()),
                                player.GetLocalPlayerId()),
                      1);
        }
        return line;
    }

    // The frames a wait lasts at least in these tests: the test ends it once they were drawn.
    static constexpr int FRAMES = 3;
    static constexpr int MESSAGES = 4;
    static constexpr size_t MESSAGE_BYTES = 8000;
    // Only tells a hang from an answer.
    static constexpr auto LIMIT = std::chrono::seconds(60);
    static constexpr const char* NETWORK_TEXT = "Closing the network game";
    static constexpr const char* HIGH_SCORES_TEXT = "Waiting for the file";

    // A test may end the application as the program's entry does: before the engine stops.
    std::unique_ptr<TestGameApp> program = std::make_unique<TestGameApp>();
    TestGameApp& app = *program;
    int framesDrawn = 0;
    size_t framesShown = 0;
    bool quitAfterWait = false;
    std::vector<std::string> textsDrawn;
};

TEST_F(GameAppWaitTest, ASaveWaitingForTheHighScoreFilesLockKeepsTheWindowDrawn)
{
    std::unique_ptr<crt::FileLock> otherProgram;
    bool saved = false;
    WhileCounting(
        [&](TestGameApp& a)
        {
            otherProgram = std::make_unique<crt::FileLock>(UserFilePath(Doc::HIGH_SCORE_FILE, true),
                                                           HighScoreTable::LOCK_WAIT);
            ASSERT_EQ(otherProgram->GetState(), crt::FileLock::Held);
            a.GetDocument().HighScores.Insert("Finished", 44, 1, 3, 0);
            saved = a.GetDocument().SaveHighScoresOrTell(MenuFinish::SAVE_FAILED_KEY);
        },
        [&](int frame)
        {
            if (frame == 1)
            {
                win32test::InjectCloseRequest(app.GetHwnd());
            }
            if (frame == FRAMES)
            {
                otherProgram.reset();
            }
        });
    EXPECT_TRUE(saved) << "the other program let go during the wait";
    EXPECT_TRUE(quitAfterWait) << "the window's messages are handled during the wait";
    EXPECT_EQ(framesDrawn, FRAMES);
    EXPECT_EQ(framesShown, static_cast<size_t>(FRAMES));
    EXPECT_EQ(std::count(textsDrawn.begin(), textsDrawn.end(), HIGH_SCORES_TEXT), FRAMES);
}

// The note is made from the game's data at the first wait that draws; data that cannot make it
// end the program as at the start-up, once the wait, which no failure may leave halfway, is over.
TEST_F(GameAppWaitTest, ANoteTheDataCannotMakeEndsTheProgramAfterTheWait)
{
    std::filesystem::remove(m_program / "preload/lua/MessageBox.lua");
    bool waited = false;
    app.frames = {[&](TestGameApp& a)
                  {
                      a.ShowWaiting(Doc::WAIT_HIGH_SCORES_KEY);
                      waited = true;
                  },
                  [](TestGameApp&) { ADD_FAILURE() << "a frame ran after the failed wait"; }};
    EXPECT_THROW(app.Go(), PException);
    EXPECT_TRUE(waited);
}

// A failure drawing the wait of the closing's save (the result it writes waited on another
// program's lock) ends the program with that failure once the save is done, as in any other wait.
TEST_F(GameAppWaitTest, AFailureDrawingTheClosingsWaitEndsTheProgramOnceTheSaveIsDone)
{
    const std::filesystem::path file = m_user / "hiscores.sff";
    std::unique_ptr<crt::FileLock> otherProgram;
    app.frames = {[&](TestGameApp& a)
                  {
                      otherProgram = FinishAGameWhoseSaveFindsTheFileLocked(a);
                      ASSERT_NE(otherProgram, nullptr);
                      // The other program lets go as the closing's wait draws its first frame.
                      WatchedScreen::Of(a).drawn = [&]
                      {
                          if (a.IsQuitting() && otherProgram != nullptr)
                          {
                              otherProgram.reset();
                              throw PException(0, "drawing failed", __LINE__, __FILE__);
                          }
                      };
                      win32test::InjectCloseRequest(a.GetHwnd());
                  },
                  [](TestGameApp&) {}};
    EXPECT_THROW(app.Go(), PException);
    EXPECT_EQ(otherProgram, nullptr) << "the closing waited";
    HighScoreTable read;
    ASSERT_EQ(read.Load(file.c_str()), HighScoresRead);
    ASSERT_NE(read.GetEntryName(0, 3, 0), nullptr);
    EXPECT_STREQ(read.GetEntryName(0, 3, 0), "Finished");
}

// The note is made at the first wait: each later wait shows its own text in it, and making it
// leaves the input devices as they were (they are read once the wait is over). A wait tried again
// and again draws at the frame loop's pace only, and the state dump counts the frames it drew.
// A wait's frame is the screen as it stands under a dark veil, and the note over it with the
// text of what the program waits for, drawn without depth or lighting.
TEST_F(GameAppWaitTest, AWaitFrameIsTheScreenUnderAVeilWithTheNoteOverIt)
{
    std::vector<std::string> drawn;
    app.frames = {[&](TestGameApp& a)
                  {
                      RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
                      rs.log.Clear();
                      rs.sprites.clear();
                      rs.texts.clear();
                      a.ShowWaiting(GameApp::WAIT_NETWORK_KEY);
                      drawn = rs.log.calls;
                      a.Shutdown();
                  }};
    app.Go();
    // The note's pictures are loaded as it is made; it stands in the middle of the screen.
    EXPECT_EQ(drawn,
              (std::vector<std::string>{
                  "LoadFromMemory(\"message_box/tlo_msg_02.png\", 29, 0)",
                  "LoadFromMemory(\"b.png\", 29, 0)",
                  "Clear((0.25, 0.25, 0.25, 1))",
                  "BeginScene()",
                  "SetRenderFlag(2, 0)",
                  "SetRenderFlag(16, 0)",
                  "SetRenderFlag(32, 0)",
                  "FillRect((0, 0, 1024, 768), (0, 0, 0, 0.6))",
                  "SetRenderFlag(2, 0)",
                  "SetRenderFlag(16, 0)",
                  "SetRenderFlag(32, 0)",
                  "SetTexture(\"message_box/tlo_msg_02.png\")",
                  "SetBlendMode(1, 5, 6)",
                  "SetRenderFlag(64, 1)",
                  "SetTextureStageState(13, 3)",
                  "SetTextureStageState(14, 3)",
                  "DrawSprite((250, 250, 774, 480), 0, 0, 1, 1, (1, 1, 1, 1), 0)",
                  "SetRenderFlag(64, 0)",
                  "SetTexture(0)",
                  "CreateFont(\"Tahoma\", 12, 0)",
                  "Font.DrawText(\"Tahoma\", 12, \"Closing the network game\", 512, 359, (1, 1, 1, "
                  "1), 0, 2, 0, 1, 1)",
                  "EndScene()",
                  "Present()"}));
}

TEST_F(GameAppWaitTest, EachWaitShowsItsOwnTextAtTheDrawPaceAndKeepsTheKeysHeld)
{
    const std::string dump = m_program / "state_dump.txt";
    setenv("SELVAN_STATE_DUMP", dump.c_str(), 1);
    ArmStateDumpRequest();
    // The frame count of a dump asked for now, written by the next wait before it draws.
    const auto frameInDumpOfWait = [&](TestGameApp& a, const char* textKey)
    {
        std::raise(SIGUSR1);
        a.ShowWaiting(textKey);
        std::ifstream in(dump);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const size_t at = text.find("\nframe=");
        return at == std::string::npos ? -1 : std::stoll(text.substr(at + 7));
    };
    bool keyHeldAfter = false;
    long long dumpedFrames = 0;
    size_t waitFrames = 0;
    size_t pacedFrames = 0;
    std::chrono::steady_clock::duration pacedTime{};
    app.frames = {[&](TestGameApp& a)
                  {
                      auto* const input = static_cast<ScriptedInput*>(a.Input());
                      input->Keyboard()->Press(PInput::KEY_A);
                      input->UpdateData();
                      RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
                      const size_t texts = rs.texts.size();
                      const size_t presents = rs.log.Count("Present");
                      dumpedFrames = -frameInDumpOfWait(a, GameApp::WAIT_NETWORK_KEY);
                      // The next wait comes after the draw pace: it draws a frame.
                      std::this_thread::sleep_for(GameApp::WAIT_DRAW_INTERVAL);
                      a.ShowWaiting(Doc::WAIT_HIGH_SCORES_KEY);
                      for (size_t i = texts; i < rs.texts.size(); ++i)
                      {
                          textsDrawn.push_back(rs.texts[i].text);
                      }
                      const size_t pacedFrom = rs.log.Count("Present");
                      const auto start = std::chrono::steady_clock::now();
                      while (pacedTime < 2 * GameApp::WAIT_DRAW_INTERVAL)
                      {
                          a.ShowWaiting(Doc::WAIT_HIGH_SCORES_KEY);
                          pacedTime = std::chrono::steady_clock::now() - start;
                      }
                      pacedFrames = rs.log.Count("Present") - pacedFrom;
                      waitFrames = rs.log.Count("Present") - presents;
                      dumpedFrames += frameInDumpOfWait(a, Doc::WAIT_HIGH_SCORES_KEY);
                      keyHeldAfter = input->Keyboard()->KeyDown(PInput::KEY_A) != 0;
                      a.Shutdown();
                  }};
    app.Go();
    unsetenv("SELVAN_STATE_DUMP");
    std::signal(SIGUSR1, SIG_DFL);
    EXPECT_EQ(textsDrawn, (std::vector<std::string>{NETWORK_TEXT, HIGH_SCORES_TEXT}));
    EXPECT_TRUE(keyHeldAfter);
    // Frames drawn at the pace lie an interval apart, however slowly the tries came.
    EXPECT_LE(pacedFrames, static_cast<size_t>(pacedTime / GameApp::WAIT_DRAW_INTERVAL) + 1);
    EXPECT_EQ(dumpedFrames, static_cast<long long>(waitFrames));
}

// A wait can come while the window is in the background (a connection completing saves the
// options): a note that cannot be made ends the program at its next pass there too, not only once
// the window is in front again.
TEST_F(GameAppWaitTest, ANoteTheDataCannotMakeInTheBackgroundEndsTheProgramAtTheNextPass)
{
    // Passes after the failed wait before the test brings the window to the front.
    constexpr int BACKGROUND_PASSES = 3;
    std::filesystem::remove(m_program / "preload/lua/MessageBox.lua");
    class Passes : public PFrameListener
    {
    public:
        explicit Passes(TestGameApp& app) : m_app(app) {}
        void OnLoop(float /*dt*/) override
        {
            if (++count == BACKGROUND_PASSES)
            {
                m_app.MsgProc(m_app.GetHwnd(), WM_ACTIVATEAPP, 1, 0);
            }
        }
        int count = 0;

    private:
        TestGameApp& m_app;
    } passes(app);
    app.frames = {[&](TestGameApp& a)
                  {
                      a.MsgProc(a.GetHwnd(), WM_ACTIVATEAPP, 0, 0);
                      a.ShowWaiting(Doc::WAIT_HIGH_SCORES_KEY);
                      a.AddFrameListener(&passes);
                  }};
    EXPECT_THROW(app.Go(), PException);
    app.RemoveFrameListener(&passes);
    EXPECT_EQ(passes.count, 1);
}

// Leaving a network game (the lobby's "Back", "Quit", the window closed) while a player's line
// still carries what the host sent: the close gives it time, and the window is drawn meanwhile.
TEST_F(GameAppWaitTest, ACloseHeldByAPlayersSlowLineKeepsTheWindowDrawn)
{
    constexpr double LINE_BYTES_PER_SECOND = 4 * 1024;
    std::unique_ptr<nettest::SlowRelay> line;
    NetSession player;
    WhileCounting(
        [&](TestGameApp& a)
        {
            line = SendBehindASlowLine(a, player, LINE_BYTES_PER_SECOND);
            a.CloseNetwork();
        },
        [&](int frame)
        {
            // The line goes down: nothing more can be delivered, and the close ends.
            if (frame == FRAMES)
            {
                line.reset();
            }
        });
    player.Close();
    EXPECT_EQ(framesDrawn, FRAMES);
    EXPECT_EQ(framesShown, static_cast<size_t>(FRAMES));
    EXPECT_EQ(std::count(textsDrawn.begin(), textsDrawn.end(), NETWORK_TEXT), FRAMES);
    EXPECT_FALSE(app.IsNetworkActive());
}

// The player quits the program while it hosts a network game and a player's line still carries
// what the host sent: the window stays drawn, under the network note, until the line is done.
TEST_F(GameAppWaitTest, QuittingWhileHostingKeepsTheWindowDrawnUntilTheSessionCloses)
{
    constexpr double LINE_BYTES_PER_SECOND = 4 * 1024;
    std::unique_ptr<nettest::SlowRelay> line;
    NetSession player;
    int frame = 0;
    size_t presents = 0;
    size_t texts = 0;
    app.frames = {[&](TestGameApp& a)
                  {
                      line = SendBehindASlowLine(a, player, LINE_BYTES_PER_SECOND);
                      const RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
                      presents = rs.log.Count("Present");
                      texts = rs.texts.size();
                      WatchedScreen::Of(a).drawn = [&]
                      {
                          if (++frame == FRAMES)
                          {
                              line.reset();
                          }
                      };
                      a.Shutdown();
                  }};
    std::vector<std::string> drawn;
    app.closed = [&](TestGameApp&)
    {
        const RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
        presents = rs.log.Count("Present") - presents;
        for (size_t i = texts; i < rs.texts.size(); ++i)
        {
            drawn.push_back(rs.texts[i].text);
        }
    };
    app.Go();
    player.Close();
    EXPECT_EQ(frame, FRAMES);
    EXPECT_EQ(presents, static_cast<size_t>(FRAMES));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), NETWORK_TEXT), FRAMES);
    EXPECT_FALSE(app.IsNetworkActive());
}

// A program hosting a network game ends by a failure while a player's line still carries what the
// host sent: the session closes as the application goes, still giving the line its time, but
// draws nothing, as the window goes with the application.
TEST_F(GameAppWaitTest, AProgramEndedByAFailureDrawsNothingWhileItsSessionCloses)
{
    constexpr double LINE_BYTES_PER_SECOND = 64 * 1024;
    std::unique_ptr<nettest::SlowRelay> line;
    NetSession player;
    int received = 0;
    player.SetContext(&received);
    // The host's messages of the test, whatever else the session sends.
    player.SetCallbacks({.receive = [](const DPNMSG_RECEIVE* message, NetSession* session)
                         {
                             if (message->dwReceiveDataSize == MESSAGE_BYTES)
                             {
                                 ++*static_cast<int*>(session->GetContext());
                             }
                         }});
    bool failed = false;
    int drawnAfterTheFailure = 0;
    app.frames = {[&](TestGameApp& a)
                  {
                      line = SendBehindASlowLine(a, player, LINE_BYTES_PER_SECOND);
                      WatchedScreen::Of(a).drawn = [&]
                      {
                          if (!failed)
                          {
                              failed = true;
                              throw PException(0, "drawing failed", __LINE__, __FILE__);
                          }
                          ++drawnAfterTheFailure;
                      };
                  },
                  [](TestGameApp&) { ADD_FAILURE() << "a frame ran after the failed drawing"; }};
    EXPECT_THROW(app.Go(), PException);
    ASSERT_TRUE(failed);
    const RecordingRenderSystem& rs = *RecordingRenderSystem::FromCore();
    const size_t presents = rs.log.Count("Present");
    program.reset();
    EXPECT_EQ(drawnAfterTheFailure, 0);
    EXPECT_EQ(rs.log.Count("Present"), presents);
    // The close gave the line its time: the player has every message.
    const auto until = std::chrono::steady_clock::now() + LIMIT;
    while (received < MESSAGES && std::chrono::steady_clock::now() < until)
    {
        player.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(received, MESSAGES);
    player.Close();
}

// The player's file is read before the language is chosen: the seats' names are shown in the
// chosen one, and showing them alone does not write the file again on the way out.
TEST_F(GameAppTest, TheSeatNamesOfThePlayersFileAreShownInTheChosenLanguage)
{
    const std::string igrok = "\xC8\xE3\xF0\xEE\xEA 1";
    const struct
    {
        const char* language;
        std::string seatName;
    } cases[] = {{"2", ""}, {"3", igrok}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        PFontObjMgr::DefaultCharset = CHARSET_CYRILLIC;
        GetOptions()->playerNames[0] = igrok.c_str();
        HighScoreTable written;
        std::filesystem::create_directories(
            std::filesystem::path(m_user / "hiscores.sff").parent_path());
        ASSERT_EQ(written.Save((m_user / "hiscores.sff").c_str()), 1);
        // A file written again is a new file in its place, even with the same bytes.
        struct stat before = {};
        ASSERT_EQ(stat((m_user / "hiscores.sff").c_str(), &before), 0);
        PFontObjMgr::DefaultCharset = 0;
        *GetOptions() = GameOptions();
        StartAfresh();
        Config(std::string("game.language ") + c.language + "\n");
        std::string shown = "(not started)";
        {
            TestGameApp app;
            app.frames = {[&](TestGameApp& a)
                          {
                              shown = GetOptions()->playerNames[0];
                              a.Shutdown();
                          }};
            app.Go();
        }
        EXPECT_EQ(shown, c.seatName);
        struct stat after = {};
        ASSERT_EQ(stat((m_user / "hiscores.sff").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written again";
        PControl::mLangMgr.Destroy();
        ResetLogFormatTable();
        PFontObjMgr::DefaultCharset = 0;
        CaptionFontFace = CAPTION_FACE;
        *GetOptions() = GameOptions();
    }
}

// The platform reports that no sound device opened; the program says what that means, once.
TEST_F(GameAppTest, WithoutASoundDeviceTheProgramSaysOnceThatItRunsSilently)
{
    const struct
    {
        const char* what;
        bool missing;
        size_t lines;
    } cases[] = {{"no device", true, 1}, {"a device", false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartAfresh();
        openaltest::UseLoopbackDevice(c.missing ? 0 : 44100);
        openaltest::SetDeviceMissing(c.missing);
        testing::internal::CaptureStderr();
        {
            TestGameApp app;
            app.frames = {[](TestGameApp& a) { a.Shutdown(); }};
            app.Go();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        openaltest::SetDeviceMissing(false);
        openaltest::UseLoopbackDevice(0);
        size_t lines = 0;
        for (size_t at = said.find(GameApp::NO_SOUND); at != std::string::npos;
             at = said.find(GameApp::NO_SOUND, at + 1))
        {
            ++lines;
        }
        EXPECT_EQ(lines, c.lines) << said;
    }
}
