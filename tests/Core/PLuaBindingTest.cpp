/*
 * Runs short Lua scripts through PWSScript against a control tree and checks what they build,
 * change or fail with. The fixture's Run points the static PWSScript::mWnd at panel, executes a
 * buffer and turns the outcome into a string, so success and failure are compared in the same way.
 * Tests that go through CreateWnd load their script from the in-memory archive or the disk
 * instead, and build under the control it is called on. The limit tests pass their own
 * PWSScriptLimits or rely on PWSScriptLimits::Screen(). The final test records how a scripted
 * screen is drawn in successive states and compares the calls with stored ones.
 */
#include "Core/PLuaBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/PButton.h"
#include "Core/PClipper.h"
#include "Core/PEdit.h"
#include "Core/PStatic.h"
#include "Core/PWindow.h"
#include "support/StoredText.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"
#include "support/WidgetFixture.h"

namespace
{
// Supplies the control that scripts build on. panel has no parent and starts with one child, the
// static "c", so a script that adds nothing leaves a descendant count of 1 and one that adds three
// controls leaves 4.
class PWSScriptTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The picture sizes matter to later tests: a control sized by its picture gets its right
        // and bottom edges from them, so changing 40 by 20 or 8 by 8 changes the expected
        // rectangles.
        Image("img.png", 40, 20);
        Image("small.png", 8, 8);
        panel = std::make_unique<PControl>(nullptr, "panel", PRect(0, 0, 1024, 768));
        new PStatic(panel.get(), "c", PRect(0, 0, 10, 10), nullptr, nullptr);
    }
    void TearDown() override
    {
        // The controls go while the base fixture is still up. Left to the unique_ptr, they would
        // be destroyed with the fixture object, after the base's TearDown had run.
        panel.reset();
        WidgetFixture::TearDown();
    }

    // Runs the script under panel and gives the message of what it threw.
    std::string Run(const std::string& script, const PWSScriptLimits& limits = {})
    {
        // mWnd is set again on each run because it is static, while tests replace panel and
        // CreateWnd points it at other controls. The binding is local to the lambda, so it is also
        // destroyed when a script throws. "t.lua" is the chunk name that turns up in the expected
        // error texts. A run without an exception yields "<nothing thrown>".
        return ThrownMessage(
            [&]
            {
                PWSScript::mWnd = panel.get();
                PWSScript binding(limits);
                binding.ExecuteBuffer(script.data(), script.size(), "t.lua");
            });
    }

    // Finds a control by name and puts that name into the failure message. The result is a
    // reference, so ask only for names that the script or the fixture has built.
    PControl& Child(const char* name)
    {
        PControl* const child = panel->GetDescendant(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }

    std::unique_ptr<PControl> panel;
};
} // namespace

