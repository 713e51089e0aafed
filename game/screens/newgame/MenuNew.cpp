/*
 * Shows the lobby's state in the window's controls and turns clicks, typing and keys into calls on
 * the lobby, which holds the seats, the game type and the edition. There are two ways into a game.
 * The Start button leads to StartGame, which fills the game from the seats, begins the draft or
 * the play, sends the state when hosting and then changes the screen. Otherwise OnLoop changes it
 * once the lobby's step asks for the draft or the board. The lobby also calls back through the
 * LobbyOwner methods for stored names, the address box and notes.
 */
#include "game/screens/newgame/MenuNew.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Core/PByteOrder.h"
#include "Core/PEdit.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PTools.h"
#include "crt/PRand.h"
#include "game/app/AppHelpers.h"
#include "game/app/GameApp.h"
#include "game/app/HighScores.h"
#include "game/net/NetPlay.h"
#include "game/net/NetSession.h"
#include "game/net/SeatTable.h"
#include "game/rules/Game.h"
#include "game/screens/ChatInput.h"
#include "game/screens/FittedText.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/MenuMain.h"
#include "win32/Win32Time.h"

namespace
{
// The lobby's game type and edition choice index these two tables directly, so the entries must
// keep the order of those constants.
const char* const GAME_TYPE_KEYS[] = {"Net.Local", "Net.Server", "Net.Client"};
const char* const EDITION_KEYS[] = {"Type.Standard", "Type.ExpChoice", "Type.ExpRandom"};

// A kind without a case of its own, the free seat among them, reads as "Player.None".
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

// Seats count from 0 but the script's controls from 1: "Name" with seat 0 gives "Name1".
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

// The seat of a "PlayerArrow1".."PlayerArrow5" button, -1 for any other name.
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

// The tip's key is the text's key with ".Tip" added, so "Net.Local" takes its tip from
// "Net.Local.Tip"; a new text key needs such a partner. A control the layout lacks is passed over.
void SetKeyWithTip(PControl* control, const char* key)
{
    if (control == nullptr)
    {
        return;
    }
    control->SetTextKey(key);
    control->SetToolTipText((CString(key) + ".Tip"));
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
    // The other constructor has finished by now, so the application gets a lobby that is fully
    // built. The destructor takes it back.
    GetApp()->SetShownLobby(&m_lobby);
}

MenuNew::MenuNew(PControl* parent, NetPlay& net, Doc& doc)
    : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND), m_net(net), m_doc(doc), m_lobby(net, *this)
{
    CreateWnd(SCRIPT);
    if (const PControl* const name = GetDescendant(ControlName("Name", 0)))
    {
        // Read before a name is fitted, as fitting changes the control's font: later updates start
        // from this size and not from one already shrunk. It stays 0 when the script has no such
        // box, which turns the fitting off.
        m_nameSize = name->GetFontDesc().size;
    }
    if (const PControl* const address = GetDescendant("ServerIP"))
    {
        m_addressSize = address->GetFontDesc().size;
    }
    TheGame().Reset();
    m_doc.SidePanelOpen = false;
    crt::srand(GetTickCount());
    // Last, because what the lobby asks of its owner, such as ShowAddress or LockNames, works on
    // the controls, the sizes and the document prepared above.
    m_lobby.Reset();
}

MenuNew::~MenuNew()
{
    // A screen of its own play and document never gave the application its lobby, and a newer
    // screen may have given another since.
    GameApp* const app = GetApp();
    if (app != nullptr && app->GetShownLobby() == &m_lobby)
    {
        app->SetShownLobby(nullptr);
    }
}

CString MenuNew::LocalHumanName(int seat)
{
    const CString& stored = GetOptions()->playerNames[seat];
    // A seat whose name was never stored, or was stored empty, gets a numbered name, so the box
    // does not start blank.
    return stored.IsEmpty() ? NumberedPlayerName(seat) : stored;
}

CString MenuNew::ComputerName(const CString (&seatNames)[SeatTable::SEAT_COUNT])
{
    return MakeDefaultPlayerName(seatNames);
}

CString MenuNew::StoredServerAddress()
{
    return GetOptions()->serverAddress;
}

void MenuNew::StoreServerAddress(const CString& address)
{
    GetOptions()->serverAddress = address;
}

void MenuNew::StoreSetUp()
{
    if (!StoreNames(Seats(), m_doc))
    {
        ShowFailureNote(SAVE_FAILED_KEY);
    }
}

