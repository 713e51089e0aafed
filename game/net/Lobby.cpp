/*
 * Runs the table before a game: who sits where, whether play is local, hosted or joined, and the
 * way through the network to a running game. The seats live in the SeatTable of NetPlay; Lobby
 * itself keeps the choices and the state of a search or join. Start sets hosting or joining going,
 * and repeated calls of Step carry it on by taking found hosts, reacting to failures or a lost
 * session, and sending changed seats. CloseNetwork is the common way back to a table without a
 * session. BeginGame turns seats into players, and FollowHost tells a joined computer that the
 * host has begun.
 */
#include "game/net/Lobby.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "crt/PRand.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/rules/Game.h"
#include "game/rules/GameList.h"

namespace
{
constexpr int GAME_TYPE_COUNT = 3;
constexpr int EDITION_COUNT = 3;
// The next seat type after the most skilled computer is a free seat again.
constexpr int32_t LAST_CYCLED_TYPE = SeatAiProfessional;
// How many times the first entry of the seat order is swapped with another.
constexpr int SHUFFLE_SWAPS = 5;
} // namespace

Lobby::Lobby(NetPlay& net, LobbyOwner& owner) : m_net(net), m_owner(owner) {}

SeatTable& Lobby::Seats()
{
    return m_net.GetSeats();
}

const SeatTable& Lobby::Seats() const
{
    return m_net.GetSeats();
}

NetSession& Lobby::Session() const
{
    return m_net.GetSession();
}

void Lobby::Reset()
{
    SeatTable& seats = Seats();
    seats.ForgetHostSeatTypes();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        seats[seat].seatId = seat + 1;
        seats[seat].gameIndex = -1;
    }
    MakeLocalHuman(0);
    MakeComputer(1, SeatAiProfessional);
    MakeComputer(2, SeatAiProfessional);
    FreeSeat(3);
    FreeSeat(4);
    // The address is loaded before CloseNetwork, which shows m_serverAddress again if hosts were
    // known.
    m_serverAddress = m_owner.StoredServerAddress();
    m_owner.ShowAddress(m_serverAddress);
    CloseNetwork();
}

void Lobby::MakeLocalHuman(int seat)
{
    Player& record = Seats()[seat];
    record.SetSeatType(SeatLocalHuman);
    record.name = m_owner.LocalHumanName(seat);
}

void Lobby::MakeComputer(int seat, int32_t type)
{
    SeatTable& seats = Seats();
    // The names are gathered before the seat changes, so the list still holds this seat's old name
    // beside the others.
    CString names[SeatTable::SEAT_COUNT];
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        names[i] = seats[i].name;
    }
    seats[seat].SetSeatType(type);
    seats[seat].name = m_owner.ComputerName(names);
}

void Lobby::FreeSeat(int seat)
{
    Seats()[seat].SetSeatType(SeatFree);
    Seats()[seat].name.Empty();
}

bool Lobby::MayChooseSeats() const
{
    return Session().IsActive() == 0 && m_gameType != GameJoin;
}

int32_t Lobby::CycleSeat(int seat)
{
    if (!MayChooseSeats())
    {
        return Seats()[seat].GetSeatType();
    }
    int32_t type = Seats()[seat].GetSeatType() + 1;
    if (type > LAST_CYCLED_TYPE)
    {
        type = SeatFree;
    }
    if (type == SeatLocalHuman)
    {
        MakeLocalHuman(seat);
    }
    else if (IsAiPlayerType(type))
    {
        MakeComputer(seat, type);
    }
    else
    {
        FreeSeat(seat);
    }
    if (m_gameType == GameHost)
    {
        m_net.UpdateJoinPolicy();
    }
    return type;
}

void Lobby::CycleGameType()
{
    if (Session().IsActive() != 0)
    {
        return;
    }
    SetGameType((m_gameType + 1) % GAME_TYPE_COUNT);
}

