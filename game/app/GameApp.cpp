#include "game/app/GameApp.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "Core/PAnimation.h"
#include "Core/PArchiveDIR.h"
#include "Core/PArchivePAQ.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Core/PException.h"
#include "Core/PFilmDeck.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "Core/PVFS.h"
#include "Core/PWindowMgr.h"
#include "crt/PFileName.h"
#include "game/app/AppHelpers.h"
#include "game/app/StateDump.h"
#include "game/app/StoredNames.h"
#include "game/app/WaitNote.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "win32/Win32Shell.h"
#include "win32/Win32Sync.h"
#include "win32/Win32Time.h"

namespace
{
GameApp* gApp = nullptr;

// A pack and the folder of loose files that may stand in for it.
struct PackAndFolder
{
    const char* pack;
    const char* folder;
};

// Looked up in this order: the small archive the loading screen needs first, then the game's data,
// its 3D data and the tutorial.
constexpr PackAndFolder ARCHIVES[] = {
    {"Preload.paq", "preload"},
    {"Selvan.paq", "data"},
    {"Selvan3D.paq", "3d"},
    {"Tutorial.paq", "tutorial"},
};
constexpr PackAndFolder DETAIL_LOW = {"Selvan3D-lo.paq", "3d-lo"};
constexpr PackAndFolder DETAIL_HIGH = {"Selvan3D-hi.paq", "3d-hi"};

// Whether the program has what the pack would give it: a readable pack holding more than its
// header, or else the pack's folder of loose files. A missing, empty or unreadable pack would
// otherwise count as one without files and the program would stop only at the first screen
// that needs one of them.
bool ArchiveUsable(const PackAndFolder& archive)
{
    const std::string pack = crt::ResolveFileName(archive.pack);
    std::error_code error;
    if (!crt::IsSpecialFile(pack) &&
        std::filesystem::file_size(pack, error) > PArchivePAQ::HEADER_SIZE && !error &&
        std::ifstream(pack, std::ios::binary).is_open())
    {
        return true;
    }
    return std::filesystem::is_directory(crt::ResolveFileName(archive.folder), error);
}

void RequireArchive(const PackAndFolder& archive)
{
    if (!ArchiveUsable(archive))
    {
        PString message;
        message.Format("Missing, empty or unreadable archive: \"%s\"", archive.pack);
        PTHROW(message);
    }
}

// Stops the start-up, naming the first archive the program cannot do without. The options may
// switch to either detail level while the program runs, so both detail packs are needed.
void RequireArchives()
{
    for (const PackAndFolder& archive : ARCHIVES)
    {
        RequireArchive(archive);
    }
    RequireArchive(DETAIL_LOW);
    RequireArchive(DETAIL_HIGH);
}

constexpr uint32_t DISPLAY_MODES[4][2] = {{800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}};
constexpr uint32_t DISPLAY_BPP = 32;

constexpr const char* TRAIL_NAME = "tentacle";
constexpr const char* TRAIL_SPRITE = "pflare2.png";
constexpr uint32_t TRAIL_SEGMENTS = 20;
constexpr float TRAIL_SIZE = 50.0f;

// The tool tip's box, from the mouse.
constexpr float TIP_LEFT = 32.0f;
constexpr float TIP_TOP = 32.0f;
constexpr float TIP_RIGHT = 224.0f;
constexpr float TIP_BOTTOM = 112.0f;
constexpr uint32_t TIP_FLAGS = 3;
constexpr float TIP_FADE_START = 0.6f;
constexpr float TIP_FADE_END = 1.0f;

constexpr int32_t OVERLAY_X = 10;
const PRGBA DARK_RED(0.5f, 0.0f, 0.0f, 1.0f);

constexpr DWORD INACTIVE_SLEEP_MS = 100;

// The swirl keys' defaults.
constexpr const char* SWIRL_SPRITE = "pflare2.png";
constexpr uint32_t SWIRL_QUANTITY = 20;
// The trail of a swirl takes one step each STEP_LENGTH of its life, and each step moves one more
// segment off the centre: segments past these never leave it.
constexpr auto SWIRL_MAX_QUANTITY =
    static_cast<uint32_t>(GameApp::SWIRL_DURATION_MS / PTentacle::STEP_LENGTH) + 1;
constexpr float SWIRL_SIZE = 30.0f;
// A sprite of the trail spans twice its size: past half the screen's height one sprite covers the
// screen from top to bottom and shows nothing of the swirl.
constexpr float SWIRL_MAX_SIZE = VIRTUAL_SCREEN_HEIGHT / 2.0f;
constexpr float SWIRL_RADIUS = 40.0f;

float SwirlChannel(PConfig& config, const char* key, float fallback)
{
    return (config.IsSet(key) ? config.GetFloat(key, 0) : fallback) / 255.0f;
}
} // namespace