void MenuNew::ShowAddress(const CString& text)
{
    PControl* const address = GetDescendant("ServerIP");
    if (address == nullptr)
    {
        return;
    }
    // With no found games the box holds an address: it goes back to the script's size, which
    // undoes a shrink made for a host's name. If the script's size is unknown, the font keeps the
    // size it has.
    if (!m_lobby.HostsKnown() || m_addressSize == 0)
    {
        PFontDesc font = address->GetFontDesc();
        font.size = m_addressSize != 0 ? m_addressSize : font.size;
        address->SetFontDesc(font);
        address->SetText(text);
        return;
    }
    // A found game is named by its host, fitted to the box as a name is everywhere, every game
    // found in one size; it is no address to edit, and the box takes no keys while it shows one.
    address->ReadOnly(1);
    const uint32_t size = screens::SharedControlSize(
        *address, m_lobby.GetHostNames(), m_addressSize, NAME_MIN_FONT_SIZE, PEdit::FIT_MARGIN);
    screens::FitControlText(*address, text, size, size, PEdit::FIT_MARGIN);
}

void MenuNew::LockNames(bool locked)
{
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        if (PControl* const name = GetDescendant(ControlName("Name", seat)))
        {
            // The flag must be set before ShowName, which reads it to choose between the fitted
            // text and the whole one.
            name->ReadOnly(locked ? 1 : 0);
            // An unlocked box holds the whole name before any key reaches it.
            ShowName(*name, Seats().ShowSeatName(seat));
        }
    }
}

void MenuNew::Tell(const char* key, bool failure)
{
    ShowMessageBox(key, key, false, failure, 0);
}

bool& MenuNew::SessionLost()
{
    return m_doc.SessionLost;
}

SeatTable& MenuNew::Seats()
{
    return m_lobby.Seats();
}

Game& MenuNew::TheGame()
{
    return *m_doc.GetGame();
}

void MenuNew::UpdateState()
{
    PWindow::UpdateState();
    const bool active = m_net.GetSession().IsActive() != 0;
    const int gameType = m_lobby.GetGameType();
    const bool hostKnown = m_lobby.HostsKnown();

    SetKeyWithTip(GetDescendant("GameType"), GAME_TYPE_KEYS[gameType]);
    SetKeyWithTip(GetDescendant("Expansion"), EDITION_KEYS[m_lobby.GetEditionChoice()]);

    const SeatTable& seats = Seats();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        const Player& record = seats[seat];
        // Before a session a joining player's other seats wait for the host's table; the host's
        // free seats say so, as in a local game.
        const bool blank =
            seat > 0 && !active && gameType == GameJoin && record.GetSeatType() == SeatFree;
        if (PControl* const name = GetDescendant(ControlName("Name", seat)))
        {
            // A name from a computer of another language shows in this one's letters.
            ShowName(*name, blank ? "" : static_cast<const char*>(seats.ShowSeatName(seat)));
        }
        if (PControl* const arrow = GetDescendant(ControlName("PlayerArrow", seat)))
        {
            arrow->Enable(m_lobby.MayChooseSeats() ? 1 : 0);
        }
        if (PControl* const type = GetDescendant(ControlName("Type", seat)))
        {
            if (blank)
            {
                type->SetText("");
            }
            else
            {
                // A joined computer shows the host's computer seats as computers.
                type->SetTextKey(SeatTypeKey(seats.GetShownSeatType(seat)));
            }
        }
    }

    const bool join = gameType == GameJoin;
    ShowIf(GetDescendant("Expansion"), !join);
    ShowIf(GetDescendant("ExpansionArrow"), !join);
    ShowIf(GetDescendant("ServerIPBk"), join);
    ShowIf(GetDescendant("ServerIP"), join);
    ShowIf(GetDescendant("ServerIPArrow"), join);
    if (PControl* const arrow = GetDescendant("ServerIPArrow"))
    {
        arrow->Enable(m_lobby.GetHostNameCount() >= Lobby::MIN_HOST_CHOICE ? 1 : 0);
    }
    if (PControl* const address = GetDescendant("ServerIP"))
    {
        address->ReadOnly(active || hostKnown ? 1 : 0);
        // ActionPerformed takes no text changes from this box, so the lobby learns what it holds
        // here, on each update.
        m_lobby.SetTypedAddress(static_cast<const char*>(address->GetText()));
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
        // Two limits apply: at most CHAT_LINES lines are fetched, and of these only the last ones
        // that fit the box are shown.
        dump->SetText(screens::LastLinesThatFit(*dump, m_doc.GetChatText(CHAT_LINES, -1)));
    }

    if (PControl* const start = GetDescendant("Start"))
    {
        SetKeyWithTip(start, m_lobby.StartKey());
        start->Enable(m_lobby.StartEnabled() ? 1 : 0);
    }
}

