/*
 * Checks the event classes by themselves, without a processor: range and modifier tests, stored
 * fields, copying, destruction through the base type, the descriptive text and the typed
 * character. Most tests build events directly and walk a table of inputs and expected results. The
 * character tests also depend on the engine's shared language manager, because the current
 * language's code page decides which byte a typed character becomes. Their fixture therefore loads
 * a language before the event is asked and removes it afterwards.
 */
#include "Core/PEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/PControl.h"
#include "Core/PInput.h"
#include "Core/PLang.h"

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

// The engine's languages, one of them current for a test.
class PKeyEventCharTest : public testing::Test
{
protected:
    // The language manager is static and outlives the fixture, so a language left here would still
    // be current in the next test.
    void TearDown() override { PControl::mLangMgr.Destroy(); }

    // A language of the code page becomes current; 0 leaves none current.
    static void Speak(uint32_t codePage)
    {
        // Dropping the earlier language first means that code page 0 really leaves none current,
        // and that loading in a loop never piles languages up.
        PControl::mLangMgr.Destroy();
        if (codePage == 0)
        {
            return;
        }
        // A whole language file cut down to one entry, for example "<CodePage> <1251>" and a
        // newline. It is passed as bytes with its length, without the terminating zero.
        const std::string file = "<CodePage> <" + std::to_string(codePage) + ">\n";
        const uint32_t id = PControl::mLangMgr.AddLangFileFromBuffer(
            reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()));
        PControl::mLangMgr.SetCurrentLang(id);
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
    // 700 and 703 themselves count as inside 700..703. With bounds 5..3 no number is both at least
    // 5 and at most 3, so 3, 4 and 5 all give 0.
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
    // Bit 0 is shift, bit 1 control and bit 2 alt. 0x5 is 4 + 1, so alt and shift are set and
    // control is not.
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
    // The arguments are identifier, position, delta, button and time stamp. Their values differ,
    // so a getter that read a neighbouring field would show up.
    const PMouseEvent mouse(ME_MOUSE_PRESSED, 1, 2, 3, 4, 5, 6, 2, 77);
    PActionEvent action(AE_TEXT_CHANGED, nullptr, 0);
    EXPECT_EQ(0u, mouse.GetModifiers());
    EXPECT_EQ(77u, mouse.GetTimeStamp());
    EXPECT_EQ(0u, action.GetModifiers());
    // Building a std::string from a null pointer is undefined, so an event made with a null action
    // has to return a real empty string.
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
    // Renaming and then clearing the copy must leave the original at "button", which fails if both
    // share one buffer. A null name clears the name.
    copy.SetSrcName("other");
    copy.SetSrcName(nullptr);
    EXPECT_EQ("", std::string(copy.GetSrcName()));
    EXPECT_EQ("button", std::string(original.GetSrcName()));
}