bool DrawPacer::Add(float dt)
{
    m_accumulator += dt;
    if (m_accumulator < DRAW_INTERVAL_MS)
    {
        return false;
    }
    m_fps = m_accumulator != 0.0f ? 1000.0f / m_accumulator : 0.0f;
    m_accumulator = 0.0f;
    return true;
}

DWORD DrawPacer::GetIdleMs() const
{
    return m_accumulator < DRAW_INTERVAL_MS ? static_cast<DWORD>(DRAW_INTERVAL_MS - m_accumulator)
                                            : 0;
}

void MovieKeyWatcher::KeyReleased(PKeyEvent* event)
{
    const uint32_t key = event->GetKey();
    if (key == PInput::KEY_SPACE || key == PInput::KEY_RETURN || key == PInput::KEY_NUMPAD_ENTER)
    {
        skip = true;
    }
}

GameApp::GameApp(const char* title) : QelLibApp(title)
{
    gApp = this;
    Doc::SetHost(this);
    ShowSeatNameHook = ShowSeatName;
    ArmStateDumpRequest();
    m_session.SetCloseWait([this] { ShowWaiting(WAIT_NETWORK_KEY); });
}

GameApp::~GameApp()
{
    // The session outlives the rest of the application: a close from its destructor draws nothing.
    m_session.SetCloseWait(nullptr);
    ShowSeatNameHook = nullptr;
    Doc::SetHost(nullptr);
    gApp = nullptr;
}

CString GameApp::ShowSeatName(int32_t seat, const CString& name)
{
    return gApp != nullptr ? gApp->m_seats.ShowPlayerName(seat, name) : name;
}

GameApp* GetApp()
{
    return gApp;
}

PWindowMgr* GetRootControl()
{
    return gApp != nullptr ? gApp->GetWindowMgr() : nullptr;
}

SoundSystem* GetSoundSystem()
{
    return gApp != nullptr ? &gApp->GetSoundSystem() : nullptr;
}

int GameApp::SelectLanguage(int configured)
{
    return std::clamp(configured, 1, LANGUAGE_CYRILLIC);
}

PRenderSystemMode GameApp::DisplayModeFor(int resolution, int windowed)
{
    const int index =
        std::clamp(resolution, GameOptions::RESOLUTION_MIN, GameOptions::RESOLUTION_MAX);
    PRenderSystemMode mode;
    mode.width = DISPLAY_MODES[index][0];
    mode.height = DISPLAY_MODES[index][1];
    mode.bpp = DISPLAY_BPP;
    mode.windowed = windowed;
    return mode;
}

int GameApp::OnCreateApp(PRenderSystemMode* /*mode*/)
{
    MountArchives();
    // A configuration of the player's own, beside their saves, takes the place of the options it
    // names for the whole run: the language, for one, is chosen there without repacking the
    // game's archive. The engine's start-up loads the configuration again, the same way.
    SetUserConfigFile(UserFilePath(CONFIG_FILE, false));
    LoadConfiguration();
    SelectLanguageFromConfig();
    // Save names typed in the language's letters are UTF-8 on disk.
    crt::SetNameCodePage(RunningNameCodePage());
    m_seats.SetOwnCodePage(RunningNameCodePage());
    m_doc.ShowStoredNames();
    LoadLogTexts();

    PConfig& config = *PCore::GetInstance().GetConfig();
    PRenderSystemMode display =
        DisplayModeFor(GetOptions()->resolution, config.GetBool("renderer.windowed", 0));
    if (!QelLibApp::OnCreateApp(&display))
    {
        PTHROW("Couldn't start the engine");
    }
    AddFrameListener(&m_toolTipTimer);
    if (m_eventProcessor != nullptr)
    {
        m_eventProcessor->AddMouseListener(&m_releases);
    }
    LoadColorSettings();

    const int quality = GetOptions()->quality;
    GetOptions()->quality = -1;
    SetDetailLevel(quality);

    ApplyProgramImages();
    StartAudio();
    PWindowMgr::PlaySnd = PlayClickSound;
    CreateCursorTrail();

    PCore::GetInstance().LoadPlugin(FILM_PLUGIN);
    const PRect trailerRect(0.0f, 0.0f, 320.0f, 240.0f);
    PlayIntroMovie(TRAILER_MOVIE, &trailerRect);
    if (!IsQuitting())
    {
        PlayIntroMovie(LOGO_MOVIE, nullptr);
    }
    if (!IsQuitting() && m_firstScreen != nullptr)
    {
        m_firstScreen(m_windowMgr);
    }
    return 1;
}

