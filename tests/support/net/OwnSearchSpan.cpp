// Linked into the test programs that host network sessions. Each hosting session takes a UDP port
// of the search span, which has room for 16; the test processes that run side by side host more
// than that between them, and a host left without a port cannot be found. Each such process
// therefore searches and answers on a span of its own, chosen by its process number below the
// default span and the system's ephemeral ports. Programs started by the tests (the netmatch
// driver, the game under X) keep the default span, which they share with nothing but each other.
#include <unistd.h>

#include "dplay8/DPlay8.h"
#include "dplay8/DPlay8Stream.h"

namespace
{
constexpr int SEARCH_SPAN_FIRST_PORT = 20000;
constexpr int SEARCH_SPANS =
    (static_cast<int>(DPLAY8_GAME_PORT) - SEARCH_SPAN_FIRST_PORT) / DPLAY8_HOST_PORT_SPAN;

[[maybe_unused]] const bool OWN_SEARCH_SPAN = []
{
    dplay8test::SetSearchPortBase(static_cast<uint16_t>(
        SEARCH_SPAN_FIRST_PORT + getpid() % SEARCH_SPANS * DPLAY8_HOST_PORT_SPAN));
    return true;
}();
} // namespace
