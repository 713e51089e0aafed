/*
 * Checks the Win32 keyboard calls: scan codes to virtual keys, keys to characters, and the table
 * of key states. ToAsciiEx works from a state table handed to it, while SetKeyboardState and
 * GetKeyboardState share one that lasts between calls. That table follows SDL's modifiers while
 * video runs, until a state set by hand takes over, and win32test::ResetKeyboard ends that.
 */
#include "win32/Win32Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
class Win32KeyboardTest : public testing::Test
{
protected:
    // A state set by hand outlives the test that set it, so without this reset its keys would
    // still be down in the next one.
    void TearDown() override { win32test::ResetKeyboard(); }
};

// The character ToAsciiEx gives for the key with only the listed keys down, or -1 for none.
int Translate(UINT virtualKey, std::initializer_list<UINT> held, bool capsLock = false)
{
    BYTE state[KEYBOARD_STATE_SIZE] = {};
    for (const UINT key : held)
    {
        state[key] = KEY_DOWN;
    }
    // Caps Lock counts by its toggled bit, not by being held down. This line comes after the loop
    // and so overwrites a VK_CAPITAL in the held list.
    state[VK_CAPITAL] = capsLock ? KEY_TOGGLED : 0;
    // A marker no tested key produces, so that a write to the buffer can be noticed when the
    // result is 0.
    WORD buffer = 0xFFFF;
    const int result = ToAsciiEx(virtualKey, 0, state, &buffer, 0, GetKeyboardLayout(0));
    if (result == 0)
    {
        EXPECT_EQ(0xFFFF, buffer) << "no character must leave the buffer alone";
        return -1;
    }
    EXPECT_EQ(1, result);
    return buffer;
}
} // namespace

TEST_F(Win32KeyboardTest, ScanCodesMapToVirtualKeys)
{
    struct Case
    {
        UINT scan;
        UINT mapType;
        UINT expected;
    };
    // The last rows are refusals. 0x9C and 0xC8 are 0x1C and 0x48 with the bit 0x80 added, and
    // they map to 0 although Return and Up do not. The same goes for 0x1E, the A key, when asked
    // with a map type other than MAPVK_VSC_TO_VK.
    const Case cases[] = {
        {0x01, MAPVK_VSC_TO_VK, VK_ESCAPE},  {0x02, MAPVK_VSC_TO_VK, '1'},
        {0x0B, MAPVK_VSC_TO_VK, '0'},        {0x0E, MAPVK_VSC_TO_VK, VK_BACK},
        {0x10, MAPVK_VSC_TO_VK, 'Q'},        {0x1C, MAPVK_VSC_TO_VK, VK_RETURN},
        {0x1D, MAPVK_VSC_TO_VK, VK_CONTROL}, {0x1E, MAPVK_VSC_TO_VK, 'A'},
        {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},   {0x2C, MAPVK_VSC_TO_VK, 'Z'},
        {0x35, MAPVK_VSC_TO_VK, VK_OEM_2},   {0x36, MAPVK_VSC_TO_VK, VK_SHIFT},
        {0x38, MAPVK_VSC_TO_VK, VK_MENU},    {0x39, MAPVK_VSC_TO_VK, VK_SPACE},
        {0x3A, MAPVK_VSC_TO_VK, VK_CAPITAL}, {0x3B, MAPVK_VSC_TO_VK, VK_F1},
        {0x48, MAPVK_VSC_TO_VK, VK_UP},      {0x53, MAPVK_VSC_TO_VK, VK_DELETE},
        {0x54, MAPVK_VSC_TO_VK, 0},          {0x57, MAPVK_VSC_TO_VK, VK_F11},
        {0x58, MAPVK_VSC_TO_VK, VK_F12},     {0x59, MAPVK_VSC_TO_VK, 0},
        {0x00, MAPVK_VSC_TO_VK, 0},          {0x9C, MAPVK_VSC_TO_VK, 0},
        {0xC8, MAPVK_VSC_TO_VK, 0},          {0x1E, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, MapVirtualKeyExA(c.scan, c.mapType, GetKeyboardLayout(0)))
            << "scan " << c.scan << " type " << c.mapType;
    }
}