void Lobby::SetGameType(int type)
{
    if (Session().IsActive() != 0)
    {
        return;
    }
    m_gameType = type;
    // Hosting frees the seats after the first. Local play puts beginners at seats 1 and 2 and
    // leaves the others as they are.
    switch (m_gameType)
    {
    case GameHost:
        for (int seat = 1; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            FreeSeat(seat);
        }
        break;
    case GameJoin:
        // A name typed for the first seat stays; another kind of seat gets the stored name.
        if (Seats()[0].GetSeatType() != SeatLocalHuman)
        {
            MakeLocalHuman(0);
        }
        break;
    default:
        MakeComputer(1, SeatAiBeginner);
        MakeComputer(2, SeatAiBeginner);
        break;
    }
}

void Lobby::CycleEdition()
{
    if (Session().IsActive() == 0)
    {
        m_edition = (m_edition + 1) % EDITION_COUNT;
    }
}

bool Lobby::SelectNextHost()
{
    if (GetHostNameCount() < MIN_HOST_CHOICE)
    {
        return false;
    }
    m_selectedHost = (m_selectedHost + 1) % GetHostNameCount();
    m_owner.ShowAddress(m_hostNames[static_cast<size_t>(m_selectedHost)]);
    return true;
}

int Lobby::FindHostName(const CString& name, int at) const
{
    // The old place is tried first because two hosts may bear one name: with A, B, A and place 2
    // the choice stays at 2, where a plain search would move it to 0. The fallback 0 is also the
    // answer for an empty list, so TakeFoundHosts tests HostsKnown before using it as an index.
    if (at >= 0 && at < GetHostNameCount() && m_hostNames[static_cast<size_t>(at)] == name)
    {
        return at;
    }
    const auto found = std::find(m_hostNames.begin(), m_hostNames.end(), name);
    return found != m_hostNames.end() ? static_cast<int>(found - m_hostNames.begin()) : 0;
}

CString Lobby::ChosenHostName() const
{
    return HostsKnown() ? m_hostNames[static_cast<size_t>(m_selectedHost)] : CString();
}

void Lobby::SetTypedAddress(const CString& address)
{
    // While hosts are known the box shows a host's name, which must not replace the address.
    if (!HostsKnown())
    {
        m_serverAddress = address;
    }
}

int Lobby::CountSeats() const
{
    return SeatTable::SEAT_COUNT - Seats().CountFreeSeats();
}

const char* Lobby::StartKey() const
{
    if (m_gameType == GameJoin)
    {
        return !m_serverAddress.IsEmpty() || HostsKnown() ? "Join" : "FindHost";
    }
    // The label follows what Start will do. A host without a session first opens one, so a draft
    // says "Start" there, and "Choose" comes once the session is active.
    const bool draftFirst =
        m_edition == EditionDraft && (m_gameType == GameLocal || Session().IsActive() != 0);
    return draftFirst ? "Choose" : "Start";
}

bool Lobby::StartEnabled() const
{
    // Joining is offered while neither a connection attempt nor a search is running, so that a
    // second one is not begun on top. For a host the required number of seats changes from
    // MIN_HOST_SEATS to MIN_GAME_SEATS once the session is active.
    if (m_gameType == GameJoin)
    {
        return !m_joining && Session().IsEnumPending() == 0;
    }
    if (m_gameType == GameHost && Session().IsActive() == 0)
    {
        return CountSeats() >= MIN_HOST_SEATS;
    }
    return CountSeats() >= MIN_GAME_SEATS;
}

void Lobby::MakeNamesFair()
{
    SeatTable& seats = Seats();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        Player& record = seats[seat];
        const StoredName name = seats.GetSeatName(seat);
        const SeatNameFault fault = seats.CheckName(seat, name.bytes, name.codePage);
        bool earlier = false;
        // This loop has already settled the earlier seats, so their final names are compared. If
        // seats 0 and 2 bear one name, seat 0 finds no earlier bearer and keeps it, while seat 2
        // gets another.
        for (int before = 0; before < seat; ++before)
        {
            earlier = earlier || (seats[before].GetSeatType() != SeatFree &&
                                  seats.SameName(seats.GetSeatName(before), name));
        }
        // A name a later seat bears too stays here; the later seat gives way.
        if (record.GetSeatType() == SeatFree || fault == SeatNameFine ||
            (fault == SeatNameTaken && !earlier))
        {
            continue;
        }
        CString names[SeatTable::SEAT_COUNT];
        for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
        {
            names[i] = seats[i].name;
        }
        const CString fallback = record.GetSeatType() == SeatLocalHuman
                                     ? m_owner.LocalHumanName(seat)
                                     : m_owner.ComputerName(names);
        const StoredName given = seats.FreeName(seat, name, fallback);
        record.name = given.bytes;
        seats.SetNameCodePage(seat, given.codePage);
    }
}