TEST(PEventTest, DeletingThroughTheBaseDestroysTheWholeEvent)
{
    int destroyed = 0;
    PEvent* const event = new CountedActionEvent(destroyed);
    // The static type is PEvent, so the derived destructor runs only because the base destructor
    // is virtual.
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
    // The fractions show that coordinates are cut towards zero: 10.9 gives 10, and -3.7 gives -3,
    // where rounding down would give -4.
    const PMouseEvent pressed(ME_MOUSE_PRESSED, 10.9f, 20.2f, -3.7f, 0, 0, 0, 2, 0);
    const PMouseEvent doubled(ME_MOUSE_DOUBLECLICKED, 0, 0, 0, 0, 0, 0, 0, 0);
    const PMouseEvent clicked(ME_MOUSE_CLICKED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent entered(ME_MOUSE_ENTERED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent exited(ME_MOUSE_EXITED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent dragged(ME_MOUSE_DRAGGED, 1, 2, 0, 0, 0, 0, 1, 0);
    const PMouseEvent moved(ME_MOUSE_MOVED, 1, 2, 0, 0, 0, 0, 0, 0);
    const PMouseEvent released(ME_MOUSE_RELEASED, 1, 2, 0, 0, 0, 0, 0, 0);
    // 600 is a key identifier and, further down, 500 is a mouse identifier. Each class names only
    // its own identifiers and falls back to an UNKNOWN text, which for keys shows the code once
    // instead of twice.
    const PMouseEvent strangeMouse(600, 1, 2, 0, 0, 0, 0, 0, 0);
    const PKeyEvent keyClicked(KE_KEY_CLICKED, 30, 1, 0);
    const PKeyEvent keyPressed(KE_KEY_PRESSED, 156, 0, 0);
    const PKeyEvent keyReleased(KE_KEY_RELEASED, 1, 0, 0);
    const PKeyEvent strangeKey(500, 42, 0, 0);
    const PActionEvent action(AE_ACTION_PERFORMED, "Start", 0);
    // Of the action identifiers used here only AE_ACTION_PERFORMED has a name in the text; this
    // one and AE_SEL_CHANGED come out as AE_UNKNOWN.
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

// The character is the one the window system reported typed, in the current language's code
// page; one the code page lacks is not typed (0), never another in its place.
TEST_F(PKeyEventCharTest, TheTypedCharacterIsItsByteInTheLanguagesCodePageOrNone)
{
    constexpr int NOT_TYPED = 0;
    struct Case
    {
        uint32_t codePage; // 0: no language is current
        char32_t typed;
        int expected;
    };
    // The same character can have different bytes: the euro sign is 0x80 in 1252 and 0x88 in 1251.
    // Without a current language ü still gives 0xFC, as in 1252, and Ж gives nothing.
    const Case cases[] = {
        {1252, U'a', 'a'},       {1252, U'J', 'J'},       {1252, U' ', ' '},
        {1252, U'ü', 0xFC},      {1252, U'Ü', 0xDC},      {1252, U'ß', 0xDF},
        {1252, U'é', 0xE9},      {1252, U'€', 0x80},      {1252, U'Ж', NOT_TYPED},
        {1252, U'ё', NOT_TYPED}, {1252, U'😀', NOT_TYPED}, {1251, U'И', 0xC8},
        {1251, U'я', 0xFF},      {1251, U'ё', 0xB8},      {1251, U'Ё', 0xA8},
        {1251, U'№', 0xB9},      {1251, U'€', 0x88},      {1251, U'a', 'a'},
        {1251, U'ü', NOT_TYPED}, {1251, U'ß', NOT_TYPED}, {1251, U'😀', NOT_TYPED},
        {0, U'ü', 0xFC},         {0, U'Ж', NOT_TYPED},
    };
    for (const Case& c : cases)
    {
        Speak(c.codePage);
        // The key stays KEY_A throughout, so a result that differs between rows can only come from
        // the typed character and the code page.
        const PKeyEvent event(KE_KEY_CLICKED, PInput::KEY_A, 0, 0, c.typed);
        // Both sides must be char. Where char is signed, byte 0xFC is -4 and would never equal the
        // int 252.
        EXPECT_EQ(static_cast<char>(c.expected), event.GetKeyChar())
            << c.codePage << " U+" << std::hex << static_cast<uint32_t>(c.typed);
    }
}

TEST_F(PKeyEventCharTest, KeysThatTypedNothingAndBackspaceGiveNoCharacter)
{
    Speak(1252);
    // No typed character is passed, so the key code alone must not produce one.
    EXPECT_EQ(0, PKeyEvent(KE_KEY_CLICKED, PInput::KEY_RETURN, 0, 0).GetKeyChar());
    EXPECT_EQ(0, PKeyEvent(KE_KEY_CLICKED, PInput::KEY_A, PMOD_CTRL, 0, 0).GetKeyChar());
    // Backspace reports a typed character, U+0008, but it is a control character and must not end
    // up in text.
    EXPECT_EQ(0, PKeyEvent(KE_KEY_CLICKED, PInput::KEY_BACKSPACE, 0, 0, U'\b').GetKeyChar());
    EXPECT_EQ('x', PKeyEvent(KE_KEY_CLICKED, PInput::KEY_NONE, 0, 0, U'x').GetKeyChar())
        << "text typed without a key";
}
