#include "game/net/NetPlay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/PByteOrder.h"
#include "game/net/NetHost.h"
#include "game/net/NetPlayParts.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/ArchiveBuffer.h"
#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"

namespace
{
// The seat message is written like the saved files: a growing memory file under an archive.
constexpr UINT SEAT_FILE_GROW_BYTES = 1024;

NetPlay* PlayOf(NetSession* session)
{
    return session != nullptr ? static_cast<NetPlay*>(session->GetContext()) : nullptr;
}
} // namespace

int32_t NetSequenceBefore(int32_t sequence)
{
    return static_cast<int32_t>(static_cast<uint32_t>(sequence) - 1);
}

std::vector<LogEntry*> NetPendingEntries(const Game& game)
{
    std::vector<LogEntry*> entries;
    for (POSITION pos = game.pendingEntries.GetHeadPosition(); pos != nullptr;)
    {
        entries.push_back(game.pendingEntries.GetNext(pos));
    }
    return entries;
}

// Takes each entry, with its line, out of the game's log; an entry's line stands at the entry's
// place among the lines. The entries are the newest, so both lists are walked from their ends.
void NetRemoveFromLog(Game& game, const std::vector<LogEntry*>& entries)
{
    for (LogEntry* const entry : entries)
    {
        POSITION line = game.logLines.GetTailPosition();
        for (POSITION pos = game.logHistory.GetTailPosition(); pos != nullptr && line != nullptr;)
        {
            const POSITION at = pos;
            const POSITION lineAt = line;
            game.logLines.GetPrev(line);
            if (game.logHistory.GetPrev(pos) != entry)
            {
                continue;
            }
            game.logHistory.RemoveAt(at);
            delete entry;
            delete game.logLines.GetAt(lineAt);
            game.logLines.RemoveAt(lineAt);
            break;
        }
    }
}

NetPlay::NetPlay(NetSession& session, NetHost& host, SeatTable& seats)
    : m_session(session), m_host(host), m_seats(seats)
{
    NetCallbacks callbacks;
    callbacks.receive = OnNetReceive;
    callbacks.createPlayer = OnNetCreatePlayer;
    callbacks.destroyPlayer = OnNetDestroyPlayer;
    callbacks.asyncOpComplete = OnNetAsyncOpComplete;
    callbacks.connectComplete = OnNetConnectComplete;
    callbacks.terminateSession = OnNetTerminateSession;
    callbacks.pumped = OnNetPumped;
    m_session.SetCallbacks(callbacks);
    m_session.SetContext(this);
}

NetPlay::~NetPlay()
{
    m_session.SetCallbacks(NetCallbacks{});
    m_session.SetContext(nullptr);
}

bool NetPlay::HasUnsyncedChange()
{
    const Game* const game = m_host.GetNetGame();
    return game != nullptr && m_lastSyncCounter != static_cast<int64_t>(game->changeCounter);
}

void NetPlay::SendGameState()
{
    Game* const game = m_host.GetNetGame();
    if (game == nullptr)
    {
        return;
    }
    if (m_session.IsActive() == 0)
    {
        m_lastSyncCounter = game->changeCounter;
        return;
    }
    const bool hosting = m_session.IsHost() != 0;
    if (!hosting && m_unanswered.empty())
    {
        m_hostSequence = game->syncSequence;
    }
    const std::vector<LogEntry*> entries = NetPendingEntries(*game);
    PWriteLE32(m_stateBuffer, NetMsgGameState);
    DWORD size = NET_MAX_STATE_PACKET;
    if (game->WriteSyncPacket(m_stateBuffer + NET_TYPE_BYTES, &size) == 0)
    {
        // A state that never fits can never reach the others: the session cannot go on.
        m_host.SetSessionLost();
        return;
    }
    // Only a state that went out counts as synchronised; otherwise the next frame sends again.
    // The host's goes to each client as its link takes it.
    const DWORD messageSize = size + NET_TYPE_BYTES;
    const bool sent =
        hosting ? SendStateToClients(m_stateBuffer, messageSize, game->gameOver != 0)
                : m_session.Send(m_stateBuffer, messageSize, m_session.GetHostPlayerId()) != 0;
    if (!sent)
    {
        return;
    }
    m_lastSyncCounter = game->changeCounter;
    if (!hosting)
    {
        m_unanswered.push_back(game->syncSequence);
        NetRemoveFromLog(*game, entries);
    }
}

