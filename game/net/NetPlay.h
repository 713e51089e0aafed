// What the game sends over its network session and what it does with what arrives: the whole
// game state, the five lobby seats and chat lines, each one message of a little-endian u32 type
// and a payload. Every computer keeps its copy of the game equal by broadcasting the whole state
// whenever it changed the game; the host fills the seat table and mirrors it to the clients.
// NetPlay binds the session's six callbacks and keeps the four status flags the lobby reads.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dplay8/DPlay8.h"
#include "game/net/SeatTable.h"

class CString;
class Game;
class NetHost;
class NetSession;
class Player;

enum NetMessageType : uint32_t
{
    NetMsgGameState = 1,
    NetMsgSeats = 2,
    NetMsgChat = 3,
    // The code pages of the names of the seat message that follows from the same sender: five
    // u16 in seat order, 0 for unknown. Earlier versions ignore it, as every unknown type, and
    // take the seats' names in their own code page as they always did.
    NetMsgSeatCodePages = 4
};

// Message sizes: the state buffer holds the type word and a packet of at most 9996 bytes; a chat
// line is at most 995 characters and a zero byte. Nothing longer is sent or taken.
constexpr DWORD NET_TYPE_BYTES = 4;
constexpr DWORD NET_STATE_BUFFER_BYTES = 10000;
constexpr DWORD NET_MAX_STATE_PACKET = NET_STATE_BUFFER_BYTES - NET_TYPE_BYTES;
constexpr DWORD NET_CHAT_BUFFER_BYTES = 1000;
constexpr int NET_MAX_CHAT_CHARS = 995;
// After the zero byte a chat line carries its code page as a u16, which earlier versions pass
// over; the line gives it room, so that the message stays within what they take.
constexpr int NET_CHAT_CODE_PAGE_BYTES = 2;
constexpr int NET_MAX_SENT_CHAT_CHARS = NET_MAX_CHAT_CHARS - NET_CHAT_CODE_PAGE_BYTES;
constexpr DWORD NET_SEAT_CODE_PAGE_BYTES = 2;
constexpr DWORD NET_SEAT_CODE_PAGES_PAYLOAD = SeatTable::SEAT_COUNT * NET_SEAT_CODE_PAGE_BYTES;
using SeatCodePageArray = std::array<uint32_t, SeatTable::SEAT_COUNT>;
constexpr DWORD NET_MAX_MESSAGE = NET_STATE_BUFFER_BYTES;
// A chat line carries its speaker's name first: the seat's name, this separator, then the text.
constexpr const char* NET_CHAT_NAME_SEPARATOR = ": ";
// The host passes on this many chat lines a second of each peer, after a burst of
// NET_CHAT_BURST_LINES; a person typing never meets the bound, and the lines beyond it are dropped.
constexpr int NET_CHAT_LINES_PER_SECOND = 3;
constexpr int NET_CHAT_BURST_LINES = 8;
// The server address typed in the lobby is enumerated as is; the lobby may offer this one.
constexpr const char* NET_LOOPBACK_ADDRESS = "127.0.0.1";

// Set by the callbacks, read and cleared by the lobby, all cleared by CloseNetwork.
struct NetStatus
{
    int connected = 0;     // a connection completed
    int connectFailed = 0; // a connection was refused or failed
    int noHostFound = 0;   // an enumeration ended with no host
    int seatsChanged = 0;  // the host's seat table changed and must be sent
};

class NetPlay
{
public:
    // Binds the session's callbacks to this computer's network play.
    NetPlay(NetSession& session, NetHost& host, SeatTable& seats);
    NetPlay(const NetPlay&) = delete;
    NetPlay& operator=(const NetPlay&) = delete;
    ~NetPlay();

    // Sends the whole game state to all others when the session is active. The last synchronised
    // change counter follows the game only when the state went out (or there is no session); a
    // state too large to send ends the session as lost.
    void SendGameState();
    // The first 993 characters of text, a zero byte and this computer's code page: the host's line
    // to all, a client's to the host, which passes it on; 0 without a session.
    int SendChat(const CString& text);
    // The line a seat's speaker sends: the seat's name, the separator and the text.
    static CString ChatLine(const CString& speaker, const char* text);
    // The line this computer's seat sends: its name as this computer shows it, which is how the
    // host reads the line's speaker.
    CString OwnChatLine(const Player& speaker, const char* text) const;
    // The code pages of the five seats' names, then the five seats, to target (0: all), while the
    // session is active or a local player is known.
    int SendSeats(DPNID target);
    // Reads five seat records (the type word already skipped) into seats, only when all five are
    // complete and valid and nothing follows them; 1 then, else 0 and seats unchanged.
    static int ReadSeats(const BYTE* data, DWORD size, SeatTable& seats);
    // Closes the session and clears the status flags.
    void CloseNetwork();
    // Accepts joins while a seat is free, and no more joining players than free seats.
    void UpdateJoinPolicy();

