// The game document: it owns the current game, the computer player, the high-score tables and the
// chat lines, keeps the view state the screens share (which seat is local, which is shown, which
// island is open) and runs the game's frame step. The computer player reaches the game only
// through it, so a look-ahead redirects every rule and every rating to a copy by handing the copy
// to SetGame and handing the live game back afterwards.
#pragma once

#include <cstdint>
#include <optional>

#include "game/ai/AIDocument.h"
#include "game/ai/AIPlayer.h"
#include "game/app/HighScores.h"
#include "mfc/MfcList.h"
#include "mfc/MfcString.h"

class Game;
class Player;
class PControl;

// What the document needs of the application above it: the network synchronisation, the role
// tutorial and the sound of a pick. The application implements it and registers itself; without
// one (tools and tests that play headless games) the document plays alone and silently.
class DocHost
{
public:
    // The game's change counter at the last game-state message sent or received.
    virtual int32_t GetLastSyncCounter() const = 0;
    // Sends the whole game state to the other peers.
    virtual void SendGameState() = 0;
    virtual bool IsNetworkActive() const = 0;
    // The active session has ended under this computer (its host left a finished game): the game
    // and its chat stay, but nothing more is sent.
    virtual bool HasNetworkSessionEnded() const = 0;
    virtual void CloseNetwork() = 0;
    // The role tutorial is showing one of its steps.
    virtual bool HasTutorialStep() const = 0;
    // Plays a sound effect to its end.
    virtual void PlaySound(const char* name) = 0;
    // Called again and again, on this thread, while the document waits on something outside the
    // program (another program's lock of the high-score file): the application keeps its window
    // drawn with the text of the key over it. A host without a window waits silently.
    virtual void ShowWaiting(const char* /*textKey*/) {}

protected:
    ~DocHost() = default;
};

// A board screen whose panels show the local seat. With several people playing at one computer
// the turn passing to another of them hands the panels to that person: the document finds the
// board among the root's windows and calls it.
class LocalSeatViews
{
public:
    // The document's MainPlayer changed to the local seat now on turn.
    virtual void FollowMainPlayer() = 0;

protected:
    ~LocalSeatViews() = default;
};

// Owned texts, oldest first.
class TextLineList : public CList<CString*, CString*>
{
public:
    TextLineList() : CList(10) {}
    ~TextLineList() { DeleteAll(); }
    void DeleteAll();
};

class Doc : public AIDocument
{
public:
    // Reads the high scores and options, then creates the document's game; the first live
    // document is the application's document while it lives.
    Doc();
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    virtual ~Doc();

    // The game the document holds now: the live game, or a copy a look-ahead installed.
    Game* GetGame() const override { return m_game; }
    // Replaces the game pointer; the previous game is neither deleted nor taken over.
    void SetGame(Game* game) override { m_game = game; }
    // The settler's pick of an offer slot, taken only when the rules allow it; with mayEndTurn
    // the turn ends by itself after the computer-move delay when nothing is left to decide.
    void PlantAt(int slot, bool mayEndTurn) override;

    static void SetHost(DocHost* host);
    static DocHost* GetHost();

