// What the game sends over its network session and what it does with what arrives: the whole
// game state, the five lobby seats and chat lines, each one message of a little-endian u32 type
// and a payload. The host is the one source of the game: a client sends its changed state to the
// host alone, the host judges it and sends its own state to every client, and a client takes
// states from the host alone. The host fills the seat table and mirrors it to the clients.
// NetPlay binds the session's six callbacks and keeps the four status flags the lobby reads; the
// host's side (judging, replay, allowances) is in NetPlayHost.cpp, the client's (taking the host's
// states) in NetPlayClient.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dplay8/DPlay8.h"
#include "game/net/SeatTable.h"
#include "mfc/MfcString.h"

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
// The host takes this many states a second of each peer that move nothing (the same again, one
// under another number than the next, one sent while another seat acts), after a burst of
// NET_IDLE_STATE_BURST; a state that moves the game costs nothing. Play sends such a state only
// when a click races the host's answer, and a person's clicks and a computer's turns move the
// game; a peer that keeps on past the bound is removed.
constexpr int NET_IDLE_STATES_PER_SECOND = 4;
constexpr int NET_IDLE_STATE_BURST = 16;
// The host takes a peer's states that move the game at most one per pump of its session (one a
// frame), after a burst of NET_MOVE_STATE_BURST: a person clicks far slower than the frames, the
// computer seats are the host's own, and a game between computers in one process sends at most
// one state per seat between two pumps of the host. A state past the bound is passed over, not
// judged: the host's state goes to every client at the end of the pump, and the sender takes it
// over its own.
constexpr int NET_MOVE_STATE_BURST = 16;
// The host hands a client's link one state at a time: while the link still holds an unsent
// message, the host keeps the newest state for that client, read over the one kept before, so
// that it carries the log entries and tile events of every state the client missed, and sends it
// once the link has sent what it held. A kept state goes out all the same before the next would
// number it more than NET_MAX_HELD_STEP past the last the client got (a client refuses a state
// far ahead of its own), or would no longer fit a state message. The state of a finished game is
// never kept: it goes to the link at once, after what was kept before it, so that no later word
// (a player leaving, the host's close) reaches the client ahead of the game's end. No peer makes
// the host send a state once its game is over, so nothing outruns a slow line there.
constexpr int32_t NET_MAX_HELD_STEP = 500;
// The tile events a kept state carries, the newest: a view shows the latest few.
constexpr int NET_MAX_HELD_TILE_EVENTS = 100;
// Chat gives way to the game on a link that is behind: while a peer's link still holds an unsent
// message, or a state is kept for it, every computer holds the chat lines for that peer, behind
// every state, and hands them to the link one by one as it drains. A state so waits at most for
// the one line already on the way. Past this many lines held for one link, the oldest line of the
// speaker who holds the most is dropped: chat a line cannot carry is not worth its reading late,
// and one who floods a slow link loses his own lines, not another's.
constexpr size_t NET_MAX_HELD_CHAT_LINES = 16;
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

    // Sends the whole game state when the session is active: the host's to every client, a
    // client's to the host alone. The last synchronised change counter follows the game only when
    // the state went out (or there is no session); a state too large to send ends the session as
    // lost. A client's log entries go out with its state and leave its log: the host's state
    // brings back the host's own entries for the moves it took in their place.
    void SendGameState();
    // The first 993 characters of text, a zero byte and this computer's code page: the host's line
    // to all, a client's to the host, which passes it on in the code page of the client's seat's
    // name; 0 without a session.
    int SendChat(const CString& text);
    // The line a seat's speaker sends: the seat's name, the separator and the text.
    static CString ChatLine(const CString& speaker, const char* text);
    // The line this computer's seat sends: its name as this computer shows it, which is how the
    // host reads the line's speaker.
    CString OwnChatLine(const Player& speaker, const char* text) const;
    // The code pages of the five seats' names, then the five seats, to target, while the session
    // is active or a local player is known. The host's table for all (target 0) goes to the peers
    // it has seated alone: a peer still joining has yet to ask for its seat, and takes the table
    // once seated.
    int SendSeats(DPNID target);
    // A joined client asks the host for its seat: its own first seat alone, under its player id,
    // as the seat stood when the connection completed. A table the host sent before it answered
    // never becomes the request.
    int SendSeatRequest(DPNID target);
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
    // The session this computer was in has ended under it (on a client: its host left). Its
    // game and chat stay until the player leaves them, but nothing more reaches anyone.
    bool HasSessionEnded() const;
    // A client has sent a state the host has not answered yet.
    bool AwaitsAnswer() const { return !m_unanswered.empty(); }
    // The game here is over, on a client as the host ended it: a client's own state that ended
    // it left its log entries with the host, whose answer brings them back. A peer leaving it then
    // ends nothing for the others.
    bool IsGameFinished();

    NetStatus status;

    NetSession& GetSession() { return m_session; }
    SeatTable& GetSeats() { return m_seats; }

    void OnReceive(const DPNMSG_RECEIVE& message);
    void OnCreatePlayer(const DPNMSG_CREATE_PLAYER& message);
    void OnDestroyPlayer(const DPNMSG_DESTROY_PLAYER& message);
    void OnAsyncOpComplete();
    void OnConnectComplete(const DPNMSG_CONNECT_COMPLETE& message);
    void OnTerminateSession();
    // The session's work of a frame is done: the host sends the state it owes and the kept states
    // whose links have sent what they held; then every computer the chat it held for such links.
    void OnPumped();