    // The game's change counter at the last state sent or applied; -1 before any.
    int64_t GetLastSyncCounter() const { return m_lastSyncCounter; }
    // The game changed since it was last synchronised.
    bool HasUnsyncedChange();

    NetStatus status;

    NetSession& GetSession() { return m_session; }
    SeatTable& GetSeats() { return m_seats; }

    void OnReceive(const DPNMSG_RECEIVE& message);
    void OnCreatePlayer(const DPNMSG_CREATE_PLAYER& message);
    void OnDestroyPlayer(const DPNMSG_DESTROY_PLAYER& message);
    void OnAsyncOpComplete();
    void OnConnectComplete(const DPNMSG_CONNECT_COMPLETE& message);
    void OnTerminateSession();

private:
    void ReceiveGameState(DPNID sender, const BYTE* payload, DWORD size);
    void ReceiveSeats(DPNID sender, const BYTE* payload, DWORD size);
    void ReceiveChat(DPNID sender, const BYTE* payload, DWORD size);
    void ReceiveSeatCodePages(DPNID sender, const BYTE* payload, DWORD size);
    // The code pages that sender sent for the names of its next seat message, taken once; all
    // unknown when it sent none.
    SeatCodePageArray TakeSeatCodePages(DPNID sender);
    int SendChatTo(const CString& text, uint32_t codePage, DPNID target);
    // The first seat that peer holds, -1 for none.
    int SeatOf(DPNID peer) const;
    // The line, in codePage, begins with the name of a seat the peer holds as that code page
    // shows it: the speaker every computer shows for the line.
    bool SpeaksForOwnSeat(DPNID sender, const CString& line, uint32_t codePage);
    // The peer has a line of its allowance left; it takes it.
    bool TakeChatLine(DPNID sender);
    // The host passes a peer's line on to every other seated peer.
    void ForwardChat(DPNID sender, const CString& line, uint32_t codePage);
    // Host or the owner of the seat acting in this computer's game.
    bool MayMoveGame(DPNID sender);
    // The host is the referee of a client's state: it is taken only when the sender's seat reaches
    // it from the host's game by the rules' moves. A state that is not is refused, the game stays
    // as it was and the sender is removed; an old one is passed over. Once satisfied, soldThisTurn
    // is what the sender's moves made of it.
    bool IsRefereeSatisfied(DPNID sender, Game& game, const BYTE* payload, DWORD size,
                            int32_t& soldThisTurn);
    // The host drops a client that sent what no sound peer sends.
    void RejectSender(DPNID sender);
    bool IsGameUnderway();

    NetSession& m_session;
    NetHost& m_host;
    SeatTable& m_seats;
    int64_t m_lastSyncCounter = -1;
    // Per seated peer that chatted, the time from which its next line is within its allowance;
    // a line is taken while that time is at most a burst ahead of now.
    struct ChatAllowance
    {
        DPNID peer = 0;
        uint64_t readyAt = 0;
    };
    std::vector<ChatAllowance> m_chatAllowances;
    // Per peer, the code pages it sent for the names of its next seat message.
    struct SeatCodePages
    {
        DPNID peer = 0;
        SeatCodePageArray codePages{};
    };
    std::vector<SeatCodePages> m_seatCodePages;
    // Sends are synchronous, so one buffer of each kind serves every send.
    BYTE m_stateBuffer[NET_STATE_BUFFER_BYTES];
    BYTE m_chatBuffer[NET_CHAT_BUFFER_BYTES];
};

// The six callbacks NetPlay binds to its session; each finds its NetPlay through the session.
void OnNetReceive(const DPNMSG_RECEIVE* message, NetSession* session);
void OnNetCreatePlayer(const DPNMSG_CREATE_PLAYER* message, NetSession* session);
void OnNetDestroyPlayer(const DPNMSG_DESTROY_PLAYER* message, NetSession* session);
void OnNetAsyncOpComplete(NetSession* session);
void OnNetConnectComplete(const DPNMSG_CONNECT_COMPLETE* message, NetSession* session);
void OnNetTerminateSession(NetSession* session);