void GameApp::MountArchives()
{
    RequireArchives();
    PVFSMgr& vfs = *PCore::GetInstance().GetVFSMgr();
    for (const PackAndFolder& archive : ARCHIVES)
    {
        vfs.AddArchive(new PArchivePAQ(archive.pack));
        vfs.AddArchive(new PArchiveDIR(archive.folder));
    }
}

void GameApp::SelectLanguageFromConfig()
{
    // The languages are chosen by their place in this list: 1 English, 2 German, 3 Russian.
    const uint32_t languages[] = {PControl::mLangMgr.AddLangFile("lang_en.txt"),
                                  PControl::mLangMgr.AddLangFile("lang_de.txt"),
                                  PControl::mLangMgr.AddLangFile("lang_ru.txt")};
    const int language = SelectLanguage(
        static_cast<int32_t>(PCore::GetInstance().GetConfig()->GetInt("game.language", 0)));
    if (language == LANGUAGE_CYRILLIC)
    {
        PFontObjMgr::DefaultCharset = CHARSET_CYRILLIC;
        CaptionFontFace = CAPTION_FACE_CYRILLIC;
    }
    PControl::mLangMgr.SetCurrentLang(languages[language - 1]);
}

void GameApp::LoadColorSettings()
{
    LoadNamedColors(*PCore::GetInstance().GetConfig(), PCore::GetInstance().GetRenderHelper());
}

void GameApp::LoadLogTexts()
{
    LoadLogTextsFromLanguage();
}

void GameApp::SetDetailLevel(int quality)
{
    GameOptions& options = *GetOptions();
    if (quality == options.quality)
    {
        return;
    }
    PRenderSystem* const renderSystem = PCore::GetInstance().GetRenderSystem();
    if (renderSystem != nullptr && renderSystem->GetTextureMgr() != nullptr)
    {
        renderSystem->GetTextureMgr()->Destroy();
    }
    PVFSMgr& vfs = *PCore::GetInstance().GetVFSMgr();
    const bool high = quality == 1;
    const PackAndFolder& mounted = high ? DETAIL_LOW : DETAIL_HIGH;
    const PackAndFolder& wanted = high ? DETAIL_HIGH : DETAIL_LOW;
    if (options.quality == (high ? 0 : 1))
    {
        vfs.RemoveArchiveByName(mounted.pack);
        vfs.RemoveArchiveByName(mounted.folder);
    }
    vfs.AddArchive(new PArchivePAQ(wanted.pack));
    vfs.AddArchive(new PArchiveDIR(wanted.folder));
    vfs.PreloadArchive(wanted.pack, nullptr);
    options.quality = quality;
}

void GameApp::CreateCursorTrail()
{
    PConfig& config = *PCore::GetInstance().GetConfig();
    if (!config.IsSet(TRAIL_NAME) || !config.GetBool(TRAIL_NAME, 0))
    {
        return;
    }
    m_tentacle =
        new PTentacle(TRAIL_NAME, PVector2::ZERO, TRAIL_SEGMENTS, TRAIL_SIZE, PRGBA::WHITE);
    m_tentacle->SetSprite(TRAIL_SPRITE);
    PCore::GetInstance().GetAnimationMgr()->Add(m_tentacle);
}

