/*
 * Feeds scripted keyboard and mouse records to the input object and checks the events that come
 * out of the event processor. In each frame the input object turns the records into events, the
 * processor hands them to the listeners, and a recorder keeps them as lines of text that the tests
 * compare whole. Time enters in two ways: key repeats follow the frame times, while double clicks
 * follow the times stored in the mouse records. The tests at the key tables need neither devices
 * nor frames and compare the character lookups of three layouts directly.
 */
#include "Core/PInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/PEventProcessor.h"
#include "Core/PWindow.h"
#include "support/GuiFixture.h"
#include "support/ScriptedInput.h"

namespace
{
// A scripted input object wired to the core's event processor as the application wires it: the
// devices made with the application's flags and the double-click time it sets.
class PInputTest : public GuiFixture
{
protected:
    // The base class goes first, because the processor that the input object is connected to comes
    // from it.
    void SetUp() override
    {
        GuiFixture::SetUp();
        input.SetEventProcessor(processor);
        input.CreateKeybDevice(PID_BUFFERED | PID_NOWINKEY);
        input.CreateMouseDevice(PID_BUFFERED);
        input.GetMouseDevice()->SetDoubleClickTime(200);
    }

    // One frame of the main loop: the input object, then the processor.
    std::vector<std::string> Run(float dt = 10.0f)
    {
        // The input object has to run before the processor, so that the events made from this
        // frame's records are handled in the same frame. Taking the recorder's lines empties it,
        // so each call returns the events of its own frame alone.
        input.OnLoop(dt);
        processor->OnLoop(dt);
        return recorder.Take();
    }

    ScriptedKeyboard& Keys() { return *input.Keyboard(); }
    ScriptedMouse& Mice() { return *input.Mouse(); }

    ScriptedInput input;
};

// The text has to match the recorder's format character for character, since the tests compare
// whole lines.
std::string KeyLine(const char* operation, uint32_t id, uint32_t key, uint32_t mod)
{
    return std::string(operation) + " " + std::to_string(id) + " key=" + std::to_string(key) +
           " mod=" + std::to_string(mod);
}

// One press makes two events with the same key and mask, in this order. A release makes one.
std::vector<std::string> Pressed(uint32_t key, uint32_t mod)
{
    return {KeyLine("KeyPressed", 601, key, mod), KeyLine("KeyClicked", 600, key, mod)};
}

// The source is empty because these lines stand for events that come straight from the device,
// before any control is involved.
std::string MouseLine(const char* operation, uint32_t id, int x, int y, uint32_t button)
{
    return std::string(operation) + " " + std::to_string(id) + " (" + std::to_string(x) + ", " +
           std::to_string(y) + ") b" + std::to_string(button) + " src=\"\"";
}
} // namespace

// The mask is taken after the change it comes with: the shift key's own press already carries 1,
// its own release carries 0. Key 30 is released after shift went down in the same frame, so its
// release carries 1 although its press had 0.
TEST_F(PInputTest, KeyPressAndReleaseWithTheMaskOfTheirMoment)
{
    Keys().Press(30);
    EXPECT_EQ(Pressed(30, 0), Run());
    Keys().Press(0x2A);
    Keys().Release(30);
    const std::vector<std::string> expected = {KeyLine("KeyPressed", 601, 0x2A, 1),
                                               KeyLine("KeyClicked", 600, 0x2A, 1),
                                               KeyLine("KeyReleased", 602, 30, 1)};
    EXPECT_EQ(expected, Run());
    Keys().Release(0x2A);
    EXPECT_EQ(std::vector<std::string>{KeyLine("KeyReleased", 602, 0x2A, 0)}, Run());
    EXPECT_EQ(std::vector<std::string>{}, Run());
}

