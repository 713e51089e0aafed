#include "Plugins/DirectInput8/PDI81KeybDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PInput.h"
#include "support/DInputFixture.h"

namespace
{

using Lines = std::vector<std::string>;

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class PDI81KeybDeviceTest : public DInputFixture
{
protected:
    void SetUp() override
    {
        DInputFixture::SetUp();
        SetFocused(true);
        Start();
    }
};

TEST_F(PDI81KeybDeviceTest, EachChangeOfAFrameIsOneGeneratorCallInTheOrderKeysChanged)
{
    dinput8test::InjectKey(PInput::KEY_S, true, 1);
    dinput8test::InjectKey(PInput::KEY_A, true, 2);
    dinput8test::InjectKey(PInput::KEY_S, false, 3);
    EXPECT_EQ(Concat({KeyPressLines(PInput::KEY_S),
                      KeyPressLines(PInput::KEY_A),
                      {KeyLine("KeyReleased", 602, PInput::KEY_S)}}),
              Run())
        << "S before A although A has the lower code: one change per call";
    EXPECT_EQ(1, Keyboard().KeyDown(PInput::KEY_A));
    EXPECT_EQ(PInput::KEY_A, Keyboard().GetLastKey());
}

TEST_F(PDI81KeybDeviceTest, ModifiersApplyFromTheRecordThatPressedThem)
{
    dinput8test::InjectKey(static_cast<BYTE>(PInput::KEY_LSHIFT), true, 1);
    dinput8test::InjectKey(PInput::KEY_A, true, 2);
    dinput8test::InjectKey(static_cast<BYTE>(PInput::KEY_RALT), true, 3);
    EXPECT_EQ(Concat({KeyPressLines(PInput::KEY_LSHIFT, PMOD_SHIFT),
                      KeyPressLines(PInput::KEY_A, PMOD_SHIFT),
                      KeyPressLines(PInput::KEY_RALT, PMOD_SHIFT | PMOD_ALT)}),
              Run());
}

// A press record carries the character the window system reported it typed, and text typed
// without a key change is a record of its own: each makes its events in the place of its record,
// with its character.
TEST_F(PDI81KeybDeviceTest, EveryKeyEventCarriesTheCharacterOfItsRecord)
{
    struct Characters : PKeyListener
    {
        void KeyClicked(PKeyEvent* e) override { Add("clicked", *e); }
        void KeyPressed(PKeyEvent* e) override { Add("pressed", *e); }
        void KeyReleased(PKeyEvent* e) override { Add("released", *e); }
        void Add(const char* what, const PKeyEvent& e)
        {
            lines.push_back(std::string(what) + " " + std::to_string(e.GetKey()) + " U+" +
                            std::to_string(static_cast<uint32_t>(e.GetTypedChar())));
        }
        Lines lines;
    } characters;
    processor->AddKeyListener(&characters);
    dinput8test::InjectKey(PInput::KEY_A, true, 1, U'ф');
    dinput8test::InjectText(U'ü', 2);
    dinput8test::InjectKey(PInput::KEY_S, true, 3);
    dinput8test::InjectKey(PInput::KEY_A, false, 4);
    Run();
    EXPECT_EQ(characters.lines,
              (Lines{"pressed 30 U+1092", "clicked 30 U+1092", "pressed 0 U+252", "clicked 0 U+252",
                     "pressed 31 U+0", "clicked 31 U+0", "released 30 U+0"}));
    EXPECT_EQ(PInput::KEY_S, Keyboard().GetLastKey()) << "text is no key press";
    EXPECT_EQ(1, Keyboard().KeyDown(PInput::KEY_S));
}

TEST_F(PDI81KeybDeviceTest, APressRestartsTheRepeatClockAndAHeldKeyIsNoNewPress)
{
    Run(300.0f);
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    EXPECT_EQ(KeyPressLines(PInput::KEY_A), Run(10.0f));
    EXPECT_FLOAT_EQ(10.0f, input.GetRepeatClock()) << "reset at the press, then this frame";
    EXPECT_EQ(1, Keyboard().KeyPressed(PInput::KEY_A));
    EXPECT_TRUE(Run().empty()) << "a frame without records";
    EXPECT_EQ(0, Keyboard().KeyPressed(PInput::KEY_A));
    EXPECT_EQ(1, Keyboard().KeyDown(PInput::KEY_A));
    EXPECT_EQ(1, Keyboard().KeyDown(0x100 + PInput::KEY_A)) << "key codes are taken modulo 256";
}

TEST_F(PDI81KeybDeviceTest, LostRecordsDropTheWholeFrameAndTheDeviceIsAcquiredAgain)
{
    // One more change than the buffer holds.
    for (DWORD time = 0; time <= PDI81Device::BUFFER_RECORDS; ++time)
    {
        dinput8test::InjectKey(PInput::KEY_A, time % 2 == 0, time);
    }
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(0, Keyboard().KeyDown(PInput::KEY_A)) << "nothing of the frame was applied";
    EXPECT_EQ(PIKeybDevice::NO_KEY, Keyboard().GetLastKey());
    dinput8test::InjectKey(PInput::KEY_S, true, 100);
    EXPECT_EQ(KeyPressLines(PInput::KEY_S), Run());
}

TEST_F(PDI81KeybDeviceTest, FlushForgetsTheStatesButNotTheLastKey)
{
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    Run();
    Keyboard().Flush();
    EXPECT_EQ(0, Keyboard().KeyPressed(PInput::KEY_A));
    EXPECT_EQ(0, Keyboard().KeyDown(PInput::KEY_A));
    EXPECT_EQ(PInput::KEY_A, Keyboard().GetLastKey());
    dinput8test::InjectKey(PInput::KEY_A, false, 2);
    Run();
    EXPECT_EQ(0, Keyboard().KeyReleased(PInput::KEY_A)) << "up before and after: no release";
}

TEST_F(PDI81KeybDeviceTest, FocusLossStopsInputUntilTheWindowIsActiveAgain)
{
    SetFocused(false);
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    EXPECT_TRUE(Run().empty());
    EXPECT_TRUE(Run().empty());
    SetFocused(true);
    EXPECT_TRUE(Run().empty()) << "the frame that acquires the keyboard again";
    dinput8test::InjectKey(PInput::KEY_S, true, 2);
    EXPECT_EQ(KeyPressLines(PInput::KEY_S), Run());
}

TEST_F(PDI81KeybDeviceTest, ImmediateReadingMakesOneCallForTheWholeState)
{
    input.CreateKeybDevice(PID_NOWINKEY);
    dinput8test::InjectKey(PInput::KEY_S, true, 1, U's');
    dinput8test::InjectKey(PInput::KEY_A, true, 2);
    EXPECT_EQ(Concat({KeyPressLines(PInput::KEY_A), KeyPressLines(PInput::KEY_S)}), Run())
        << "both seen at once, in the order of their codes";
    EXPECT_EQ(PIKeybDevice::NO_KEY, Keyboard().GetLastKey());
    EXPECT_EQ(0u, static_cast<uint32_t>(Keyboard().GetTypedChar()))
        << "a whole state has no moment of change and no text";
    dinput8test::InjectKey(PInput::KEY_A, false, 3);
    EXPECT_EQ((Lines{KeyLine("KeyReleased", 602, PInput::KEY_A)}), Run());
}
TEST_F(PDI81KeybDeviceTest, ImmediateReadingIsAcquiredAgainWhenTheFocusComesBack)
{
    input.CreateKeybDevice(0);
    SetFocused(false);
    EXPECT_TRUE(Run().empty());
    EXPECT_TRUE(Run().empty());
    SetFocused(true);
    Run();
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    EXPECT_EQ(KeyPressLines(PInput::KEY_A), Run());
}
} // namespace