int NetPlay::SendChat(const CString& text)
{
    // The host checks who speaks and passes the line on; a client's line goes to it alone.
    if (m_session.IsHost() == 0 || m_session.IsActive() == 0)
    {
        return SendChatTo(text, m_seats.GetOwnCodePage(), m_session.GetHostPlayerId(),
                          m_session.GetLocalPlayerId());
    }
    return ForwardChat(m_session.GetLocalPlayerId(), text, m_seats.GetOwnCodePage());
}

int NetPlay::SendChatTo(const CString& text, uint32_t codePage, DPNID target, DPNID speaker)
{
    if (m_session.IsActive() == 0)
    {
        return 0;
    }
    const int length = std::min(text.GetLength(), NET_MAX_SENT_CHAT_CHARS);
    PWriteLE32(m_chatBuffer, NetMsgChat);
    BYTE* const line = m_chatBuffer + NET_TYPE_BYTES;
    std::memcpy(line, static_cast<const char*>(text), static_cast<size_t>(length));
    line[length] = 0;
    PWriteLE16(line + length + 1, static_cast<uint16_t>(codePage));
    const auto size = static_cast<DWORD>(NET_TYPE_BYTES + length + 1 + NET_CHAT_CODE_PAGE_BYTES);
    return SendOrHoldChat(target, speaker, m_chatBuffer, size);
}

int NetPlay::SendOrHoldChat(DPNID peer, DPNID speaker, const BYTE* message, DWORD size)
{
    auto held = std::find_if(m_heldChat.begin(), m_heldChat.end(),
                             [&](const HeldChat& entry) { return entry.peer == peer; });
    if (held == m_heldChat.end())
    {
        if (IsLinkFree(peer))
        {
            return m_session.Send(message, size, peer);
        }
        held = m_heldChat.insert(m_heldChat.end(), HeldChat{peer, {}});
    }
    held->lines.push_back(HeldLine{speaker, std::vector<BYTE>(message, message + size)});
    if (held->lines.size() > NET_MAX_HELD_CHAT_LINES)
    {
        DropLoudestSpeakersLine(held->lines);
    }
    return 1;
}

bool NetPlay::IsLinkFree(DPNID peer)
{
    const bool kept = std::any_of(m_clientLinks.begin(), m_clientLinks.end(),
                                  [&](const ClientLink& link)
                                  { return link.peer == peer && !link.kept.empty(); });
    return !kept && !m_session.HasUnsentMessages(peer);
}

void NetPlay::DropLoudestSpeakersLine(std::deque<HeldLine>& lines)
{
    const auto heldBy = [&](DPNID speaker)
    {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const HeldLine& line) { return line.speaker == speaker; });
    };
    std::ptrdiff_t most = 0;
    for (const HeldLine& line : lines)
    {
        most = std::max(most, heldBy(line.speaker));
    }
    const auto oldest =
        std::find_if(lines.begin(), lines.end(),
                     [&](const HeldLine& line) { return heldBy(line.speaker) == most; });
    if (oldest != lines.end())
    {
        lines.erase(oldest);
    }
}

void NetPlay::SendHeldChat()
{
    for (HeldChat& held : m_heldChat)
    {
        // A line to a peer that has gone fails and is dropped with the rest.
        while (!held.lines.empty() && IsLinkFree(held.peer))
        {
            const std::vector<BYTE> line = std::move(held.lines.front().message);
            held.lines.pop_front();
            m_session.Send(line.data(), static_cast<DWORD>(line.size()), held.peer);
        }
    }
    std::erase_if(m_heldChat, [](const HeldChat& held) { return held.lines.empty(); });
}

CString NetPlay::ChatLine(const CString& speaker, const char* text)
{
    return speaker + NET_CHAT_NAME_SEPARATOR + text;
}

