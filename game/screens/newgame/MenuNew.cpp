#include "game/screens/newgame/MenuNew.h"

#include <memory>
#include <utility>

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PTools.h"
#include "crt/PRand.h"
#include "game/app/AppHelpers.h"
#include "game/app/GameApp.h"
#include "game/app/HighScores.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "game/rules/GameList.h"
#include "game/screens/menus/MenuMain.h"
#include "game/screens/menus/ScreenLinks.h"
#include "win32/Win32Time.h"

namespace
{
const char* const GAME_TYPE_KEYS[] = {"Net.Local", "Net.Server", "Net.Client"};
const char* const EDITION_KEYS[] = {"Type.Standard", "Type.ExpChoice", "Type.ExpRandom"};
constexpr int GAME_TYPE_COUNT = 3;
constexpr int EDITION_COUNT = 3;

// The next seat type after the most skilled computer is a free seat again.
constexpr int32_t LAST_CYCLED_TYPE = SeatAiProfessional;
// A game needs three seats; a host opens its lobby with one of its own.
constexpr int MIN_GAME_SEATS = 3;
constexpr int MIN_HOST_SEATS = 1;
// The host arrow steps through the found games once there is a choice.
constexpr int MIN_HOST_CHOICE = 2;
// How many times the first entry of the seat order is swapped with another.
constexpr int SHUFFLE_SWAPS = 5;

const char* SeatTypeKey(int32_t type)
{
    switch (type)
    {
    case SeatLocalHuman:
        return "Player.Human";
    case SeatAiBeginner:
        return "AI.Beginner";
    case SeatAiAmateur:
        return "AI.Amateur";
    case SeatAiProfessional:
        return "AI.Professional";
    case SeatRemoteHuman:
        return "Player.Remote";
    default:
        return "Player.None";
    }
}

CString ControlName(const char* prefix, int seat)
{
    CString name;
    name.Format("%s%d", prefix, seat + 1);
    return name;
}

// The seat of a "Name1".."Name5" box, -1 for any other name.
int SeatOfNameBox(const PString& source)
{
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (source == static_cast<const char*>(ControlName("Name", seat)))
        {
            return seat;
        }
    }
    return -1;
}

int SeatOfArrow(const PString& source)
{
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (source == static_cast<const char*>(ControlName("PlayerArrow", seat)))
        {
            return seat;
        }
    }
    return -1;
}

void SetKeyWithTip(PControl* control, const char* key)
{
    if (control == nullptr)
    {
        return;
    }
    control->SetTextKey(key);
    control->SetToolTipText((CString(key) + ".Tip"));
}

// The chat as its box can show it: wrapped to the box's width, the oldest lines dropped while more
// than fit its height, so that a long chat never runs over the controls above it.
CString FitToBox(const CString& text, const PControl& box)
{
    PCore& core = PCore::GetInstance();
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    PRenderSystem* const system = core.GetRenderSystem();
    if (fonts == nullptr || system == nullptr || text.IsEmpty())
    {
        return text;
    }
    fonts->SetFont(box.GetFontDesc());
    const uint32_t lineHeight = fonts->GetHeight();
    const PVector2 scale = system->GetScale();
    const PRect rect = box.GetRect();
    // Every chat line ends in a line break, which would give an empty last line.
    const CString body = text.Left(text.GetLength() - 1);
    PArraySTL<PString*> lines;
    PTools::DivideString(box.GetFontDesc(), body,
                         static_cast<uint32_t>(rect.GetWidth() * scale.x + PControl::WRAP_SLACK),
                         lines);
    const uint32_t fit = lineHeight > 0
                             ? static_cast<uint32_t>(rect.GetHeight() * scale.y) / lineHeight
                             : lines.GetSize();
    CString shown;
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        if (lines.GetSize() - i <= fit)
        {
            shown += static_cast<const char*>(*lines[i]);
            shown += "\n";
        }
    }
    lines.DeleteAll();
    return shown;
}

void ShowIf(PControl* control, bool shown)
{
    if (control != nullptr)
    {
        control->Show(shown ? 1 : 0);
    }
}
} // namespace

MenuNew::MenuNew(PControl* parent)
    : MenuNew(parent, GetApp()->GetNetPlay(), GetApp()->GetDocument())
{
}