PSwirl* GameApp::MakeSwirl(const PVector2& position)
{
    PConfig& config = *PCore::GetInstance().GetConfig();
    if (!config.IsSet("swirl") || !config.GetBool("swirl", 0))
    {
        return nullptr;
    }
    const PString sprite =
        config.IsSet("swirl.sprite") ? config.GetString("swirl.sprite", 0) : PString(SWIRL_SPRITE);
    const uint32_t quantity = config.GetCount("swirl.quantity", SWIRL_QUANTITY, SWIRL_MAX_QUANTITY);
    const float size = config.GetMeasure("swirl.size", SWIRL_SIZE, SWIRL_MAX_SIZE);
    const float radius =
        config.IsSet("swirl.radius") ? config.GetFloat("swirl.radius", 0) : SWIRL_RADIUS;
    const PRGBA colour(SwirlChannel(config, "swirl.color.r", 255.0f),
                       SwirlChannel(config, "swirl.color.g", 255.0f),
                       SwirlChannel(config, "swirl.color.b", 0.0f),
                       SwirlChannel(config, "swirl.color.a", 255.0f));
    auto* const swirl = new PSwirl(sprite, position, quantity, size, radius, colour);
    PCore::GetInstance().GetAnimationMgr()->Add(swirl);
    return swirl;
}

bool GameApp::PumpDuringMovie()
{
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            Shutdown();
        }
        DispatchMessageA(&msg);
    }
    if (m_input != nullptr)
    {
        m_input->UpdateData();
    }
    if (m_eventProcessor != nullptr)
    {
        m_eventProcessor->OnLoop(0.0f);
    }
    // No screen yet: the dump names the movie, so that a test skips each once, as a person does.
    WriteRequestedStateDump(*m_doc.GetGame(), "", nullptr, nullptr,
                            [this] { return "movie=" + m_movie + "\n" + ScreenDump(); });
    return !IsQuitting();
}

void GameApp::DrawMovieFrame(PFilmDeck& player, const PRect* rect)
{
    const int32_t width = static_cast<int32_t>(m_renderWindow->GetWidth());
    const int32_t height = static_cast<int32_t>(m_renderWindow->GetHeight());
    RECT target{0, 0, width, height};
    if (rect != nullptr)
    {
        const int32_t dx = width / 2 - static_cast<int32_t>(rect->GetWidth()) / 2;
        const int32_t dy = height / 2 - static_cast<int32_t>(rect->GetHeight()) / 2;
        target = RECT{static_cast<int32_t>(rect->x1) + dx, static_cast<int32_t>(rect->y1) + dy,
                      static_cast<int32_t>(rect->x2) + dx, static_cast<int32_t>(rect->y2) + dy};
    }
    m_renderSystem->Clear(PRGBA::BLACK);
    m_renderSystem->BeginScene();
    player.DrawFrame(target);
    m_renderSystem->EndScene();
    m_renderSystem->Present();
}

void GameApp::PlayIntroMovie(const char* file, const PRect* rect)
{
    ShowCursor(0);
    PFilmDeckFactory* const factory = PCore::GetInstance().GetFilmDeckFactory();
    PFilmDeck* const player = factory != nullptr ? factory->CreatePlayer(file) : nullptr;
    if (player != nullptr)
    {
        // Keys pressed during the movie reach only the watcher: no window is open yet, and the
        // input is flushed afterwards, so a key released after the movie does nothing.
        m_movieKeys.skip = false;
        m_movie = file;
        if (m_eventProcessor != nullptr)
        {
            m_eventProcessor->AddKeyListener(&m_movieKeys);
        }
        player->Play();
        uint32_t waited = 0;
        bool running = player->Update();
        while (running && PumpDuringMovie() && !m_movieKeys.skip)
        {
            void* const frameEvent = player->GetFrameEvent();
            if (frameEvent != nullptr &&
                WaitForSingleObject(frameEvent, MOVIE_FRAME_WAIT_MS) == WAIT_OBJECT_0)
            {
                waited = 0;
                DrawMovieFrame(*player, rect);
            }
            else if ((waited += MOVIE_FRAME_WAIT_MS) >= MOVIE_STALL_MS)
            {
                break;
            }
            running = player->Update();
        }
        if (player->Update())
        {
            player->Stop();
        }
        delete player;
        m_movie.clear();
        if (m_eventProcessor != nullptr)
        {
            m_eventProcessor->GetKeyListeners().Remove(&m_movieKeys);
        }
        if (m_input != nullptr)
        {
            m_input->FlushAll();
        }
    }
    ShowCursor(1);
}

