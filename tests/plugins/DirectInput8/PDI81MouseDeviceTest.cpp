#include "Plugins/DirectInput8/PDI81MouseDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DInputFixture.h"

namespace
{
using Lines = std::vector<std::string>;

void Button(DWORD button, bool down, DWORD time)
{
    dinput8test::InjectMouse(DIMOFS_BUTTON0 + button, down ? DI_KEY_DOWN : 0, time);
}

void Axis(DWORD offset, int32_t motion)
{
    dinput8test::InjectMouse(offset, static_cast<DWORD>(motion), 0);
}

class PDI81MouseDeviceTest : public DInputFixture
{
protected:
    void SetUp() override
    {
        DInputFixture::SetUp();
        SetFocused(true);
        win32test::SetCursorPos(100, 50);
        Start();
    }
};

TEST_F(PDI81MouseDeviceTest, CursorIsInVirtualScreenUnitsOfTheRenderSystemsScale)
{
    struct Case
    {
        uint32_t width;
        uint32_t height;
        int cursorX;
        int cursorY;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {2048, 1152, 2047, 1151, 1023, 767},
        {1024, 768, 300, 200, 300, 200},
        {512, 384, 511, 383, 1022, 766},
    };
    for (const Case& c : cases)
    {
        rs->UseDisplay(c.width, c.height);
        win32test::SetCursorPos(c.cursorX, c.cursorY);
        Axis(DIMOFS_X, 1);
        Run();
        EXPECT_EQ(c.x, Mouse().GetX()) << c.width;
        EXPECT_EQ(c.y, Mouse().GetY()) << c.height;
    }
}

TEST_F(PDI81MouseDeviceTest, PressAndReleaseInOneFrameAreTwoCallsTimedByTheirRecords)
{
    Button(0, true, 1000);
    Button(0, false, 1080);
    EXPECT_EQ(
        (Lines{MouseLine("MousePressed", 501, 100, 50), MouseLine("MouseReleased", 502, 100, 50)}),
        Run());
    EXPECT_EQ(80u, Mouse().GetLastClickDelta());
}

// A slow frame reads several clicks at once: each must land where the pointer was when its
// button changed, not where the frame's last record left it.
TEST_F(PDI81MouseDeviceTest, EachRecordOfAFrameIsAtThePointerItHappenedAt)
{
    Button(1, true, 1000);
    Button(1, false, 1010);
    win32test::SetCursorPos(300, 200);
    Axis(DIMOFS_X, 200);
    Button(1, true, 1020);
    win32test::SetCursorPos(310, 190);
    Button(1, false, 1030);
    EXPECT_EQ(
        (Lines{MouseLine("MousePressed", 501, 100, 50, 1),
               MouseLine("MouseReleased", 502, 100, 50, 1), MouseLine("MouseMoved", 503, 300, 200),
               MouseLine("MousePressed", 501, 300, 200, 1),
               MouseLine("MouseReleased", 502, 310, 190, 1)}),
        Run());
    EXPECT_EQ(310, Mouse().GetX()) << "the pointer stays where the last record was";
}

// A press and a release each count for the frame that read them; the button stays down between.
TEST_F(PDI81MouseDeviceTest, PressAndReleaseLastOneFrameAndTheButtonStaysDownBetween)
{
    const struct
    {
        int change; // 1 press, -1 release, 0 none
        int pressed;
        int down;
        int released;
    } frames[] = {
        {1, 1, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {-1, 0, 0, 1}, {0, 0, 0, 0},
    };
    DWORD time = 1000;
    for (const auto& frame : frames)
    {
        if (frame.change != 0)
        {
            Button(1, frame.change > 0, time += 500);
        }
        Run();
        EXPECT_EQ(frame.pressed, Mouse().ButtonPressed(1)) << frame.change;
        EXPECT_EQ(frame.down, Mouse().ButtonDown(1)) << frame.change;
        EXPECT_EQ(frame.released, Mouse().ButtonReleased(1)) << frame.change;
    }
}

TEST_F(PDI81MouseDeviceTest, QuickSecondPressIsADoubleClickAndAThirdASinglePress)
{
    Button(0, true, 1000);
    Button(0, false, 1050);
    Run();
    Button(0, true, 1100);
    Button(0, false, 1150);
    EXPECT_EQ((Lines{MouseLine("MouseDoubleClicked", 507, 100, 50)}), Run())
        << "the release that ends a double click makes no event";
    Button(0, true, 1200);
    EXPECT_EQ((Lines{MouseLine("MousePressed", 501, 100, 50)}), Run());
    Button(0, false, 1250);
    Run();
    Button(0, true, 1600);
    EXPECT_EQ((Lines{MouseLine("MousePressed", 501, 100, 50)}), Run()) << "after a long pause";
}

TEST_F(PDI81MouseDeviceTest, MotionRecordsAreMovesAndDragsOfTheHeldButtons)
{
    Button(0, true, 10);
    Button(2, true, 20);
    Run();
    win32test::SetCursorPos(104, 47);
    Axis(DIMOFS_X, 4);
    Axis(DIMOFS_Y, -3);
    const Lines drag = {MouseLine("MouseMoved", 503, 104, 47),
                        MouseLine("MouseDragged", 506, 104, 47, 0),
                        MouseLine("MouseDragged", 506, 104, 47, 2)};
    Lines expected = drag;
    expected.insert(expected.end(), drag.begin(), drag.end());
    EXPECT_EQ(expected, Run()) << "x and y are two records";
    EXPECT_EQ(0, Mouse().GetDX()) << "the last record moved y only";
    EXPECT_EQ(-3, Mouse().GetDY());
}

TEST_F(PDI81MouseDeviceTest, WheelRecordsAddUpAndTheirMotionLastsOneCall)
{
    Axis(DIMOFS_Z, 120);
    Axis(DIMOFS_X, 2);
    Axis(DIMOFS_Z, -240);
    Run();
    EXPECT_EQ((Lines{"120/120", "120/0", "-120/-240"}), wheels.lines);
    EXPECT_EQ(-120, Mouse().GetWheel());
    EXPECT_EQ(-240, Mouse().GetDZ());
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(0, Mouse().GetDZ()) << "a frame without records has no motion";
}

// Wheel steps of every size and direction move the wheel only: no button changes, whatever bits
// the motion has.
TEST_F(PDI81MouseDeviceTest, TheWheelPressesNoButton)
{
    const int32_t motions[] = {120, 240, -120, -240, 360, -360};
    int32_t wheel = 0;
    for (const int32_t motion : motions)
    {
        Axis(DIMOFS_Z, motion);
        wheel += motion;
        for (const std::string& line : Run())
        {
            EXPECT_EQ(0u, line.find("MouseMoved")) << motion << ": " << line;
        }
        for (DWORD button = 0; button < 4; ++button)
        {
            EXPECT_EQ(0, Mouse().ButtonDown(button)) << motion << ", button " << button;
        }
        EXPECT_EQ(wheel, Mouse().GetWheel()) << motion;
    }
}

TEST_F(PDI81MouseDeviceTest, SetPosGivesWayToTheRealCursorButTheWheelGoesOnFromIt)
{
    Mouse().SetPos(10.0f, 20.0f, 360.0f);
    EXPECT_EQ(10, Mouse().GetX());
    EXPECT_EQ(360, Mouse().GetWheel());
    Axis(DIMOFS_Z, 120);
    Run();
    EXPECT_EQ(100, Mouse().GetX());
    EXPECT_EQ(50, Mouse().GetY());
    EXPECT_EQ(480, Mouse().GetWheel());
}

// A drag of a loaded frame can hold more records than the buffer: they are lost as a whole, but
// the buttons must end as the mouse holds them, or the drag would never end.
TEST_F(PDI81MouseDeviceTest, AfterLostRecordsTheButtonsAreAsTheMouseHoldsThem)
{
    Button(0, true, 1000);
    Axis(DIMOFS_X, 5);
    Run();
    // A move of the drag for each place in the buffer, its end, a click of button 2 and button 1
    // held: more than the buffer holds.
    const auto drag = []
    {
        for (DWORD i = 0; i < PDI81Device::BUFFER_RECORDS; ++i)
        {
            Axis(DIMOFS_X, 1);
        }
    };
    drag();
    Button(0, false, 1100);
    Button(2, true, 1110);
    Button(2, false, 1120);
    Button(1, true, 1130);
    EXPECT_EQ((Lines{MouseLine("MouseReleased", 502, 100, 50),
                     MouseLine("MousePressed", 501, 100, 50, 1)}),
              Run())
        << "one call for the buttons, without the lost motion, where the cursor was";
    EXPECT_EQ(0, Mouse().GetDX());
    EXPECT_EQ(0, Mouse().ButtonDown(0));
    EXPECT_EQ(1, Mouse().ButtonDown(1));
    EXPECT_EQ(0, Mouse().ButtonDown(2)) << "pressed and released among the lost records";
    Axis(DIMOFS_X, 2);
    EXPECT_EQ(
        (Lines{MouseLine("MouseMoved", 503, 100, 50), MouseLine("MouseDragged", 506, 100, 50, 1)}),
        Run())
        << "the device was acquired again and drags with button 1 only";
    Button(2, true, 1200);
    Run();
    drag();
    Button(1, false, 1300);
    EXPECT_EQ((Lines{MouseLine("MouseReleased", 502, 100, 50, 1)}), Run())
        << "button 2 was pressed by the last record read: no second press";
}

// A press taken from the state after lost records has no time: it cannot finish a double click,
// however soon after a click it is read.
TEST_F(PDI81MouseDeviceTest, APressTakenAfterLostRecordsIsASinglePress)
{
    Button(0, true, 1000);
    Button(0, false, 1050);
    Run();
    // The buffer filled by moves: the press is lost with them.
    for (DWORD i = 0; i < PDI81Device::BUFFER_RECORDS; ++i)
    {
        Axis(DIMOFS_Y, 1);
    }
    Button(0, true, 1100);
    EXPECT_EQ((Lines{MouseLine("MousePressed", 501, 100, 50)}), Run());
    EXPECT_EQ(1, Mouse().ButtonDown(0));
}

// While the window is not active the mouse cannot be read: no state to take, the buttons stay.
TEST_F(PDI81MouseDeviceTest, AMouseThatCannotBeReadChangesNoButton)
{
    Button(0, true, 1000);
    Run();
    SetFocused(false);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(1, Mouse().ButtonDown(0));
}

TEST_F(PDI81MouseDeviceTest, OnlyButtonsZeroToThreeAreKept)
{
    Button(3, true, 1);
    Button(4, true, 2);
    Button(7, true, 3);
    Run();
    EXPECT_EQ(1, Mouse().ButtonDown(3));
    EXPECT_EQ(0, Mouse().ButtonDown(4));
    EXPECT_EQ(0, Mouse().ButtonDown(7));
    EXPECT_EQ(0, Mouse().ButtonPressed(0xFFFFFFFF));
    Mouse().Flush();
    EXPECT_EQ(0, Mouse().ButtonDown(3));
}

TEST_F(PDI81MouseDeviceTest, ImmediateReadingTakesTheStateAndMakesNoEvents)
{
    input.CreateMouseDevice(PID_NOWINKEY);
    Button(1, true, 1);
    Axis(DIMOFS_X, 5);
    Axis(DIMOFS_X, 6);
    Axis(DIMOFS_Z, 120);
    win32test::SetCursorPos(30, 40);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(1, Mouse().ButtonPressed(1));
    EXPECT_EQ(11, Mouse().GetDX());
    EXPECT_EQ(120, Mouse().GetDZ());
    EXPECT_EQ(120, Mouse().GetWheel());
    EXPECT_EQ(30, Mouse().GetX());
    Run();
    EXPECT_EQ(0, Mouse().GetDX());
    EXPECT_EQ(1, Mouse().ButtonDown(1));
    EXPECT_EQ(0, Mouse().ButtonPressed(1));
}

TEST_F(PDI81MouseDeviceTest, WithoutAnActiveWindowTheCursorStaysWhereItWas)
{
    input.CreateMouseDevice(0);
    Run();
    ASSERT_EQ(100, Mouse().GetX());
    SetFocused(false);
    win32test::SetCursorPos(300, 300);
    Run();
    EXPECT_EQ(100, Mouse().GetX()) << "no client area to measure from";
    EXPECT_EQ(50, Mouse().GetY());
}
} // namespace