// Returns true when the game itself can begin. A host needs two calls: the first opens the session
// and returns false, the next finds it active and returns true. Joining returns false, since there
// the game begins through FollowHost.
bool Lobby::Start()
{
    if (m_gameType != GameJoin)
    {
        MakeNamesFair();
    }
    if (m_gameType == GameLocal || (m_gameType == GameHost && Session().IsActive() != 0))
    {
        return true;
    }
    if (m_gameType == GameHost)
    {
        m_owner.StoreSetUp();
        Host(SessionName());
    }
    else
    {
        JoinOrFindHost();
    }
    return false;
}

CString Lobby::SessionName() const
{
    const CString& first = Seats()[0].name;
    return first.IsEmpty() ? CString(DEFAULT_SESSION_NAME) : first;
}

bool Lobby::Host(const CString& sessionName)
{
    SeatTable& seats = Seats();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (seats[seat].GetSeatType() == SeatFree)
        {
            seats[seat].name.Empty();
        }
    }
    Session().SetCodePage(seats.GetOwnCodePage());
    if (Session().Host(static_cast<const char*>(sessionName), 1) == 0)
    {
        CloseNetwork();
        m_owner.Tell("CannotCreateServer", true);
        return false;
    }
    m_owner.LockNames(true);
    m_net.UpdateJoinPolicy();
    return true;
}

bool Lobby::SearchHosts(const CString& address)
{
    NetSession& session = Session();
    session.SetCodePage(Seats().GetOwnCodePage());
    // Each step runs only if the one before succeeded; after a failure the caller cleans up
    // through FailJoin.
    return session.CreatePeer(1) != 0 && session.CreateDeviceAddress() != 0 &&
           session.EnumHosts(static_cast<const char*>(address)) != 0;
}

void Lobby::JoinOrFindHost()
{
    NetSession& session = Session();
    // The first call searches; a later one, with hosts in the list, connects to the selected host.
    // m_joining then keeps StartEnabled false and stops TakeFoundHosts from connecting as well.
    if (HostsKnown())
    {
        m_owner.StoreSetUp();
        if (session.ConnectTo(m_selectedHost) != 0)
        {
            m_joining = true;
        }
        else
        {
            FailJoin("CannotConnectToServer");
        }
        return;
    }
    if (session.IsEnumPending() != 0)
    {
        return;
    }
    m_owner.StoreServerAddress(m_serverAddress);
    m_owner.StoreSetUp();
    // Hosts are looked for at the address, or on the local network when none is typed; when the
    // search cannot start, the player is told that no game was found rather than left waiting.
    if (!SearchHosts(m_serverAddress))
    {
        FailJoin(NoHostKey());
        return;
    }
    // The search may be over before Step first looks at it; this flag still makes Step collect the
    // hosts once.
    m_searching = true;
    m_owner.LockNames(true);
}

Lobby::SeatOrder Lobby::ShuffledSeatOrder()
{
    SeatOrder order = TABLE_ORDER;
    for (int i = 0; i < SHUFFLE_SWAPS; ++i)
    {
        // The index starts at 1, so the first entry is swapped with a different one each time, and
        // no seat is lost or doubled. With five seats, a rand of 7 gives 1 + 7 % 4 = 4.
        std::swap(order[0],
                  order[static_cast<size_t>(1 + crt::rand() % (SeatTable::SEAT_COUNT - 1))]);
    }
    return order;
}

