// A network of a test's own, where every address of an IPv6 prefix is local, for tests that open
// connections from many addresses of one network. The computer's own network stays untouched: the
// test's body runs in a child process with a network namespace of its own, in which the loopback
// device is up, the prefix is routed to it as local and sockets may bind to its addresses. What the
// body's checks report (failures, a skip) is reported for the test that called, in the order the
// child reported it.
#pragma once

#include <functional>
#include <string>

namespace nettest
{
// Runs body in a network of its own where every address of ipv6Prefix ("fd00:5e1::/48") is local
// to the loopback device; ::1 and 127.0.0.1 are there too. A child that ends before body has
// returned (a crash) fails the test. The calling test is skipped, saying why, only where this
// system makes no network namespace for this process. Call it before the test starts threads of
// its own: the child goes on with the calling thread alone.
void InPrivateNetwork(const std::string& ipv6Prefix, const std::function<void()>& body);
} // namespace nettest
