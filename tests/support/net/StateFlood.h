// A seated client's flood of the host: its unchanged state again and again, under the numbers that
// follow its own, each packet carrying as many invented log entries as fill it.
#pragma once

#include <memory>
#include <vector>

#include "Core/PByteOrder.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/rules/Game.h"
#include "game/rules/GameReferee.h"

namespace nettest
{
class StateFlood
{
public:
    // Entries that with the state fill a packet.
    static constexpr int ENTRIES = 1100;

    explicit StateFlood(Game& client) : m_state(ClonePlaying(client))
    {
        m_state->syncSequence = client.syncSequence;
        for (int i = 0; i < ENTRIES; ++i)
        {
            m_state->logHistory.AddTail(new LogEntry(LogLastRoundVPChips));
        }
        PWriteLE32(m_message.data(), NetMsgGameState);
    }

    // Sends the next packet of the flood to every other computer.
    void SendNext(NetSession& session)
    {
        for (ListIterator<LogEntry> it(m_state->logHistory); it.HasCurrent(); it.Next())
        {
            m_state->pendingEntries.AddTail(it.Current());
        }
        DWORD size = NET_MAX_STATE_PACKET;
        if (m_state->WriteSyncPacket(m_message.data() + NET_TYPE_BYTES, &size) != 0)
        {
            session.Send(m_message.data(), size + NET_TYPE_BYTES, DPNID_ALL_PLAYERS_GROUP);
        }
    }

private:
    std::unique_ptr<Game> m_state;
    std::vector<BYTE> m_message = std::vector<BYTE>(NET_STATE_BUFFER_BYTES);
};
} // namespace nettest
