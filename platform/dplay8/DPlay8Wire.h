// The bytes between two computers. All integers are little-endian; a GUID is its u32, two u16
// and eight bytes in order.
//
//   frame = u32 length | u8 kind | body        length counts kind and body: 1 .. MAX_FRAME_BODY
//
//   kind          from     body
//   1 ENUM        seeker   u32 magic "QDP8" | u32 version | GUID application
//   2 SESSION     host     GUID instance | GUID application | u32 max players | u32 players |
//                          u32 flags | u16 name bytes (at most 512) | the session name in UTF-8
//   3 JOIN        joiner   u32 magic | u32 version | GUID application | GUID instance
//   4 WELCOME     host     u32 your player | u32 host player | u32 count (at most 64) |
//                          count × u32 the other players
//   5 REFUSED     host     u32 result code
//   6 JOINED      host     u32 player
//   7 LEFT        host     u32 player | u32 reason
//   8 DATA        client   u32 target (0: everyone) | payload
//                 host     u32 sender | payload              payload at most MAX_PAYLOAD bytes
//   9 ALIVE       either   nothing; sent after a second without other traffic
//
// A host listens for TCP on port 26417 (DPLAY8_GAME_PORT) or the next free one of 16
// (DPLAY8_HOST_PORT_SPAN), and for UDP on the first free one of the same numbers, 26417 to 26432:
// there it answers searches of the local network. Datagrams share the frames' layout with the magic
// in place of the length:
//
//   datagram = u32 magic "QDP8" | u8 kind | body
//
//   kind          from     body
//   1 QUERY       seeker   u32 version | u32 token | GUID application | zero bytes up to
//                          exactly QUERY_BYTES in all
//   2 ANSWER      host     u32 token | u16 TCP port | GUID instance | GUID application |
//                          u32 max players | u32 players | u32 flags | u16 name bytes (at most
//                          ANSWER_NAME_BYTES) | the session name in UTF-8
//
// A query is padded so that no answer is larger than the query it answers: a forged sender
// address gains nothing by the exchange. An answer goes only to the address the query came from,
// when that is one computer's (not a broadcast or multicast address) at a port from 1024 up, a
// few times a second to one address, and echoes the query's token; the seeker lists only answers
// that carry the token of one of its searches, and joins over TCP as with any host. Any other
// datagram is dropped, a query whose padding is not zero among them.
//
// A connection opens with ENUM (answered by SESSION, then closed) or JOIN (answered by REFUSED,
// then closed, or by WELCOME). A client's DATA reaches the host alone, whatever target it names:
// the host relays nothing between clients, and stamps the sender of what it sends itself, so a
// client never names a sender. A length out of range, an unknown kind, a kind the other side
// may not send, or a body that does not parse exactly ends the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win32/Win32Com.h"

namespace dplay8
{
enum FrameKind : uint8_t
{
    FRAME_ENUM = 1,
    FRAME_SESSION = 2,
    FRAME_JOIN = 3,
    FRAME_WELCOME = 4,
    FRAME_REFUSED = 5,
    FRAME_JOINED = 6,
    FRAME_LEFT = 7,
    FRAME_DATA = 8,
    FRAME_ALIVE = 9
};

constexpr uint32_t WIRE_MAGIC = 0x38504451; // "QDP8"
constexpr uint32_t WIRE_VERSION = 1;
constexpr size_t MAX_PAYLOAD = 65536;
constexpr size_t FRAME_HEADER = 4;
constexpr size_t MAX_FRAME_BODY = 1 + 4 + MAX_PAYLOAD;
constexpr size_t MAX_NAME_BYTES = 512;
constexpr uint32_t MAX_WELCOME_PLAYERS = 64;
constexpr size_t QUERY_BYTES = 320;
constexpr size_t ANSWER_NAME_BYTES = 256;

enum DatagramKind : uint8_t
{
    DATAGRAM_QUERY = 1,
    DATAGRAM_ANSWER = 2
};

struct Frame
{
    FrameKind kind = FRAME_ALIVE;
    std::vector<uint8_t> body;
};

// Builds one frame: the header is patched when it is taken.
class FrameWriter
{
public:
    explicit FrameWriter(FrameKind kind);
    explicit FrameWriter(DatagramKind kind);
    FrameWriter& U16(uint16_t value);
    FrameWriter& U32(uint32_t value);
    FrameWriter& Guid(const GUID& value);
    FrameWriter& Bytes(const void* data, size_t size);
    std::vector<uint8_t> Take();
    // The datagram form: the magic in place of the length, zero bytes added up to size.
    std::vector<uint8_t> TakeDatagram(size_t size = 0);

private:
    std::vector<uint8_t> m_bytes;
};

// Reads a frame's body field by field; a read past the end sets the failure, which sticks.
class BodyReader
{
public:
    explicit BodyReader(const std::vector<uint8_t>& body) : m_body(body) {}
    uint16_t U16();
    uint32_t U32();
    GUID Guid();
    std::string Text(size_t bytes);
    // The bytes from here to the end.
    const uint8_t* Rest(size_t* size);
    // Every byte was read and nothing failed.
    bool Complete() const { return !m_failed && m_offset == m_body.size(); }
    bool Failed() const { return m_failed; }

private:
    bool Take(void* out, size_t size);

    const std::vector<uint8_t>& m_body;
    size_t m_offset = 0;
    bool m_failed = false;
};

// Cuts a byte stream into frames. Holds at most one frame's bytes beyond what was taken.
class FrameReader
{
public:
    // Appends received bytes; false when they break the framing (the connection must end).
    bool Feed(const uint8_t* data, size_t size);
    // Takes the next whole frame; false when none is complete yet.
    bool Next(Frame& frame);

private:
    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;
};

// Reads a datagram's kind and body; false when it does not start with the magic and a kind.
bool ReadDatagram(const uint8_t* data, size_t size, Frame& datagram);

// The name cut to at most limit bytes, never inside a character.
std::string CutName(const std::string& bytes, size_t limit);

// Session names travel as UTF-8; the wide form is one character per code point.
std::string EncodeName(const wchar_t* name);
// False for bytes that are not UTF-8.
bool DecodeName(const std::string& bytes, std::wstring& name);
} // namespace dplay8
