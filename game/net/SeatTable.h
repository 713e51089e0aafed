// The five seats of the new-game screen and the network lobby. Of each Player record only four
// fields serve here: the network id (before a session the seat number 1 to 5, in a session the
// network player that sits there, 0 once emptied), the game index (-1 for a free seat), the name
// and the seat type. The lobby edits the table; the network messages read and mirror it.
#pragma once

#include <cstdint>
#include <memory>

class Player;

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

private:
    std::unique_ptr<Player> m_seats[SEAT_COUNT];
};

// The application's seat table, which outlives the screens.
SeatTable& GetSeatTable();

// The seat of the application's table whose game index is gameIndex, or none.
Player* FindSeatByPlayerIndex(int32_t gameIndex);
