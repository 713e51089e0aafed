#include "game/net/SeatTable.h"

#include "game/rules/GameModel.h"
#include "game/rules/GameTables.h"

SeatTable::SeatTable()
{
    for (auto& seat : m_seats)
    {
        seat = std::make_unique<Player>(0, "");
        seat->gameIndex = -1;
        seat->SetSeatType(SeatFree);
    }
}

SeatTable::~SeatTable() = default;

Player* SeatTable::FindSeatByPlayerIndex(int32_t gameIndex)
{
    for (auto& seat : m_seats)
    {
        if (seat->gameIndex == gameIndex)
        {
            return seat.get();
        }
    }
    return nullptr;
}

Player* SeatTable::FindSeatByNetworkId(uint32_t networkId)
{
    for (auto& seat : m_seats)
    {
        if (static_cast<uint32_t>(seat->seatId) == networkId)
        {
            return seat.get();
        }
    }
    return nullptr;
}

int SeatTable::CountFreeSeats() const
{
    int free = 0;
    for (const auto& seat : m_seats)
    {
        free += seat->GetSeatType() == SeatFree ? 1 : 0;
    }
    return free;
}

void SeatTable::SetUpSeat(int seat, int32_t type, const char* name)
{
    Player& record = *m_seats[seat];
    record.seatId = seat + 1;
    record.gameIndex = -1;
    record.SetSeatType(type);
    record.name = name;
}

void SeatTable::CopyFrom(const SeatTable& other)
{
    for (int i = 0; i < SEAT_COUNT; ++i)
    {
        Player& seat = *m_seats[i];
        const Player& from = other[i];
        seat.seatId = from.seatId;
        seat.gameIndex = from.gameIndex;
        seat.name = from.name;
        seat.SetSeatType(from.GetSeatType());
    }
}

SeatTable& GetSeatTable()
{
    static SeatTable table;
    return table;
}

Player* FindSeatByPlayerIndex(int32_t gameIndex)
{
    return GetSeatTable().FindSeatByPlayerIndex(gameIndex);
}