MenuNew::MenuNew(PControl* parent, NetPlay& net, Doc& doc)
    : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND), m_net(net), m_doc(doc)
{
    CreateWnd(SCRIPT);
    TheGame().Reset();
    m_doc.SidePanelOpen = false;
    crt::srand(GetTickCount());

    SeatTable& seats = Seats();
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

    m_serverAddress = GetOptions()->serverAddress;
    if (PControl* const address = GetDescendant("ServerIP"))
    {
        address->SetText(m_serverAddress);
    }
    CloseNetwork();
}

NetSession& MenuNew::Session()
{
    return m_net.GetSession();
}

SeatTable& MenuNew::Seats()
{
    return m_net.GetSeats();
}

const SeatTable& MenuNew::Seats() const
{
    return m_net.GetSeats();
}

Game& MenuNew::TheGame()
{
    return *m_doc.GetGame();
}

int MenuNew::CountSeats() const
{
    return SeatTable::SEAT_COUNT - Seats().CountFreeSeats();
}

void MenuNew::MakeLocalHuman(int seat)
{
    Player& record = Seats()[seat];
    record.SetSeatType(SeatLocalHuman);
    record.name = GetOptions()->playerNames[seat];
    if (record.name.IsEmpty())
    {
        record.name.Format("%s %d", static_cast<const char*>(GetLocalizedText("Player")), seat + 1);
    }
}

void MenuNew::MakeComputer(int seat, int32_t type)
{
    SeatTable& seats = Seats();
    CString names[SeatTable::SEAT_COUNT];
    for (int i = 0; i < SeatTable::SEAT_COUNT; ++i)
    {
        names[i] = seats[i].name;
    }
    seats[seat].SetSeatType(type);
    seats[seat].name = MakeDefaultPlayerName(names);
}

void MenuNew::FreeSeat(int seat)
{
    Seats()[seat].SetSeatType(SeatFree);
    Seats()[seat].name.Empty();
}

void MenuNew::UpdateState()
{
    PWindow::UpdateState();
    NetSession& session = Session();
    const bool active = session.IsActive() != 0;
    const bool hostKnown = !m_hostNames.IsEmpty();

    SetKeyWithTip(GetDescendant("GameType"), GAME_TYPE_KEYS[m_gameType]);
    SetKeyWithTip(GetDescendant("Expansion"), EDITION_KEYS[m_edition]);

    const SeatTable& seats = Seats();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        const Player& record = seats[seat];
        // Before a session the host's and the joining player's free seats wait for others.
        const bool blank =
            seat > 0 && !active && m_gameType != GameLocal && record.GetSeatType() == SeatFree;
        if (PControl* const name = GetDescendant(ControlName("Name", seat)))
        {
            name->SetText(blank ? "" : static_cast<const char*>(record.name));
        }
        // The seats are chosen before a session, and by the host alone.
        if (PControl* const arrow = GetDescendant(ControlName("PlayerArrow", seat)))
        {
            arrow->Enable(!active && m_gameType != GameJoin ? 1 : 0);
        }
        if (PControl* const type = GetDescendant(ControlName("Type", seat)))
        {
            if (blank)
            {
                type->SetText("");
            }
            else
            {
                type->SetTextKey(SeatTypeKey(record.GetSeatType()));
            }
        }
    }

    const bool join = m_gameType == GameJoin;
    ShowIf(GetDescendant("Expansion"), !join);
    ShowIf(GetDescendant("ExpansionArrow"), !join);
    ShowIf(GetDescendant("ServerIPBk"), join);
    ShowIf(GetDescendant("ServerIP"), join);
    ShowIf(GetDescendant("ServerIPArrow"), join);
    if (PControl* const arrow = GetDescendant("ServerIPArrow"))
    {
        arrow->Enable(m_hostNames.GetCount() >= MIN_HOST_CHOICE ? 1 : 0);
    }
    if (PControl* const address = GetDescendant("ServerIP"))
    {
        address->ReadOnly(active ? 1 : 0);
        if (!hostKnown)
        {
            m_serverAddress = static_cast<const char*>(address->GetText());
        }
    }
    if (PControl* const label = GetDescendant("ServerIPLabel"))
    {
        label->Show(join ? 1 : 0);
        label->SetTextKey(hostKnown ? "ServersFoundLabel" : "ServerIPLabel");
    }

    ShowIf(GetDescendant("ChatBk"), active);
    ShowIf(GetDescendant("ChatButton"), active);
    ShowIf(GetDescendant("Chat"), active);
    if (PControl* const dump = GetDescendant("Dump"))
    {
        dump->Show(active ? 1 : 0);
        dump->SetText(FitToBox(m_doc.GetChatText(CHAT_LINES, -1), *dump));
    }

    const bool draftFirst = m_edition == EditionDraft && (m_gameType == GameLocal || active);
    const char* key = draftFirst ? "Choose" : "Start";
    bool enabled = CountSeats() >= MIN_GAME_SEATS;
    if (join)
    {
        key = !m_serverAddress.IsEmpty() || hostKnown ? "Join" : "FindHost";
        enabled = !m_joining && session.IsEnumPending() == 0;
    }
    else if (m_gameType == GameHost && !active)
    {
        enabled = CountSeats() >= MIN_HOST_SEATS;
    }
    if (PControl* const start = GetDescendant("Start"))
    {
        SetKeyWithTip(start, key);
        start->Enable(enabled ? 1 : 0);
    }
}

