// The host's side of network play: it referees every client's state (taken only under the next
// number, judged by the rules' own moves and replayed on the host's game, which logs them and
// deals their draws), answers it with its own state to all, bounds what each peer may send, and
// passes on a peer's chat line only under that peer's own seat name.
#include "game/net/NetPlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Core/PByteOrder.h"
#include "game/net/NetHost.h"
#include "game/net/NetPlayParts.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/rules/GameReferee.h"

void NetPlay::ReceiveClientState(DPNID sender, Game& game, const BYTE* payload, DWORD size,
                                 int32_t sequence)
{
    if (!IsNextSequence(game, sequence))
    {
        PassOverClientState();
        return;
    }
    // A peer past its bound is passed over unjudged, at no other cost to it: the host's state
    // after the pump brings it back to the host's game.
    if (!HasMoveAllowance(sender))
    {
        ReturnStateAllowance(sender);
        m_stateOwed = true;
        return;
    }
    const bool wasRunning = game.started != 0 && game.gameOver == 0;
    if (!TakeClientState(sender, game, payload, size, sequence))
    {
        return;
    }
    AfterTaking(game, wasRunning);
    AnswerClientState(game);
}

void NetPlay::RejectSender(DPNID sender)
{
    if (m_session.IsHost() != 0 && sender != m_session.GetLocalPlayerId())
    {
        m_session.RemovePlayer(sender);
    }
}

bool NetPlay::IsNextSequence(const Game& game, int32_t sequence)
{
    return static_cast<uint32_t>(sequence) - static_cast<uint32_t>(game.syncSequence) == 1;
}

void NetPlay::PassOverClientState()
{
    SendGameState();
}

void NetPlay::AnswerClientState(Game& game)
{
    game.syncSequence = NetSequenceBefore(game.syncSequence);
    SendGameState();
}

std::unique_ptr<Game> NetPlay::ReadOnto(DPNID sender, Game& base, const BYTE* payload, DWORD size)
{
    std::unique_ptr<Game> sent(ClonePlaying(base));
    sent->syncSequence = NetSequenceBefore(static_cast<int32_t>(PReadLE32(payload)));
    if (sent->ReadSyncPacket(payload, size) != SyncApplied)
    {
        RejectSender(sender);
        return nullptr;
    }
    return sent;
}

bool NetPlay::TakeClientState(DPNID sender, Game& game, const BYTE* payload, DWORD size,
                              int32_t sequence)
{
    // The sender owns the acting seat (MayMoveGame), and only that seat's moves may lead here.
    const int32_t seat = game.actingPlayer;
    auto held = std::find_if(m_proposals.begin(), m_proposals.end(),
                             [&](const Proposal& proposal) { return proposal.peer == sender; });
    std::unique_ptr<Game> sent = ReadOnto(sender, game, payload, size);
    if (sent == nullptr)
    {
        return false;
    }
    RefereeChain chain;
    const char* fault = FindTransitionFault(game, *sent, seat, &chain);
    // A client that sent on before the host's answer came built on its own state, whose draws
    // the host dealt otherwise.
    if (fault != nullptr && held != m_proposals.end())
    {
        sent = ReadOnto(sender, *held->game, payload, size);
        if (sent == nullptr)
        {
            return false;
        }
        fault = FindTransitionFault(*held->game, *sent, seat, &chain);
    }
    if (fault != nullptr)
    {
        std::fprintf(stderr, "Selvan: the state sent for seat %d was refused (%s)\n", seat, fault);
        RejectSender(sender);
        return false;
    }
    game.syncSequence = sequence;
    // A state that moves nothing adds nothing; it is answered all the same.
    if (chain.empty())
    {
        return true;
    }
    ReplayChain(game, chain, seat);
    TakeMove(sender);
    ReturnStateAllowance(sender);
    if (IsSameState(game, *sent))
    {
        if (held != m_proposals.end())
        {
            m_proposals.erase(held);
        }
        return true;
    }
    if (held == m_proposals.end())
    {
        held = m_proposals.insert(m_proposals.end(), Proposal{sender, nullptr});
    }
    held->game = std::move(sent);
    return true;
}

