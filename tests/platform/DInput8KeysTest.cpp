/*
 * Checks PlatKeyCodeOfScancode, which turns an SDL scan code into a key code, in two tests. The
 * first compares it with a short table of literal pairs, including values at the edges of the scan
 * code range. The second builds a map of expected codes from three tables and compares the
 * function with it over the entire range. The order of building matters, as the second table looks
 * up codes that the first one has stored.
 */
#include "dinput8/DInput8Keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace
{
TEST(DInput8KeysTest, KeysGetTheScanCodeOfTheirPlace)
{
    struct Case
    {
        // An int and not SDL_Scancode, so that a row can hold -1: a plain number does not convert
        // to the enumeration.
        int scancode;
        BYTE code;
    };
    // Right control and right alt are their left twins plus 0x80: 0x1D gives 0x9D and 0x38 gives
    // 0xB8. The shifts do not follow that rule, both having places in the basic block. The last
    // two rows lie just outside the valid range, at -1 and SDL_NUM_SCANCODES, and must give 0 like
    // a key without a code.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_NONUSHASH, 0x2B},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_AC_BACK, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
        {-1, 0},
        {SDL_NUM_SCANCODES, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.code, PlatKeyCodeOfScancode(c.scancode)) << "SDL scan code " << c.scancode;
    }
}
// The whole map, from the PC keyboard itself: its set-1 codes number the keys of the basic block
// one after another, from escape (1) to the keypad's period (0x53); a key of the second block
// sends the code of the key that shares its place with 0x80 added (the keypad's keys stand for
// the cursor block). Every other scan code has no code.
TEST(DInput8KeysTest, EveryScanCodeMapsToTheCodeOfItsPlaceAndNoOtherHasOne)
{
    // The position is the data: the entry at index i gets the code i + 1, so escape at index 0
    // gets 1 and the A key at index 29 gets 30, or 0x1E. Adding or dropping an entry shifts the
    // code of each one after it.
    const SDL_Scancode basicBlock[] = {
        SDL_SCANCODE_ESCAPE,      SDL_SCANCODE_1,           SDL_SCANCODE_2,
        SDL_SCANCODE_3,           SDL_SCANCODE_4,           SDL_SCANCODE_5,
        SDL_SCANCODE_6,           SDL_SCANCODE_7,           SDL_SCANCODE_8,
        SDL_SCANCODE_9,           SDL_SCANCODE_0,           SDL_SCANCODE_MINUS,
        SDL_SCANCODE_EQUALS,      SDL_SCANCODE_BACKSPACE,   SDL_SCANCODE_TAB,
        SDL_SCANCODE_Q,           SDL_SCANCODE_W,           SDL_SCANCODE_E,
        SDL_SCANCODE_R,           SDL_SCANCODE_T,           SDL_SCANCODE_Y,
        SDL_SCANCODE_U,           SDL_SCANCODE_I,           SDL_SCANCODE_O,
        SDL_SCANCODE_P,           SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
        SDL_SCANCODE_RETURN,      SDL_SCANCODE_LCTRL,       SDL_SCANCODE_A,
        SDL_SCANCODE_S,           SDL_SCANCODE_D,           SDL_SCANCODE_F,
        SDL_SCANCODE_G,           SDL_SCANCODE_H,           SDL_SCANCODE_J,
        SDL_SCANCODE_K,           SDL_SCANCODE_L,           SDL_SCANCODE_SEMICOLON,
        SDL_SCANCODE_APOSTROPHE,  SDL_SCANCODE_GRAVE,       SDL_SCANCODE_LSHIFT,
        SDL_SCANCODE_BACKSLASH,   SDL_SCANCODE_Z,           SDL_SCANCODE_X,
        SDL_SCANCODE_C,           SDL_SCANCODE_V,           SDL_SCANCODE_B,
        SDL_SCANCODE_N,           SDL_SCANCODE_M,           SDL_SCANCODE_COMMA,
        SDL_SCANCODE_PERIOD,      SDL_SCANCODE_SLASH,       SDL_SCANCODE_RSHIFT,
        SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_LALT,        SDL_SCANCODE_SPACE,
        SDL_SCANCODE_CAPSLOCK,    SDL_SCANCODE_F1,          SDL_SCANCODE_F2,
        SDL_SCANCODE_F3,          SDL_SCANCODE_F4,          SDL_SCANCODE_F5,
        SDL_SCANCODE_F6,          SDL_SCANCODE_F7,          SDL_SCANCODE_F8,
        SDL_SCANCODE_F9,          SDL_SCANCODE_F10,         SDL_SCANCODE_NUMLOCKCLEAR,
        SDL_SCANCODE_SCROLLLOCK,  SDL_SCANCODE_KP_7,        SDL_SCANCODE_KP_8,
        SDL_SCANCODE_KP_9,        SDL_SCANCODE_KP_MINUS,    SDL_SCANCODE_KP_4,
        SDL_SCANCODE_KP_5,        SDL_SCANCODE_KP_6,        SDL_SCANCODE_KP_PLUS,
        SDL_SCANCODE_KP_1,        SDL_SCANCODE_KP_2,        SDL_SCANCODE_KP_3,
        SDL_SCANCODE_KP_0,        SDL_SCANCODE_KP_PERIOD,
    };
    // The highest basic code is 0x53, so the sums still fit a byte: delete gets 0x53 + 0x80 =
    // 0xD3.
    constexpr int EXTENDED = 0x80;
    struct Extended
    {
        SDL_Scancode key;
        // Must be a key of basicBlock, as its code is looked up among those already stored.
        SDL_Scancode sharesPlaceWith;
    };
    const Extended secondBlock[] = {
        {SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_RETURN},
        {SDL_SCANCODE_RCTRL, SDL_SCANCODE_LCTRL},
        {SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_SLASH},
        {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_KP_MULTIPLY},
        {SDL_SCANCODE_RALT, SDL_SCANCODE_LALT},
        {SDL_SCANCODE_PAUSE, SDL_SCANCODE_NUMLOCKCLEAR},
        {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7},
        {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8},
        {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9},
        {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4},
        {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6},
        {SDL_SCANCODE_END, SDL_SCANCODE_KP_1},
        {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2},
        {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3},
        {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0},
        {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD},
    };
    // Keys outside the basic block's run, with codes of their own.
    const std::pair<SDL_Scancode, int> others[] = {
        {SDL_SCANCODE_NONUSHASH, 0x2B},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_F11, 0x57},         {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_F13, 0x64},         {SDL_SCANCODE_F14, 0x65},
        {SDL_SCANCODE_F15, 0x66},         {SDL_SCANCODE_KP_EQUALS, 0x8D},
        {SDL_SCANCODE_LGUI, 0xDB},        {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD},
    };

    // Holds only scan codes that have a code; one that is absent here is expected to give 0.
    std::map<int, int> expected;
    int code = 1;
    for (const SDL_Scancode key : basicBlock)
    {
        expected[key] = code++;
    }
    // 83 keys counted from 1 leave the counter at 84, or 0x54. The test stops here on a mismatch,
    // since a miscounted table would make many of the comparisons below fail for the same reason.
    ASSERT_EQ(0x54, code) << "the basic block ends with the keypad's period";
    for (const Extended& key : secondBlock)
    {
        // at() throws if the shared key is not in the map, where [] would quietly insert 0 and
        // give the key the code 0x80.
        expected[key.key] = expected.at(key.sharesPlaceWith) + EXTENDED;
    }
    for (const auto& [key, keyCode] : others)
    {
        expected[key] = keyCode;
    }
    // Walks the range and not the map, so that a scan code that has a code but should have none is
    // found as well.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    {
        const auto found = expected.find(scancode);
        const int wanted = found == expected.end() ? 0 : found->second;
        EXPECT_EQ(wanted, PlatKeyCodeOfScancode(scancode))
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)) << " (" << scancode << ")";
    }
}
} // namespace