CString NetPlay::OwnChatLine(const Player& speaker, const char* text) const
{
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (&m_seats[seat] == &speaker)
        {
            return ChatLine(m_seats.ShowSeatName(seat), text);
        }
    }
    return ChatLine(speaker.name, text);
}

int NetPlay::SendSeats(DPNID target)
{
    if (m_session.IsActive() == 0 && m_session.GetLocalPlayerId() == 0)
    {
        return 0;
    }
    if (m_session.IsHost() == 0 || target != DPNID_ALL_PLAYERS_GROUP)
    {
        return SendSeatTable(m_seats, target);
    }
    // A peer not seated yet would read the table as its own and could ask for it: it gets the
    // table once the host has seated it.
    int sent = 1;
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        const auto peer = static_cast<DPNID>(m_seats[i].seatId);
        if (m_seats[i].GetSeatType() == SeatRemoteHuman)
        {
            sent = SendSeatTable(m_seats, peer) != 0 ? sent : 0;
        }
    }
    return sent;
}

int NetPlay::SendSeatRequest(DPNID target)
{
    SeatTable request;
    request.SetOwnCodePage(m_seats.GetOwnCodePage());
    Player& own = request[0];
    own.seatId = static_cast<int32_t>(m_session.GetLocalPlayerId());
    own.name = m_askedName;
    own.SetSeatType(SeatLocalHuman);
    return SendSeatTable(request, target);
}

int NetPlay::SendSeatTable(SeatTable& seats, DPNID target)
{
    CMemFile file(SEAT_FILE_GROW_BYTES);
    CArchive ar(&file, CArchive::store, ARCHIVE_BUFFER_BYTES);
    ar << static_cast<DWORD>(NetMsgSeats);
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        seats[seat].SerializeSeat(ar);
    }
    ar.Flush();
    ar.Close();
    const DWORD size = file.GetLength();
    std::vector<BYTE> bytes(size);
    file.SeekToBegin();
    file.Read(bytes.data(), size);
    // The names' code pages go first: the receiver keeps them for the seats that follow.
    BYTE codePages[NET_TYPE_BYTES + NET_SEAT_CODE_PAGES_PAYLOAD];
    PWriteLE32(codePages, NetMsgSeatCodePages);
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        PWriteLE16(codePages + NET_TYPE_BYTES + seat * NET_SEAT_CODE_PAGE_BYTES,
                   static_cast<uint16_t>(seats.GetSeatName(seat).codePage));
    }
    if (m_session.Send(codePages, sizeof codePages, target) == 0)
    {
        return 0;
    }
    return m_session.Send(bytes.data(), size, target);
}

int NetPlay::ReadSeats(const BYTE* data, DWORD size, SeatTable& seats)
{
    SeatTable read;
    try
    {
        CMemFile file;
        file.Attach(data, size);
        CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_BYTES);
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            Player& record = read[seat];
            record.SerializeSeat(ar);
            // The record's seat type was checked by the reader; a game index names a game seat.
            if (record.gameIndex < -1 || record.gameIndex >= SeatTable::SEAT_COUNT)
            {
                return 0;
            }
        }
        BYTE extra = 0;
        if (ar.Read(&extra, 1) != 0)
        {
            return 0;
        }
        ar.Close();
    }
    catch (const CException&)
    {
        return 0;
    }
    seats.CopyFrom(read);
    return 1;
}

void NetPlay::CloseNetwork()
{
    m_session.Close();
    status = NetStatus{};
    m_chatAllowances.clear();
    m_stateAllowances.clear();
    m_proposals.clear();
    m_seatCodePages.clear();
    m_askedName.Empty();
    m_unanswered.clear();
    m_clientLinks.clear();
    m_heldChat.clear();
    m_moveAllowances.clear();
    m_pumps = 0;
    m_stateOwed = false;
}

void NetPlay::UpdateJoinPolicy()
{
    const int free = m_seats.CountFreeSeats();
    int remote = 0;
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        remote += m_seats[seat].GetSeatType() == SeatRemoteHuman ? 1 : 0;
    }
    m_session.SetAcceptJoins(free > 0 ? 1 : 0);
    // The host's own player, the peers already seated and one joining peer per free seat.
    m_session.SetPlayerLimit(1 + remote + free);
}

