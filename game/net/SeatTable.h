// The five seats of the new-game screen and the network lobby. Of each Player record only four
// fields serve here: the network id (before a session the seat number 1 to 5, in a session the
// network player that sits there, 0 once emptied), the game index (-1 for a free seat), the name
// and the seat type. The lobby edits the table; the network messages read and mirror it.
#pragma once

#include <cstdint>
#include <memory>

class CString;
class Player;

// Why a text cannot be a seat's name. A chat line shows under its speaker's name, so no seat may
// bear a name that reads as another's or that a line could hide another name in.
enum SeatNameFault
{
    SeatNameFine,
    SeatNameEmpty,     // nothing, or only spaces
    SeatNameSeparator, // the chat separator: "Ana: hi" as a name reads as Ana speaking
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
    // Copies the four seat fields of every seat of other.
    void CopyFrom(const SeatTable& other);

    // The rule every seat's name obeys: not empty, no chat separator, no control character, and
    // no other taken seat bears it as players read it (letter case and surrounding spaces aside).
    SeatNameFault CheckName(int seat, const CString& name) const;
    // The name seat may bear that comes closest to wanted: wanted without its control characters
    // and separators (fallback when nothing is left), with a number after it while another seat
    // bears it, cut to what the readers take.
    CString FreeName(int seat, const CString& wanted, const CString& fallback) const;
    // Two names as players read them: letter case and surrounding spaces aside.
    static bool SameName(const CString& a, const CString& b);
    // The text holds a control character (a line break among them).
    static bool HoldsControl(const CString& text);

private:
    std::unique_ptr<Player> m_seats[SEAT_COUNT];
};

// The application's seat table, which outlives the screens.
SeatTable& GetSeatTable();

// The seat of the application's table whose game index is gameIndex, or none.
Player* FindSeatByPlayerIndex(int32_t gameIndex);