TEST_F(Win32KeyboardTest, TranslationFollowsShiftCapsLockAndControl)
{
    struct Case
    {
        UINT key;
        std::initializer_list<UINT> held;
        bool capsLock;
        int expected;
    };
    // Shift and Caps Lock cancel each other for letters, and Caps Lock leaves digits alone.
    // Control turns a letter into its place in the alphabet, so A gives 1 and Z gives 26, and "["
    // follows with 27; Control with "1" gives nothing. Alt alone changes nothing, but Control and
    // Alt together give no character. Left, right and plain modifier keys all count.
    const Case cases[] = {
        {'Q', {}, false, 'q'},
        {'Q', {VK_LSHIFT}, false, 'Q'},
        {'Q', {VK_RSHIFT}, true, 'q'},
        {'Q', {}, true, 'Q'},
        {'5', {}, true, '5'},
        {'5', {VK_SHIFT}, false, '%'},
        {VK_OEM_4, {}, false, '['},
        {VK_OEM_4, {VK_SHIFT}, false, '{'},
        {VK_OEM_4, {VK_RCONTROL}, false, 27},
        {VK_OEM_5, {VK_CONTROL}, false, 28},
        {VK_OEM_6, {VK_CONTROL}, false, 29},
        {'A', {VK_CONTROL}, false, 1},
        {'Z', {VK_LCONTROL, VK_SHIFT}, false, 26},
        {'1', {VK_CONTROL}, false, -1},
        {VK_SPACE, {VK_CONTROL}, false, ' '},
        {VK_RETURN, {VK_CONTROL}, false, '\n'},
        {VK_BACK, {}, false, '\b'},
        {'A', {VK_RMENU}, false, 'a'},
        {'A', {VK_LCONTROL, VK_RMENU}, false, -1},
        {VK_F1, {}, false, -1},
        {VK_LEFT, {VK_SHIFT}, false, -1},
        {VK_SHIFT, {VK_SHIFT}, false, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Translate(c.key, c.held, c.capsLock)) << "key " << c.key;
    }
}

TEST_F(Win32KeyboardTest, NullArgumentsAreRefused)
{
    BYTE state[KEYBOARD_STATE_SIZE] = {};
    WORD buffer = 0;
    EXPECT_EQ(0, ToAsciiEx('A', 0, nullptr, &buffer, 0, GetKeyboardLayout(0)));
    EXPECT_EQ(0, ToAsciiEx('A', 0, state, nullptr, 0, GetKeyboardLayout(0)));
    EXPECT_EQ(0, GetKeyboardState(nullptr));
    EXPECT_EQ(0, SetKeyboardState(nullptr));
    // The layout handle passed to the other calls is never null, though the tests do not depend on
    // its value.
    EXPECT_NE(nullptr, GetKeyboardLayout(0));
}

TEST_F(Win32KeyboardTest, StateSetIsTheStateReadUntilReset)
{
    BYTE state[KEYBOARD_STATE_SIZE] = {};
    state[VK_SHIFT] = KEY_DOWN;
    state['K'] = KEY_DOWN;
    state[VK_CAPITAL] = KEY_TOGGLED;
    ASSERT_EQ(1, SetKeyboardState(state));

    BYTE read[KEYBOARD_STATE_SIZE] = {};
    ASSERT_EQ(1, GetKeyboardState(read));
    // Compares the whole table, so a key that was not set but reads as down fails as well.
    EXPECT_EQ(0, std::memcmp(state, read, KEYBOARD_STATE_SIZE));

    win32test::ResetKeyboard();
    ASSERT_EQ(1, GetKeyboardState(read));
    EXPECT_EQ(0, read[VK_SHIFT]);
    EXPECT_EQ(0, read['K']);
}

TEST_F(Win32KeyboardTest, WithVideoRunningTheModifiersFollowTheSystem)
{
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    // The right Shift and the left Control are chosen so that the checks can tell the sides apart:
    // each must show under its own key and under the plain one, and not under the opposite side.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_RSHIFT | KMOD_LCTRL | KMOD_CAPS));
    BYTE state[KEYBOARD_STATE_SIZE] = {};
    ASSERT_EQ(1, GetKeyboardState(state));
    SDL_SetModState(KMOD_NONE);
    BYTE cleared[KEYBOARD_STATE_SIZE] = {};
    // Read again after the modifiers are released, to show that the earlier answer was not kept.
    GetKeyboardState(cleared);

    // A state set by hand wins over the system's until it is reset.
    BYTE replaced[KEYBOARD_STATE_SIZE] = {};
    replaced[VK_MENU] = KEY_DOWN;
    SetKeyboardState(replaced);
    BYTE read[KEYBOARD_STATE_SIZE] = {};
    GetKeyboardState(read);
    // The states are collected first and compared after video is shut down, as the copies no
    // longer depend on it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    EXPECT_EQ(KEY_DOWN, state[VK_SHIFT]);
    EXPECT_EQ(KEY_DOWN, state[VK_RSHIFT]);
    EXPECT_EQ(0, state[VK_LSHIFT]);
    EXPECT_EQ(KEY_DOWN, state[VK_CONTROL]);
    EXPECT_EQ(KEY_DOWN, state[VK_LCONTROL]);
    EXPECT_EQ(0, state[VK_MENU]);
    EXPECT_EQ(KEY_TOGGLED, state[VK_CAPITAL]);
    EXPECT_EQ(0, cleared[VK_SHIFT] | cleared[VK_CONTROL] | cleared[VK_CAPITAL]);
    EXPECT_EQ(KEY_DOWN, read[VK_MENU]);
    EXPECT_EQ(0, read[VK_SHIFT]);
}