void GameApp::OnLoopApp(float dt)
{
    RethrowWaitFailure();
    if (m_windowMgr->GetFocus() == nullptr)
    {
        Shutdown();
    }
    if (m_tentacle != nullptr && m_renderHelper != nullptr)
    {
        m_tentacle->MoveHead(m_renderHelper->GetMousePos());
    }
    PSwirl::mDuration = SWIRL_DURATION_MS;
    if (m_tutorial != nullptr)
    {
        m_tutorial->OnAppFrame(dt);
    }
    PumpNetwork();
    PControl* const screen = m_windowMgr->GetFocus();
    WriteRequestedStateDump(
        *m_doc.GetGame(), screen != nullptr ? screen->GetName() : PString(), &m_seats, m_tutorial,
        [this, screen]
        {
            return PointerDump() + ScreenDump() +
                   (m_shownLobby != nullptr ? FormatFoundGames(*m_shownLobby) : std::string()) +
                   FormatTypedTexts(screen, m_doc, PControl::mLangMgr.GetCurrentCodePage());
        });
    if (!m_pacer.Add(dt))
    {
        // Without this the loop would spin a whole core between frames; messages that come
        // meanwhile are still handled before the next frame is drawn.
        Sleep(m_pacer.GetIdleMs());
        return;
    }
    m_renderSystem->Clear(PRGBA::DARKGRAY);
    m_renderSystem->BeginScene();
    m_windowMgr->Render();
    PCore::GetInstance().GetAnimationMgr()->Render(0);
    RenderToolTip();
    if (PControl::DebugMode)
    {
        RenderDebugOverlay();
    }
    m_renderSystem->EndScene();
    m_renderSystem->Present();
    ++m_framesShown;
}

std::string GameApp::ScreenDump() const
{
    const bool focused = GetHwnd() != nullptr && GetActiveWindow() == GetHwnd();
    return "frame=" + std::to_string(m_framesShown) + "\ninput=" + (focused ? "1" : "0") +
           "\nreleases=" + std::to_string(m_releases.releases) +
           "\nwaitsForPerson=" + (m_doc.WaitsForPerson() ? "1" : "0") + "\n";
}

std::string GameApp::PointerDump() const
{
    const PVector2 mouse = m_renderHelper->GetMousePos();
    PString text;
    PString title;
    m_windowMgr->GetToolTip(mouse, text, title);
    // One line a key: a tip's own line breaks become spaces.
    std::string tip = text.Str();
    std::replace(tip.begin(), tip.end(), '\n', ' ');
    return "pointer=" + std::to_string(static_cast<int>(mouse.x)) + "," +
           std::to_string(static_cast<int>(mouse.y)) + "\ntoolTip=" + tip + "\n";
}

void GameApp::RenderToolTip()
{
    const PVector2 mouse = m_renderHelper->GetMousePos();
    PString text;
    PString title;
    m_windowMgr->GetToolTip(mouse, text, title);
    if (text.IsEmpty() && title.IsEmpty())
    {
        return;
    }
    const RECT box{
        static_cast<int32_t>(mouse.x + TIP_LEFT), static_cast<int32_t>(mouse.y + TIP_TOP),
        static_cast<int32_t>(mouse.x + TIP_RIGHT), static_cast<int32_t>(mouse.y + TIP_BOTTOM)};
    PToolTip tip(box, text, title, TIP_FLAGS);
    tip.Render(2, 2, m_toolTipTimer.GetTime(1000.0f), TIP_FADE_START, TIP_FADE_END);
}

