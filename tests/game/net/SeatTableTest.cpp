#include "game/net/SeatTable.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rules/GameModel.h"
#include "mfc/MfcString.h"

namespace
{
// The host "Wendel", a computer "\xC4rger" (a capital umlaut in the western code page), a peer
// "Bea" at seat 2, and seat 4 free with the name it had before it was freed.
class SeatNames : public testing::Test
{
protected:
    void SetUp() override
    {
        seats.SetUpSeat(0, SeatLocalHuman, "Wendel");
        seats.SetUpSeat(1, SeatAiAmateur, "\xC4rger");
        seats.SetUpSeat(2, SeatRemoteHuman, "Bea");
        seats.SetUpSeat(3, SeatFree, "");
        seats.SetUpSeat(4, SeatFree, "Ghost");
    }

    SeatTable seats;
};

constexpr uint32_t WESTERN = NAME_CODE_PAGE_WESTERN;
constexpr uint32_t CYRILLIC = NAME_CODE_PAGE_CYRILLIC;

// This computer is a western one; a name in the Cyrillic code page came from a Russian computer.
// Every case's fault is the one a computer of either language would see.
TEST_F(SeatNames, ANameIsRefusedForTheFaultItHas)
{
    struct Case
    {
        const char* name;
        uint32_t codePage;
        SeatNameFault fault;
    };
    const Case cases[] = {
        {"Cid", WESTERN, SeatNameFine},
        {"Wendel 2", WESTERN, SeatNameFine},
        {"Bea:", WESTERN, SeatNameFine}, // a colon alone separates nothing
        {"Bea :x", WESTERN, SeatNameFine},
        {"Bea:\xFAx", CYRILLIC, SeatNameFine},     // "Bea:ъx" reads "Bea:x" in Latin letters
        {"Ghost", WESTERN, SeatNameFine},          // a free seat bears no name
        {"Wendel", WESTERN, SeatNameTaken},        // the host's
        {"wENDEL", WESTERN, SeatNameTaken},        // in other letter case
        {"  Wendel ", WESTERN, SeatNameTaken},     // with surrounding spaces
        {"Wendel\xA0", WESTERN, SeatNameTaken},    // with a no-break space
        {"\xE4rger", WESTERN, SeatNameTaken},      // the computer's, its umlaut in lower case
        {"\xC1\xE5\xE0", CYRILLIC, SeatNameTaken}, // "Беа" reads "Bea" here
        {"aerger", CYRILLIC, SeatNameTaken},       // "Ärger" reads "Aerger" in Russian
        {"Aerger", WESTERN, SeatNameTaken},        // so, whether or not a Russian plays yet
        {"Wendel: type here", WESTERN, SeatNameSeparator},
        {"Ana: ", WESTERN, SeatNameSeparator},
        {"Wendel:\xA0type here", WESTERN, SeatNameSeparator}, // the no-break space
        {"Wendel:\xA0type here", CYRILLIC, SeatNameSeparator},
        {"Wendel:\xFA type here", CYRILLIC, SeatNameSeparator},    // a silent hard sign between
        {"Wendel:\xDC\xA0type here", CYRILLIC, SeatNameSeparator}, // a silent soft sign
        {"Bea\nWendel", WESTERN, SeatNameControl},                 // a line break
        {"Tab\tTab", WESTERN, SeatNameControl},
        {"Del\x7F", WESTERN, SeatNameControl},
        {"", WESTERN, SeatNameEmpty},
        {"   ", WESTERN, SeatNameEmpty},
        {"\xA0", CYRILLIC, SeatNameEmpty},
        {"\xFA \xFC", CYRILLIC, SeatNameEmpty}, // "ъ ь" reads as nothing in Latin letters
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seats.CheckName(3, c.name, c.codePage), c.fault);
    }
    // A seat's own name, in whatever case, is no other seat's.
    EXPECT_EQ(seats.CheckName(2, "BEA"), SeatNameFine);
    EXPECT_EQ(seats.CheckName(2, "Wendel"), SeatNameTaken);
}

