// The new-game set-up and the network lobby: five seats with their kind and name, the edition, and
// whether the game is played at this computer, hosted for others or joined on another computer.
// While a session runs, the host and the joined peers see the same seat table, chat, and leave
// the screen together when the host starts the game. The seat table belongs to the computer's
// network play and outlives the screen; the network callbacks fill it while the lobby waits.
#pragma once

#include <cstdint>

#include "Core/PWindow.h"
#include "game/app/Doc.h"

class NetPlay;
class NetSession;
class PActionEvent;
class PKeyEvent;
class Player;
class SeatTable;

class MenuNew : public PWindow
{
public:
    enum GameType
    {
        GameLocal = 0,
        GameHost = 1,
        GameJoin = 2
    };
    enum EditionChoice
    {
        EditionStandardChoice = 0,
        EditionDraft = 1,
        EditionRandom = 2
    };

    // The lobby of the application's network play and document.
    explicit MenuNew(PControl* parent);
    // The lobby of one computer's network play and document; several may run in one process.
    MenuNew(PControl* parent, NetPlay& net, Doc& doc);

    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    void OnLoop(float dt) override;
    // Enter sends the chat line while a session runs.
    void KeyPressed(PKeyEvent* event) override;

    // Fills the game from the seat table in a shuffled order; 1.
    int StartLocalGame();
    // The number of seats that are taken.
    int CountSeats() const;
    // Keeps the name of every local human seat as that seat's stored player name and saves the
    // options. It needs nothing of a screen, so it also runs once the screen is gone.
    static void StoreNames(const SeatTable& seats, Doc& doc);

    int GetGameType() const { return m_gameType; }
    int GetEditionChoice() const { return m_edition; }
    bool IsJoining() const { return m_joining; }
    int GetHostNameCount() const { return static_cast<int>(m_hostNames.GetCount()); }

    static constexpr const char* NAME = "MenuNew";
    static constexpr const char* BACKGROUND = "menu_main/menu_glowne_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuNew.lua";
    // The session's name when the host's first seat has none.
    static constexpr const char* DEFAULT_SESSION_NAME = "Selvan Host";
    // The chat shows this many of the last lines.
    static constexpr int CHAT_LINES = 35;
    static constexpr int HOST_NAME_BUFFER = 1000;

private:
    NetSession& Session();
    SeatTable& Seats();
    const SeatTable& Seats() const;
    Game& TheGame();

    void StartGame();
    void HostSession();
    void JoinOrFindHost();
    void CycleSeat(int seat);
    void CycleGameType();
    // The seat becomes a local human with its stored name, or "Player" and its number.
    void MakeLocalHuman(int seat);
    // The seat becomes a computer of that level with a name no other seat has.
    void MakeComputer(int seat, int32_t type);
    void FreeSeat(int seat);
    void SetNamesReadOnly(bool readOnly);
    void FocusOn(const char* name);
    // Ends the session and forgets the hosts it found; the names may be edited again.
    void CloseNetwork();
    // A network failure the joining player is told of: the session closes and joining ends.
    void FailJoin(const char* key);
    // The message for a search that found no game: at the typed address, or on the local network.
    const char* NoHostKey() const;
    void OnSessionLostWhileJoining();
    void RebuildHostNames();
    void SendChatLine();
    // The seat whose name a chat line from this computer carries, or none.
    const Player* FindChatSender();
    // Deletes the screen and opens the registered one in its place; nothing of the screen may be
    // touched afterwards.
    void SwitchTo(PWindow* (*factory)(PControl* parent));

    NetPlay& m_net;
    Doc& m_doc;
    int m_gameType = GameLocal;
    int m_edition = EditionStandardChoice;
    bool m_joining = false;
    // A search for hosts was started and its last answers are still to be taken.
    bool m_searching = false;
    // The server address as typed, taken from the box while no host is known.
    CString m_serverAddress;
    TextLineList m_hostNames; // owns its texts
    int m_selectedHost = 0;
};

// Registers the new-game screen with the screen links and the main menu's "GameNew" button.
void RegisterNewGameScreen();
