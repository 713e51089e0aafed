// The client's side of network play: it takes game states from the host alone, keeping its own
// while the host has yet to answer a later state of its own, and its log follows the host's.
#include "game/net/NetPlay.h"

#include <algorithm>
#include <vector>

#include "game/net/NetHost.h"
#include "game/net/NetPlayParts.h"
#include "game/net/NetSession.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"

bool NetPlay::KeepsOwnState(int32_t sequence)
{
    const auto answered = std::find(m_unanswered.begin(), m_unanswered.end(), sequence);
    return answered != m_unanswered.end() &&
           (answered + 1 != m_unanswered.end() || HasUnsyncedChange());
}

void NetPlay::ReceiveHostState(Game& game, const BYTE* payload, DWORD size, int32_t sequence)
{
    if (KeepsOwnState(sequence))
    {
        TakeHostLog(game, payload, size, sequence);
        return;
    }
    const std::vector<LogEntry*> unsent = NetPendingEntries(game);
    const int eventsBefore = game.plantationEvents.GetCount();
    const bool wasRunning = game.started != 0 && game.gameOver == 0;
    // Read against the last host state, whatever this computer numbered its own since.
    const int32_t own = game.syncSequence;
    game.syncSequence = m_unanswered.empty() ? own : m_hostSequence;
    const SyncResult result = game.ReadSyncPacket(payload, size);
    if (result != SyncApplied)
    {
        game.syncSequence = own;
        if (result == SyncRejected)
        {
            // The host's state is the only one this computer may take: without it the game
            // cannot go on here.
            m_host.SetSessionLost();
        }
        return;
    }
    // What this computer did and did not send is undone with its state.
    NetRemoveFromLog(game, unsent);
    DropOwnSeatEvents(game, eventsBefore);
    m_unanswered.clear();
    m_hostSequence = sequence;
    AfterTaking(game, wasRunning);
}

void NetPlay::TakeHostLog(Game& game, const BYTE* payload, DWORD size, int32_t sequence)
{
    Game sent;
    sent.syncSequence = NetSequenceBefore(sequence);
    if (sent.ReadSyncPacket(payload, size) != SyncApplied)
    {
        m_host.SetSessionLost();
        return;
    }
    while (!sent.logHistory.IsEmpty())
    {
        LogEntry* const entry = sent.logHistory.RemoveHead();
        game.logHistory.AddTail(entry);
        game.AppendLogLine(game.FormatLogEntry(*entry));
        game.BoundLog();
    }
    m_unanswered.erase(m_unanswered.begin(),
                       std::find(m_unanswered.begin(), m_unanswered.end(), sequence) + 1);
    m_hostSequence = sequence;
}

void NetPlay::DropOwnSeatEvents(Game& game, int kept)
{
    const Player* const own = m_seats.FindSeatByNetworkId(m_session.GetLocalPlayerId());
    if (own == nullptr)
    {
        return;
    }
    POSITION pos = game.plantationEvents.FindIndex(kept);
    while (pos != nullptr)
    {
        const POSITION at = pos;
        PlantationEvent* const event = game.plantationEvents.GetNext(pos);
        if (event->seat == own->gameIndex)
        {
            game.plantationEvents.RemoveAt(at);
            delete event;
        }
    }
}
