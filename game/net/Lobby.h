// The rules of the new-game set-up and the network lobby, without a window: the five seats with
// their kind and name, the edition, whether the game is played here, hosted or joined, the search
// for hosts and the join, what each frame does with the network's news, and how the game's
// players are drawn from the seats. The new-game screen shows a lobby and the network driver
// plays one without a screen; both run these rules.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/net/SeatTable.h"
#include "mfc/MfcString.h"

class Game;
class NetPlay;
class NetSession;
class Player;

// What the lobby asks of whoever shows it: names for new seats, the address kept between runs,
// and what the player sees and is told.
class LobbyOwner
{
public:
    // A local human's name at seat: the stored one, or "Player" and the seat's number.
    virtual CString LocalHumanName(int seat) = 0;
    // A computer's name that none of the seats has.
    virtual CString ComputerName(const CString (&seatNames)[SeatTable::SEAT_COUNT]) = 0;
    virtual CString StoredServerAddress() = 0;
    virtual void StoreServerAddress(const CString& address) = 0;
    // The set-up is kept in the player's file (the local humans' names, the stored address), and
    // a failure told. Called before the lobby hosts, seeks or joins: the write may wait seconds
    // on another program's hold of the file, and nothing pumps the network meanwhile, so a search
    // or a join begun before would spend its time unheard.
    virtual void StoreSetUp() = 0;
    // The address box shows text (a typed address or a found host's name).
    virtual void ShowAddress(const CString& text) = 0;
    // The seats' names may be edited, or not while a session is sought or held.
    virtual void LockNames(bool locked) = 0;
    // The player is told what happened (a language key); a failure, or the session was lost.
    virtual void Tell(const char* key, bool failure) = 0;
    // Set by the network when the session was lost; the lobby acts on it and clears it, and a
    // session it closes leaves it clear, so that the next game does not end at once.
    virtual bool& SessionLost() = 0;

protected:
    ~LobbyOwner() = default;
};