TEST_F(PWSScriptTest, EveryFunctionChecksItsArgumentCount)
{
    // Each row pairs a call that has a wrong number of arguments with the function name its
    // message must carry. Some rows pass too few and some too many: SetText gets two where three
    // are right, SetTextKey four. AddWindow has two accepted forms, with four or six arguments, so
    // both three and five are refused.
    const char* const calls[][2] = {
        {"AddWindow('a', 1, 2, 3, 4)", "AddWindow"},
        {"AddWindow('a', 1, 2)", "AddWindow"},
        {"AddStatic('w', 's', 1, 2, 'img.png')", "AddStatic"},
        {"AddStaticText('w', 's', 1, 2, 3)", "AddStaticText"},
        {"SetText('w', 'c')", "SetText"},
        {"SetTextKey('w', 'c', 'k', 1)", "SetTextKey"},
        {"SetColor('w', 'c', 1, 0, 0)", "SetColor"},
        {"SetFont('w', 'c', 'Arial', 12, 1)", "SetFont"},
        {"SetTextAlign('w', 'c', 1)", "SetTextAlign"},
        {"SetTextOffset('w', 'c', 1, 2, 3)", "SetTextOffset"},
        {"SetFontColor('w', 'c', 1, 1, 1)", "SetFontColor"},
        {"SetFontColorDisabled('w', 'c', 1, 1, 1, 1, 1)", "SetFontColorDisabled"},
        {"SetFrameColor('w', 'c')", "SetFrameColor"},
        {"SetActionString('w', 'c')", "SetActionString"},
        {"AddEdit('w', 'e', 1, 2, 3)", "AddEdit"},
        {"AddEditbox('w', 'e', 1, 2, 'img.png')", "AddEditbox"},
        {"AddButton('w', 'b', 1, 2, 'img.png', '', '', '')", "AddButton"},
        {"AddCheckbox('w', 'b', 1, 2, 'img.png', '', '', '', '', '')", "AddCheckbox"},
        {"SetToolTipText('w', 'c')", "SetToolTipText"},
        {"SetToolTipTitle()", "SetToolTipTitle"},
        {"SetMousePressedSound('w', 'c', 's', 's')", "SetMousePressedSound"},
        {"SetKeyPressedSound('w')", "SetKeyPressedSound"},
        {"AddClipper('w', 'k', 1, 2, 3, 4, 5)", "AddClipper"},
        {"Framed('w', 'c')", "Framed"},
        {"TextScroll('w', 'c', 1, 1)", "TextScroll"},
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(Run(call[0]),
                  std::string("Lua: ") + call[1] + " func invalid number of arguments")
            << call[0];
    }
    // Still just "c": the Add calls above were refused before they made a control. PTest, in
    // contrast, takes whatever count it is given, here none, three and four.
    EXPECT_EQ(panel->GetDescendantCount(), 1u);
    EXPECT_EQ(Run("PTest() PTest('a', 2.5, true) PTest(1, 2, 3, 4)"), "<nothing thrown>");
}

