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

// Each key event as its kind, key code and typed character ("pressed 30 U+1092").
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
};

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
    Characters characters;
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

// One frame of a loaded machine can outlast more typing than the buffer holds. Its records are
// lost as a whole, but the keys must end as the keyboard holds them: a key released among them
// that stayed down would be typed again and again by the key repeat.
TEST_F(PDI81KeybDeviceTest, AfterLostRecordsTheKeysAreAsTheKeyboardHoldsThemWithoutText)
{
    Characters characters;
    processor->AddKeyListener(&characters);
    dinput8test::InjectKey(PInput::KEY_S, true, 1, U's');
    dinput8test::InjectKey(PInput::KEY_A, true, 2, U'a');
    Run();
    characters.lines.clear();
    // Twenty keys from '1' on (none of A, S, Z, C) typed over and over, a press and a release
    // for each place in the buffer, then Z held and let go, then C held: more than it holds.
    constexpr BYTE FIRST_TYPED = 0x02;
    constexpr DWORD TYPED_KEYS = 20;
    constexpr DWORD STROKES = PDI81Device::BUFFER_RECORDS / 2;
    dinput8test::InjectKey(PInput::KEY_A, false, 3);
    for (DWORD i = 0; i < STROKES; ++i)
    {
        const BYTE key = static_cast<BYTE>(FIRST_TYPED + i % TYPED_KEYS);
        dinput8test::InjectKey(key, true, 10 + 2 * i, U'a' + i % TYPED_KEYS);
        dinput8test::InjectKey(key, false, 11 + 2 * i);
    }
    constexpr DWORD LATER = 10 + 2 * STROKES;
    dinput8test::InjectKey(PInput::KEY_Z, true, LATER, U'z');
    dinput8test::InjectKey(PInput::KEY_Z, false, LATER + 30);
    dinput8test::InjectKey(PInput::KEY_C, true, LATER + 35, U'c');
    EXPECT_EQ(Concat({{KeyLine("KeyReleased", 602, PInput::KEY_A)}, KeyPressLines(PInput::KEY_C)}),
              Run(PInput::REPEAT_DELAY))
        << "one call for the whole state, in the order of the key codes";
    EXPECT_EQ(characters.lines, (Lines{"released 30 U+0", "pressed 46 U+0", "clicked 46 U+0"}))
        << "no text from the lost records";
    EXPECT_TRUE(Run(PInput::REPEAT_DELAY).empty()) << "the released key repeats no more";
    EXPECT_TRUE(Run(PInput::REPEAT_DELAY).empty());
    struct Held
    {
        uint32_t key;
        int down;
    };
    const Held held[] = {{PInput::KEY_S, 1}, {PInput::KEY_A, 0}, {PInput::KEY_Z, 0},
                         {PInput::KEY_C, 1}, {FIRST_TYPED, 0},   {FIRST_TYPED + 19, 0}};
    for (const Held& h : held)
    {
        EXPECT_EQ(h.down, Keyboard().KeyDown(h.key)) << h.key;
    }
    EXPECT_EQ(PInput::KEY_A, Keyboard().GetLastKey()) << "no press was read";
    EXPECT_EQ(0u, static_cast<uint32_t>(Keyboard().GetTypedChar()));
    dinput8test::InjectKey(PInput::KEY_B, true, 200);
    EXPECT_EQ(KeyPressLines(PInput::KEY_B), Run()) << "the device was acquired again";
}

// While the window is not active the keyboard cannot be read: its records are lost but there is
// no state to take either, and the keys stay as they were.
TEST_F(PDI81KeybDeviceTest, AKeyboardThatCannotBeReadChangesNoKey)
{
    dinput8test::InjectKey(PInput::KEY_A, true, 1);
    Run();
    SetFocused(false);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(1, Keyboard().KeyDown(PInput::KEY_A));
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