class Lobby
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
    // Where a frame of the lobby leads a joined peer once the host began.
    enum class Next
    {
        Stay,
        Draft,
        Board
    };
    // The seats in the order their players join the game.
    using SeatOrder = std::array<int, SeatTable::SEAT_COUNT>;
    static constexpr SeatOrder TABLE_ORDER = {0, 1, 2, 3, 4};

    // The session's name when the host's first seat has none.
    static constexpr const char* DEFAULT_SESSION_NAME = "Selvan Host";
    // A game needs three seats; a host opens its lobby with one of its own.
    static constexpr int MIN_GAME_SEATS = 3;
    static constexpr int MIN_HOST_SEATS = 1;
    // The host arrow steps through the found games once there is a choice.
    static constexpr int MIN_HOST_CHOICE = 2;
    static constexpr int HOST_NAME_BUFFER = 1000;

    Lobby(NetPlay& net, LobbyOwner& owner);

    // The set-up a lobby opens with: the seat numbers as network ids, a local human and two
    // professional computers, the stored server address, and no session.
    void Reset();

    // The seat becomes a local human with its stored name, or "Player" and its number.
    void MakeLocalHuman(int seat);
    // The seat becomes a computer of that level with a name no other seat has.
    void MakeComputer(int seat, int32_t type);
    void FreeSeat(int seat);
    // The seats are chosen before a session, and by the host alone.
    bool MayChooseSeats() const;
    // Free, local human, the three computers, free again; the join policy follows in host mode.
    // Returns the seat's new type; nothing changes while seats may not be chosen.
    int32_t CycleSeat(int seat);
    // Local, host, join. Hosting frees seats 2 to 5; joining makes the first seat a local human;
    // local makes seats 2 and 3 beginners. Only while no session is active.
    void CycleGameType();
    // The same for a chosen game type.
    void SetGameType(int type);
    void CycleEdition();
    // The next found host, back to the first past the last; only with a choice of hosts.
    bool SelectNextHost();

    // Every taken seat's name obeys the seats' rule (SeatTable::CheckName): the first seat to bear
    // a name keeps it, a later one gets a free variant.
    void MakeNamesFair();
    // "Start": the seats of a local or hosting computer get fair names; then the game begins
    // (local, or hosted with a session), a session is hosted, or a host is sought or joined, each
    // of the last three once the owner stored the set-up. Returns true when the game begins: the
    // caller calls BeginGame.
    bool Start();
    // When hosting, stops joins, leaves searches unanswered and sends the seats; fills the game
    // from the taken seats in order and gives each seat its game index. Returns the index of the
    // first local human, or 0.
    int32_t BeginGame(Game& game, const SeatOrder& order);
    // Hosts the session under that name and opens the lobby to joins; on failure the player is
    // told. The screen names the session after the first seat (SessionName).
    bool Host(const CString& sessionName);
    CString SessionName() const;
    // Starts a search for hosts at address (empty: the local network). False when it could not
    // start.
    bool SearchHosts(const CString& address);
    // Five swaps of the first entry with another, drawn from the project's generator.
    static SeatOrder ShuffledSeatOrder();

    // The frame: found hosts, a completed or failed connection, no host, a lost session, the
    // host's changed seats, and the host's start in game that a joined peer follows.
    Next Step(Game& game);
    // Joined peer: takes the hosts the running search found; with one host and a typed address
    // it connects at once.
    void TakeFoundHosts();
    // The place of the game of that name in the found list, at first if it is still there; 0
    // when it is gone.
    int FindHostName(const CString& name, int at) const;
    // Joined peer: once connected, it asks the host for its own seat. True when sent.
    bool SendSeatsOnConnect();
    // Host: the changed table goes to every seated peer. True when sent.
    bool SendChangedSeats();
    // Joined peer: this computer plays its own seat alone once the host began.
    Next FollowHost(Game& game);

    // Ends the session and forgets the hosts it found; the names may be edited again.
    void CloseNetwork();
    // The seat whose name a chat line from this computer carries, or none.
    const Player* FindChatSender() const;

    // The number of seats that are taken.
    int CountSeats() const;
    const char* StartKey() const;
    bool StartEnabled() const;

    int GetGameType() const { return m_gameType; }
    int GetEditionChoice() const { return m_edition; }
    bool IsJoining() const { return m_joining; }
    // A search runs, or its last answers are still to be taken (which chooses the first again).
    bool IsSearching() const { return m_searching; }
    bool HostsKnown() const { return !m_hostNames.empty(); }
    int GetHostNameCount() const { return static_cast<int>(m_hostNames.size()); }
    const std::vector<CString>& GetHostNames() const { return m_hostNames; }
    // The found host that "Join" connects to, by its place in the list; 0 while none is known.
    int GetChosenHost() const { return m_selectedHost; }
    // Its session name, empty while no host is known.
    CString ChosenHostName() const;
    // The address as typed: taken from the box while no host is known.
    const CString& GetServerAddress() const { return m_serverAddress; }
    void SetTypedAddress(const CString& address);

    SeatTable& Seats();
    const SeatTable& Seats() const;

private:
    NetSession& Session() const;
    void JoinOrFindHost();
    // A network failure the joining player is told of: the session closes and joining ends.
    void FailJoin(const char* key);
    // The message for a search that found no game: at the typed address, or on the local network.
    const char* NoHostKey() const;
    // The joining player keeps only a seat of their own to join with again.
    void OnSessionLost();

    NetPlay& m_net;
    LobbyOwner& m_owner;
    int m_gameType = GameLocal;
    int m_edition = EditionStandardChoice;
    bool m_joining = false;
    // A search for hosts was started and its last answers are still to be taken.
    bool m_searching = false;
    CString m_serverAddress;
    std::vector<CString> m_hostNames;
    int m_selectedHost = 0;
};
