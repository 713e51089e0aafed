// Network input in memory: the first byte chooses whether the rest reaches a hosting session as
// the bytes of a connection (framing, handshakes, relaying, then the game's messages), as a
// datagram of a search of the local network (a query to the host, or an answer to a searching
// session with the search's token), or reaches the game's receive path directly as one message
// from a seated client, in the lobby or in a game.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dplay8/DPlay8Stream.h"
#include "dplay8/DPlay8Wire.h"
#include "netmatch/NetMatch.h"

namespace
{
struct Session
{
    Session()
    {
        netmatch::HostLobby(host, "Fuzz", {SeatLocalHuman, SeatAiProfessional});
        auto [ours, theirs] = dplay8::MakeMemoryPair();
        dplay8test::AdoptConnection(std::move(theirs));
        const auto enumerate = dplay8::FrameWriter(dplay8::FRAME_ENUM)
                                   .U32(dplay8::WIRE_MAGIC)
                                   .U32(dplay8::WIRE_VERSION)
                                   .Guid(NetSession::APPLICATION)
                                   .Take();
        ours->Write(enumerate.data(), enumerate.size());
        host.session.Pump();
        uint8_t chunk[512];
        dplay8::FrameReader reader;
        const long got = ours->Read(chunk, sizeof chunk);
        dplay8::Frame answer;
        if (got > 0 && reader.Feed(chunk, static_cast<size_t>(got)) && reader.Next(answer))
        {
            instance = dplay8::BodyReader(answer.body).Guid();
        }
        // A seated client for the messages that arrive directly.
        host.seats[2].seatId = static_cast<int32_t>(CLIENT);
        host.seats[2].SetSeatType(SeatRemoteHuman);
        host.seats[2].name = "Client";
        // The searches go to this computer only.
        dplay8test::SetSearchTargets({"127.0.0.1"});
        seeker.session.CreatePeer(1);
        seeker.session.CreateDeviceAddress();
    }

    netmatch::Computer host;
    netmatch::Computer seeker;
    GUID instance{};
    static constexpr DPNID CLIENT = 0x1234567;
};

Session& TheSession()
{
    static Session session;
    return session;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    Session& session = TheSession();
    netmatch::Computer& host = session.host;
    const uint8_t mode = data[0];
    if ((mode & 5) == 5)
    {
        const bool toSeeker = (mode & 2) != 0;
        // A search that has ended, or whose list is full, starts again.
        if (toSeeker && (session.seeker.session.IsEnumPending() == 0 ||
                         session.seeker.session.GetHostCount() == NetSession::MAX_HOSTS))
        {
            session.seeker.session.EnumHosts("");
        }
        dplay8test::ReceiveDatagram(data + 1, size - 1, toSeeker);
        return 0;
    }
    if ((mode & 1) == 0)
    {
        auto [ours, theirs] = dplay8::MakeMemoryPair();
        dplay8test::AdoptConnection(std::move(theirs));
        if ((mode & 2) != 0)
        {
            const auto join = dplay8::FrameWriter(dplay8::FRAME_JOIN)
                                  .U32(dplay8::WIRE_MAGIC)
                                  .U32(dplay8::WIRE_VERSION)
                                  .Guid(NetSession::APPLICATION)
                                  .Guid(session.instance)
                                  .Take();
            ours->Write(join.data(), join.size());
        }
        ours->Write(data + 1, size - 1);
        host.session.Pump();
        host.session.Pump();
        ours.reset();
        host.session.Pump();
        return 0;
    }
    // Every other input meets a started game.
    if ((mode & 2) != 0 && host.game.started == 0)
    {
        netmatch::StartGame(host, EditionStandard);
    }
    else if ((mode & 2) == 0 && host.game.started != 0)
    {
        host.game.Reset();
        host.play.UpdateJoinPolicy();
    }
    std::vector<uint8_t> message(data + 1, data + size);
    DPNMSG_RECEIVE received{sizeof received,
                            Session::CLIENT,
                            nullptr,
                            message.data(),
                            static_cast<DWORD>(message.size()),
                            0};
    host.play.OnReceive(received);
    host.game.ClearPlantationEvents();
    return 0;
}