// A seat a Russian peer's name once held and this computer's name now holds: the name is in this
// computer's code page, as it shows here and as the seat message tells a Russian computer.
TEST_F(SeatNames, ANameGivenHereIsInThisComputersCodePageWhateverNameTheSeatHadBefore)
{
    seats.SetUpSeat(1, SeatRemoteHuman, "\xC8\xE3\xF0\xEE\xEA"); // "Игрок"
    seats.SetNameCodePage(1, CYRILLIC);
    seats.SetUpSeat(1, SeatAiAmateur, "\xC4rger");
    EXPECT_EQ(seats.GetSeatName(1).codePage, WESTERN);
    EXPECT_STREQ(seats.ShowSeatName(1), "\xC4rger");
    EXPECT_STREQ(ShowName(seats.GetSeatName(1), CYRILLIC), "Aerger");
}

// A name with no space between its colon and its text is no chat separator on any computer.
TEST_F(SeatNames, AJoiningSeatGetsTheClosestFreeName)
{
    struct Case
    {
        const char* wanted;
        uint32_t codePage;
        const char* given;
        uint32_t givenCodePage;
    };
    const Case cases[] = {
        {"Cid", WESTERN, "Cid", WESTERN},
        {" Cid ", WESTERN, "Cid", WESTERN},
        {"wendel", WESTERN, "wendel 2", WESTERN},
        {"Bea: hi", WESTERN, "Bea:hi", WESTERN},
        {"Bea:  : hi", WESTERN, "Bea::hi", WESTERN},
        {"Bea:\xA0hi", WESTERN, "Bea:hi", WESTERN},
        {"Bea:\xFA\xA0\xFChi", CYRILLIC, "Bea:hi", CYRILLIC},
        {"\xC8\xE3\xF0\xEE\xEA", CYRILLIC, "\xC8\xE3\xF0\xEE\xEA", CYRILLIC},
        {"\xC1\xE5\xE0", CYRILLIC, "\xC1\xE5\xE0 2", CYRILLIC},
        {"Bea\nWendel: type here", WESTERN, "Bea Wendel:type here", WESTERN},
        {"", WESTERN, "Player 4", WESTERN},
        {"\r\n", WESTERN, "Player 4", WESTERN},
        {"\xFA", CYRILLIC, "Player 4", CYRILLIC}, // the fallback, in the wanted name's code page
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wanted);
        const StoredName given = seats.FreeName(3, StoredName{c.wanted, c.codePage}, "Player 4");
        EXPECT_STREQ(given.bytes, c.given);
        EXPECT_EQ(given.codePage, c.givenCodePage);
    }
    // A fallback the wanted name's code page lacks letters for is spelt in letters it has.
    SeatTable russian;
    russian.SetOwnCodePage(CYRILLIC);
    const StoredName standIn =
        russian.FreeName(1, StoredName{"", WESTERN}, "\xC8\xE3\xF0\xEE\xEA 2");
    EXPECT_STREQ(standIn.bytes, "Igrok 2");
    EXPECT_EQ(standIn.codePage, WESTERN);
    // A name of no known code page, as an earlier version sends it, is in this computer's.
    const StoredName unknown = russian.FreeName(1, StoredName{""}, "\xC8\xE3\xF0\xEE\xEA 2");
    EXPECT_STREQ(unknown.bytes, "\xC8\xE3\xF0\xEE\xEA 2");
    EXPECT_EQ(unknown.codePage, CYRILLIC);
    // A fallback is cleaned as a wanted name is: it may be a name the player stored.
    EXPECT_STREQ(seats.FreeName(3, StoredName{"", WESTERN}, "Cid: hi").bytes, "Cid:hi");
    // The numbered name may be taken too; a number after a colon makes no separator.
    seats.SetUpSeat(4, SeatRemoteHuman, "Wendel 2");
    EXPECT_STREQ(seats.FreeName(3, StoredName{"WENDEL"}, "Player 4").bytes, "WENDEL 3");
    seats.SetUpSeat(4, SeatRemoteHuman, "Cid:");
    EXPECT_STREQ(seats.FreeName(3, StoredName{"cid:"}, "Player 4").bytes, "cid:2");
    // The longest name the readers take stays within it with its number.
    const std::string longest(Player::MAX_NAME_LENGTH, 'x');
    seats.SetUpSeat(4, SeatRemoteHuman, longest.c_str());
    const CString given = seats.FreeName(3, StoredName{longest.c_str()}, "Player 4").bytes;
    EXPECT_EQ(given.GetLength(), Player::MAX_NAME_LENGTH);
    EXPECT_EQ(std::string(given).substr(given.GetLength() - 2), " 2");
}

