#include "dinput8/DInput8Keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
TEST(DInput8KeysTest, KeysGetTheScanCodeOfTheirPlace)
{
    struct Case
    {
        int scancode;
        BYTE code;
    };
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
} // namespace