bool NetPlay::IsGameUnderway()
{
    const Game* const game = m_host.GetNetGame();
    return game != nullptr && (game->started != 0 || game->draftLayout != 0);
}

bool NetPlay::IsGameFinished()
{
    // A client's own state that ended the game is not the end until the host has answered it.
    const Game* const game = m_host.GetNetGame();
    return game != nullptr && game->gameOver != 0 &&
           (m_session.IsHost() != 0 || m_unanswered.empty());
}

bool NetPlay::HasSessionEnded() const
{
    return m_session.IsActive() != 0 &&
           (m_session.IsTerminated() != 0 ||
            (m_session.IsHost() == 0 && m_session.GetHostPlayerId() == 0));
}

void NetPlay::OnReceive(const DPNMSG_RECEIVE& message)
{
    const DWORD size = message.dwReceiveDataSize;
    if (message.pReceiveData == nullptr || size < NET_TYPE_BYTES || size > NET_MAX_MESSAGE)
    {
        RejectSender(message.dpnidSender);
        return;
    }
    const uint32_t type = PReadLE32(message.pReceiveData);
    const BYTE* const payload = message.pReceiveData + NET_TYPE_BYTES;
    const DWORD payloadSize = size - NET_TYPE_BYTES;
    switch (type)
    {
    case NetMsgGameState:
        ReceiveGameState(message.dpnidSender, payload, payloadSize);
        break;
    case NetMsgSeats:
        ReceiveSeats(message.dpnidSender, payload, payloadSize);
        break;
    case NetMsgChat:
        ReceiveChat(message.dpnidSender, payload, payloadSize);
        break;
    case NetMsgSeatCodePages:
        ReceiveSeatCodePages(message.dpnidSender, payload, payloadSize);
        break;
    default:
        break;
    }
}

bool NetPlay::MayMoveGame(DPNID sender)
{
    // A finished game's result stays: no later state of any peer, the host's either, changes it,
    // but for the host's answer to the state that finished it here.
    const Game* const game = m_host.GetNetGame();
    const bool over = game != nullptr && game->gameOver != 0;
    if (sender == 0)
    {
        return false;
    }
    if (m_session.IsHost() == 0)
    {
        return sender == m_session.GetHostPlayerId() && (!over || !m_unanswered.empty());
    }
    if (over)
    {
        return false;
    }
    // A client moves the game only while its own seat acts, which needs a game under way.
    if (game == nullptr || (game->started == 0 && game->draftLayout == 0) || game->actingPlayer < 0)
    {
        return false;
    }
    const Player* const owner = m_seats.FindSeatByPlayerIndex(game->actingPlayer);
    return owner != nullptr && static_cast<DPNID>(owner->seatId) == sender;
}

void NetPlay::ReceiveGameState(DPNID sender, const BYTE* payload, DWORD size)
{
    // A peer that floods the host with states that move nothing is removed.
    if (m_session.IsHost() != 0 &&
        !TakeAllowance(m_stateAllowances, sender, NET_IDLE_STATES_PER_SECOND, NET_IDLE_STATE_BURST))
    {
        RejectSender(sender);
        return;
    }
    Game* const game = m_host.GetNetGame();
    if (game == nullptr || !MayMoveGame(sender))
    {
        return;
    }
    if (size > NET_MAX_STATE_PACKET || size < NET_SEQUENCE_BYTES)
    {
        RejectSender(sender);
        if (m_session.IsHost() == 0)
        {
            m_host.SetSessionLost();
        }
        return;
    }
    const auto sequence = static_cast<int32_t>(PReadLE32(payload));
    if (m_session.IsHost() == 0)
    {
        ReceiveHostState(*game, payload, size, sequence);
        return;
    }
    ReceiveClientState(sender, *game, payload, size, sequence);
}

void NetPlay::AfterTaking(Game& game, bool wasRunning)
{
    m_lastSyncCounter = game.changeCounter;
    if (wasRunning && game.gameOver != 0)
    {
        game.ComputeFinalScores();
    }
    // Each computer keeps its own view of which seats are local, remote or computers.
    int32_t index = 0;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++index)
    {
        if (const Player* const seat = m_seats.FindSeatByPlayerIndex(index))
        {
            it.Current()->SetSeatType(seat->GetSeatType());
        }
    }
}