void MenuNew::ShowName(PControl& box, const char* name) const
{
    // Without a known script size there is nothing to shrink from, so even a locked box then takes
    // the plain way below.
    if ((box.GetState() & PCS_READONLY) != 0 && m_nameSize != 0)
    {
        // The seats' names in the size the longest needs.
        const SeatTable& seats = m_lobby.Seats();
        std::vector<CString> names;
        for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
        {
            names.push_back(seats.ShowSeatName(seat));
        }
        const uint32_t size = screens::SharedControlSize(box, names, m_nameSize, NAME_MIN_FONT_SIZE,
                                                         PEdit::FIT_MARGIN);
        // The shared size is given as both bounds, so a short name is not drawn larger than the
        // long one that set the size. If the longest name needs size 18, the other locked boxes
        // use 18 too.
        screens::FitControlText(box, name, size, size, PEdit::FIT_MARGIN);
        return;
    }
    // The box's text is read back as the seat's name when it changes, so a box open to typing must
    // hold the name uncut, in the script's size.
    PFontDesc font = box.GetFontDesc();
    font.size = m_nameSize != 0 ? m_nameSize : font.size;
    box.SetFontDesc(font);
    box.SetText(name);
}

// Returns 1 for an event this screen has dealt with and 0 for others. Text changes are sorted out
// first, so that an edit in a box is not taken for a click on it.
int MenuNew::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (event->GetID() == AE_TEXT_CHANGED)
    {
        const int seat = SeatOfNameBox(source);
        if (seat < 0)
        {
            return 0;
        }
        if (const PControl* const box = GetDescendant(source))
        {
            // Typing goes straight into the seat table, which is also what the next update shows;
            // a copy kept only in the box would be overwritten by the old name.
            Seats()[seat].name = static_cast<const char*>(box->GetText());
        }
        return 1;
    }
    if (source == "Back")
    {
        ReplaceScreen(this, OpenNew<MenuMain>);
        return 1;
    }
    if (source == "Start")
    {
        if (m_lobby.Start())
        {
            StartGame();
        }
        return 1;
    }
    if (const int seat = SeatOfArrow(source); seat >= 0)
    {
        // Asked before the cycle, which may change the answer. The name box gets the focus only if
        // the choice was open and the seat has just become a local human's, ready for a name to be
        // typed.
        const bool chosen = m_lobby.MayChooseSeats();
        if (m_lobby.CycleSeat(seat) == SeatLocalHuman && chosen)
        {
            FocusOn(ControlName("Name", seat));
        }
        return 1;
    }
    if (source == "GameTypeArrow")
    {
        const int before = m_lobby.GetGameType();
        m_lobby.CycleGameType();
        // The player's own name matters to the others in a network game, so the first box gets the
        // focus, but only when the type really changed and is not the local one.
        if (m_lobby.GetGameType() != before && m_lobby.GetGameType() != GameLocal)
        {
            FocusOn("Name1");
        }
        return 1;
    }
    if (source == "ExpansionArrow")
    {
        m_lobby.CycleEdition();
        return 1;
    }
    // When there is no next host to select, the condition fails and the click ends below as not
    // handled.
    if (source == "ServerIPArrow" && m_lobby.SelectNextHost())
    {
        return 1;
    }
    if (source == "ChatButton")
    {
        // The button reads "Send": a typed line goes out as with Enter.
        FocusOn("Chat");
        if (m_net.GetSession().IsActive() != 0)
        {
            SendChatLine();
        }
        return 1;
    }
    return 0;
}

void MenuNew::FocusOn(const char* name)
{
    if (PControl* const control = GetDescendant(name))
    {
        SetFocus(control);
    }
}

void MenuNew::StartGame()
{
    const bool hosting = m_net.GetSession().IsHost() != 0;
    // The order matters: this call resets the game, so the identity is written after it, and a
    // host sends the state only once the draft or the play has begun.
    StartLocalGame();
    TakeSessionIdentity();
    ScreenLinks::Factory next = nullptr;
    if (m_lobby.GetEditionChoice() == EditionDraft)
    {
        TheGame().BeginBuildingDraft();
        if (hosting)
        {
            m_net.SendGameState();
        }
        next = GetScreenLinks().buildingDraft;
    }
    else
    {
        // Only the random choice plays with the expansion here; the draft has gone the other way
        // above, and what is left is the standard edition.
        m_doc.StartGame(m_lobby.GetEditionChoice() == EditionRandom ? EditionExpansion
                                                                    : EditionStandard);
        if (hosting)
        {
            m_net.SendGameState();
        }
        next = GetScreenLinks().board2D;
    }
    // The names are stored before the screen is replaced, since the argument is evaluated first. A
    // failed write does not hold up the game: it travels along as a note.
    SwitchTo(next, StoreNames(Seats(), m_doc));
}

