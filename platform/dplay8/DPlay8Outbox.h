// What a connection holds to send: the frames queued and not yet written to its stream, and of
// those written, what the system has not put on the line or the other side not acknowledged yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace dplay8
{
class Stream;

class Outbox
{
public:
    // What a frame says: a keep-alive only that the link lives, which nobody misses once the link
    // is closed.
    enum class Says
    {
        Words,
        AliveOnly
    };

    // Queues a frame; false, and nothing queued, when the bytes waiting to be written would pass
    // limit.
    bool Add(const std::vector<uint8_t>& frame, Says says, size_t limit);
    // Writes what the stream takes; false when the stream failed.
    bool Flush(Stream& stream);
    // Nothing waits to be written.
    bool IsWritten() const { return m_start == m_bytes.size(); }
    // The frames not wholly on the line, which this program or the system still holds a byte of,
    // and those bytes.
    size_t CountUnsentFrames(const Stream& stream);
    size_t CountUnsentBytes(const Stream& stream) const;
    // What the other side has still to receive: the bytes waiting to be written and those it
    // has not acknowledged.
    size_t CountUndelivered(const Stream& stream) const;
    // The other side has acknowledged every frame that says more than that the link lives.
    bool IsHeard(const Stream& stream) const;

private:
    // The frames the system has put on the line whole leave the list.
    void Settle(const Stream& stream);

    std::vector<uint8_t> m_bytes;
    size_t m_start = 0;
    // The bytes written to the stream in all; where each frame not yet wholly on the line ends
    // among them, and where the last frame that says more than that the link lives ends.
    uint64_t m_written = 0;
    std::deque<uint64_t> m_frameEnds;
    uint64_t m_wordsEnd = 0;
};
} // namespace dplay8
