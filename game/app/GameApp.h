// The game program's application: it brings the program up in a fixed order (archives,
// configuration, languages, display mode, engine, styles, detail archives, audio, intro movies,
// loading screen), does the per-frame work outside the screens (quit test, cursor trail, network
// pump, the capped draw pass with tool tip and debug overlay), pauses and resumes the sound when
// the window loses and regains the focus, and owns the game's long-lived objects.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "Core/PEvent.h"
#include "Core/PToolTip.h"
#include "Core/PVector.h"
#include "Core/PWin32App.h"
#include "game/app/AppTutorial.h"
#include "game/app/Doc.h"
#include "game/audio/SoundSystem.h"
#include "game/net/NetHost.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "mfc/MfcString.h"

class Lobby;
class PFilmDeck;
class PSwirl;
class PTentacle;
class PControl;
class PWindow;
class PWindowMgr;
class WaitNote;

// Decides which frames are drawn: the frame times gather until DRAW_INTERVAL_MS have passed.
class DrawPacer
{
public:
    // Adds the frame time; true when this frame is drawn, which starts the next gathering.
    bool Add(float dt);
    // Frames per second of the last drawn frame.
    float GetFps() const { return m_fps; }
    // Whole milliseconds until the next frame is drawn: the loop can sleep that long, since
    // nothing a player sees changes before then.
    DWORD GetIdleMs() const;

    static constexpr float DRAW_INTERVAL_MS = 40.0f;

private:
    float m_accumulator = 0.0f;
    float m_fps = 0.0f;
};

// During an intro movie: a released Space or Enter asks to skip it; other keys are discarded.
class MovieKeyWatcher : public PKeyListener
{
public:
    void KeyClicked(PKeyEvent* /*event*/) override {}
    void KeyPressed(PKeyEvent* /*event*/) override {}
    void KeyReleased(PKeyEvent* event) override;

    bool skip = false;
};

// Counts the mouse button releases the program has taken, for the state dump: a test that clicks
// waits until its click is taken before it moves the pointer on, since the clicks read in one frame
// all land where the pointer is by then.
class ReleaseCounter : public PMouseListener
{
public:
    void MouseClicked(PMouseEvent* /*event*/) override {}
    void MousePressed(PMouseEvent* /*event*/) override {}
    void MouseReleased(PMouseEvent* /*event*/) override { ++releases; }
    void MouseEntered(PMouseEvent* /*event*/) override {}
    void MouseExited(PMouseEvent* /*event*/) override {}
    void MouseDoubleClicked(PMouseEvent* /*event*/) override {}

    uint64_t releases = 0;
};

class GameApp : public QelLibApp, public DocHost, public NetHost
{
public:
    explicit GameApp(const char* title);
    ~GameApp() override;

    // Plays one movie to its end or until the player skips it; rect null fills the screen, else
    // the rectangle is centred on it.
    void PlayIntroMovie(const char* file, const PRect* rect);
    // Mounts the 3D detail archives of the quality (0 low, 1 high) in place of the others.
    void SetDetailLevel(int quality);
    void LoadColorSettings();
    void LoadLogTexts();

    // Switches the background music; the same name again changes nothing.
    void PlayMusic(const char* name, int volume);
    const CString& GetMusicName() const { return m_musicName; }
    // A swirl at the position when the configuration asks for swirls; the animation manager
    // owns it.
    PSwirl* MakeSwirl(const PVector2& position);

    // The screen the start-up opens after the intro movies (the loading screen), created with the
    // root window as parent. The program sets it: the screens lie above the application.
    using ScreenFactory = PWindow* (*)(PControl* parent);
    void SetFirstScreen(ScreenFactory factory) { m_firstScreen = factory; }

    Doc& GetDocument() { return m_doc; }
    PTentacle* GetTentacle() const { return m_tentacle; }
    const DrawPacer& GetPacer() const { return m_pacer; }
    bool IsAudioPaused() const { return m_audioPaused; }