// A computer of either language may join until the game starts, so two names that one of them
// reads alike are one name, whoever is in play: a table of one language with no computer of the
// other, then the names of the two languages side by side.
TEST(SeatNameLanguages, NamesThatEitherLanguageReadsAlikeAreOneWhoeverIsInPlay)
{
    struct Case
    {
        const char* what;
        uint32_t table; // this computer's code page, and the seated name's
        const char* seated;
        const char* asked;
        uint32_t askedCodePage;
        SeatNameFault fault;
    };
    const Case cases[] = {
        {"Dólores is Dolores in Cyrillic letters", WESTERN, "Dolores", "D\xF3lores", WESTERN,
         SeatNameTaken},
        {"Ìsle is Isle in Cyrillic letters", WESTERN, "IsleA", "\xCCsleA", WESTERN, SeatNameTaken},
        {"Strauß is Strauss in Cyrillic letters", WESTERN, "Strauss", "Strau\xDF", WESTERN,
         SeatNameTaken},
        {"Delores is another name", WESTERN, "Dolores", "Delores", WESTERN, SeatNameFine},
        {"Ирьина is Irina in Latin letters", CYRILLIC, "\xC8\xF0\xE8\xED\xE0",
         "\xC8\xF0\xFC\xE8\xED\xE0", CYRILLIC, SeatNameTaken},
        {"ИсльеA is IsleA in Latin letters", CYRILLIC,
         "\xC8\xF1\xEB\xE5"
         "A",
         "\xC8\xF1\xEB\xFC\xE5"
         "A",
         CYRILLIC, SeatNameTaken},
        {"Ирена is another name", CYRILLIC, "\xC8\xF0\xE8\xED\xE0", "\xC8\xF0\xE5\xED\xE0",
         CYRILLIC, SeatNameFine},
        {"Írina reads Irina on a Russian computer, Ирина Irina on a western one", WESTERN,
         "\xCDrina", "\xC8\xF0\xE8\xED\xE0", CYRILLIC, SeatNameFine},
        {"Irina is Ирина on a western computer", WESTERN, "Irina", "\xC8\xF0\xE8\xED\xE0", CYRILLIC,
         SeatNameTaken},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SeatTable seats;
        seats.SetOwnCodePage(c.table);
        seats.SetUpSeat(0, SeatLocalHuman, c.seated);
        EXPECT_EQ(seats.CheckName(1, c.asked, c.askedCodePage), c.fault);
    }
    // A name of no known code page is in this computer's: on a Russian one, Ирина, which reads
    // Irina on a western computer.
    SeatTable russian;
    russian.SetOwnCodePage(CYRILLIC);
    EXPECT_TRUE(russian.SameName(StoredName{"\xC8\xF0\xE8\xED\xE0", NAME_CODE_PAGE_UNKNOWN},
                                 StoredName{"Irina", WESTERN}));
}