int32_t Lobby::BeginGame(Game& game, const SeatOrder& order)
{
    const bool hosting = Session().IsHost() != 0;
    if (hosting)
    {
        Session().SetAcceptJoins(0);
        Session().SetAnswerSearches(0);
    }
    SeatTable& seats = Seats();
    int32_t index = 0;
    for (const int seat : order)
    {
        Player& record = seats[seat];
        record.gameIndex = -1;
        if (record.GetSeatType() == SeatFree)
        {
            continue;
        }
        auto player = std::make_unique<Player>(record.seatId, record.name);
        player->SetSeatType(record.GetSeatType());
        // A nonzero answer means the game has taken the player over, so the pointer is released;
        // otherwise unique_ptr deletes it and no index is used up. For the order 2, 0, 1 with seat
        // 0 free, seat 2 gets index 0, seat 1 gets 1 and seat 0 keeps -1.
        if (game.AddPlayer(player.get()) != 0)
        {
            player.release();
            record.gameIndex = index++;
        }
    }
    if (hosting)
    {
        // Sent after the loop because the peers need the new indexes: FollowHost finds its own
        // seat by them.
        m_net.SendSeats(DPNID_ALL_PLAYERS_GROUP);
    }
    // The result is the index of the first local human, or 0 when there is none.
    for (int32_t i = 0; i < game.playerCount; ++i)
    {
        if (game.GetPlayer(i)->GetSeatType() == SeatLocalHuman)
        {
            return i;
        }
    }
    return 0;
}

void Lobby::CloseNetwork()
{
    m_net.CloseNetwork();
    // Clears the flag on which Step calls OnSessionLost, so one loss is handled once.
    m_owner.SessionLost() = false;
    // The hosts found belong to the closed session; the box shows the typed address again.
    if (HostsKnown())
    {
        m_hostNames.clear();
        m_owner.ShowAddress(m_serverAddress);
    }
    m_selectedHost = 0;
    m_searching = false;
    m_owner.LockNames(false);
}

const char* Lobby::NoHostKey() const
{
    return m_serverAddress.IsEmpty() ? "NoServerOnNetwork" : "NoServerAvailable";
}

void Lobby::FailJoin(const char* key)
{
    CloseNetwork();
    m_owner.Tell(key, true);
    // CloseNetwork leaves m_joining alone; left set, it would keep StartEnabled false for joining.
    m_joining = false;
}

void Lobby::TakeFoundHosts()
{
    NetSession& session = Session();
    // The list is taken again every frame of a search: the game the player chose stays chosen.
    const CString chosen = ChosenHostName();
    const int chosenAt = m_selectedHost;
    m_hostNames.clear();
    for (int i = 0; i < session.GetHostCount(); ++i)
    {
        // A name that cannot be had is shown empty.
        char name[HOST_NAME_BUFFER] = {};
        if (session.GetHostName(i, name, sizeof name) == 0)
        {
            name[0] = 0;
        }
        m_hostNames.emplace_back(name);
    }
    m_selectedHost = FindHostName(chosen, chosenAt);
    if (!HostsKnown())
    {
        return;
    }
    m_owner.ShowAddress(m_hostNames[static_cast<size_t>(m_selectedHost)]);
    // With an address typed and a single answer there is nothing to choose, so the connection
    // starts by itself. Without an address the player still has to confirm the host. m_joining
    // stops a second attempt in the next frame.
    if (m_hostNames.size() == 1 && !m_serverAddress.IsEmpty() && !m_joining)
    {
        if (session.ConnectTo(0) != 0)
        {
            m_joining = true;
        }
        else
        {
            FailJoin("CannotConnectToServer");
        }
    }
}

bool Lobby::SendSeatsOnConnect()
{
    if (m_net.status.connected == 0)
    {
        return false;
    }
    m_net.status.connected = 0;
    m_net.SendSeatRequest(Session().GetHostPlayerId());
    return true;
}

