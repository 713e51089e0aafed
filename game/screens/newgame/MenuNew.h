// The new-game set-up and the network lobby: five seats with their kind and name, the edition, and
// whether the game is played at this computer, hosted for others or joined on another computer.
// While a session runs, the host and the joined peers see the same seat table, chat, and leave
// the screen together when the host starts the game. The seat table belongs to the computer's
// network play and outlives the screen; the network callbacks fill it while the lobby waits.
#pragma once

#include <cstdint>

#include "Core/PWindow.h"
#include "game/app/Doc.h"
#include "game/net/Lobby.h"

class NetPlay;
class PActionEvent;
class PKeyEvent;
class SeatTable;

// The screen shows the lobby's rules and is what they ask of their owner.
class MenuNew : public PWindow, private LobbyOwner
{
public:
    static constexpr int GameLocal = Lobby::GameLocal;
    static constexpr int GameHost = Lobby::GameHost;
    static constexpr int GameJoin = Lobby::GameJoin;
    static constexpr int EditionStandardChoice = Lobby::EditionStandardChoice;
    static constexpr int EditionDraft = Lobby::EditionDraft;
    static constexpr int EditionRandom = Lobby::EditionRandom;

    // The lobby of the application's network play and document.
    explicit MenuNew(PControl* parent);
    // The lobby of one computer's network play and document; several may run in one process.
    MenuNew(PControl* parent, NetPlay& net, Doc& doc);
    MenuNew(const MenuNew&) = delete;
    MenuNew& operator=(const MenuNew&) = delete;
    // The application's state dump no longer lists this screen's found games.
    ~MenuNew() override;

    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    void OnLoop(float dt) override;
    // Enter sends the chat line while a session runs.
    void KeyPressed(PKeyEvent* event) override;

    // Fills the game from the seat table in a shuffled order; 1.
    int StartLocalGame();
    // The number of seats that are taken.
    int CountSeats() const { return m_lobby.CountSeats(); }
    // Keeps the name of every local human seat as that seat's stored player name and saves the
    // options; false when the file could not be written (the names stay in the options for the
    // next save). It needs nothing of a screen, so it also runs once the screen is gone.
    static bool StoreNames(const SeatTable& seats, Doc& doc);

    int GetGameType() const { return m_lobby.GetGameType(); }
    int GetEditionChoice() const { return m_lobby.GetEditionChoice(); }
    bool IsJoining() const { return m_lobby.IsJoining(); }
    int GetHostNameCount() const { return m_lobby.GetHostNameCount(); }
    const Lobby& GetLobby() const { return m_lobby; }

    static constexpr const char* NAME = "MenuNew";
    static constexpr const char* BACKGROUND = "menu_main/menu_glowne_tlo.png";
    static constexpr const char* SCRIPT = "lua/MenuNew.lua";
    // The chat shows this many of the last lines.
    static constexpr int CHAT_LINES = 35;
    // The note when the player names could not be written.
    static constexpr const char* SAVE_FAILED_KEY = "NamesSaveError";
    // A locked name box, and the box of the games found, shrink a long name to this size before
    // they cut it: the smallest other text the screen always shows, its game type.
    static constexpr uint32_t NAME_MIN_FONT_SIZE = 15;

private:
    CString LocalHumanName(int seat) override;
    CString ComputerName(const CString (&seatNames)[SeatTable::SEAT_COUNT]) override;
    CString StoredServerAddress() override;
    void StoreServerAddress(const CString& address) override;
    void StoreSetUp() override;
    void ShowAddress(const CString& text) override;
    void LockNames(bool locked) override;
    void Tell(const char* key, bool failure) override;
    bool& SessionLost() override;

    SeatTable& Seats();
    Game& TheGame();

    void StartGame();
    // The game takes the session's instance as its identity, the same on every computer of a
    // network game: programs of one player that play it together write its results once. A game
    // without a session keeps none.
    void TakeSessionIdentity();
    void FocusOn(const char* name);
    void SendChatLine();
    // Replaces the screen by the registered one, with the note of a failed save of the names over
    // it when saved is false; without one the lobby stays.
    void SwitchTo(PWindow* (*factory)(PControl* parent), bool saved = true);
    // Shows the seat's name in its box: whole while the box takes typing, fitted to the box once
    // it is locked (a joined player's name was typed in another box, another language).
    void ShowName(PControl& box, const char* name) const;

    NetPlay& m_net;
    Doc& m_doc;
    Lobby m_lobby;
    // The sizes the script writes the names and the address in.
    uint32_t m_nameSize = 0;
    uint32_t m_addressSize = 0;
};

// Registers the new-game screen with the screen links and the main menu's "GameNew" button.
void RegisterNewGameScreen();