private:
    void ReceiveGameState(DPNID sender, const BYTE* payload, DWORD size);
    // The host's path for a client's state: the next number only, judged, replayed, answered.
    void ReceiveClientState(DPNID sender, Game& game, const BYTE* payload, DWORD size,
                            int32_t sequence);
    void ReceiveSeats(DPNID sender, const BYTE* payload, DWORD size);
    // The code pages of the table's names, then its five seats, to target.
    int SendSeatTable(SeatTable& seats, DPNID target);
    void ReceiveChat(DPNID sender, const BYTE* payload, DWORD size);
    void ReceiveSeatCodePages(DPNID sender, const BYTE* payload, DWORD size);
    // The code pages that sender sent for the names of its next seat message, taken once; all
    // unknown when it sent none.
    SeatCodePageArray TakeSeatCodePages(DPNID sender);
    // The line is the speaker's (a peer, or this computer's own player).
    int SendChatTo(const CString& text, uint32_t codePage, DPNID target, DPNID speaker);
    // The chat message goes to the peer's link now when the link is free and no line for it is
    // held before; otherwise it is held (NET_MAX_HELD_CHAT_LINES).
    int SendOrHoldChat(DPNID peer, DPNID speaker, const BYTE* message, DWORD size);
    // The peer's link holds nothing unsent, and no state is kept for it.
    bool IsLinkFree(DPNID peer);
    struct HeldLine;
    // Drops the oldest held line of a speaker who holds the most.
    static void DropLoudestSpeakersLine(std::deque<HeldLine>& lines);
    // The held lines go, oldest first, to the links that are free.
    void SendHeldChat();
    // The first seat that peer holds, -1 for none.
    int SeatOf(DPNID peer) const;
    // The seat the peer holds whose name begins the line in its own bytes, -1 for none: the
    // speaker every computer shows for the line, which the host reads in that name's code page.
    int SpeakingSeat(DPNID sender, const CString& line) const;
    // A peer's allowance of chat lines or of states that move nothing.
    struct Allowance
    {
        DPNID peer = 0;
        // The time from which its next one is within the allowance; one is taken while that time
        // is at most a burst ahead of now.
        uint64_t readyAt = 0;
    };
    // The peer has one of its allowance left (perSecond after a burst); it takes it.
    bool TakeAllowance(std::vector<Allowance>& allowances, DPNID peer, int perSecond, int burst);
    // The peer has a line of its allowance left; it takes it.
    bool TakeChatLine(DPNID sender);
    // The state allowance the peer took for a state that moved the game goes back to it.
    void ReturnStateAllowance(DPNID sender);
    // The host passes a peer's line on to every other seated peer; 0 when a send failed.
    int ForwardChat(DPNID sender, const CString& line, uint32_t codePage);
    // On a client the host; on the host the owner of the seat acting in its game.
    bool MayMoveGame(DPNID sender);
    // The host numbers the game: it takes a client's state only under the number after its own,
    // so no peer can push the numbers ahead of what the other clients take.
    static bool IsNextSequence(const Game& game, int32_t sequence);
    // The host passes over a client's state under any other number (one sent before the client
    // saw the host's latest state, or a forged one): its game stays, and its state goes to every
    // client under the next number, which the sender takes over what it sent.
    void PassOverClientState();
    // The host's state after taking a client's carries the number of the state it answers, so
    // the sender knows it for the answer to its own, and its next state is the host's next.
    void AnswerClientState(Game& game);
    // A client takes the host's state over its own, but keeps its own where the state answers
    // one it has since built on (a later state of its own is sent or about to be): the host's
    // answer to that one follows. A state it cannot read ends the session as lost.
    void ReceiveHostState(Game& game, const BYTE* payload, DWORD size, int32_t sequence);
    bool KeepsOwnState(int32_t sequence);
    // The log entries of a host state whose game the client does not take.
    void TakeHostLog(Game& game, const BYTE* payload, DWORD size, int32_t sequence);
    // After a state was taken: the counter, the final scores and this computer's seat types.
    void AfterTaking(Game& game, bool wasRunning);
    // The host is the referee of a client's state: it is taken only when the sender's seat reaches
    // it by the rules' moves, and then the host plays those moves on its own game, which logs
    // them and deals their draws itself; nothing of the packet goes into the host's game, and a
    // state that moves nothing adds nothing. A state that is not reached is refused, the game
    // stays as it was and the sender is removed. A state is judged from the host's game, or,
    // failing that, from the sender's last state taken where the host's game came out otherwise
    // (other tiles dealt): the sender may have built on it before the host's answer came.
    bool TakeClientState(DPNID sender, Game& game, const BYTE* payload, DWORD size,
                         int32_t sequence);
    // The packet read onto a copy of base; none, with the sender removed, when it is unreadable.
    std::unique_ptr<Game> ReadOnto(DPNID sender, Game& base, const BYTE* payload, DWORD size);
    // The host drops a client that sent what no sound peer sends.
    void RejectSender(DPNID sender);
    bool IsGameUnderway();
    // The host hands the state message to each seated client's link (OfferState); false when a
    // send failed.
    bool SendStateToClients(const BYTE* message, DWORD size, bool finished);
    // The host sends the state it owes and the kept states whose links have sent what they held.
    void SendKeptStates();
    // A client whose link holds nothing unsent gets the state now; otherwise it is kept as that
    // client's newest, over the one kept before (KeepOrSend). A finished game's state is not
    // kept.
    struct ClientLink;
    bool OfferState(ClientLink& link, const BYTE* message, DWORD size, bool finished);
    bool KeepOrSend(ClientLink& link, const BYTE* message, DWORD size);
    bool SendToClient(ClientLink& link, std::vector<BYTE> message);
    // The kept state with the later one read over it, carrying the entries and tile events of
    // both; empty when the two do not fit one state message.
    static std::vector<BYTE> MergeStates(const std::vector<BYTE>& kept, const BYTE* message,
                                         DWORD size);
    // The peer may have a state that moves the game taken (NET_MOVE_STATE_BURST); TakeMove
    // counts one.
    bool HasMoveAllowance(DPNID peer);
    void TakeMove(DPNID peer);
    // A client drops the tile events of its own seat from a host state: its views showed them
    // when it moved, and the host's state carries them back as the host replayed the moves.
    void DropOwnSeatEvents(Game& game, int kept);

    NetSession& m_session;
    NetHost& m_host;
    SeatTable& m_seats;
    int64_t m_lastSyncCounter = -1;
    // A client's states sent since it last took the host's, by number, oldest first; and the
    // number of the last host state it saw, which the host's next state follows.
    std::vector<int32_t> m_unanswered;
    int32_t m_hostSequence = 0;
    std::vector<Allowance> m_chatAllowances;
    std::vector<Allowance> m_stateAllowances;
    // A client's last state taken where the host's game came out otherwise, kept while the client
    // may still build on it.
    struct Proposal
    {
        DPNID peer = 0;
        std::unique_ptr<Game> game;
    };
    std::vector<Proposal> m_proposals;
    // Per peer, the code pages it sent for the names of its next seat message.
    struct SeatCodePages
    {
        DPNID peer = 0;
        SeatCodePageArray codePages{};
    };
    std::vector<SeatCodePages> m_seatCodePages;
    // Client: the name its first seat bore when the connection completed, which it asks for.
    CString m_askedName;
    // Host: per client, the number of the last state handed to its link and the state kept for it
    // while its link still held an unsent message (empty when none).
    struct ClientLink
    {
        DPNID peer = 0;
        int32_t lastSent = 0;
        std::vector<BYTE> kept;
    };
    std::vector<ClientLink> m_clientLinks;
    // Per peer whose link was busy, the chat messages held for it with their speakers, oldest
    // first; none is listed without a line.
    struct HeldLine
    {
        DPNID speaker = 0;
        std::vector<BYTE> message;
    };
    struct HeldChat
    {
        DPNID peer = 0;
        std::deque<HeldLine> lines;
    };
    std::vector<HeldChat> m_heldChat;
    // Host: per peer, the states that move the game it may still have taken, as of pump `pump`.
    struct MoveAllowance
    {
        DPNID peer = 0;
        int left = 0;
        uint64_t pump = 0;
    };
    std::vector<MoveAllowance> m_moveAllowances;
    uint64_t m_pumps = 0;
    // Host: a state was passed over for its sender's bound; the host's state goes out after the
    // pump.
    bool m_stateOwed = false;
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
void OnNetPumped(NetSession* session);