void MenuNew::TakeSessionIdentity()
{
    // In the order the network writes a GUID's fields, whatever this computer's own.
    static_assert(GameIdentity::BYTES == 4 + 2 + 2 + sizeof(GUID::Data4));
    const GUID instance = m_net.GetSession().GetInstance();
    uint8_t* const bytes = TheGame().identity.bytes;
    // The fields start at bytes 0, 4, 6 and 8, lowest byte first: a Data1 of 0x01020304 is written
    // as 04 03 02 01. Copying the struct whole would give other bytes on a big-endian computer,
    // and the identities would no longer match. Data4 is single bytes and needs no such care.
    PWriteLE32(bytes, instance.Data1);
    PWriteLE16(bytes + 4, instance.Data2);
    PWriteLE16(bytes + 6, instance.Data3);
    std::copy(std::begin(instance.Data4), std::end(instance.Data4), bytes + 8);
}

void MenuNew::OnLoop(float dt)
{
    PWindow::OnLoop(dt);
    switch (m_lobby.Step(TheGame()))
    {
    case Lobby::Next::Draft:
        // Set before the switch, so the next screen finds the game with its identity. No names are
        // stored on this way out, hence no note is passed.
        TakeSessionIdentity();
        SwitchTo(GetScreenLinks().buildingDraft);
        break;
    case Lobby::Next::Board:
        TakeSessionIdentity();
        SwitchTo(GetScreenLinks().board2D);
        break;
    case Lobby::Next::Stay:
        break;
    }
}

void MenuNew::KeyPressed(PKeyEvent* event)
{
    PWindow::KeyPressed(event);
    const uint32_t key = event->GetKey();
    // Both Enter keys send. Without a session the key gets no more than the base window's
    // handling.
    if ((key == PInput::KEY_RETURN || key == PInput::KEY_NUMPAD_ENTER) &&
        m_net.GetSession().IsActive() != 0)
    {
        SendChatLine();
    }
}

void MenuNew::SendChatLine()
{
    // A line nobody at this computer could have written is not sent.
    screens::SayTyped(GetDescendant("Chat"), m_lobby.FindChatSender(), m_doc, &m_net);
}

int MenuNew::StartLocalGame()
{
    Game& game = TheGame();
    game.Reset();
    m_doc.SidePanelOpen = false;
    m_doc.MainPlayer = 0;
    crt::srand(GetTickCount());
    // The seats enter the game in a shuffled order, so seat 0 need not become player 0; the
    // document must take the main player from this result.
    m_doc.MainPlayer = m_lobby.BeginGame(game, Lobby::ShuffledSeatOrder());
    return 1;
}

bool MenuNew::StoreNames(const SeatTable& seats, Doc& doc)
{
    GameOptions& options = *GetOptions();
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        // Other seats leave their stored names alone: with a human in seat 0 and a computer in
        // seat 1, only playerNames[0] changes, and the name last used by a human in seat 1 is
        // kept.
        if (seats[seat].GetSeatType() == SeatLocalHuman)
        {
            options.playerNames[seat] = seats[seat].name;
        }
    }
    // The options are written by the same call as the high scores, so a failure of that call
    // counts as a failure to save the names.
    return doc.SaveHighScores() != 0;
}

void MenuNew::SwitchTo(ScreenLinks::Factory factory, bool saved)
{
    // Without the next screen there is nowhere to go: the lobby stays.
    if (factory == nullptr)
    {
        // No next screen will carry the note, so it is shown over the lobby itself.
        if (!saved)
        {
            ShowFailureNote(SAVE_FAILED_KEY);
        }
        return;
    }
    ReplaceScreenWithNote(this, factory, saved ? nullptr : SAVE_FAILED_KEY);
}

void RegisterNewGameScreen()
{
    // The one-argument constructor uses the application at once, so without one no screen is made
    // and the caller gets null.
    const ScreenLinks::Factory open = [](PControl* parent) -> PWindow*
    { return GetApp() != nullptr ? new MenuNew(parent) : nullptr; };
    GetScreenLinks().newGame = open;
    MenuMain::SetScreen("GameNew", open);
}