int MenuNew::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    const bool active = Session().IsActive() != 0;
    if (event->GetID() == AE_TEXT_CHANGED)
    {
        const int seat = SeatOfNameBox(source);
        if (seat < 0)
        {
            return 0;
        }
        if (const PControl* const box = GetDescendant(source))
        {
            Seats()[seat].name = static_cast<const char*>(box->GetText());
        }
        return 1;
    }
    if (source == "Back")
    {
        PControl* const parent = GetParent();
        delete this;
        new MenuMain(parent);
        return 1;
    }
    if (source == "Start")
    {
        if (m_gameType == GameLocal || (m_gameType == GameHost && active))
        {
            StartGame();
        }
        else if (m_gameType == GameHost)
        {
            HostSession();
        }
        else
        {
            JoinOrFindHost();
        }
        return 1;
    }
    if (const int seat = SeatOfArrow(source); seat >= 0)
    {
        if (m_gameType != GameJoin && !active)
        {
            CycleSeat(seat);
        }
        return 1;
    }
    if (source == "GameTypeArrow")
    {
        if (!active)
        {
            CycleGameType();
        }
        return 1;
    }
    if (source == "ExpansionArrow")
    {
        if (!active)
        {
            m_edition = (m_edition + 1) % EDITION_COUNT;
        }
        return 1;
    }
    if (source == "ServerIPArrow" && m_hostNames.GetCount() >= MIN_HOST_CHOICE)
    {
        m_selectedHost = (m_selectedHost + 1) % static_cast<int>(m_hostNames.GetCount());
        if (PControl* const address = GetDescendant("ServerIP"))
        {
            address->SetText(*ListElementAt(m_hostNames, m_selectedHost));
        }
        return 1;
    }
    if (source == "ChatButton")
    {
        // The button reads "Send": a typed line goes out as with Enter.
        FocusOn("Chat");
        if (active)
        {
            SendChatLine();
        }
        return 1;
    }
    return 0;
}

void MenuNew::CycleSeat(int seat)
{
    int32_t type = Seats()[seat].GetSeatType() + 1;
    if (type > LAST_CYCLED_TYPE)
    {
        type = SeatFree;
    }
    if (type == SeatLocalHuman)
    {
        MakeLocalHuman(seat);
        FocusOn(ControlName("Name", seat));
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
}

void MenuNew::CycleGameType()
{
    m_gameType = (m_gameType + 1) % GAME_TYPE_COUNT;
    switch (m_gameType)
    {
    case GameHost:
        for (int seat = 1; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            FreeSeat(seat);
        }
        FocusOn("Name1");
        break;
    case GameJoin:
        // A name typed for the first seat stays; another kind of seat gets the stored name.
        if (Seats()[0].GetSeatType() != SeatLocalHuman)
        {
            MakeLocalHuman(0);
        }
        FocusOn("Name1");
        break;
    default:
        MakeComputer(1, SeatAiBeginner);
        MakeComputer(2, SeatAiBeginner);
        break;
    }
}

void MenuNew::FocusOn(const char* name)
{
    if (PControl* const control = GetDescendant(name))
    {
        SetFocus(control);
    }
}

void MenuNew::SetNamesReadOnly(bool readOnly)
{
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (PControl* const name = GetDescendant(ControlName("Name", seat)))
        {
            name->ReadOnly(readOnly ? 1 : 0);
        }
    }
}

void MenuNew::CloseNetwork()
{
    m_net.CloseNetwork();
    // A session lost before it was closed must not end the next game at once.
    m_doc.SessionLost = false;
    // The hosts found belong to the closed session; the box shows the typed address again.
    if (!m_hostNames.IsEmpty())
    {
        m_hostNames.DeleteAll();
        if (PControl* const address = GetDescendant("ServerIP"))
        {
            address->SetText(m_serverAddress);
        }
    }
    m_selectedHost = 0;
    m_searching = false;
    SetNamesReadOnly(false);
}