TEST_F(PWSScriptTest, SetFunctionsChangeTheNamedControl)
{
    // Each row runs a script and reads the result back as text. The first argument does not select
    // anything: 'any' and 'w' name no control, yet "c" is changed. Numbers are accepted as text
    // (12 becomes "12"), and fractions are cut where whole numbers are kept, so font size 18.9
    // reads 18 and alignment 1.7 reads 1. The state sums start from 320: Framed adds 1024 to give
    // 1344, TextScroll adds 2048 to give 2368, and Framed with nil returns to 320.
    const struct
    {
        const char* script;
        std::function<std::string(PControl&)> read;
        const char* expected;
    } cases[] = {
        {"SetText('any', 'c', 'hello')", [](PControl& c) { return c.GetText().Str(); }, "hello"},
        {"SetText('w', 'c', 'x') SetText('w', 'c', '')",
         [](PControl& c) { return c.GetText().Str(); }, ""},
        {"SetText('w', 'c', 12)", [](PControl& c) { return c.GetText().Str(); }, "12"},
        {"SetTextKey('w', 'c', 'Start')",
         [](PControl& c) { return c.GetText().Str() + std::to_string(c.IsTextKey()); }, "Start1"},
        {"SetColor('w', 'c', 1, 0, 0, 0.5)", [](PControl& c) { return ColourText(c.GetColor()); },
         "1 0 0 0.5"},
        {"SetFont('w', 'c', 'Arial', 18.9, 1, nil)",
         [](PControl& c)
         {
             // The two last SetFont arguments are switches that become flag bits 1 and 2. Lua
             // truth applies, where only nil and false are off: (1, nil) gives 1, while (false, 0)
             // gives 2 because 0 counts as on.
             const PFontDesc& f = c.GetFontDesc();
             return f.face.Str() + " " + std::to_string(f.size) + " " + std::to_string(f.flags);
         },
         "Arial 18 1"},
        {"SetFont('w', 'c', 'Tahoma', 12, false, 0)",
         [](PControl& c) { return std::to_string(c.GetFontDesc().flags); }, "2"},
        {"SetTextAlign('w', 'c', 1.7, 0)",
         [](PControl& c)
         { return std::to_string(c.GetTextHAlign()) + std::to_string(c.GetTextVAlign()); },
         "10"},
        {"SetTextOffset('w', 'c', 3, -4.5)",
         [](PControl& c) { return RectText(PRect(c.GetTextOffset(), PVector2::ZERO)); },
         "3 -4.5 0 0"},
        {"SetFontColor('w', 'c', 0, 1, 0, 1)",
         [](PControl& c) { return ColourText(c.GetFontColor()); }, "0 1 0 1"},
        {"SetFontColorDisabled('w', 'c', 0, 0, 1, 0.25)",
         [](PControl& c) { return ColourText(c.GetFontColorDisabled()); }, "0 0 1 0.25"},
        {"SetFrameColor('w', 'c', 0.5, 0.5, 0, 1)",
         [](PControl& c) { return ColourText(c.GetFrameColor()); }, "0.5 0.5 0 1"},
        {"SetActionString('w', 'c', 'go')", [](PControl& c) { return c.GetActionString().Str(); },
         "go"},
        {"SetToolTipText('w', 'c', 'TipText')",
         [](PControl& c) { return c.GetToolTipText().Str(); }, "TipText"},
        {"SetToolTipTitle('w', 'c', 'TipTitle')",
         [](PControl& c) { return c.GetToolTipTitle().Str(); }, "TipTitle"},
        {"SetMousePressedSound('w', 'c', 'click')",
         [](PControl& c) { return c.GetMousePressedSound().Str(); }, "click"},
        {"SetKeyPressedSound('w', 'c', 'type')",
         [](PControl& c) { return c.GetKeyPressedSound().Str(); }, "type"},
        {"Framed('w', 'c', 1)", [](PControl& c) { return std::to_string(c.GetState()); }, "1344"},
        {"Framed('w', 'c', 1) Framed('w', 'c', nil)",
         [](PControl& c) { return std::to_string(c.GetState()); }, "320"},
        {"TextScroll('w', 'c', true)", [](PControl& c) { return std::to_string(c.GetState()); },
         "2368"},
    };
    for (const auto& c : cases)
    {
        // A new "c" for each row keeps colours, texts and state bits of earlier rows out of the
        // next one; the state sums above hold only for a control nothing else has touched. The old
        // one goes first, so the lookup by name cannot meet two.
        delete panel->GetDescendant("c");
        new PStatic(panel.get(), "c", PRect(0, 0, 10, 10), nullptr, nullptr);
        // A script that threw would leave nothing meaningful to read, so the test stops here and
        // names the script.
        ASSERT_EQ(Run(c.script), "<nothing thrown>") << c.script;
        EXPECT_EQ(c.read(Child("c")), c.expected) << c.script;
    }
}