int NetPlay::SpeakingSeat(DPNID sender, const CString& line) const
{
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        const Player& seat = m_seats[i];
        if (static_cast<DPNID>(seat.seatId) != sender || seat.GetSeatType() != SeatRemoteHuman)
        {
            continue;
        }
        // The seat's name in its own bytes, read in its own code page as the line is: every
        // computer shows the speaker as it shows the seat, and no two seats alike
        // (SeatTable::SameName).
        const CString speaker = ChatLine(seat.name, "");
        if (line.GetLength() >= speaker.GetLength() &&
            std::memcmp(static_cast<const char*>(line), static_cast<const char*>(speaker),
                        static_cast<size_t>(speaker.GetLength())) == 0)
        {
            return i;
        }
    }
    return -1;
}

bool NetPlay::TakeAllowance(std::vector<Allowance>& allowances, DPNID peer, int perSecond,
                            int burst)
{
    const uint64_t interval = 1000 / static_cast<uint64_t>(perSecond);
    const uint64_t burstMs = static_cast<uint64_t>(burst - 1) * interval;
    const uint64_t now = m_session.Now();
    auto allowance = std::find_if(allowances.begin(), allowances.end(),
                                  [&](const Allowance& entry) { return entry.peer == peer; });
    if (allowance == allowances.end())
    {
        allowance = allowances.insert(allowances.end(), Allowance{peer, now});
    }
    if (allowance->readyAt > now + burstMs)
    {
        return false;
    }
    allowance->readyAt = std::max(allowance->readyAt, now) + interval;
    return true;
}

bool NetPlay::TakeChatLine(DPNID sender)
{
    return TakeAllowance(m_chatAllowances, sender, NET_CHAT_LINES_PER_SECOND, NET_CHAT_BURST_LINES);
}

void NetPlay::ReturnStateAllowance(DPNID sender)
{
    constexpr uint64_t INTERVAL_MS = 1000 / NET_IDLE_STATES_PER_SECOND;
    for (Allowance& allowance : m_stateAllowances)
    {
        if (allowance.peer == sender)
        {
            allowance.readyAt -= std::min(allowance.readyAt, INTERVAL_MS);
        }
    }
}

int NetPlay::ForwardChat(DPNID sender, const CString& line, uint32_t codePage)
{
    int sent = 1;
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        const auto peer = static_cast<DPNID>(m_seats[i].seatId);
        if (m_seats[i].GetSeatType() == SeatRemoteHuman && peer != sender && peer != 0)
        {
            sent = SendChatTo(line, codePage, peer, sender) != 0 ? sent : 0;
        }
    }
    return sent;
}

bool NetPlay::HasMoveAllowance(DPNID peer)
{
    auto allowance = std::find_if(m_moveAllowances.begin(), m_moveAllowances.end(),
                                  [&](const MoveAllowance& entry) { return entry.peer == peer; });
    if (allowance == m_moveAllowances.end())
    {
        allowance = m_moveAllowances.insert(m_moveAllowances.end(),
                                            MoveAllowance{peer, NET_MOVE_STATE_BURST, m_pumps});
    }
    // One more for every pump since the last look, up to the burst.
    const uint64_t pumps = m_pumps - allowance->pump;
    allowance->left = static_cast<int>(
        std::min<uint64_t>(NET_MOVE_STATE_BURST, static_cast<uint64_t>(allowance->left) + pumps));
    allowance->pump = m_pumps;
    return allowance->left > 0;
}

void NetPlay::TakeMove(DPNID peer)
{
    for (MoveAllowance& allowance : m_moveAllowances)
    {
        if (allowance.peer == peer && allowance.left > 0)
        {
            --allowance.left;
        }
    }
}

void NetPlay::SendKeptStates()
{
    ++m_pumps;
    if (m_stateOwed)
    {
        m_stateOwed = false;
        SendGameState();
    }
    // A link of a peer that holds no seat any more is forgotten with what was kept for it.
    std::erase_if(m_clientLinks, [&](const ClientLink& link)
                  { return m_seats.FindSeatByNetworkId(link.peer) == nullptr; });
    for (ClientLink& link : m_clientLinks)
    {
        if (!link.kept.empty() && !m_session.HasUnsentMessages(link.peer))
        {
            SendToClient(link, std::exchange(link.kept, {}));
        }
    }
}