const char* MenuNew::NoHostKey() const
{
    return m_serverAddress.IsEmpty() ? "NoServerOnNetwork" : "NoServerAvailable";
}

void MenuNew::FailJoin(const char* key)
{
    CloseNetwork();
    ShowMessageBox(key, key, false, true, 0);
    m_joining = false;
}

void MenuNew::StartGame()
{
    const bool hosting = Session().IsHost() != 0;
    if (hosting)
    {
        Session().SetAcceptJoins(0);
    }
    StartLocalGame();
    if (hosting)
    {
        m_net.SendSeats(DPNID_ALL_PLAYERS_GROUP);
    }
    const SeatTable& seats = Seats();
    Doc& doc = m_doc;
    if (m_edition == EditionDraft)
    {
        TheGame().BeginBuildingDraft();
        if (hosting)
        {
            m_net.SendGameState();
        }
        SwitchTo(GetScreenLinks().buildingDraft);
    }
    else
    {
        m_doc.StartGame(m_edition == EditionRandom ? EditionExpansion : EditionStandard);
        if (hosting)
        {
            m_net.SendGameState();
        }
        SwitchTo(GetScreenLinks().board2D);
    }
    StoreNames(seats, doc);
}

void MenuNew::HostSession()
{
    SeatTable& seats = Seats();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (seats[seat].GetSeatType() == SeatFree)
        {
            seats[seat].name.Empty();
        }
    }
    const char* const name =
        seats[0].name.IsEmpty() ? DEFAULT_SESSION_NAME : static_cast<const char*>(seats[0].name);
    if (Session().Host(name, 1) == 0)
    {
        CloseNetwork();
        ShowMessageBox("CannotCreateServer", "CannotCreateServer", false, true, 0);
    }
    else
    {
        SetNamesReadOnly(true);
        m_net.UpdateJoinPolicy();
    }
    StoreNames(seats, m_doc);
}

void MenuNew::JoinOrFindHost()
{
    NetSession& session = Session();
    if (!m_hostNames.IsEmpty())
    {
        if (session.ConnectTo(m_selectedHost) != 0)
        {
            m_joining = true;
        }
        else
        {
            FailJoin("CannotConnectToServer");
        }
    }
    else if (session.IsEnumPending() == 0)
    {
        GetOptions()->serverAddress = m_serverAddress;
        // Hosts are looked for at the address, or on the local network when none is typed; when
        // the search cannot start, the player is told that no game was found rather than left
        // waiting.
        if (session.CreatePeer(1) == 0 || session.CreateDeviceAddress() == 0 ||
            session.EnumHosts(m_serverAddress) == 0)
        {
            FailJoin(NoHostKey());
        }
        else
        {
            m_searching = true;
            SetNamesReadOnly(true);
        }
    }
    StoreNames(Seats(), m_doc);
}

void MenuNew::RebuildHostNames()
{
    NetSession& session = Session();
    m_hostNames.DeleteAll();
    for (int i = 0; i < session.GetHostCount(); ++i)
    {
        // A name that cannot be had is shown empty.
        char name[HOST_NAME_BUFFER] = {};
        if (session.GetHostName(i, name, sizeof name) == 0)
        {
            name[0] = 0;
        }
        m_hostNames.AddTail(new CString(name));
    }
    m_selectedHost = 0;
    if (m_hostNames.IsEmpty())
    {
        return;
    }
    if (PControl* const address = GetDescendant("ServerIP"))
    {
        address->SetText(*m_hostNames.GetHead());
    }
    if (m_hostNames.GetCount() == 1 && !m_serverAddress.IsEmpty() && !m_joining)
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

void MenuNew::OnSessionLostWhileJoining()
{
    CloseNetwork();
    ShowMessageBox("SessionLost", "SessionLost", false, false, 0);
    m_doc.SessionLost = false;
    m_joining = false;

    SeatTable& seats = Seats();
    const Player* const local = [&]() -> const Player*
    {
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            if (seats[seat].GetSeatType() == SeatLocalHuman)
            {
                return &seats[seat];
            }
        }
        return nullptr;
    }();
    const CString localName = local != nullptr ? local->name : CString();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        seats[seat].seatId = 0;
        FreeSeat(seat);
    }
    // The joining player keeps a seat of their own to join with again.
    if (local != nullptr)
    {
        seats[0].SetSeatType(SeatLocalHuman);
        seats[0].name = localName;
    }
    else
    {
        MakeLocalHuman(0);
    }
    m_serverAddress = GetOptions()->serverAddress;
    if (PControl* const address = GetDescendant("ServerIP"))
    {
        address->SetText(m_serverAddress);
    }
}