    // The network: thin members over the network play of the session.
    void SendGameState() override { m_netPlay.SendGameState(); }
    int SendSeats(DPNID target) { return m_netPlay.SendSeats(target); }
    static int ReadSeats(const BYTE* data, DWORD size, SeatTable& seats)
    {
        return NetPlay::ReadSeats(data, size, seats);
    }
    void CloseNetwork() override;
    void UpdateJoinPolicy() { m_netPlay.UpdateJoinPolicy(); }
    bool IsNetworkActive() const override { return m_session.IsActive() != 0; }
    bool HasNetworkSessionEnded() const override { return m_netPlay.HasSessionEnded(); }
    int32_t GetLastSyncCounter() const override;
    NetSession& GetSession() { return m_session; }
    NetPlay& GetNetPlay() { return m_netPlay; }
    SeatTable& GetSeats() { return m_seats; }
    // The lobby of the new-game screen while it is shown, whose found games the state dump lists;
    // the screen sets it and takes it back when it closes.
    void SetShownLobby(const Lobby* lobby) { m_shownLobby = lobby; }
    const Lobby* GetShownLobby() const { return m_shownLobby; }

    // What the network play needs of the application and its document.
    Game* GetNetGame() override;
    void AddChatLine(const CString& line) override;
    void SetSessionLost() override { m_doc.SessionLost = true; }
    void TellPlayerLeft(const CString& name) override;
    void TellHostLeft() override;
    void SetMainPlayer(int32_t seat) override { m_doc.MainPlayer = seat; }
    // Asked inside the network's pump when this computer's join succeeds: the file is written at
    // the next network frame, once the lobby's frame between has sent the host the seat request.
    // The write may wait seconds on another program's hold of the file, longer than a host keeps
    // a joined player who has asked for no seat.
    void SaveOptions() override { m_optionsSaveAsked = true; }
    CString DefaultSeatName(int seat) override;

    SoundSystem& GetSoundSystem() { return m_sound; }

    // Keeps the window drawn while the program waits on something outside it, called again and
    // again by the wait on this thread: the window's messages are handled (a close request ends
    // the program once the wait is over; the input devices are read after it, as after any long
    // frame), the state dump says "waiting=" and the key, and at the draw pace a frame shows the
    // windows as they stand under the note with the text of the key.
    void ShowWaiting(const char* textKey) override;

    bool HasTutorialStep() const override;
    // The role tutorial the frames, the computer players' pause and the state dump follow; none
    // until the entry point hands it over.
    void SetTutorial(AppTutorial* tutorial) { m_tutorial = tutorial; }
    void PlaySound(const char* name) override;

    // "game.language" brought into 1..3.
    static int SelectLanguage(int configured);
    // The display mode of an options resolution index (0..3; others are clamped).
    static PRenderSystemMode DisplayModeFor(int resolution, int windowed);

    static constexpr const char* FILM_PLUGIN = "FilmDeck.dll";
    static constexpr const char* TRAILER_MOVIE = "media/marlstow_trailer.avi";
    static constexpr const char* LOGO_MOVIE = "media/logo_halvorn.avi";
    static constexpr int LANGUAGE_CYRILLIC = 3;
    // How long a movie may go without a frame before it counts as stalled.
    static constexpr uint32_t MOVIE_FRAME_WAIT_MS = 100;
    static constexpr uint32_t MOVIE_STALL_MS = 3000;
    static constexpr float SWIRL_DURATION_MS = 1200.0f;
    static constexpr int MUSIC_FADE_MS = 200;
    // Said once at the start-up when the audio system finds no sound device.
    static constexpr const char* NO_SOUND =
        "no sound device could be opened: the game runs without sound";
    // Shown while a network session's close gives its last words time to go out.
    static constexpr const char* WAIT_NETWORK_KEY = "Wait.Network";
    // A wait draws at the frame loop's pace.
    static constexpr auto WAIT_DRAW_INTERVAL =
        std::chrono::milliseconds(static_cast<int>(DrawPacer::DRAW_INTERVAL_MS));
    static constexpr const char* PLAYERS_FILE_NOT_WRITTEN =
        "the options or high scores could not be written into the player's file";

protected:
    int OnCreateApp(PRenderSystemMode* mode) override;
    void OnCloseApp() override;
    void OnLoopApp(float dt) override;
    void OnLoopAppInactive(float dt) override;
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Steps of the start-up, in order.
    void MountArchives();
    void SelectLanguageFromConfig();
    void ApplyProgramImages();
    void StartAudio();
    void CreateCursorTrail();