void NetPlay::ReceiveSeats(DPNID sender, const BYTE* payload, DWORD size)
{
    // Seats change only in the lobby, on the host and on every client.
    if (IsGameUnderway())
    {
        return;
    }
    if (m_session.IsHost() != 0)
    {
        SeatTable records;
        if (ReadSeats(payload, size, records) == 0)
        {
            RejectSender(sender);
            return;
        }
        const SeatCodePageArray codePages = TakeSeatCodePages(sender);
        const Player* const asked = records.FindSeatByNetworkId(sender);
        uint32_t codePage = NAME_CODE_PAGE_UNKNOWN;
        for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
        {
            codePage = &records[i] == asked ? codePages[static_cast<size_t>(i)] : codePage;
        }
        const int held = SeatOf(sender);
        if (asked != nullptr && held >= 0 && m_seats[held].GetSeatType() == SeatRemoteHuman)
        {
            // A name another seat bears, or one a chat line could hide another name in, is
            // refused: the seat keeps its name, and the table goes out again all the same, so
            // that the peer sees what it is called.
            if (m_seats.CheckName(held, asked->name, codePage) == SeatNameFine)
            {
                m_seats[held].name = asked->name;
                m_seats.SetNameCodePage(held, codePage);
            }
            status.seatsChanged = 1;
            m_session.SetPlayerSeated(sender);
            return;
        }
        int free = -1;
        for (int i = 0; asked != nullptr && i < SeatTable::SEAT_COUNT && free < 0; ++i)
        {
            free = m_seats[i].GetSeatType() == SeatFree ? i : -1;
        }
        if (free < 0)
        {
            // A peer that cannot be seated does not stay on as a silent spectator.
            RejectSender(sender);
            return;
        }
        Player& seat = m_seats[free];
        seat.seatId = static_cast<int32_t>(sender);
        seat.SetSeatType(SeatRemoteHuman);
        m_seats.SetHostSeatType(free, SeatFree);
        // A joining player whose name is taken or unfit still gets in, under a free variant.
        const StoredName given =
            m_seats.FreeName(free, StoredName{asked->name, codePage}, m_host.DefaultSeatName(free));
        seat.name = given.bytes;
        m_seats.SetNameCodePage(free, given.codePage);
        status.seatsChanged = 1;
        m_session.SetPlayerSeated(sender);
        UpdateJoinPolicy();
        return;
    }
    // A client takes the table from the host alone, and only whole.
    if (sender != m_session.GetHostPlayerId() || ReadSeats(payload, size, m_seats) == 0)
    {
        return;
    }
    const SeatCodePageArray codePages = TakeSeatCodePages(sender);
    const DPNID local = m_session.GetLocalPlayerId();
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        Player& seat = m_seats[i];
        m_seats.SetNameCodePage(i, codePages[static_cast<size_t>(i)]);
        if (seat.GetSeatType() == SeatFree)
        {
            continue;
        }
        // Only the host plays its computers; the lobby still shows them as computers.
        m_seats.SetHostSeatType(i, seat.GetSeatType());
        if (static_cast<DPNID>(seat.seatId) == local)
        {
            seat.SetSeatType(SeatLocalHuman);
            m_host.SetMainPlayer(seat.gameIndex);
        }
        else
        {
            seat.SetSeatType(SeatRemoteHuman);
        }
    }
}