TEST_F(PWSScriptTest, AddFunctionsCreateChildrenOfTheScriptControl)
{
    // The adjacent literals form one Lua chunk on a single line; Lua needs no separator between
    // the calls. Here too the first argument of the functions other than AddWindow names no
    // existing control, and the new controls still end up under panel.
    ASSERT_EQ(Run("AddWindow('win', 10, 20, '')"
                  "AddWindow('pic', 10, 20, 'img.png')"
                  "AddWindow('big', 1, 2, 301, 202, '')"
                  "AddStatic('w', 'st', 5, 6, 'img.png', '')"
                  "AddStaticText('w', 'txt', 1, 2, 30, 40)"
                  "AddEdit('w', 'ed', 1, 2, 101, 22)"
                  "AddEditbox('w', 'ebox', 7, 8, 'small.png', '')"
                  "AddButton('w', 'btn', 3, 4, 'img.png', 'small.png', '', '', '')"
                  "AddCheckbox('w', 'chk', 3, 4, '', '', 'img.png', '', '')"
                  "AddClipper('w', 'clip', 0, 0, 50, 60)"),
              "<nothing thrown>");
    // Rectangles read left, top, right, bottom. Controls given four coordinates keep them as
    // edges, not as a size: "big" stays 1 2 301 202. Those placed by a picture add its size to the
    // position: "st" at 5, 6 with the 40 by 20 picture ends at 45, 26, and "ebox" at 7, 8 with the
    // 8 by 8 one at 15, 16. With an empty picture name "win" loses its position and becomes 0 0 0
    // 0, whereas "chk" keeps 3, 4 with no extent, since its size comes from the first picture and
    // not from the third.
    const struct
    {
        const char* name;
        bool rightType;
        const char* rect;
    } cases[] = {
        {"win", dynamic_cast<PWindow*>(&Child("win")) != nullptr, "0 0 0 0"},
        {"pic", dynamic_cast<PWindow*>(&Child("pic")) != nullptr, "10 20 50 40"},
        {"big", dynamic_cast<PWindow*>(&Child("big")) != nullptr, "1 2 301 202"},
        {"st", dynamic_cast<PStatic*>(&Child("st")) != nullptr, "5 6 45 26"},
        {"txt", dynamic_cast<PStatic*>(&Child("txt")) != nullptr, "1 2 30 40"},
        {"ed", dynamic_cast<PEdit*>(&Child("ed")) != nullptr, "1 2 101 22"},
        {"ebox", dynamic_cast<PEdit*>(&Child("ebox")) != nullptr, "7 8 15 16"},
        {"btn", dynamic_cast<PButton*>(&Child("btn")) != nullptr, "3 4 43 24"},
        {"chk", dynamic_cast<PCheckBox*>(&Child("chk")) != nullptr, "3 4 3 4"},
        {"clip", dynamic_cast<PClipper*>(&Child("clip")) != nullptr, "0 0 50 60"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.rightType) << c.name;
        EXPECT_EQ(RectText(Child(c.name).GetRect()), c.rect) << c.name;
    }
    // The last window made is the focus child; every window is opaque.
    EXPECT_EQ(panel->GetFocus(), &Child("big"));
    EXPECT_NE(Child("win").GetState() & PCS_OPAQUE, 0u);
    // A text field takes no pointer; a picture does.
    EXPECT_NE(Child("txt").GetState() & PCS_UNPICKABLE, 0u);
    EXPECT_EQ(Child("st").GetState() & PCS_UNPICKABLE, 0u);
    // An empty picture name leaves that look of the button null instead of trying to load a
    // texture. The script names just the first two pictures, so hover is present and pressed is
    // not.
    EXPECT_EQ(dynamic_cast<PButton&>(Child("btn")).GetBmpPressed(), nullptr);
    EXPECT_NE(dynamic_cast<PButton&>(Child("btn")).GetBmpHover(), nullptr);
}

TEST_F(PWSScriptTest, FailuresBecomeTheEngineExceptionWithTheirMessage)
{
    // Messages come from several sources. Binding errors start with "Lua:", a texture error passes
    // through with its own wording, and errors from Lua itself carry the chunk name and line.
    // Those last ones travel through the global _ALERT, so a script that clears or replaces it
    // gets the general message with the file name instead. Reading the absent string library is
    // harmless because an unset global is nil; indexing it is what fails. A buffer that starts
    // with the binary chunk signature is refused.
    const struct
    {
        const char* script;
        const char* message;
    } cases[] = {
        {"SetText('w', 'nope', 'x')", "Lua: SetText func: no control named \"nope\""},
        {"Framed('w', '', 1)", "Lua: Framed func: no control named \"\""},
        {"AddStatic('w', 's', 0, 0, 'missing.png', '')", "Error loading texture \"missing.png\""},
        {"_ALERT('told')", "told"},
        {"Undefined()", "t.lua:1: attempt to call global 'Undefined' (a nil value)"},
        {"print('x')", "t.lua:1: attempt to call global 'print' (a nil value)"},
        {"local s = string", "<nothing thrown>"},
        {"x = string.rep", "t.lua:1: attempt to index global 'string' (a nil value)"},
        {"AddWindow(", "t.lua:1: unexpected symbol near '<eof>'"},
        {"_ALERT = nil Undefined()", "Error while executin' Lua scrpit file \"t.lua\""},
        {"function _ALERT(m) end Undefined()", "Error while executin' Lua scrpit file \"t.lua\""},
        {"\x1bLua\x51", "t.lua: precompiled chunks are not accepted"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.script), c.message) << c.script;
    }
}