TEST_F(PInputTest, ModifierMaskOfTheHeldKeys)
{
    struct Case
    {
        std::vector<uint32_t> held;
        uint32_t mask;
    };
    const Case cases[] = {
        {{}, 0},
        {{0x2A}, PMOD_SHIFT},
        {{0x36}, PMOD_SHIFT},
        {{0x1D}, PMOD_CTRL},
        {{0x9D}, PMOD_CTRL},
        {{0x38}, PMOD_ALT},
        {{0xB8}, PMOD_ALT},
        {{0x2A, 0x36, 0xB8}, PMOD_SHIFT | PMOD_ALT},
        {{0x1D, 0x38, 0x36}, PMOD_SHIFT | PMOD_CTRL | PMOD_ALT},
    };
    // The held keys get a frame of their own, so that the compared frame contains only key 30.
    // Everything is released at the end, because the next case uses the same keyboard.
    for (const Case& c : cases)
    {
        for (const uint32_t key : c.held)
        {
            Keys().Press(key);
        }
        Run();
        Keys().Press(30);
        EXPECT_EQ(Pressed(30, c.mask), Run()) << c.mask;
        EXPECT_EQ(c.mask, input.GetModifiers());
        Keys().Release(30);
        for (const uint32_t key : c.held)
        {
            Keys().Release(key);
        }
        Run();
    }
}

TEST_F(PInputTest, EachChangeRecordIsOneGeneratorCall)
{
    // Two presses and a release in one frame: three transitions, in their order.
    Keys().Press(30);
    Keys().Press(31);
    Keys().Release(30);
    // Key 30 goes down and up within the frame, and neither change may be lost: the frame gives
    // five lines, two for each press and one for the release.
    std::vector<std::string> expected = Pressed(30, 0);
    for (const std::string& line : Pressed(31, 0))
    {
        expected.push_back(line);
    }
    expected.push_back(KeyLine("KeyReleased", 602, 30, 0));
    EXPECT_EQ(expected, Run());
}

TEST_F(PInputTest, AutoRepeatOfTheLastPressedKey)
{
    // Frames of 10 ms; a script of presses and releases at frame numbers, and the frames in which
    // repeat pairs appear.
    struct Step
    {
        int frame;
        uint32_t key;
        bool down;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> script;
        std::vector<std::pair<int, uint32_t>> repeats;
    };
    // A repeat first shows 51 frames after the press and then every 5 frames. Key 31, pressed at
    // frame 20, repeats at 71, 76, 81 and 86, and its release at 90 comes before the next one at
    // 91. Pressing a second key ends the first one's repeats for good: they don't resume when the
    // second is released, even though the first is still down.
    const Case cases[] = {
        {"held 620 ms", {{0, 30, true}, {62, 30, false}}, {{51, 30}, {56, 30}, {61, 30}}},
        {"released before the delay", {{0, 30, true}, {50, 30, false}}, {}},
        {"only the last key repeats",
         {{0, 30, true}, {20, 31, true}, {90, 31, false}, {95, 30, false}},
         {{71, 31}, {76, 31}, {81, 31}, {86, 31}}},
        {"nothing after the last key is released",
         {{0, 30, true}, {20, 31, true}, {30, 31, false}, {95, 30, false}},
         {}},
    };
    // The cases share one input object. This works because every script releases all its keys
    // before its 100 frames are over.
    for (const Case& c : cases)
    {
        std::vector<std::pair<int, uint32_t>> repeats;
        for (int frame = 0; frame < 100; ++frame)
        {
            // A scripted press writes the same lines as a repeat, so frames with a press are left
            // out and only lines without a press behind them count as repeats.
            bool pressedNow = false;
            for (const Step& s : c.script)
            {
                if (s.frame == frame)
                {
                    s.down ? Keys().Press(s.key) : Keys().Release(s.key);
                    pressedNow = pressedNow || s.down;
                }
            }
            for (const std::string& line : Run())
            {
                // Each repeat is a pair of events, so looking at one of the two counts it once.
                if (line.rfind("KeyPressed", 0) == 0 && !pressedNow)
                {
                    // In "KeyPressed 601 key=30 mod=0" the first '=' stands before the key, and
                    // the conversion stops at the space after 30.
                    repeats.emplace_back(frame, std::stoul(line.substr(line.find('=') + 1)));
                }
            }
        }
        EXPECT_EQ(c.repeats, repeats) << c.name;
    }
}