void NetPlay::ReceiveChat(DPNID sender, const BYTE* payload, DWORD size)
{
    if (size > static_cast<DWORD>(NET_MAX_CHAT_CHARS) + 1)
    {
        RejectSender(sender);
        return;
    }
    DWORD length = 0;
    while (length < size && payload[length] != 0)
    {
        ++length;
    }
    const CString line(reinterpret_cast<const char*>(payload), static_cast<int>(length));
    const uint32_t own = m_seats.GetOwnCodePage();
    if (m_session.IsHost() == 0)
    {
        // A client takes chat only as the host passes it on: the host has checked who speaks and
        // says which code page the line is in. A host of an earlier version says none: the line
        // is taken to be in this computer's.
        if (sender != m_session.GetHostPlayerId())
        {
            return;
        }
        uint32_t codePage = NAME_CODE_PAGE_UNKNOWN;
        if (size == length + 1 + NET_CHAT_CODE_PAGE_BYTES)
        {
            codePage = KnownNameCodePage(PReadLE16(payload + length + 1));
        }
        m_host.AddChatLine(
            ShowName(StoredName{line, codePage != NAME_CODE_PAGE_UNKNOWN ? codePage : own}, own));
        return;
    }
    // A line break in a line would start a line of its own, under whatever name it holds.
    const int seat = SeatTable::HoldsControl(line) ? -1 : SpeakingSeat(sender, line);
    if (seat < 0 || !TakeChatLine(sender))
    {
        return;
    }
    // The line is in the code page its seat's name came in, whatever the sender says it is: a
    // code page the line names could show the seat's name as another's.
    const uint32_t codePage = m_seats.GetSeatName(seat).codePage;
    m_host.AddChatLine(ShowName(StoredName{line, codePage}, own));
    ForwardChat(sender, line, codePage);
}

void NetPlay::ReceiveSeatCodePages(DPNID sender, const BYTE* payload, DWORD size)
{
    // A client takes them from the host alone, as it takes the seats.
    if (size != NET_SEAT_CODE_PAGES_PAYLOAD ||
        (m_session.IsHost() == 0 && sender != m_session.GetHostPlayerId()))
    {
        return;
    }
    // The first part of a joining peer's request for a seat: the host keeps its place for it.
    if (m_session.IsHost() != 0)
    {
        m_session.SetPlayerAskedForSeat(sender);
    }
    SeatCodePages sent{sender, {}};
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        sent.codePages[static_cast<size_t>(seat)] =
            KnownNameCodePage(PReadLE16(payload + seat * NET_SEAT_CODE_PAGE_BYTES));
    }
    // A peer has one set waiting at most: its latest.
    std::erase_if(m_seatCodePages,
                  [&](const SeatCodePages& entry) { return entry.peer == sender; });
    m_seatCodePages.push_back(sent);
}

SeatCodePageArray NetPlay::TakeSeatCodePages(DPNID sender)
{
    SeatCodePageArray codePages{};
    codePages.fill(NAME_CODE_PAGE_UNKNOWN);
    const auto sent =
        std::find_if(m_seatCodePages.begin(), m_seatCodePages.end(),
                     [&](const SeatCodePages& entry) { return entry.peer == sender; });
    if (sent != m_seatCodePages.end())
    {
        codePages = sent->codePages;
        m_seatCodePages.erase(sent);
    }
    return codePages;
}

int NetPlay::SeatOf(DPNID peer) const
{
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        if (static_cast<DPNID>(m_seats[i].seatId) == peer)
        {
            return i;
        }
    }
    return -1;
}

void NetPlay::OnCreatePlayer(const DPNMSG_CREATE_PLAYER& message)
{
    if (message.dpnidPlayer == m_session.GetHostPlayerId() ||
        message.dpnidPlayer != m_session.GetLocalPlayerId())
    {
        return;
    }
    m_seats[0].seatId = static_cast<int32_t>(message.dpnidPlayer);
}