    // The game's heartbeat, called by the board screens while the game is not over. Its steps
    // below are public so that headless games (the match tools) move their seats by the same
    // code; waitForGoAhead says whether a computer seat's move makes the game wait for the
    // player's go-ahead.
    void OnFrame(float dt);
    // Sends the game to the other computers when it changed since the last state sent or taken.
    void SendChangedState();
    // Counts the running computer-move delay down by dt and ends the turn when it runs out. A
    // delay for a seat another computer plays is dropped instead; false then.
    bool CountDownDelay(float dt);
    // A move of the seat on turn that leaves it no choice, when this computer plays the seat; the
    // delay then runs to end the turn. True when such a move was made.
    bool PlayAutoMove(bool waitForGoAhead);
    // The turn of the seat on turn when it is a computer seat; true when it was one.
    bool PlayComputerTurn(bool waitForGoAhead);
    void MarkGameSeen();
    bool HasGameChanged() const;
    // Starts the computer-move delay from the options' value.
    void ResetAiDelay();
    // The localized hint for the player's hint line; empty when there is nothing to say.
    CString GetHint(const Player* player);
    // 1 done, 0 failed. A failed load leaves the game exactly as it was; a failed save leaves the
    // file as it was, and so does a game its reader would refuse (WriteSavedGame).
    int LoadGame(const char* path);
    int SaveGame(const char* path);
    int StartGame(int32_t edition);
    // What a person returns to when the session of his running game is lost, opened under the
    // root window (the main menu, which clears away every window of the game); the screens
    // register it, since they lie above the document.
    using LostGameScreen = void (*)(PControl* root);
    static void SetLostGameScreen(LostGameScreen open);
    // The application's every frame, whatever window is active (a menu, a question or the board
    // itself): a game under way (drafting or started) whose session is lost leaves all its
    // windows for the lost-game screen, and the note says why (OnSessionLost).
    void EndLostGame();
    // Closes the network, shows the "SessionLost" note and empties the game.
    void OnSessionLost();
    // 1 when the whole file was written; on failure the file keeps what it held, and the tables
    // and options stay in memory for the next save that succeeds.
    int SaveHighScores();
    // SaveHighScores; when the file could not be written, a note of the text key tells the person.
    // True when it was written.
    bool SaveHighScoresOrTell(const char* failedKey);
    // An option takes effect as soon as the player sets it, before any screen writes the file,
    // and a result whose save failed (another program kept the file's lock) waits for the next
    // save: the program writes both when it closes. 1 when the file was written or already held
    // them; nothing is written when it holds everything.
    int SaveUnwritten();
    // Shows the names the file holds in the language chosen since it was read.
    void ShowStoredNames();
    // count log lines from first (a view scrolled past the end shows the last ones); with a
    // control, the lines are wrapped to its width and cut from the front to count display lines.
    CString GetLogWindowText(int first, int count, PControl* control);
    // The chat lines from first to first + count; first -1 gives the last count lines.
    CString GetChatText(int count, int first);
    // Keeps the newest NetHost::CHAT_HISTORY_LINES lines.
    void AddChatLine(const char* text);
    // -1 for a seat outside 0..4.
    int GetSelectedGood(int seat) const;
    void SetSelectedGood(int seat, int good);
    // Brings the view seats into the game's seats after a load or start.
    void ResetViewSeats();

    int GetAiDelay() const { return m_aiDelay; }
    // The last frame step left the game to a person at this computer and nothing has changed it
    // since: it waits for his go-ahead, or it is his turn and neither a delay, a move without a
    // choice nor a computer seat moves it on. A person's turn alone does not say that: after his
    // move the turn is still his until its delay runs out, and it passes on by itself.
    bool WaitsForPerson() const;

    // Takes the turns of every computer seat.
    CAIPlayer ai;

    int MainPlayer = 0;
    int GamePlayer = -1;
    int SelectedOpponent = -1;
    int SelectedIsland = -1;
    bool SessionLost = false;
    bool GuesthouseMode = false;
    bool ResultsOpened = false;
    bool SidePanelOpen = false;
    bool BotLock = false;
    HighScoreTable HighScores;
    int HighScoreEdition = 0;
    int HighScorePlayers = 3;
    int ConsoleShowsChat = 0;
    TextLineList ChatLines;

    static constexpr const char* HIGH_SCORE_FILE = "hiscores.sff";
    // Shown while a save waits for another program to let go of the high-score file.
    static constexpr const char* WAIT_HIGH_SCORES_KEY = "Wait.HighScores";
    static constexpr int SEAT_LIMIT = 5;

private:
    // The seat on turn is played here: not by another computer, and not a free seat.
    bool OwnsCurrentSeat() const;
    // The go-ahead wait is wanted: the option is on, outside the tutorial and network games.
    bool WantsGoAhead() const;

    // The options as the file was last read or written with.
    GameOptions m_storedOptions;
    Game* m_game;    // the current game or a look-ahead's copy
    Game* m_ownGame; // owned: the game the document made or loaded
    int m_aiDelay = 0;
    uint32_t m_lastSeenCounter = 0;
    // The game's change counter when the last frame step left the game to a person; none when
    // that step did not.
    std::optional<uint32_t> m_leftToPersonAt;
    int m_selectedGood[SEAT_LIMIT];
};

// The application's document; null while none exists.
Doc* GetDoc();

// Where the player's files go: the path inside the player's data folder, for a relative path.
// With create the folder is made when missing. A folder that cannot be named (no home folder)
// leaves the path relative to the working folder; one that cannot be made still gives the path in
// it, so that writing there fails rather than putting the file where nothing reads it.
CString UserFilePath(const char* relative, bool create);
