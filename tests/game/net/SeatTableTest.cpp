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

TEST_F(SeatNames, ANameIsRefusedForTheFaultItHas)
{
    struct Case
    {
        const char* name;
        SeatNameFault fault;
    };
    const Case cases[] = {
        {"Cid", SeatNameFine},
        {"Wendel 2", SeatNameFine},
        {"Bea:", SeatNameFine}, // a colon alone separates nothing
        {"Bea :x", SeatNameFine},
        {"Ghost", SeatNameFine},       // a free seat bears no name
        {"Wendel", SeatNameTaken},     // the host's
        {"wENDEL", SeatNameTaken},     // in other letter case
        {"  Wendel ", SeatNameTaken},  // with surrounding spaces
        {"Wendel\xA0", SeatNameTaken}, // with a no-break space
        {"\xE4rger", SeatNameTaken},   // the computer's, its umlaut in lower case
        {"Wendel: type here", SeatNameSeparator},
        {"Ana: ", SeatNameSeparator},
        {"Bea\nWendel", SeatNameControl}, // a line break
        {"Tab\tTab", SeatNameControl},
        {"Del\x7F", SeatNameControl},
        {"", SeatNameEmpty},
        {"   ", SeatNameEmpty},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(seats.CheckName(3, c.name), c.fault) << '"' << c.name << '"';
    }
    // A seat's own name, in whatever case, is no other seat's.
    EXPECT_EQ(seats.CheckName(2, "BEA"), SeatNameFine);
    EXPECT_EQ(seats.CheckName(2, "Wendel"), SeatNameTaken);
}

TEST_F(SeatNames, AJoiningSeatGetsTheClosestFreeName)
{
    struct Case
    {
        const char* wanted;
        const char* given;
    };
    const Case cases[] = {
        {"Cid", "Cid"},
        {" Cid ", "Cid"},
        {"wendel", "wendel 2"},
        {"Bea: hi", "Bea:hi"},
        {"Bea:  : hi", "Bea::hi"},
        {"Bea\nWendel: type here", "Bea Wendel:type here"},
        {"", "Player 4"},
        {"\r\n", "Player 4"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(seats.FreeName(3, c.wanted, "Player 4"), c.given) << '"' << c.wanted << '"';
    }
    // The numbered name may be taken too; a number after a colon makes no separator.
    seats.SetUpSeat(4, SeatRemoteHuman, "Wendel 2");
    EXPECT_STREQ(seats.FreeName(3, "WENDEL", "Player 4"), "WENDEL 3");
    seats.SetUpSeat(4, SeatRemoteHuman, "Cid:");
    EXPECT_STREQ(seats.FreeName(3, "cid:", "Player 4"), "cid:2");
    // The longest name the readers take stays within it with its number.
    const std::string longest(Player::MAX_NAME_LENGTH, 'x');
    seats.SetUpSeat(4, SeatRemoteHuman, longest.c_str());
    const CString given = seats.FreeName(3, longest.c_str(), "Player 4");
    EXPECT_EQ(given.GetLength(), Player::MAX_NAME_LENGTH);
    EXPECT_EQ(std::string(given).substr(given.GetLength() - 2), " 2");
}
} // namespace