TEST_F(PWSScriptTest, ControlsMadeBeforeAFailureStay)
{
    // There is no rollback: "a" was created before SetText failed on the unknown "b", and it stays
    // under panel.
    EXPECT_EQ(Run("AddStaticText('w', 'a', 0, 0, 1, 1) SetText('w', 'b', 'x')"),
              "Lua: SetText func: no control named \"b\"");
    EXPECT_NE(panel->GetDescendant("a"), nullptr);
}

TEST_F(PWSScriptTest, LimitsEndRunawayScripts)
{
    // Each limit is set alone on an otherwise default PWSScriptLimits, so the message shows which
    // bound stopped the script. The empty loop allocates nothing and can end only by its
    // instruction count.
    PWSScriptLimits steps;
    steps.instructions = 100000;
    EXPECT_EQ(Run("while true do end", steps),
              "Lua: script \"t.lua\" ran more than 100000 instructions");
    PWSScriptLimits memory;
    // 256 * 1024 is the 262144 in the message. Two ways lead there: a table that grows step by
    // step, and a string that doubles. The string reaches 2^18 = 262144 characters by the
    // eighteenth doubling at the latest, after very few instructions.
    memory.memoryBytes = 256 * 1024;
    const std::string tooMuch = "Lua: script \"t.lua\" needs more than 262144 bytes of memory";
    EXPECT_EQ(Run("local t = {} local i = 1 while true do t[i] = i i = i + 1 end", memory),
              tooMuch);
    EXPECT_EQ(Run("local s = 'x' while true do s = s .. s end", memory), tooMuch);
    // A string grown a byte at a time stays small but copies ever more bytes per instruction.
    PWSScriptLimits allocation;
    // This bound adds up what is allocated over the whole run, including what has since been
    // freed. Step n builds a string of n bytes, so the sum is n(n+1)/2 and passes 1048576 at step
    // 1448 at the latest, while the string itself is still under 1.5 KB.
    allocation.allocatedBytes = 1024 * 1024;
    EXPECT_EQ(Run("local s = '' while true do s = s .. 1 end", allocation),
              "Lua: script \"t.lua\" allocates more than 1048576 bytes in all");
    // Bounds that are not reached change nothing.
    EXPECT_EQ(Run("local n = 0 for i = 1, 100 do n = n + i end SetText('w', 'c', n)", steps),
              "<nothing thrown>");
    EXPECT_EQ(Child("c").GetText().Str(), "5050");
}