void NetPlay::OnDestroyPlayer(const DPNMSG_DESTROY_PLAYER& message)
{
    const DPNID gone = message.dpnidPlayer;
    std::erase_if(m_chatAllowances, [&](const Allowance& entry) { return entry.peer == gone; });
    std::erase_if(m_stateAllowances, [&](const Allowance& entry) { return entry.peer == gone; });
    std::erase_if(m_moveAllowances, [&](const MoveAllowance& entry) { return entry.peer == gone; });
    std::erase_if(m_proposals, [&](const Proposal& proposal) { return proposal.peer == gone; });
    std::erase_if(m_seatCodePages, [&](const SeatCodePages& entry) { return entry.peer == gone; });
    std::erase_if(m_heldChat, [&](const HeldChat& held) { return held.peer == gone; });
    if (IsGameUnderway())
    {
        // A player leaving a running game ends it on every computer; a peer that held no seat
        // (one removed for what it sent) leaves the others playing.
        const int held = SeatOf(gone);
        const bool seated =
            held >= 0 && m_seats[held].GetSeatType() != SeatFree && m_seats[held].gameIndex >= 0;
        // The session clears the host's id before telling that the host's player is gone.
        const bool hostGone = m_session.IsHost() == 0 && m_session.GetHostPlayerId() == 0;
        if (!seated && !hostGone)
        {
            return;
        }
        if (!IsGameFinished())
        {
            m_host.SetSessionLost();
            return;
        }
        // A finished game stays on every computer, with its board, log, results and chat: the
        // others are only told who left. The end of the session tells of the host's leaving
        // once.
        if (!hostGone)
        {
            m_host.TellPlayerLeft(m_seats.ShowSeatName(held));
        }
        else if (m_session.IsTerminated() == 0)
        {
            m_host.TellHostLeft();
        }
        return;
    }
    if (m_session.IsHost() == 0)
    {
        return;
    }
    bool freed = false;
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        Player& seat = m_seats[i];
        if (static_cast<DPNID>(seat.seatId) == gone)
        {
            seat.seatId = 0;
            seat.name.Empty();
            seat.SetSeatType(SeatFree);
            freed = true;
        }
    }
    if (freed)
    {
        // The others see the seat free again.
        status.seatsChanged = 1;
    }
    UpdateJoinPolicy();
}

void NetPlay::OnAsyncOpComplete()
{
    if (m_session.GetHostCount() == 0)
    {
        status.noHostFound = 1;
    }
}

void NetPlay::OnConnectComplete(const DPNMSG_CONNECT_COMPLETE& message)
{
    if (FAILED(message.hResultCode))
    {
        status.connectFailed = 1;
        return;
    }
    m_seats[0].seatId = static_cast<int32_t>(m_session.GetLocalPlayerId());
    // Nothing of the host's can have come before its welcome: the first seat is still this
    // computer's own.
    m_askedName = m_seats[0].name;
    status.connected = 1;
    m_host.SaveOptions();
}

void NetPlay::OnTerminateSession()
{
    if (!IsGameFinished())
    {
        m_host.SetSessionLost();
        return;
    }
    // The host's player reported gone has told of it already.
    if (m_session.GetHostPlayerId() != 0)
    {
        m_host.TellHostLeft();
    }
}

void NetPlay::OnPumped()
{
    if (m_session.IsHost() != 0)
    {
        SendKeptStates();
    }
    SendHeldChat();
}

void OnNetReceive(const DPNMSG_RECEIVE* message, NetSession* session)
{
    if (NetPlay* const play = PlayOf(session); play != nullptr && message != nullptr)
    {
        play->OnReceive(*message);
    }
}

void OnNetCreatePlayer(const DPNMSG_CREATE_PLAYER* message, NetSession* session)
{
    if (NetPlay* const play = PlayOf(session); play != nullptr && message != nullptr)
    {
        play->OnCreatePlayer(*message);
    }
}

void OnNetDestroyPlayer(const DPNMSG_DESTROY_PLAYER* message, NetSession* session)
{
    if (NetPlay* const play = PlayOf(session); play != nullptr && message != nullptr)
    {
        play->OnDestroyPlayer(*message);
    }
}

void OnNetAsyncOpComplete(NetSession* session)
{
    if (NetPlay* const play = PlayOf(session))
    {
        play->OnAsyncOpComplete();
    }
}

void OnNetConnectComplete(const DPNMSG_CONNECT_COMPLETE* message, NetSession* session)
{
    if (NetPlay* const play = PlayOf(session); play != nullptr && message != nullptr)
    {
        play->OnConnectComplete(*message);
    }
}

void OnNetTerminateSession(NetSession* session)
{
    if (NetPlay* const play = PlayOf(session))
    {
        play->OnTerminateSession();
    }
}

void OnNetPumped(NetSession* session)
{
    if (NetPlay* const play = PlayOf(session))
    {
        play->OnPumped();
    }
}
