#include "dplay8/DPlay8Outbox.h"

#include <algorithm>

#include "dplay8/DPlay8Stream.h"

namespace dplay8
{
namespace
{
// How many frames a link lists as not yet on the line before it looks which are: the look asks
// the system, so it is made when the count is asked for, and otherwise only to keep the list short.
constexpr size_t SETTLE_AFTER_FRAMES = 64;
} // namespace

bool Outbox::Add(const std::vector<uint8_t>& frame, Says says, size_t limit)
{
    if (m_bytes.size() - m_start + frame.size() > limit)
    {
        return false;
    }
    m_bytes.insert(m_bytes.end(), frame.begin(), frame.end());
    m_frameEnds.push_back(m_written + (m_bytes.size() - m_start));
    if (says == Says::Words)
    {
        m_wordsEnd = m_frameEnds.back();
    }
    return true;
}

bool Outbox::Flush(Stream& stream)
{
    while (m_start < m_bytes.size())
    {
        const long sent = stream.Write(m_bytes.data() + m_start, m_bytes.size() - m_start);
        if (sent < 0)
        {
            return false;
        }
        if (sent == 0)
        {
            break;
        }
        m_start += static_cast<size_t>(sent);
        m_written += static_cast<uint64_t>(sent);
    }
    if (m_frameEnds.size() > SETTLE_AFTER_FRAMES)
    {
        Settle(stream);
    }
    if (m_start == m_bytes.size())
    {
        m_bytes.clear();
        m_start = 0;
    }
    return true;
}

size_t Outbox::CountUnsentFrames(const Stream& stream)
{
    Settle(stream);
    return m_frameEnds.size();
}

size_t Outbox::CountUnsentBytes(const Stream& stream) const
{
    return m_bytes.size() - m_start + stream.CountUnsent();
}

size_t Outbox::CountUndelivered(const Stream& stream) const
{
    return m_bytes.size() - m_start + stream.CountUnacknowledged();
}

bool Outbox::IsHeard(const Stream& stream) const
{
    const uint64_t acknowledged =
        m_written - std::min<uint64_t>(m_written, stream.CountUnacknowledged());
    return acknowledged >= m_wordsEnd;
}

void Outbox::Settle(const Stream& stream)
{
    if (m_frameEnds.empty() || m_frameEnds.front() > m_written)
    {
        return;
    }
    const uint64_t onLine = m_written - std::min<uint64_t>(m_written, stream.CountUnsent());
    while (!m_frameEnds.empty() && m_frameEnds.front() <= onLine)
    {
        m_frameEnds.pop_front();
    }
}
} // namespace dplay8
