#include "game/net/SeatTable.h"

#include <algorithm>
#include <string_view>

#include "game/net/NetPlay.h"
#include "game/rules/GameModel.h"
#include "game/rules/GameTables.h"
#include "mfc/MfcString.h"

namespace
{
// Both code pages of the game's languages have a no-break space, which reads as a space.
constexpr unsigned char NO_BREAK_SPACE = 0xA0;
// Below it, and the delete character, nothing is drawn but a line can be broken.
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE_CHARACTER = 0x7F;
// Upper-case letters: ASCII's, and the block that both code pages (1252 and 1251) keep 0x20 below
// their lower-case letters.
constexpr unsigned char UPPER_BLOCK_FIRST = 0xC0;
constexpr unsigned char UPPER_BLOCK_LAST = 0xDF;
constexpr unsigned char CASE_OFFSET = 0x20;

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == NO_BREAK_SPACE;
}

bool IsControl(unsigned char c)
{
    return c < FIRST_PRINTABLE || c == DELETE_CHARACTER;
}

unsigned char FoldCase(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= UPPER_BLOCK_FIRST && c <= UPPER_BLOCK_LAST))
    {
        return static_cast<unsigned char>(c + CASE_OFFSET);
    }
    return c;
}

std::string_view Trimmed(const CString& name)
{
    std::string_view text(static_cast<const char*>(name), static_cast<size_t>(name.GetLength()));
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.front())))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(static_cast<unsigned char>(text.back())))
    {
        text.remove_suffix(1);
    }
    return text;
}

// The name with its control characters as spaces, its separators gone and its surrounding spaces
// trimmed.
CString Cleaned(const CString& name)
{
    std::string text(static_cast<const char*>(name), static_cast<size_t>(name.GetLength()));
    for (char& c : text)
    {
        c = IsControl(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    const std::string_view separator = NET_CHAT_NAME_SEPARATOR;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator))
    {
        // The colon stays: "a: b" becomes "a:b", and ":  " shrinks until no separator is left.
        text.erase(at + 1, 1);
    }
    const CString joined(text.data(), static_cast<int>(text.size()));
    const std::string_view trimmed = Trimmed(joined);
    return CString(trimmed.data(), static_cast<int>(trimmed.size()));
}
} // namespace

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

bool SeatTable::SameName(const CString& a, const CString& b)
{
    const std::string_view first = Trimmed(a);
    const std::string_view second = Trimmed(b);
    if (first.size() != second.size())
    {
        return false;
    }
    for (size_t i = 0; i < first.size(); ++i)
    {
        if (FoldCase(static_cast<unsigned char>(first[i])) !=
            FoldCase(static_cast<unsigned char>(second[i])))
        {
            return false;
        }
    }
    return true;
}

bool SeatTable::HoldsControl(const CString& text)
{
    const char* const begin = text;
    return std::any_of(begin, begin + text.GetLength(),
                       [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

SeatNameFault SeatTable::CheckName(int seat, const CString& name) const
{
    const std::string_view text(static_cast<const char*>(name),
                                static_cast<size_t>(name.GetLength()));
    if (Trimmed(name).empty())
    {
        return SeatNameEmpty;
    }
    if (HoldsControl(name))
    {
        return SeatNameControl;
    }
    if (text.find(NET_CHAT_NAME_SEPARATOR) != std::string_view::npos)
    {
        return SeatNameSeparator;
    }
    for (int other = 0; other < SEAT_COUNT; ++other)
    {
        const Player& record = *m_seats[other];
        if (other != seat && record.GetSeatType() != SeatFree && SameName(record.name, name))
        {
            return SeatNameTaken;
        }
    }
    return SeatNameFine;
}

CString SeatTable::FreeName(int seat, const CString& wanted, const CString& fallback) const
{
    CString base = Cleaned(wanted);
    if (base.IsEmpty())
    {
        base = Cleaned(fallback);
    }
    base = base.Left(Player::MAX_NAME_LENGTH);
    CString name = base;
    for (int number = 2; CheckName(seat, name) != SeatNameFine; ++number)
    {
        CString suffix;
        suffix.Format(" %d", number);
        // "Ana:" and " 2" would make a separator: the number joins the name as cleaned.
        name = Cleaned(base.Left(Player::MAX_NAME_LENGTH - suffix.GetLength()) + suffix);
    }
    return name;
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
