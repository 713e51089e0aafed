#include "Core/PEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "win32/Win32Keyboard.h"

namespace
{
// An event that says when it is destroyed, to see deletion through the base type.
class CountedActionEvent : public PActionEvent
{
public:
    explicit CountedActionEvent(int& destroyed)
        : PActionEvent(AE_ACTION_PERFORMED, "a long action string", 0), m_destroyed(destroyed)
    {
    }
    ~CountedActionEvent() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

class PKeyEventCharTest : public testing::Test
{
protected:
    void TearDown() override { win32test::ResetKeyboard(); }

    // Holds the listed virtual keys down (and caps lock toggled on when asked).
    static void Hold(std::initializer_list<UINT> keys, bool capsLock)
    {
        BYTE state[KEYBOARD_STATE_SIZE] = {};
        for (const UINT key : keys)
        {
            state[key] = KEY_DOWN;
        }
        state[VK_CAPITAL] = capsLock ? KEY_TOGGLED : 0;
        SetKeyboardState(state);
    }
};
} // namespace

TEST(PEventTest, IsEventBetweenIncludesBothBoundsAndNothingForReversedBounds)
{
    struct Case
    {
        uint32_t id;
        uint32_t lo;
        uint32_t hi;
        int expected;
    };
    const Case cases[] = {
        {699, 700, 703, 0}, {700, 700, 703, 1}, {701, 700, 703, 1}, {703, 700, 703, 1},
        {704, 700, 703, 0}, {3, 5, 3, 0},       {4, 5, 3, 0},       {5, 5, 3, 0},
    };
    for (const Case& c : cases)
    {
        const PActionEvent event(c.id, nullptr, 0);
        EXPECT_EQ(c.expected, event.IsEventBetween(c.lo, c.hi))
            << c.id << " in " << c.lo << ".." << c.hi;
    }
}

TEST(PEventTest, ModifierTestsReadTheirOwnBit)
{
    struct Case
    {
        uint32_t modifiers;
        int shift;
        int control;
        int alt;
    };
    const Case cases[] = {
        {0x0, 0, 0, 0}, {0x1, 1, 0, 0}, {0x2, 0, 1, 0},
        {0x4, 0, 0, 1}, {0x5, 1, 0, 1}, {0x7, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        const PKeyEvent event(KE_KEY_PRESSED, 30, c.modifiers, 0);
        EXPECT_EQ(c.modifiers, event.GetModifiers());
        EXPECT_EQ(c.shift, event.IsShiftPressed()) << c.modifiers;
        EXPECT_EQ(c.control, event.IsControlPressed()) << c.modifiers;
        EXPECT_EQ(c.alt, event.IsAltPressed()) << c.modifiers;
    }
}

TEST(PEventTest, MouseAndActionEventsCarryNoModifiersAndStartUnconsumed)
{
    const PMouseEvent mouse(ME_MOUSE_PRESSED, 1, 2, 3, 4, 5, 6, 2, 77);
    PActionEvent action(AE_TEXT_CHANGED, nullptr, 0);
    EXPECT_EQ(0u, mouse.GetModifiers());
    EXPECT_EQ(77u, mouse.GetTimeStamp());
    EXPECT_EQ(0u, action.GetModifiers());
    EXPECT_EQ("", std::string(action.GetActionString()));
    EXPECT_EQ("", std::string(action.GetSrcName()));
    EXPECT_EQ(0u, action.GetSrcExt());
    EXPECT_EQ(0, action.IsConsumed());
    action.Consume();
    EXPECT_EQ(1, action.IsConsumed());
    EXPECT_EQ(3.0f, mouse.GetPos().z);
    EXPECT_EQ(4.0f, mouse.GetDelta().x);
    EXPECT_EQ(6.0f, mouse.GetDelta().z);
    EXPECT_EQ(2u, mouse.GetButton());
}

TEST(PEventTest, CopyKeepsSourceNameAndExtensionApart)
{
    PMouseEvent original(ME_MOUSE_CLICKED, 1, 2, 0, 0, 0, 0, 0, 0);
    original.SetSrcName("button");
    original.SetSrcExt(7);
    PMouseEvent copy(original);
    EXPECT_EQ("button", std::string(copy.GetSrcName()));
    EXPECT_EQ(7u, copy.GetSrcExt());
    copy.SetSrcName("other");
    copy.SetSrcName(nullptr);
    EXPECT_EQ("", std::string(copy.GetSrcName()));
    EXPECT_EQ("button", std::string(original.GetSrcName()));
}

TEST(PEventTest, DeletingThroughTheBaseDestroysTheWholeEvent)
{
    int destroyed = 0;
    PEvent* const event = new CountedActionEvent(destroyed);
    delete event;
    EXPECT_EQ(1, destroyed);
}

TEST(PEventTest, GetStringNamesTheEvent)
{
    struct Case
    {
        const PEvent* event;
        const char* expected;
    };
    const PMouseEvent pressed(ME_MOUSE_PRESSED, 10.9f, 20.2f, -3.7f, 0, 0, 0, 2, 0);
    const PMouseEvent doubled(ME_MOUSE_DOUBLECLICKED, 0, 0, 0, 0, 0, 0, 0, 0);
    const PMouseEvent clicked(ME_MOUSE_CLICKED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent entered(ME_MOUSE_ENTERED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent exited(ME_MOUSE_EXITED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent dragged(ME_MOUSE_DRAGGED, 1, 2, 0, 0, 0, 0, 1, 0);
    const PMouseEvent moved(ME_MOUSE_MOVED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent released(ME_MOUSE_RELEASED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent strangeMouse(600, 1, 2, 0, 0, 0, 0, 0, 0);
    const PKeyEvent keyClicked(KE_KEY_CLICKED, 30, 1, 0);
    const PKeyEvent keyPressed(KE_KEY_PRESSED, 156, 0, 0);
    const PKeyEvent keyReleased(KE_KEY_RELEASED, 1, 0, 0);
    const PKeyEvent strangeKey(500, 42, 0, 0);
    const PActionEvent action(AE_ACTION_PERFORMED, "Start", 0);
    const PActionEvent textChanged(AE_TEXT_CHANGED, "x", 0);
    const PActionEvent emptyAction(AE_SEL_CHANGED, nullptr, 0);
    const Case cases[] = {
        {&pressed, "ME_MOUSE_PRESSED (x = 10, y = 20, z = -3, button = 2)"},
        {&doubled, "ME_MOUSE_DOUBLECLICKED (x = 0, y = 0, z = 0, button = 0)"},
        {&clicked, "ME_MOUSE_CLICKED (x = 1, y = 2, z = 0, button = 0)"},
        {&entered, "ME_MOUSE_ENTERED (x = 1, y = 2, z = 0, button = 0)"},
        {&exited, "ME_MOUSE_EXITED (x = 1, y = 2, z = 0, button = 0)"},
        {&dragged, "ME_MOUSE_DRAGGED (x = 1, y = 2, z = 0, button = 1)"},
        {&moved, "ME_MOUSE_MOVED (x = 1, y = 2, z = 0, button = 0)"},
        {&released, "ME_MOUSE_RELEASED (x = 1, y = 2, z = 0, button = 0)"},
        {&strangeMouse, "ME_UNKNOWN (x = 1, y = 2, z = 0, button = 0)"},
        {&keyClicked, "KE_KEY_CLICKED (30) (30)"},
        {&keyPressed, "KE_KEY_PRESSED (156) (156)"},
        {&keyReleased, "KE_KEY_RELEASED (1) (1)"},
        {&strangeKey, "KE_UNKNOWN (42)"},
        {&action, "AE_ACTION_PERFORMED (\"Start\")"},
        {&textChanged, "AE_UNKNOWN (\"x\")"},
        {&emptyAction, "AE_UNKNOWN (\"\")"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, std::string(c.event->GetString()));
    }
}

TEST_F(PKeyEventCharTest, KeysGiveTheCharactersOfTheUsLayout)
{
    struct Case
    {
        uint32_t key;
        std::initializer_list<UINT> held;
        bool capsLock;
        char expected;
    };
    const Case cases[] = {
        {30, {}, false, 'a'},
        {30, {VK_SHIFT, VK_LSHIFT}, false, 'A'},
        {30, {}, true, 'A'},
        {30, {VK_SHIFT, VK_RSHIFT}, true, 'a'},
        {44, {}, false, 'z'},
        {21, {}, false, 'y'},
        {2, {}, false, '1'},
        {2, {VK_SHIFT}, false, '!'},
        {3, {VK_SHIFT}, true, '@'},
        {11, {}, true, '0'},
        {12, {VK_SHIFT}, false, '_'},
        {39, {}, false, ';'},
        {40, {VK_SHIFT}, false, '"'},
        {41, {VK_SHIFT}, false, '~'},
        {43, {}, false, '\\'},
        {53, {VK_SHIFT}, false, '?'},
        {57, {}, false, ' '},
        {55, {}, false, '*'},
        // Control gives control codes, which the edit box keeps out of its text.
        {46, {VK_CONTROL, VK_LCONTROL}, false, 3},
        {28, {}, false, '\r'},
        {15, {}, false, '\t'},
        {1, {}, false, 27},
        // Alt alone changes nothing; control with alt gives nothing.
        {30, {VK_MENU}, false, 'a'},
        {30, {VK_CONTROL, VK_MENU}, false, 0},
        // Backspace is a key, not text; keys without a character give 0.
        {14, {}, false, 0},
        {0xC8, {}, false, 0},
        {0x9C, {}, false, 0},
        {59, {}, false, 0},
        {58, {}, false, 0},
        {42, {VK_SHIFT}, false, 0},
        {255, {}, false, 0},
    };
    for (const Case& c : cases)
    {
        Hold(c.held, c.capsLock);
        EXPECT_EQ(c.expected, PKeyEvent(KE_KEY_CLICKED, c.key, 0, 0).GetKeyChar())
            << "key " << c.key << " caps " << c.capsLock;
    }
}

// An event made with the key state of its key's change follows that state, whatever the keyboard
// holds when the event is handled.
TEST_F(PKeyEventCharTest, AKeyStateTakesThePlaceOfTheKeyboardsModifiersAndCapsLock)
{
    struct Case
    {
        uint32_t key;
        std::initializer_list<UINT> held;
        bool capsLock;
        uint32_t keyState;
        char expected;
    };
    const Case cases[] = {
        {30, {}, false, PMOD_SHIFT, 'A'},
        {53, {}, false, PMOD_SHIFT, '?'},
        {30, {VK_SHIFT, VK_LSHIFT}, false, 0, 'a'},
        {30, {VK_SHIFT, VK_RSHIFT}, true, PKS_CAPSLOCK, 'A'},
        {30, {}, true, 0, 'a'},
        {30, {}, false, PMOD_SHIFT | PKS_CAPSLOCK, 'a'},
        {46, {}, false, PMOD_CTRL, 3},
        {30, {VK_CONTROL, VK_RCONTROL}, false, PMOD_ALT, 'a'},
        {30, {}, false, PMOD_CTRL | PMOD_ALT, 0},
        {14, {}, false, PMOD_SHIFT, 0},
    };
    for (const Case& c : cases)
    {
        Hold(c.held, c.capsLock);
        const PKeyEvent event(KE_KEY_CLICKED, c.key, 0, 0, c.keyState);
        EXPECT_EQ(c.expected, event.GetKeyChar()) << "key " << c.key << " state " << c.keyState;
        EXPECT_EQ(event.GetKeyState(), std::optional<uint32_t>(c.keyState));
    }
}