bool NetPlay::SendStateToClients(const BYTE* message, DWORD size, bool finished)
{
    bool sent = true;
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        const auto peer = static_cast<DPNID>(m_seats[i].seatId);
        if (m_seats[i].GetSeatType() != SeatRemoteHuman || peer == 0)
        {
            continue;
        }
        auto link = std::find_if(m_clientLinks.begin(), m_clientLinks.end(),
                                 [&](const ClientLink& entry) { return entry.peer == peer; });
        if (link == m_clientLinks.end())
        {
            // As if the client had the state before this one.
            const int32_t number = static_cast<int32_t>(PReadLE32(message + NET_TYPE_BYTES));
            link = m_clientLinks.insert(m_clientLinks.end(),
                                        ClientLink{peer, NetSequenceBefore(number), {}});
        }
        sent = OfferState(*link, message, size, finished) && sent;
    }
    return sent;
}

bool NetPlay::OfferState(ClientLink& link, const BYTE* message, DWORD size, bool finished)
{
    bool sent = KeepOrSend(link, message, size);
    if (finished && !link.kept.empty())
    {
        sent = SendToClient(link, std::exchange(link.kept, {})) && sent;
    }
    return sent;
}

bool NetPlay::KeepOrSend(ClientLink& link, const BYTE* message, DWORD size)
{
    if (link.kept.empty())
    {
        if (!m_session.HasUnsentMessages(link.peer))
        {
            return SendToClient(link, std::vector<BYTE>(message, message + size));
        }
        link.kept.assign(message, message + size);
        return true;
    }
    const auto number = static_cast<uint32_t>(PReadLE32(message + NET_TYPE_BYTES));
    const auto step = static_cast<int32_t>(number - static_cast<uint32_t>(link.lastSent));
    std::vector<BYTE> merged;
    if (step <= NET_MAX_HELD_STEP)
    {
        merged = MergeStates(link.kept, message, size);
    }
    if (!merged.empty())
    {
        link.kept = std::move(merged);
        return true;
    }
    // The client could not take the two as one state: the kept one goes now, the new one waits.
    std::vector<BYTE> kept = std::exchange(link.kept, std::vector<BYTE>(message, message + size));
    return SendToClient(link, std::move(kept));
}

bool NetPlay::SendToClient(ClientLink& link, std::vector<BYTE> message)
{
    link.lastSent = static_cast<int32_t>(PReadLE32(message.data() + NET_TYPE_BYTES));
    return m_session.Send(message.data(), static_cast<DWORD>(message.size()), link.peer) != 0;
}

std::vector<BYTE> NetPlay::MergeStates(const std::vector<BYTE>& kept, const BYTE* message,
                                       DWORD size)
{
    const BYTE* const keptPacket = kept.data() + NET_TYPE_BYTES;
    const BYTE* const packet = message + NET_TYPE_BYTES;
    const auto newest = static_cast<int32_t>(PReadLE32(packet));
    Game both;
    both.syncSequence = NetSequenceBefore(static_cast<int32_t>(PReadLE32(keptPacket)));
    if (both.ReadSyncPacket(keptPacket, static_cast<DWORD>(kept.size()) - NET_TYPE_BYTES) !=
        SyncApplied)
    {
        return {};
    }
    both.syncSequence = NetSequenceBefore(newest);
    if (both.ReadSyncPacket(packet, size - NET_TYPE_BYTES) != SyncApplied)
    {
        return {};
    }
    // Every entry and tile event of the two goes out again, the newest last.
    for (ListIterator<LogEntry> it(both.logHistory); it.HasCurrent(); it.Next())
    {
        both.pendingEntries.AddTail(it.Current());
    }
    while (both.plantationEvents.GetCount() > NET_MAX_HELD_TILE_EVENTS)
    {
        delete both.plantationEvents.RemoveHead();
    }
    for (ListIterator<PlantationEvent> it(both.plantationEvents); it.HasCurrent(); it.Next())
    {
        it.Current()->synced = 0;
    }
    both.syncSequence = NetSequenceBefore(newest);
    std::vector<BYTE> merged(NET_STATE_BUFFER_BYTES);
    PWriteLE32(merged.data(), NetMsgGameState);
    DWORD mergedSize = NET_MAX_STATE_PACKET;
    if (both.WriteSyncPacket(merged.data() + NET_TYPE_BYTES, &mergedSize) == 0)
    {
        return {};
    }
    merged.resize(mergedSize + NET_TYPE_BYTES);
    return merged;
}
