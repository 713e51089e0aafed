#include "game/net/SeatTable.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "game/rules/GameModel.h"
#include "game/rules/GameTables.h"
#include "mfc/MfcString.h"

namespace
{
// The only bytes that draw as a space in either code page of the game's languages (1252, 1251):
// the space and the no-break space; every other byte draws a glyph or the missing-glyph box.
constexpr unsigned char NO_BREAK_SPACE = 0xA0;
// Below it, and the delete character, nothing is drawn but a line can be broken.
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE_CHARACTER = 0x7F;
// Upper-case letters: ASCII's, and the block that both code pages (1252 and 1251) keep 0x20 below
// their lower-case letters.
constexpr unsigned char UPPER_BLOCK_FIRST = 0xC0;
constexpr unsigned char UPPER_BLOCK_LAST = 0xDF;
constexpr unsigned char CASE_OFFSET = 0x20;
// A chat line's separator is this and a space.
constexpr char SEPARATOR_COLON = ':';
// A name reads as each of the game's languages shows it.
constexpr uint32_t SHOWN_CODE_PAGES[] = {NAME_CODE_PAGE_WESTERN, NAME_CODE_PAGE_CYRILLIC};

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

// The name shows as nothing but spaces on a computer of one of the languages: the Russian hard
// sign, for one, is silent in Latin letters.
bool ShowsEmpty(const StoredName& name)
{
    return std::any_of(std::begin(SHOWN_CODE_PAGES), std::end(SHOWN_CODE_PAGES),
                       [&](uint32_t codePage)
                       { return Trimmed(ShowName(name, codePage)).empty(); });
}

// After a colon, a byte that shows as a space, or as nothing, on a computer of one of the
// languages: it would join the colon to a space.
bool JoinsSeparator(char c, uint32_t codePage)
{
    return IsSpace(static_cast<unsigned char>(c)) ||
           ShowsEmpty(StoredName{CString(&c, 1), codePage});
}

// The name with its control characters as spaces, its separators gone and its surrounding spaces
// trimmed.
CString Cleaned(const StoredName& name)
{
    std::string text(static_cast<const char*>(name.bytes),
                     static_cast<size_t>(name.bytes.GetLength()));
    for (char& c : text)
    {
        c = IsControl(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    // The colon stays: "a: b" becomes "a:b", and ":  " shrinks until no separator is left.
    for (size_t at = text.find(SEPARATOR_COLON); at != std::string::npos;
         at = text.find(SEPARATOR_COLON, at + 1))
    {
        while (at + 1 < text.size() && JoinsSeparator(text[at + 1], name.codePage))
        {
            text.erase(at + 1, 1);
        }
    }
    const CString joined(text.data(), static_cast<int>(text.size()));
    const std::string_view trimmed = Trimmed(joined);
    return CString(trimmed.data(), static_cast<int>(trimmed.size()));
}

// The text, in codePage, holds the chat separator, a colon and a space, as a computer of either
// code page shows it.
bool HoldsSeparator(const CString& text, uint32_t codePage)
{
    return std::any_of(std::begin(SHOWN_CODE_PAGES), std::end(SHOWN_CODE_PAGES),
                       [&](uint32_t shownIn)
                       {
                           const CString shown = ShowName(StoredName{text, codePage}, shownIn);
                           const std::string_view view(static_cast<const char*>(shown),
                                                       static_cast<size_t>(shown.GetLength()));
                           for (size_t at = view.find(SEPARATOR_COLON);
                                at != std::string_view::npos && at + 1 < view.size();
                                at = view.find(SEPARATOR_COLON, at + 1))
                           {
                               if (IsSpace(static_cast<unsigned char>(view[at + 1])))
                               {
                                   return true;
                               }
                           }
                           return false;
                       });
}

bool SameFolded(std::string_view first, std::string_view second)
{
    return first.size() == second.size() &&
           std::equal(first.begin(), first.end(), second.begin(),
                      [](char a, char b) {
                          return FoldCase(static_cast<unsigned char>(a)) ==
                                 FoldCase(static_cast<unsigned char>(b));
                      });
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
    ForgetHostSeatTypes();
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
    m_hostSeatTypes[seat] = SeatFree;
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
        m_sentNames[i] = other.m_sentNames[i];
        m_hostSeatTypes[i] = other.m_hostSeatTypes[i];
    }
}

uint32_t SeatTable::Known(uint32_t codePage) const
{
    const uint32_t known = KnownNameCodePage(codePage);
    return known != NAME_CODE_PAGE_UNKNOWN ? known : m_ownCodePage;
}

void SeatTable::SetOwnCodePage(uint32_t codePage)
{
    const uint32_t known = KnownNameCodePage(codePage);
    m_ownCodePage = known != NAME_CODE_PAGE_UNKNOWN ? known : NAME_CODE_PAGE_WESTERN;
}

void SeatTable::SetNameCodePage(int seat, uint32_t codePage)
{
    m_sentNames[seat] = StoredName{m_seats[seat]->name, Known(codePage)};
}

StoredName SeatTable::GetSeatName(int seat) const
{
    const CString& name = m_seats[seat]->name;
    const StoredName& sent = m_sentNames[seat];
    return StoredName{name, sent.bytes == name ? Known(sent.codePage) : m_ownCodePage};
}

CString SeatTable::ShowSeatName(int seat) const
{
    return ShowName(GetSeatName(seat), m_ownCodePage);
}

uint32_t SeatTable::GetPlayerNameCodePage(int32_t gameIndex, const CString& name) const
{
    for (int seat = 0; seat < SEAT_COUNT; ++seat)
    {
        const Player& record = *m_seats[seat];
        if (record.gameIndex == gameIndex && record.GetSeatType() != SeatFree &&
            record.name == name)
        {
            return GetSeatName(seat).codePage;
        }
    }
    return m_ownCodePage;
}

CString SeatTable::ShowPlayerName(int32_t gameIndex, const CString& name) const
{
    return ShowName(StoredName{name, GetPlayerNameCodePage(gameIndex, name)}, m_ownCodePage);
}

void SeatTable::SetHostSeatType(int seat, int32_t type)
{
    m_hostSeatTypes[seat] = type;
}

void SeatTable::ForgetHostSeatTypes()
{
    std::fill(std::begin(m_hostSeatTypes), std::end(m_hostSeatTypes), SeatFree);
}

int32_t SeatTable::GetShownSeatType(int seat) const
{
    const int32_t type = m_seats[seat]->GetSeatType();
    const int32_t host = m_hostSeatTypes[seat];
    return type == SeatRemoteHuman && IsAiPlayerType(host) ? host : type;
}

bool SeatTable::SameName(const StoredName& a, const StoredName& b) const
{
    // Every language's computer, whether or not one is in play: one may join at any time before
    // the game starts, and two seats it read alike would be one name there, in the lobby and in
    // every chat line.
    return std::any_of(
        std::begin(SHOWN_CODE_PAGES), std::end(SHOWN_CODE_PAGES),
        [&](uint32_t codePage)
        {
            const CString first = ShowName(StoredName{a.bytes, Known(a.codePage)}, codePage);
            const CString second = ShowName(StoredName{b.bytes, Known(b.codePage)}, codePage);
            return SameFolded(Trimmed(first), Trimmed(second));
        });
}

bool SeatTable::HoldsControl(const CString& text)
{
    const char* const begin = text;
    return std::any_of(begin, begin + text.GetLength(),
                       [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

SeatNameFault SeatTable::CheckName(int seat, const CString& name, uint32_t codePage) const
{
    const StoredName named{name, Known(codePage)};
    if (ShowsEmpty(named))
    {
        return SeatNameEmpty;
    }
    if (HoldsControl(name))
    {
        return SeatNameControl;
    }
    if (HoldsSeparator(name, named.codePage))
    {
        return SeatNameSeparator;
    }
    for (int other = 0; other < SEAT_COUNT; ++other)
    {
        if (other != seat && m_seats[other]->GetSeatType() != SeatFree &&
            SameName(GetSeatName(other), named))
        {
            return SeatNameTaken;
        }
    }
    return SeatNameFine;
}

StoredName SeatTable::FreeName(int seat, const StoredName& wanted, const CString& fallback) const
{
    // The seat's computer writes its chat lines in the code page of its name, so the fallback is
    // given as that computer shows it.
    const uint32_t codePage = Known(wanted.codePage);
    const StoredName standIn{ShowName(StoredName{fallback, m_ownCodePage}, codePage), codePage};
    StoredName base{Cleaned(StoredName{wanted.bytes, codePage}), codePage};
    if (ShowsEmpty(base))
    {
        base = StoredName{Cleaned(standIn), codePage};
    }
    base.bytes = base.bytes.Left(Player::MAX_NAME_LENGTH);
    StoredName name = base;
    // Each other seat bears one of the numbered names at most: one of the first numbers is free.
    for (int number = 2; number <= SEAT_COUNT + 1; ++number)
    {
        if (CheckName(seat, name.bytes, name.codePage) == SeatNameFine)
        {
            return name;
        }
        CString suffix;
        suffix.Format(" %d", number);
        // "Ana:" and " 2" would make a separator: the number joins the name as cleaned.
        name.bytes = Cleaned(StoredName{
            base.bytes.Left(Player::MAX_NAME_LENGTH - suffix.GetLength()) + suffix, base.codePage});
    }
    return CheckName(seat, name.bytes, name.codePage) == SeatNameFine ? name : standIn;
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