bool Lobby::SendChangedSeats()
{
    if (m_net.status.seatsChanged == 0)
    {
        return false;
    }
    // Cleared before the send, so a change noted during the send is kept for the next call.
    m_net.status.seatsChanged = 0;
    m_net.SendSeats(DPNID_ALL_PLAYERS_GROUP);
    return true;
}

void Lobby::OnSessionLost()
{
    CloseNetwork();
    m_owner.Tell("SessionLost", false);
    m_joining = false;

    SeatTable& seats = Seats();
    const Player* local = nullptr;
    for (int seat = 0; seat < SeatTable::SEAT_COUNT && local == nullptr; ++seat)
    {
        if (seats[seat].GetSeatType() == SeatLocalHuman)
        {
            local = &seats[seat];
        }
    }
    // The name is copied before the loop below, where FreeSeat empties it. After that loop, local
    // merely tells whether a human was found.
    const CString localName = local != nullptr ? local->name : CString();
    seats.ForgetHostSeatTypes();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        seats[seat].seatId = 0;
        FreeSeat(seat);
    }
    if (local != nullptr)
    {
        seats[0].SetSeatType(SeatLocalHuman);
        seats[0].name = localName;
    }
    else
    {
        MakeLocalHuman(0);
    }
    m_serverAddress = m_owner.StoredServerAddress();
    m_owner.ShowAddress(m_serverAddress);
}

Lobby::Next Lobby::FollowHost(Game& game)
{
    if (game.draftLayout != 0)
    {
        // The host's seat types mean nothing here: this computer plays its own seat alone. The
        // game's players carry no network id a peer could match; the seats the host sent before
        // the game say which player sits where.
        const DPNID local = Session().GetLocalPlayerId();
        int32_t index = 0;
        // The index counts the game's players in list order, to match the gameIndex the host gave
        // each seat in BeginGame. A player for whom no seat is found counts as remote.
        for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++index)
        {
            const Player* const seat = Seats().FindSeatByPlayerIndex(index);
            const bool own = seat != nullptr && static_cast<DPNID>(seat->seatId) == local;
            it.Current()->SetSeatType(own ? SeatLocalHuman : SeatRemoteHuman);
        }
        return Next::Draft;
    }
    return game.started != 0 ? Next::Board : Next::Stay;
}

Lobby::Next Lobby::Step(Game& game)
{
    NetSession& session = Session();
    NetStatus& status = m_net.status;
    const bool join = m_gameType == GameJoin;
    // A search can end in the same network pump that brought its answers: the frame after its
    // end still takes the hosts it found.
    if (join && (session.IsEnumPending() != 0 || m_searching))
    {
        // In the first frame after a search m_searching is still true while nothing is pending: it
        // drops to false here and the hosts are taken one last time. It is set before
        // TakeFoundHosts, which can itself end in CloseNetwork.
        m_searching = session.IsEnumPending() != 0;
        TakeFoundHosts();
    }
    if (join)
    {
        SendSeatsOnConnect();
    }
    if (join && status.connectFailed != 0)
    {
        status.connectFailed = 0;
        FailJoin("CannotConnectToServer");
    }
    if (join && status.noHostFound != 0)
    {
        FailJoin(NoHostKey());
    }
    if (join && m_owner.SessionLost())
    {
        OnSessionLost();
    }
    if (m_gameType == GameHost)
    {
        SendChangedSeats();
    }
    if (!join)
    {
        return Next::Stay;
    }
    return FollowHost(game);
}

const Player* Lobby::FindChatSender() const
{
    NetSession& session = Session();
    const SeatTable& seats = Seats();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        const Player& record = seats[seat];
        if (record.GetSeatType() == SeatFree)
        {
            continue;
        }
        // On the host the seat type tells. Elsewhere the types are the host's view, so the seat id
        // is compared with this computer's network id. With several local humans on the host, the
        // first in table order is taken.
        const bool local = session.IsHost() != 0
                               ? record.GetSeatType() == SeatLocalHuman
                               : static_cast<DPNID>(record.seatId) == session.GetLocalPlayerId();
        if (local)
        {
            return &record;
        }
    }
    return nullptr;
}