void GameApp::RenderDebugOverlay()
{
    m_fontObjMgr->SetFont("Tahoma", 20, 1);
    PString line;
    line.Format("%.02f FPS", m_pacer.GetFps());
    m_fontObjMgr->DrawTextA(line, OVERLAY_X, 10, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    PIMouseDevice* const mouse = m_input != nullptr ? m_input->GetMouseDevice() : nullptr;
    if (mouse != nullptr)
    {
        line.Format("%d, %d", mouse->GetX(), mouse->GetY());
        m_fontObjMgr->DrawTextA(line, OVERLAY_X, 30, PRGBA::YELLOW, 0, 0, 0, 1.0f, 1.0f);
    }
    const bool active = IsNetworkActive();
    line = active ? NetworkRoleText() : PString("not connected");
    m_fontObjMgr->DrawTextA(line, OVERLAY_X, 50, active ? PRGBA::RED : DARK_RED, 0, 0, 0, 1.0f,
                            1.0f);
    const GameOptions& options = *GetOptions();
    const Game& game = *m_doc.GetGame();
    line.Format("Delay: %d, MusicVol: %d, SFXVol: %d, RequireGo: %s", options.aiDelay,
                options.musicVolume, options.sfxVolume, game.awaitingGoAhead ? "YES" : "No");
    m_fontObjMgr->DrawTextA(line, OVERLAY_X, 70, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
    if (m_doc.BotLock)
    {
        m_fontObjMgr->DrawTextA("BotLock", OVERLAY_X, 90, PRGBA::RED, 0, 0, 0, 1.0f, 1.0f);
        return;
    }
    line.Format("game->Player == %d, GamePlayer == %d, MainPlayer == %d, \t\tSelectedOpponent == "
                "%d, SelectedIsland == %d",
                static_cast<int>(ListIndexOf(game.players, game.currentPlayer)), m_doc.GamePlayer,
                m_doc.MainPlayer, m_doc.SelectedOpponent, m_doc.SelectedIsland);
    m_fontObjMgr->DrawTextA(line, OVERLAY_X, 90, PRGBA::WHITE, 0, 0, 0, 1.0f, 1.0f);
}

void GameApp::OnLoopAppInactive(float /*dt*/)
{
    RethrowWaitFailure();
    PumpNetwork();
    Sleep(INACTIVE_SLEEP_MS);
}

LRESULT GameApp::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The platform reports focus changes of the program's window as application activation.
    if (message == WM_ACTIVATEAPP)
    {
        if (LOWORD(wParam) == 0 && !m_audioPaused)
        {
            PauseAudio();
            m_audioPaused = true;
        }
        else if (LOWORD(wParam) != 0 && m_audioPaused)
        {
            ResumeAudio();
            m_audioPaused = false;
            if (m_input != nullptr)
            {
                m_input->FlushAll();
            }
        }
    }
    return QelLibApp::MsgProc(window, message, wParam, lParam);
}

void GameApp::OnCloseApp()
{
    m_session.Close();
    // No screen is left to say it on: the player reads it where the program was started from.
    if (m_doc.SaveUnwritten() == 0)
    {
        std::fprintf(stderr, "Selvan: %s\n", PLAYERS_FILE_NOT_WRITTEN);
    }
    // Its picture goes with the engine.
    m_waitNote.reset();
    RethrowWaitFailure();
}

void GameApp::ShowWaiting(const char* textKey)
{
    // Nothing to draw on before the engine starts or after it stopped.
    if (m_renderSystem == nullptr || m_windowMgr == nullptr)
    {
        return;
    }
    // The desktop sees the window answer; the input devices are read once the wait is over.
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    const PControl* const screen = m_windowMgr->GetFocus();
    WriteRequestedStateDump(
        *m_doc.GetGame(), screen != nullptr ? screen->GetName() : PString(), nullptr, nullptr,
        [this, textKey] { return std::string("waiting=") + textKey + "\n" + ScreenDump(); });
    const auto now = std::chrono::steady_clock::now();
    // Taken before the frame is drawn: a wait that the drawing itself started draws nothing.
    if (m_waitFailure == nullptr && now - m_lastWaitFrame >= WAIT_DRAW_INTERVAL)
    {
        m_lastWaitFrame = now;
        // The wait runs inside the network layer or a file lock, which an exception must not
        // leave halfway: it ends the program at the next frame instead, as any other would.
        try
        {
            DrawWaitFrame(textKey);
        }
        catch (const PException&)
        {
            m_waitFailure = std::current_exception();
        }
    }
}

void GameApp::RethrowWaitFailure()
{
    if (m_waitFailure != nullptr)
    {
        std::rethrow_exception(std::exchange(m_waitFailure, nullptr));
    }
}

void GameApp::DrawWaitFrame(const char* textKey)
{
    if (m_waitNote == nullptr)
    {
        m_waitNote = std::make_unique<WaitNote>(textKey);
    }
    m_renderSystem->Clear(PRGBA::DARKGRAY);
    m_renderSystem->BeginScene();
    m_windowMgr->Render();
    m_waitNote->Render(textKey);
    m_renderSystem->EndScene();
    m_renderSystem->Present();
    ++m_framesShown;
}

bool GameApp::HasTutorialStep() const
{
    return m_tutorial != nullptr && m_tutorial->IsStepShowing();
}
