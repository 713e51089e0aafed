// The five seats of the new-game screen and the network lobby. Of each Player record only four
// fields serve here: the network id (before a session the seat number 1 to 5, in a session the
// network player that sits there, 0 once emptied), the game index (-1 for a free seat), the name
// and the seat type. The lobby edits the table; the network messages read and mirror it.
#pragma once

#include <cstdint>
#include <memory>

#include "game/rules/NameCodePage.h"

class CString;
class Player;

// Why a text cannot be a seat's name. A chat line shows under its speaker's name, so no seat may
// bear a name that reads as another's or that a line could hide another name in, on a computer of
// any of the game's languages: each shows a name in the letters its own code page has.
enum SeatNameFault
{
    SeatNameFine,
    SeatNameEmpty,     // nothing, or only spaces
    SeatNameSeparator, // a colon and a space: "Ana: hi" as a name reads as Ana speaking
    SeatNameControl,   // a control character: a line break would start a line of its own
    SeatNameTaken      // another seat bears it as players read it
};

class SeatTable
{
public:
    static constexpr int SEAT_COUNT = 5;

    // Five free seats: no network id, no name, game index -1.
    SeatTable();
    SeatTable(const SeatTable&) = delete;
    SeatTable& operator=(const SeatTable&) = delete;
    ~SeatTable();

    // Seat 0 to 4.
    Player& operator[](int seat) { return *m_seats[seat]; }
    const Player& operator[](int seat) const { return *m_seats[seat]; }

    // The first seat whose game index is gameIndex, or none.
    Player* FindSeatByPlayerIndex(int32_t gameIndex);
    // The first seat held by that network player, or none.
    Player* FindSeatByNetworkId(uint32_t networkId);
    int CountFreeSeats() const;
    // A seat as the set-up fills it: the seat number as network id, no game index, type and name.
    void SetUpSeat(int seat, int32_t type, const char* name);
    // Copies the four seat fields, the names' code pages and the host's seat types of other.
    void CopyFrom(const SeatTable& other);

    // The code page of this computer's language: the names typed here are in it, and every name
    // shows in it. Western until the program chooses its language.
    void SetOwnCodePage(uint32_t codePage);
    uint32_t GetOwnCodePage() const { return m_ownCodePage; }
    // The seat's name came from another computer, in that code page (unknown: this computer's).
    // It holds while the seat bears that name; a name given here is in this computer's code page.
    void SetNameCodePage(int seat, uint32_t codePage);
    // The seat's name and the code page it is in.
    StoredName GetSeatName(int seat) const;
    // The seat's name as this computer shows it.
    CString ShowSeatName(int seat) const;
    // The code page of the name of the game's player at gameIndex: that of the seat that bears
    // it, or this computer's when no seat does.
    uint32_t GetPlayerNameCodePage(int32_t gameIndex, const CString& name) const;
    // That name as this computer shows it.
    CString ShowPlayerName(int32_t gameIndex, const CString& name) const;

    // On a joined computer every seat but its own is played elsewhere and counts as a remote
    // human; the host's seat type is kept beside it, so that the lobby can show the host's
    // computers as computers. Forgotten when the table is set up anew.
    void SetHostSeatType(int seat, int32_t type);
    void ForgetHostSeatTypes();
    // The seat type the lobby shows: the host's computer level for a seat the host's computer
    // plays, else the seat's own type.
    int32_t GetShownSeatType(int seat) const;

    // The rule every seat's name obeys: not empty and no chat separator as a computer of either
    // of the game's code pages shows it, no control character, and no other taken seat bears it
    // as players read it (SameName). name is in codePage (unknown: this computer's).
    SeatNameFault CheckName(int seat, const CString& name,
                            uint32_t codePage = NAME_CODE_PAGE_UNKNOWN) const;
    // The name seat may bear that comes closest to wanted: wanted without its control characters
    // and separators (fallback, a text in this computer's code page, when nothing readable is
    // left), with a number after it while another seat bears it, cut to what the readers take. It
    // is in wanted's code page, fallback as a computer of that code page shows it.
    StoredName FreeName(int seat, const StoredName& wanted, const CString& fallback) const;
    // Two names as players read them: letter case and surrounding spaces aside, on a computer of
    // either code page of the game's languages, whether or not one of that language is in play:
    // one may join until the game starts. A name of unknown code page is in this computer's.
    bool SameName(const StoredName& a, const StoredName& b) const;
    // The text holds a control character (a line break among them).
    static bool HoldsControl(const CString& text);

private:
    // A known code page as it is; an unknown one is this computer's.
    uint32_t Known(uint32_t codePage) const;

    std::unique_ptr<Player> m_seats[SEAT_COUNT];
    uint32_t m_ownCodePage = NAME_CODE_PAGE_WESTERN;
    // The names that came from other computers, each in its code page.
    StoredName m_sentNames[SEAT_COUNT];
    int32_t m_hostSeatTypes[SEAT_COUNT];
};

// The application's seat table, which outlives the screens.
SeatTable& GetSeatTable();

// The seat of the application's table whose game index is gameIndex, or none.
Player* FindSeatByPlayerIndex(int32_t gameIndex);