void MenuNew::OnLoop(float dt)
{
    PWindow::OnLoop(dt);
    NetSession& session = Session();
    NetStatus& status = m_net.status;
    const bool join = m_gameType == GameJoin;
    // A search can end in the same network pump that brought its answers: the frame after its
    // end still takes the hosts it found.
    if (join && (session.IsEnumPending() != 0 || m_searching))
    {
        m_searching = session.IsEnumPending() != 0;
        RebuildHostNames();
    }
    if (join && status.connected != 0)
    {
        status.connected = 0;
        m_net.SendSeats(session.GetHostPlayerId());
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
    if (join && m_doc.SessionLost)
    {
        OnSessionLostWhileJoining();
    }
    if (m_gameType == GameHost && status.seatsChanged != 0)
    {
        status.seatsChanged = 0;
        m_net.SendSeats(DPNID_ALL_PLAYERS_GROUP);
    }
    if (!join)
    {
        return;
    }
    Game& game = TheGame();
    if (game.draftLayout != 0)
    {
        // The host's seat types mean nothing here: this computer plays its own seat alone.
        const DPNID local = session.GetLocalPlayerId();
        for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
        {
            Player& player = *it.Current();
            player.SetSeatType(static_cast<DPNID>(player.seatId) == local ? SeatLocalHuman
                                                                          : SeatRemoteHuman);
        }
        SwitchTo(GetScreenLinks().buildingDraft);
    }
    else if (game.started != 0)
    {
        SwitchTo(GetScreenLinks().board2D);
    }
}

void MenuNew::KeyPressed(PKeyEvent* event)
{
    PWindow::KeyPressed(event);
    const uint32_t key = event->GetKey();
    if ((key == PInput::KEY_RETURN || key == PInput::KEY_NUMPAD_ENTER) && Session().IsActive() != 0)
    {
        SendChatLine();
    }
}

const Player* MenuNew::FindChatSender()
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

void MenuNew::SendChatLine()
{
    PControl* const chat = GetDescendant("Chat");
    const Player* const sender = FindChatSender();
    // A line nobody at this computer could have written is not sent.
    if (chat == nullptr || sender == nullptr || chat->GetText().Str().empty())
    {
        return;
    }
    const CString line = sender->name + ": " + static_cast<const char*>(chat->GetText());
    m_doc.AddChatLine(line);
    m_net.SendChat(line);
    chat->SetText("");
}

int MenuNew::StartLocalGame()
{
    Game& game = TheGame();
    game.Reset();
    m_doc.SidePanelOpen = false;
    m_doc.MainPlayer = 0;
    crt::srand(GetTickCount());

    int order[SeatTable::SEAT_COUNT] = {0, 1, 2, 3, 4};
    for (int i = 0; i < SHUFFLE_SWAPS; ++i)
    {
        std::swap(order[0], order[1 + crt::rand() % (SeatTable::SEAT_COUNT - 1)]);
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
        if (game.AddPlayer(player.get()) != 0)
        {
            player.release();
            record.gameIndex = index++;
        }
    }
    for (int32_t i = 0; i < game.playerCount; ++i)
    {
        if (game.GetPlayer(i)->GetSeatType() == SeatLocalHuman)
        {
            m_doc.MainPlayer = i;
            break;
        }
    }
    return 1;
}

void MenuNew::StoreNames(const SeatTable& seats, Doc& doc)
{
    GameOptions& options = *GetOptions();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (seats[seat].GetSeatType() == SeatLocalHuman)
        {
            options.playerNames[seat] = seats[seat].name;
        }
    }
    doc.SaveHighScores();
}

void MenuNew::SwitchTo(ScreenLinks::Factory factory)
{
    // Without the next screen there is nowhere to go: the lobby stays.
    if (factory == nullptr)
    {
        return;
    }
    PControl* const parent = GetParent();
    delete this;
    factory(parent);
}

void RegisterNewGameScreen()
{
    const ScreenLinks::Factory open = [](PControl* parent) -> PWindow*
    { return GetApp() != nullptr ? new MenuNew(parent) : nullptr; };
    GetScreenLinks().newGame = open;
    MenuMain::SetScreen("GameNew", open);
}