// Letter case aside, at both ends of the block where both code pages keep their capitals 0x20
// below their small letters; the bytes just outside it are no case pair. Every seat is Russian, and
// the pairs that differ differ in Latin letters too.
TEST(SeatNameCase, TheLetterBlocksFoldAtBothEnds)
{
    struct Case
    {
        const char* what;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"А and а, the first capital", "\xC0", "\xE0", true},
        {"Я and я, the last capital", "\xDF", "\xFF", true},
        {"Anna in both cases", "\xC0\xED\xED\xE0", "\xE0\xED\xED\xE0", true},
        {"Я and А are other letters", "\xDF", "\xC0", false},
        {"ї before the block is no А", "\xBF", "\xDF", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SeatTable seats;
        seats.SetOwnCodePage(CYRILLIC);
        seats.SetUpSeat(0, SeatLocalHuman, c.a);
        EXPECT_EQ(seats.SameName(seats.GetSeatName(0), StoredName{c.b, CYRILLIC}), c.same);
        EXPECT_EQ(seats.CheckName(1, c.b, CYRILLIC), c.same ? SeatNameTaken : SeatNameFine);
    }
}
} // namespace

namespace
{
// Every field a seat carries, one seat a line: kind, kind shown, name and its code page, network
// id and game index, and which seat the game index and the network id find.
std::string TableText(SeatTable& seats)
{
    std::string text;
    for (int seat = 0; seat < SeatTable::SEAT_COUNT; ++seat)
    {
        const Player& record = seats[seat];
        const Player* const byIndex = seats.FindSeatByPlayerIndex(seat);
        const Player* const byId = seats.FindSeatByNetworkId(static_cast<uint32_t>(seat + 1));
        text += std::to_string(record.GetSeatType()) + " shown " +
                std::to_string(seats.GetShownSeatType(seat)) + " '" +
                static_cast<const char*>(record.name) + "' page " +
                std::to_string(seats.GetSeatName(seat).codePage) + " id " +
                std::to_string(record.seatId) + " index " + std::to_string(record.gameIndex) +
                " index finds " + (byIndex != nullptr ? std::string(byIndex->name) : "-") +
                " id finds " + (byId != nullptr ? std::string(byId->name) : "-") + "\n";
    }
    return text + "free " + std::to_string(seats.CountFreeSeats());
}

// A new table holds five free seats that no player and no game index finds; a copy of a table in
// use takes every field of every seat.
TEST(SeatTables, ANewTableIsFreeThroughoutAndACopyTakesEverySeatWhole)
{
    SeatTable fresh;
    EXPECT_EQ(TableText(fresh), "-1 shown -1 '' page 1252 id 0 index -1 index finds - id finds -\n"
                                "-1 shown -1 '' page 1252 id 0 index -1 index finds - id finds -\n"
                                "-1 shown -1 '' page 1252 id 0 index -1 index finds - id finds -\n"
                                "-1 shown -1 '' page 1252 id 0 index -1 index finds - id finds -\n"
                                "-1 shown -1 '' page 1252 id 0 index -1 index finds - id finds -\n"
                                "free 5");

    SeatTable used;
    used.SetUpSeat(0, SeatLocalHuman, "Wendel");
    used.SetUpSeat(1, SeatAiAmateur, "Rolf");
    used.SetUpSeat(2, SeatRemoteHuman, "\xC1\xED\xE0");
    used.SetNameCodePage(2, CYRILLIC);
    used.SetHostSeatType(2, SeatAiBeginner);
    used.SetUpSeat(4, SeatFree, "Ghost");
    used[0].gameIndex = 1;
    used[1].gameIndex = 0;
    used[2].seatId = 4;
    const std::string expected = "0 shown 0 'Wendel' page 1252 id 1 index 1 index finds Rolf id "
                                 "finds Wendel\n"
                                 "2 shown 2 'Rolf' page 1252 id 2 index 0 index finds Wendel id "
                                 "finds Rolf\n"
                                 "4 shown 1 '\xC1\xED\xE0' page 1251 id 4 index -1 index finds - "
                                 "id finds -\n"
                                 "-1 shown -1 '' page 1252 id 0 index -1 index finds - id finds "
                                 "\xC1\xED\xE0\n"
                                 "-1 shown -1 'Ghost' page 1252 id 5 index -1 index finds - id "
                                 "finds Ghost\n"
                                 "free 2";
    EXPECT_EQ(TableText(used), expected);
    fresh.CopyFrom(used);
    EXPECT_EQ(TableText(fresh), expected);
}
} // namespace