TEST_F(PWSScriptTest, LimitsBoundWhatTheEngineKeeps)
{
    PWSScriptLimits limits;
    // Small bounds keep the sums easy to follow. The control bound counts what the script makes,
    // not the "c" already present, so three new controls give four children and the fourth
    // AddClipper is refused. Names of exactly 8 bytes pass and 9 fail, picture names and tooltip
    // keys included, before the button is made. SetText takes 60 bytes at once, as texts are not
    // held to the name length, but 60 + 60 passes 100. Twenty action strings of 8 bytes fail by
    // the thirteenth, where they alone reach 104.
    limits.controls = 3;
    limits.nameLength = 8;
    limits.textBytes = 100;
    const std::string name8(8, 'n');
    const std::string text60(60, 't');
    const struct
    {
        std::string script;
        const char* message;
        uint32_t children;
    } cases[] = {
        {"for i = 1, 3 do AddStaticText('w', 's' .. i, 0, 0, 1, 1) end", "<nothing thrown>", 4},
        {"for i = 1, 4 do AddClipper('w', 'k' .. i, 0, 0, 1, 1) end",
         "Lua: AddClipper func: a screen script may make at most 3 controls", 4},
        {"AddWindow('" + name8 + "', 0, 0, '') SetTextKey('w', 'c', '" + name8 + "')",
         "<nothing thrown>", 2},
        {"AddButton('w', 'b', 0, 0, '" + name8 + "x', '', '', '', '')",
         "Lua: AddButton func: a name may hold at most 8 bytes", 1},
        {"SetToolTipText('w', 'c', '" + name8 + "x')",
         "Lua: SetToolTipText func: a name may hold at most 8 bytes", 1},
        // Texts are bounded by what all names and texts of the run add up to.
        {"SetText('w', 'c', '" + text60 + "') SetText('w', 'c', '" + text60 + "')",
         "Lua: SetText func: a screen script may hand at most 100 bytes of names and texts to "
         "its controls",
         1},
        {"for i = 1, 20 do SetActionString('w', 'c', '" + name8 + "') end",
         "Lua: SetActionString func: a screen script may hand at most 100 bytes of names and "
         "texts to its controls",
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        // The expected child counts assume a start from "c" alone, so the whole panel is replaced
        // for each row. Run reads panel again, which keeps mWnd from pointing at the old one.
        panel = std::make_unique<PControl>(nullptr, "panel", PRect(0, 0, 1024, 768));
        new PStatic(panel.get(), "c", PRect(0, 0, 10, 10), nullptr, nullptr);
        EXPECT_EQ(Run(c.script, limits), c.message);
        // Controls made before the bound was passed stay.
        EXPECT_EQ(panel->GetDescendantCount(), c.children);
    }
}

TEST_F(PWSScriptTest, CreateWndRunsEveryScriptWithinTheScreenBounds)
{
    // A large real screen: a few hundred named, captioned and styled controls.
    archive->Put("lua/Big.lua",
                 "for i = 1, 300 do\n"
                 "  local name = 'Button' .. i\n"
                 "  AddButton('Big', name, i, i, 'img.png', 'small.png', '', '', '')\n"
                 "  SetText('Big', name, 'Caption of the button number ' .. i)\n"
                 "  SetFont('Big', name, 'Tahoma', 12, 1, nil)\n"
                 "  SetToolTipText('Big', name, 'Tip' .. name)\n"
                 "  SetFontColor('Big', name, 1, 1, 1, 1)\n"
                 "end\n");
    archive->Put("lua/Loop.lua", "while true do end");
    archive->Put("lua/Grow.lua", "local t = {} local i = 1 while true do t[i] = i i = i + 1 end");
    // The controls share one name but still count one by one, so repeating a name does not get
    // round the bound.
    archive->Put("lua/Many.lua", "for i = 1, 2001 do AddStaticText('w', 's', 0, 0, 1, 1) end");
    archive->Put("lua/Long.lua", "AddStaticText('w', '" + std::string(257, 'n') + "', 0, 0, 1, 1)");
    // The expected texts are built from the limits CreateWnd itself applies, so changing a bound
    // does not mean editing the messages. The scripts must still exceed them: 2001 controls and a
    // name of 257 bytes have to stay above the values returned here.
    const PWSScriptLimits screen = PWSScriptLimits::Screen();
    const struct
    {
        const char* file;
        std::string message;
    } cases[] = {
        {"lua/Big.lua", "<nothing thrown>"},
        {"lua/Loop.lua", "Lua: script \"lua/Loop.lua\" ran more than " +
                             std::to_string(screen.instructions) + " instructions"},
        {"lua/Grow.lua", "Lua: script \"lua/Grow.lua\" needs more than " +
                             std::to_string(screen.memoryBytes) + " bytes of memory"},
        {"lua/Many.lua", "Lua: AddStaticText func: a screen script may make at most " +
                             std::to_string(screen.controls) + " controls"},
        {"lua/Long.lua", "Lua: AddStaticText func: a name may hold at most " +
                             std::to_string(screen.nameLength) + " bytes"},
    };
    for (const auto& c : cases)
    {
        // The screen is local to the loop body, so what one script built before it failed is gone
        // before the next script runs.
        PControl screenControl(panel.get(), "screen", PRect(0, 0, 1024, 768));
        EXPECT_EQ(ThrownMessage([&] { screenControl.CreateWnd(c.file); }), c.message) << c.file;
    }
    PControl big(panel.get(), "Big", PRect(0, 0, 1024, 768));
    big.CreateWnd("lua/Big.lua");
    // ASSERT guards the next line, which dereferences the lookup of the last button.
    ASSERT_EQ(big.GetDescendantCount(), 300u);
    EXPECT_EQ(big.GetDescendant("Button300")->GetText().Str(), "Caption of the button number 300");
}

TEST_F(PWSScriptTest, CreateWndRunsTheFileFromTheFileSystemOrTheDisk)
{
    archive->Put("lua/Menu.lua", "AddStaticText('w', 'fromVfs', 0, 0, 1, 1)");
    // An entry that exists in the archive but yields no data. It must be reported as a VFS error,
    // whereas "lua/None.lua", which is nowhere, ends in the message of the failed attempt to open
    // it on disk.
    archive->Put("lua/Broken.lua", MemoryArchive::NO_DATA);
    const TempFolder folder;
    const std::string onDisk = folder / "Disk.lua";
    WriteBytes(onDisk, "AddStaticText('w', 'fromDisk', 0, 0, 1, 1)");

    PControl screen(panel.get(), "screen", PRect(0, 0, 10, 10));
    screen.CreateWnd("lua/Menu.lua");
    screen.CreateWnd(onDisk.c_str());
    // CreateWnd leaves mWnd at the control it ran for. The second script added to the same screen
    // without clearing the first one's control, so both lookups below succeed.
    EXPECT_EQ(PWSScript::mWnd, &screen);
    EXPECT_NE(screen.GetDescendant("fromVfs"), nullptr);
    EXPECT_NE(screen.GetDescendant("fromDisk"), nullptr);
    // screen was made with panel as its parent, yet the lookup from panel is expected to find
    // nothing: the control belongs to screen, and GetDescendant does not reach through to it.
    EXPECT_EQ(panel->GetDescendant("fromVfs"), nullptr);

    EXPECT_EQ(ThrownMessage([&] { screen.CreateWnd("lua/Broken.lua"); }),
              "VFS error: Couldn't load LUA script file \"lua/Broken.lua\"");
    EXPECT_EQ(ThrownMessage([&] { screen.CreateWnd("lua/None.lua"); }), "cannot open lua/None.lua");
}

TEST_F(PWSScriptTest, AScriptBuiltScreenAnswersClicksWithItsActionString)
{
    archive->Put("lua/Screen.lua", "AddButton('Screen', 'Go', 10, 10, 'img.png', '', '', '', '')\n"
                                   "SetActionString('Screen', 'Go', 'start')\n");
    // This screen hangs under root instead of panel, which has no parent. The button spans 10, 10
    // to 50, 30 with its 40 by 20 picture, so the press and release at 20, 15 both land on it.
    PWindow* const screen = new PWindow(root.get(), "Screen", PRect(0, 0, 1024, 768), nullptr);
    screen->CreateWnd("lua/Screen.lua");
    Click(20, 15, 20, 15);
    // The order counts: the entry carrying the action string comes last, after the 500 entry for
    // the same button.
    EXPECT_EQ(Delivered(),
              (std::vector<std::string>{"501  0", "502  0", "500 Go 0", "700 Go 0 \"start\""}));
}

// A screen built by a script with every kind of control and every look a script sets, drawn whole
// in a table of states: as built, lit, checked, an edit focused with a short and a long text as
// its caret blinks, disabled and partly hidden. Every call each drawing makes to the render system
// is kept.
TEST_F(PWSScriptTest, EveryControlAScriptBuildsDrawsWholeInEachState)
{
    Image("chk.png", 16, 16);
    Image("chk_on.png", 16, 16);
    // The fixture's own static is removed so that the recorded drawing holds nothing but what the
    // script builds.
    delete panel->GetDescendant("c");
    ASSERT_EQ(Run("AddWindow('win', 20, 30, 420, 330, 'img.png')"
                  "AddStatic('win', 'pic', 5, 6, 'img.png', '')"
                  "SetColor('win', 'pic', 1, 0.5, 0.25, 0.75)"
                  "AddStaticText('win', 'title', 10, 40, 210, 70)"
                  "SetText('win', 'title', 'A title that is long enough to wrap')"
                  "SetFont('win', 'title', 'Serif', 16, 1, nil)"
                  "SetFontColor('win', 'title', 0.9, 0.8, 0.1, 1)"
                  "SetFontColorDisabled('win', 'title', 0.4, 0.4, 0.4, 1)"
                  "SetTextAlign('win', 'title', 1, 1)"
                  "SetTextOffset('win', 'title', 3, -2)"
                  "AddStaticText('win', 'note', 10, 80, 110, 96)"
                  "SetText('win', 'note', 'right')"
                  "SetTextAlign('win', 'note', 2, 2)"
                  "AddEdit('win', 'name', 10, 100, 150, 120)"
                  "SetTextOffset('win', 'name', 4, 0)"
                  "SetFrameColor('win', 'name', 0, 1, 0, 1)"
                  "Framed('win', 'name', 1)"
                  "AddEditbox('win', 'box', 200, 100, 'img.png', '')"
                  "AddButton('win', 'go', 10, 140, 'img.png', 'small.png', 'chk.png', "
                  "'chk_on.png', '')"
                  "SetText('win', 'go', 'Go')"
                  "SetToolTipText('win', 'go', 'Go.Tip')"
                  "AddCheckbox('win', 'tick', 100, 140, 'chk.png', '', 'chk_on.png', '', '')"
                  "SetText('win', 'tick', 'Tick')"
                  "AddClipper('win', 'clip', 10, 200, 110, 220)"),
              "<nothing thrown>");
    // The explicit return type is needed: without it the lambda would deduce PControl and return a
    // copy, and the steps would change that copy instead of the control on the screen.
    const auto control = [&](const char* name) -> PControl& { return Child(name); };
    // The steps build on one another: each frame shows its own change on top of the earlier ones,
    // so reordering or removing a row alters the frames after it. The caret is toggled by passing
    // a full blinking time to OnLoop, once to hide it and once more to bring it back.
    const struct
    {
        const char* label;
        std::function<void()> change;
    } steps[] = {
        {"as built", [] {}},
        {"the button and the box lit",
         [&]
         {
             control("go").Highlight(1);
             control("tick").Highlight(1);
         }},
        {"the box checked", [&] { control("tick").Check(1); }},
        {"the edit focused with a text",
         [&]
         {
             control("name").SetText("typed");
             panel->SetFocus(&control("name"));
         }},
        {"its caret blinked off", [&] { control("name").OnLoop(PEdit::CursorBlinkingTime); }},
        {"a text longer than the edit, the caret back",
         [&]
         {
             control("name").SetText("a name far too long to stand whole in the field");
             control("name").OnLoop(PEdit::CursorBlinkingTime);
         }},
        {"disabled",
         [&]
         {
             for (const char* name : {"go", "tick", "title", "name"})
             {
                 control(name).Enable(0);
             }
         }},
        {"the picture and the note hidden",
         [&]
         {
             control("pic").Show(0);
             control("note").Show(0);
         }},
    };
    std::vector<std::pair<std::string, std::string>> frames;
    for (const auto& step : steps)
    {
        step.change();
        // Cleared after the change and before Render, so calls the change itself makes are not
        // counted as part of the frame.
        ClearRecord(*RecordingRenderSystem::FromCore());
        panel->Render();
        frames.emplace_back(step.label, WholeCalls(*RecordingRenderSystem::FromCore()));
    }
    // The comparison comes after the loop, so the stored entry covers the whole sequence, each
    // frame under its label.
    ExpectStoredSteps("script_controls", frames);
}