TEST_F(PInputTest, RepeatsCarryTheMaskOfTheirFrame)
{
    Keys().Press(0x1D);
    Keys().Press(30);
    Run(0.0f);
    Run(501.0f);
    // The long frame carries the clock past the delay and the repeat is expected in the frame
    // after it, which needs no time of its own. The mask comes from the control key that is still
    // held; the repeated key is 30, as the last one pressed.
    EXPECT_EQ(Pressed(30, PMOD_CTRL), Run(0.0f));
    // A flush forgets the held key: nothing repeats although the clock runs on.
    input.FlushAll();
    EXPECT_EQ(std::vector<std::string>{}, Run(600.0f));
    // A repeat would show up in the frame after the long one, so this second, empty frame is
    // needed to prove that none comes.
    EXPECT_EQ(std::vector<std::string>{}, Run(0.0f));
}

TEST_F(PInputTest, DoubleClicksFromButtonZeroRecords)
{
    struct Record
    {
        bool down;
        uint32_t time;
    };
    struct Case
    {
        const char* name;
        std::vector<Record> records;
        std::vector<uint32_t> events;
    };
    // The double-click time of 200 runs from the release to the next press. A press at 1450 after
    // a release at 1400 counts although the first press was at 1000, while 1250 after a release at
    // 1050 is exactly 200 and no longer counts. A double click uses up the pair, so a third press
    // at 1300 is a plain one, and the release that ends a double click makes no event.
    const Case cases[] = {
        {"single click", {{true, 1000}, {false, 1050}}, {501, 502}},
        {"double click",
         {{true, 1000}, {false, 1050}, {true, 1150}, {false, 1200}},
         {501, 502, 507}},
        {"third quick press is a press",
         {{true, 1000}, {false, 1050}, {true, 1150}, {false, 1200}, {true, 1300}, {false, 1350}},
         {501, 502, 507, 501, 502}},
        {"second press after a pause",
         {{true, 1000}, {false, 1050}, {true, 1250}, {false, 1300}},
         {501, 502, 501, 502}},
        {"long press then quick press",
         {{true, 1000}, {false, 1400}, {true, 1450}},
         {501, 502, 507}},
    };
    for (const Case& c : cases)
    {
        // A fresh input object per case: the press count starts at 0.
        ScriptedInput fresh;
        fresh.SetEventProcessor(processor);
        fresh.CreateMouseDevice(PID_BUFFERED);
        fresh.GetMouseDevice()->SetDoubleClickTime(200);
        // All records go into a single frame, so the times they carry must decide, not the length
        // of the frames.
        for (const Record& r : c.records)
        {
            fresh.Mouse()->Button(0, r.down, r.time);
        }
        fresh.OnLoop(10.0f);
        processor->OnLoop(0.0f);
        std::vector<uint32_t> events;
        for (const std::string& line : recorder.Take())
        {
            // The event number follows the first space of the line, as in "MousePressed 501 (0, 0)
            // ...".
            events.push_back(std::stoul(line.substr(line.find(' ') + 1)));
        }
        EXPECT_EQ(c.events, events) << c.name;
    }
}

TEST_F(PInputTest, OtherButtonsPressAndReleaseWithoutCounting)
{
    Mice().Button(1, true, 0);
    Mice().Button(2, true, 10);
    Mice().Button(1, false, 20);
    Mice().Button(2, false, 30);
    const std::vector<std::string> expected = {
        MouseLine("MousePressed", 501, 0, 0, 1), MouseLine("MousePressed", 501, 0, 0, 2),
        MouseLine("MouseReleased", 502, 0, 0, 1), MouseLine("MouseReleased", 502, 0, 0, 2)};
    EXPECT_EQ(expected, Run());
    // Only button 0 takes part in the press count, so presses of buttons 1 and 2 leave it at 0.
    EXPECT_EQ(0u, input.GetPressCount());
}

TEST_F(PInputTest, MotionMovesAndDragsEveryHeldButton)
{
    Mice().SetPos(100, 200, 0);
    Mice().Button(0, true, 0);
    Mice().Button(2, true, 0);
    // Takes the two presses out of the way, so that the next frame holds nothing but the motion.
    Run();
    Mice().Move(5, -3);
    // One motion gives one move and then one drag for each held button, in rising order. Button 1
    // is up and gets none. The move is relative: 100 + 5 and 200 - 3.
    const std::vector<std::string> expected = {MouseLine("MouseMoved", 503, 105, 197, 0),
                                               MouseLine("MouseDragged", 506, 105, 197, 0),
                                               MouseLine("MouseDragged", 506, 105, 197, 2)};
    EXPECT_EQ(expected, Run());
    EXPECT_EQ(std::vector<std::string>{}, Run()) << "no record, no motion";
}