    // The sound is paused while the window is inactive.
    void PauseAudio();
    void ResumeAudio();

    // The network session's frame: the options are saved when the last one asked it, the session
    // is pumped while it runs or hosts are being looked for, then a running game whose session is
    // lost ends (Doc::EndLostGame).
    void PumpNetwork();
    // "CONNECTED (host)" or "CONNECTED (client)".
    PString NetworkRoleText() const;

private:
    // Pumps the window messages while a movie plays; false once the program is asked to quit.
    bool PumpDuringMovie();
    void DrawMovieFrame(PFilmDeck& player, const PRect* rect);
    void RenderDebugOverlay();
    // One frame of a wait: the windows under the wait note with the text of the key.
    void DrawWaitFrame(const char* textKey);
    // A failure of the drawing during a wait, held until the frame loop can end the program.
    void RethrowWaitFailure();
    void RenderToolTip();
    // The state dump's lines of the pointer: where it is in the virtual screen ("pointer=x,y") and
    // the tool tip shown there ("toolTip=", empty for none).
    std::string PointerDump() const;
    // How the log and the screens show a game player's name: by the code page of the seat that
    // bears it, in this computer's letters.
    static CString ShowSeatName(int32_t seat, const CString& name);
    // The state dump's lines of what reached the screen and what the program takes from the
    // person: the frames shown so far ("frame=", a frame is on the screen once the next is
    // drawn), whether its window has the focus that input needs ("input=1"), the mouse button
    // releases taken ("releases=") and whether the game waits for the person's move, with nothing
    // else to move it on ("waitsForPerson=1", Doc::WaitsForPerson).
    std::string ScreenDump() const;

    NetSession m_session;
    SeatTable m_seats;
    const Lobby* m_shownLobby = nullptr; // owned by the new-game screen
    NetPlay m_netPlay{m_session, *this, m_seats};
    Doc m_doc;
    PToolTipTimer m_toolTipTimer;
    SoundSystem m_sound;
    SoundHandle m_music;
    CString m_musicName;
    PTentacle* m_tentacle = nullptr; // owned by the animation manager
    DrawPacer m_pacer;
    bool m_audioPaused = false;
    MovieKeyWatcher m_movieKeys;
    std::string m_movie; // the intro movie playing, empty between them
    ReleaseCounter m_releases;
    uint64_t m_framesShown = 0;
    // Made at the first wait that draws, and gone before the engine stops.
    std::unique_ptr<WaitNote> m_waitNote;
    std::exception_ptr m_waitFailure;
    std::chrono::steady_clock::time_point m_lastWaitFrame{};
    bool m_optionsSaveAsked = false;
    ScreenFactory m_firstScreen = nullptr;
    AppTutorial* m_tutorial = nullptr; // owned by the program's entry point
};

GameApp* GetApp();
PWindowMgr* GetRootControl();
// The application's audio system; null while no application exists.
SoundSystem* GetSoundSystem();

// Where a sample's bytes are: the archive's memory image when an archive holds the name (data null
// when the archive yields none: the sample is missing), else the file "data/" + name on the disk.
struct SampleSource
{
    bool inArchive = false;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    PString diskPath;
};
SampleSource FindSample(const char* name);

// Plays a sound effect by name: from the archives' memory image when an archive holds it, else
// from "data/" followed by the name on the disk. A missing sample gives an empty handle; a
// released handle lets the sound play to its end.
SoundHandle PlaySample(const char* name, bool loop);
// The GUI's click-sound hook: PlaySample, the handle released at once.
void PlayClickSound(const PString& name, bool loop);
// The volume offset the audio system gets for an options volume: -1600 means silence.
int32_t VolumeOffset(int32_t optionsVolume);