TEST_F(PInputTest, WheelTurnMovesWithTheNewSum)
{
    // The common recorder's lines show neither the wheel position nor its change, so this one
    // collects both numbers from each move event.
    struct Captured : EventRecorder
    {
        void MouseMoved(PMouseEvent* e) override
        {
            z.push_back(e->GetZ());
            dz.push_back(e->GetDZ());
        }
        std::vector<float> z;
        std::vector<float> dz;
    } wheel;
    wheel.Register(*processor);
    // Starting from 240, the first turn gives 360 and the second 360 - 360 = 0. Both records lie
    // in one frame and still make an event each, with the sum as it stood after that record.
    Mice().SetPos(0, 0, 240);
    Mice().Wheel(120);
    Mice().Wheel(-360);
    Run();
    EXPECT_EQ((std::vector<float>{360, 0}), wheel.z);
    EXPECT_EQ((std::vector<float>{120, -360}), wheel.dz);
}

TEST_F(PInputTest, PositionsAreVirtualScreenUnits)
{
    // The display is twice as wide and high as the 1024 by 768 virtual screen, so positions are
    // halved: 2047 becomes 1023 and 1151 becomes 575, without the half.
    rs->UseDisplay(2048, 1536);
    Mice().SetPos(2047, 1151, 0);
    Mice().Button(1, true, 0);
    EXPECT_EQ(std::vector<std::string>{MouseLine("MousePressed", 501, 1023, 575, 1)}, Run());
}

TEST_F(PInputTest, WithoutDevicesOrProcessorNothingIsMade)
{
    // This object has neither devices nor a processor, and every call must still return. The
    // repeat clock advances all the same, by the full 600.
    ScriptedInput bare;
    bare.OnLoop(600.0f);
    bare.FlushAll();
    bare.GenerateLLMouseEvents();
    bare.GenerateLLKeyEvents();
    EXPECT_EQ(600.0f, bare.GetRepeatClock());
    EXPECT_EQ(0u, bare.GetModifiers());

    // Here a keyboard exists but no processor. The record is still read, as the last key shows,
    // while the fixture's own processor, run here on purpose, has nothing to hand out.
    ScriptedInput unwired;
    unwired.CreateKeybDevice(PID_BUFFERED);
    unwired.Keyboard()->Press(30);
    unwired.OnLoop(600.0f);
    processor->OnLoop(0.0f);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(30u, unwired.Keyboard()->GetLastKey());
}

TEST_F(PInputTest, ScriptedClicksReachControlsWithinTheFrameOfTheRelease)
{
    auto* const screen = new PWindow(root.get(), "screen", PRect(0, 0, 1024, 768), nullptr);
    auto* const button = new PControl(screen, "ok", PRect(100, 100, 200, 150));
    button->SetActionString("go");
    Mice().SetPos(120, 120, 0);
    Mice().Button(0, true, 0);
    // The events of the press are dropped here; the comparison starts with the release.
    Run();
    Mice().Button(0, false, 80);
    // One release leads to three events in the same frame: the release itself without a source,
    // then the click and the action that name the control under the mouse. The processor must
    // therefore also handle events that arise while it is handling others.
    const std::vector<std::string> expected = {
        MouseLine("MouseReleased", 502, 120, 120, 0),
        "MouseClicked 500 (120, 120) b0 src=\"ok\"",
        "ActionPerformed 700 src=\"ok\" action=\"go\" ext=0",
    };
    EXPECT_EQ(expected, Run());
    // A quick second click is a double click: no press, no release, no action.
    Mice().Button(0, true, 150);
    // The second press at 150 comes 70 after the release at 80, well below the 200 set for the
    // fixture.
    Mice().Button(0, false, 190);
    EXPECT_EQ(std::vector<std::string>{MouseLine("MouseDoubleClicked", 507, 120, 120, 0)}, Run());
}

TEST(PInputKeyTables, FixedTablesForTheThreeLayouts)
{
    struct Case
    {
        uint32_t key;
        int shift;
        int alt;
        int us;
        int usa;
        int ger;
    };
    // Alt matters only to the German column: code 3 with shift gives a double quote, with shift
    // and alt a '2'. Numbers above 127 are Latin-1 codes, such as 223 for a sharp s, and 0 means
    // that the key types nothing.
    const Case cases[] = {
        {2, 0, 0, '1', '1', '1'},   {3, 1, 0, '@', '@', '"'},  {3, 1, 1, '@', '@', '2'},
        {4, 1, 0, '#', '#', 167},   {8, 0, 1, '7', '7', '{'},  {12, 0, 0, '-', '-', 223},
        {12, 1, 1, '_', '_', '\\'}, {16, 0, 1, 'q', 'q', '@'}, {18, 1, 1, 'E', 'E', 'e'},
        {21, 0, 0, 'y', 'z', 'z'},  {21, 1, 0, 'Y', 'Z', 'Z'}, {44, 0, 0, 'z', 'y', 'y'},
        {44, 1, 1, 'Z', 'Y', 'Y'},  {26, 1, 0, '{', '{', 220}, {39, 0, 0, ';', ';', 246},
        {40, 1, 0, '"', '"', 196},  {41, 1, 0, '~', '~', 176}, {43, 1, 1, '|', '|', '`'},
        {50, 0, 1, 'm', 'm', 'u'},  {50, 1, 1, 'M', 'M', 'u'}, {53, 1, 0, '?', '?', '_'},
        {57, 1, 1, ' ', ' ', ' '},  {1, 0, 0, 0, 0, 0},        {14, 0, 0, 0, 0, 0},
        {28, 0, 0, 0, 0, 0},        {42, 1, 0, 0, 0, 0},       {58, 0, 0, 0, 0, 0},
        {200, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The casts bring values such as 223 into the range of char, where they may be negative,
        // so that they equal what the lookup returns.
        EXPECT_EQ(static_cast<char>(c.us), PInput::GetKeyChar(c.key, c.shift, c.alt)) << c.key;
        EXPECT_EQ(static_cast<char>(c.usa), PInput::GetKeyCharUSA(c.key, c.shift, c.alt)) << c.key;
        EXPECT_EQ(static_cast<char>(c.ger), PInput::GetKeyCharGER(c.key, c.shift, c.alt)) << c.key;
    }
}

// The characters as an edit box reads them when the events are handled; keys that type nothing
// as their codes in angle brackets.
struct TypedRecorder : EventRecorder
{
    void KeyClicked(PKeyEvent* e) override
    {
        // Listening to the click event adds a character for a press and again for each repeat, but
        // none for a release. A key without a character shows as its code, backspace as "<14>".
        const char c = e->GetKeyChar();
        typed += c != 0 ? std::string(1, c) : "<" + std::to_string(e->GetKey()) + ">";
    }
    std::string typed;
};

// Each press carries the character the window system reported it typed. A fast typist's keys all
// come within one frame, whose events are handled after it was read: the characters still come in
// the order of the presses, text typed without a key in its place among them, and the keys that
// steer come as before.
TEST_F(PInputTest, TypedCharactersComeInTheOrderTyped)
{
    TypedRecorder keys;
    keys.Register(*processor);
    // The steps are stored as functions so that the same script can run twice, once within a
    // single frame and once with a frame after every step. Both runs must type the same text.
    const std::vector<std::function<void()>> script = {
        [&] { Keys().Press(PInput::KEY_LSHIFT); },
        [&] { Keys().Press(0x24, U'J'); },
        [&] { Keys().Release(PInput::KEY_LSHIFT); },
        [&] { Keys().Release(0x24); },
        [&] { Keys().Press(0x1A, U'ü'); },
        [&] { Keys().Press(0x13, U'r'); },
        [&] { Keys().Release(0x1A); },
        [&] { Keys().Type(U'g'); },
        [&] { Keys().Press(PInput::KEY_BACKSPACE); },
        [&] { Keys().Press(0x12, U'e'); },
        [&] { Keys().Release(0x13); },
        [&] { Keys().Press(PInput::KEY_RETURN); },
    };
    for (const bool oneFrame : {true, false})
    {
        keys.typed.clear();
        for (const auto& step : script)
        {
            step();
            if (!oneFrame)
            {
                Run();
            }
        }
        Run();
        // The text reads shift as <42>, then J, u umlaut as the single Latin-1 byte FC, r, the g
        // that came without a key, backspace as <14>, e, and return as <28>.
        EXPECT_EQ("<42>J\xFCrg<14>e<28>", keys.typed)
            << (oneFrame ? "in one frame" : "a frame each");
        // These three are still down when the script ends. They are released so that the second
        // run starts with no key held.
        for (const uint32_t key : {PInput::KEY_BACKSPACE, 0x12u, PInput::KEY_RETURN})
        {
            Keys().Release(key);
        }
        Run();
    }
}

TEST_F(PInputTest, AHeldKeyRepeatsTheCharacterItsPressTyped)
{
    TypedRecorder keys;
    keys.Register(*processor);
    Keys().Press(0x1A, U'ü');
    Run();
    // Text typed without a key is no press: the held key still repeats its own character.
    Keys().Type(U'x');
    // This frame brings the clock to the repeat delay, and the repeat itself is typed in the frame
    // after it. The "x" from the text without a key appears in between.
    Run(PInput::REPEAT_DELAY);
    Run();
    EXPECT_EQ("\xFCx\xFC", keys.typed);
    // The new press takes over as the repeating key although 0x1A is still down. Its repeat must
    // show its own code 203, not the character left from the earlier key.
    Keys().Press(PInput::KEY_LEFT);
    Run(PInput::REPEAT_DELAY);
    Run();
    Run();
    EXPECT_EQ("\xFCx\xFC<203><203>", keys.typed) << "a key that typed nothing repeats nothing";
}

// Every key code the keyboard reports, pressed one after another and then released, each with the
// mask of the modifiers held at that moment; a press carries its typed character, a release none.
TEST_F(PInputTest, EveryKeyCodeBecomesItsEventsWithTheMaskAndCharacterOfItsMoment)
{
    struct AllKeys : EventRecorder
    {
        void KeyPressed(PKeyEvent* e) override { Note("pressed", *e); }
        void KeyClicked(PKeyEvent* e) override { Note("clicked", *e); }
        void KeyReleased(PKeyEvent* e) override { Note("released", *e); }
        // The typed character is written as a number, so that a release, which has none, shows a
        // visible 0.
        void Note(const char* what, const PKeyEvent& e)
        {
            lines.push_back(std::string(what) + " " + std::to_string(e.GetKey()) + " " +
                            std::to_string(e.GetModifiers()) + " " +
                            std::to_string(static_cast<uint32_t>(e.GetTypedChar())));
        }
        std::vector<std::string> lines;
    } all;
    all.Register(*processor);
    const struct
    {
        uint32_t key;
        uint32_t mask;
    } modifiers[] = {{0x1D, PMOD_CTRL}, {0x2A, PMOD_SHIFT}, {0x36, PMOD_SHIFT},
                     {0x38, PMOD_ALT},  {0x9D, PMOD_CTRL},  {0xB8, PMOD_ALT}};
    // The caller passes the test for whether a modifier key is down. Both shift keys map to the
    // same bit, so the masks are combined with OR and not added.
    const auto maskOf = [&](auto held)
    {
        uint32_t mask = 0;
        for (const auto& m : modifiers)
        {
            mask |= held(m.key) ? m.mask : 0;
        }
        return mask;
    };
    std::vector<std::string> expected;
    for (uint32_t key = 0; key < PInput::KEY_COUNT; ++key)
    {
        // Gives neighbouring keys different characters, so that one delivered with the wrong press
        // is noticed: key 30 gets 'a' + 4, which is 'e'.
        const char32_t typed = U'a' + key % 26;
        Keys().Press(key, typed);
        // Keys go down in rising order, so a modifier is held as soon as its code is reached, its
        // own press included: the control bit appears at 0x1D.
        const uint32_t mask = maskOf([key](uint32_t m) { return m <= key; });
        for (const char* what : {"pressed", "clicked"})
        {
            expected.push_back(std::string(what) + " " + std::to_string(key) + " " +
                               std::to_string(mask) + " " +
                               std::to_string(static_cast<uint32_t>(typed)));
        }
    }
    for (uint32_t key = 0; key < PInput::KEY_COUNT; ++key)
    {
        Keys().Release(key);
        // The releases run in the same order, so the modifiers still held are those with higher
        // codes. Releasing 0x2A leaves the shift bit set, because 0x36 is still down; after 0xB8
        // the mask is 0.
        const uint32_t mask = maskOf([key](uint32_t m) { return m > key; });
        expected.push_back("released " + std::to_string(key) + " " + std::to_string(mask) + " 0");
    }
    // All presses and releases are read in this one frame, so no repeat can fall between them and
    // no record may be dropped, however many there are.
    Run();
    EXPECT_EQ(expected, all.lines);
}

// Every code of every table against the keyboard rows as they are printed on the keys: the rows
// of the number, upper, home and lower keys (with the key left of the lower row between them) and
// the space bar. Every other code types nothing.
TEST(PInputKeyTables, EveryCodeOfTheThreeLayoutsMatchesItsRowsOfKeys)
{
    // The position in a string is the offset from the row's first code: in the row that starts at
    // 16, 'y' is the sixth character, so it belongs to code 21. Characters beyond ASCII are
    // written as Latin-1 bytes.
    const struct
    {
        uint32_t firstCode;
        const char* us[2];
        const char* ger[4]; // plain, shift, alt, shift and alt
    } rows[] = {
        {2,
         {"1234567890-=", "!@#$%^&*()_+"},
         {"1234567890\xDF'", "!\"\xA7$%&/()=?'", "123456{[]}\\'", "!23$%&{[]}\\'"}},
        {16,
         {"qwertyuiop[]", "QWERTYUIOP{}"},
         {"qwertzuiop\xFC+", "QWERTZUIOP\xDC*", "@wertzuiop\xFC+", "@WeRTZUIOP\xDC*"}},
        {30,
         {"asdfghjkl;'`", "ASDFGHJKL:\"~"},
         {"asdfghjkl\xF6\xE4^", "ASDFGHJKL\xD6\xC4\xB0", "asdfghjkl\xF6\xE4^",
          "ASDFGHJKL\xD6\xC4\xB0"}},
        {43, {"\\", "|"}, {"#", "`", "#", "`"}},
        {44,
         {"zxcvbnm,./", "ZXCVBNM<>?"},
         {"yxcvbnm,.-", "YXCVBNM;:_", "yxcvbnu,.-", "YXCVBNu;:_"}},
        {57, {" ", " "}, {" ", " ", " ", " "}},
    };
    // Zero is the expected answer for a key that types nothing, so every code that no row fills is
    // checked as such.
    char us[256][2] = {};
    char ger[256][4] = {};
    for (const auto& row : rows)
    {
        // The length of the plain American string sets the loop for all columns, so the other five
        // strings of a row must be equally long.
        for (size_t i = 0; row.us[0][i] != '\0'; ++i)
        {
            for (int column = 0; column < 4; ++column)
            {
                if (column < 2)
                {
                    us[row.firstCode + i][column] = row.us[column][i];
                }
                ger[row.firstCode + i][column] = row.ger[column][i];
            }
        }
    }
    // The American table swaps the keys of y and z: a German keyboard's places.
    const auto usa = [&us](uint32_t key, int shift) {
        // Codes 21 and 44 trade places and every other code stays itself: code 21 without shift
        // looks up code 44 and gives 'z'.
        return us[key == 21 ? 44 : key == 44 ? 21 : key][shift];
    };
    for (uint32_t key = 0; key < 256; ++key)
    {
        for (const int shift : {0, 1})
        {
            for (const int alt : {0, 1})
            {
                EXPECT_EQ(us[key][shift], PInput::GetKeyChar(key, shift, alt)) << key;
                EXPECT_EQ(usa(key, shift), PInput::GetKeyCharUSA(key, shift, alt)) << key;
                // alt * 2 + shift follows the order of the German strings: alt alone is column 2,
                // shift with alt column 3. Code 3 with both therefore gives the '2' of "!23$...".
                EXPECT_EQ(ger[key][alt * 2 + shift], PInput::GetKeyCharGER(key, shift, alt))
                    << key << " shift " << shift << " alt " << alt;
            }
        }
    }
}
