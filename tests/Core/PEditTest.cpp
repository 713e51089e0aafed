/*
 * Checks the single-line text box: which clicks change its text, what it posts and plays, and how
 * it draws text and caret. Keys go straight to KeyClicked through Type, and Drawn renders the box
 * and turns the recorded draw calls into strings to compare. Messages to the owner are read with
 * Delivered, which hands over those posted since its last call. Sounds arrive through the static
 * hook PWindowMgr::PlaySnd, which the fixture sets and clears.
 */
#include "Core/PEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/PInput.h"
#include "Core/PWindowMgr.h"
#include "support/WidgetFixture.h"

namespace
{

// Filled by RecordSound, a plain function that has no access to the fixture; SetUp empties it for
// each test.
std::vector<std::string> played;
void RecordSound(const PString& name, bool loop)
{
    played.push_back(name.Str() + (loop ? " loop" : ""));
}

class PEditTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        played.clear();
        PWindowMgr::PlaySnd = RecordSound;
    }
    void TearDown() override
    {
        // The hook is static, so leaving it set would let later tests record sounds here.
        PWindowMgr::PlaySnd = nullptr;
        WidgetFixture::TearDown();
    }

    // A click of the key, with the character the window system reported it typed.
    void Type(PEdit& edit, uint32_t key, char32_t typed = 0, uint32_t modifiers = 0)
    {
        PKeyEvent event(KE_KEY_CLICKED, key, modifiers, 0, typed);
        edit.KeyClicked(&event);
    }

    // The texts drawn by the last render, as "text@x,y h v".
    std::vector<std::string> Drawn(PEdit& edit)
    {
        // Earlier renders have left texts behind, so they are cleared to keep only those of this
        // render. The alignments appear as numbers: 0 left, 1 right, 2 centre, and 0 top, 1
        // bottom, 2 middle.
        rs->texts.clear();
        edit.Render();
        std::vector<std::string> out;
        for (const RecordedText& t : rs->texts)
        {
            out.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                          std::to_string(t.horizontalAlign) + " " +
                          std::to_string(t.verticalAlign));
        }
        return out;
    }

    PControl panel{nullptr, "panel", PRect(0, 0, 1024, 768)};
};
} // namespace

TEST_F(PEditTest, TypingAppendsCharactersAndDropsControlCharacters)
{
    // Key code and typed character travel separately: backspace works by its code with no
    // character, while a letter can arrive with KEY_NONE.
    struct Key
    {
        uint32_t code;
        char32_t typed;
        uint32_t modifiers;
    };
    // The second case presses backspace once more than there is text, which must leave the box
    // empty and usable. Ctrl with a letter types nothing, even with Shift, but Ctrl and Alt
    // together still type, since layouts use that pair to reach characters such as @.
    const struct
    {
        std::vector<Key> keys;
        const char* text;
    } cases[] = {
        {{{PInput::KEY_A, U'a', 0},
          {PInput::KEY_B, U'b', 0},
          {PInput::KEY_SPACE, U' ', 0},
          {PInput::KEY_1, U'1', 0}},
         "ab 1"},
        {{{PInput::KEY_A, U'a', 0},
          {PInput::KEY_BACKSPACE, 0, 0},
          {PInput::KEY_BACKSPACE, 0, 0},
          {PInput::KEY_C, U'c', 0}},
         "c"},
        // Keys that steer type nothing; a control character never joins the text.
        {{{PInput::KEY_A, U'a', 0},
          {PInput::KEY_RETURN, 0, 0},
          {PInput::KEY_TAB, U'\t', 0},
          {PInput::KEY_ESCAPE, 0x1B, 0},
          {PInput::KEY_F1, 0, 0}},
         "a"},
        // The delete character is refused by the box itself, whatever the input layer passes on;
        // the tilde just below it is text.
        {{{PInput::KEY_A, U'a', 0}, {PInput::KEY_NONE, U'\x7F', 0}, {PInput::KEY_NONE, U'~', 0}},
         "a~"},
        {{{PInput::KEY_A, U'a', PMOD_CTRL},
          {PInput::KEY_C, U'C', PMOD_CTRL | PMOD_SHIFT},
          {PInput::KEY_B, U'B', PMOD_SHIFT}},
         "B"},
        {{{PInput::KEY_Y, U'@', PMOD_CTRL | PMOD_ALT}}, "@"},
        // The layout's letters as the code page (Western, without a language) has them.
        {{{PInput::KEY_NONE, U'J', 0}, {0x1A, U'ü', 0}, {PInput::KEY_S, U'ß', 0}}, "J\xFC\xDF"},
    };
    for (const auto& c : cases)
    {
        PEdit edit(&panel, "name", PRect(0, 0, 300, 20));
        for (const Key& key : c.keys)
        {
            Type(edit, key.code, key.typed, key.modifiers);
        }
        EXPECT_EQ(edit.GetText().Str(), c.text);
        // Every click posts one 701, whether the text changed or not.
        const std::vector<std::string> expected(c.keys.size(), "701 name 0 \"\"");
        // Comparing the whole list also proves that keys without effect, such as the extra
        // backspace, post their message too.
        EXPECT_EQ(Delivered(), expected) << c.text;
    }
}

TEST_F(PEditTest, TextStopsAtTheWidthUnlessItScrolls)
{
    // Tahoma 12 draws 6 pixels a character; 14 of them stay below 100 - 15.
    PEdit fixed(&panel, "fixed", PRect(0, 0, 100, 20));
    PEdit scrolling(&panel, "scrolling", PRect(0, 0, 100, 20));
    scrolling.TextScroll(1);
    for (int i = 0; i < 20; ++i)
    {
        Type(fixed, PInput::KEY_A, U'a');
        Type(scrolling, PInput::KEY_A, U'a');
    }
    // Fourteen letters take 84 pixels; a fifteenth would make 90, over the limit of 85, so it and
    // those after it are dropped. The scrolling box takes all 20, although they need 120 pixels.
    EXPECT_EQ(fixed.GetText().Str(), std::string(14, 'a'));
    EXPECT_EQ(scrolling.GetText().Str(), std::string(20, 'a'));
}

TEST_F(PEditTest, KeySoundPlaysOnEveryClickAndReadOnlyIgnoresKeys)
{
    PEdit edit(&panel, "e", PRect(0, 0, 300, 20));
    // No sound is set yet, so this click is silent; the two later ones play, backspace included.
    Type(edit, PInput::KEY_A, U'a');
    EXPECT_TRUE(played.empty());
    edit.SetKeyPressedSound("tick");
    Type(edit, PInput::KEY_A, U'a');
    Type(edit, PInput::KEY_BACKSPACE);
    EXPECT_EQ(played, (std::vector<std::string>{"tick", "tick"}));
    // Throws away the messages of the clicks so far, so the check after ReadOnly sees only new
    // ones.
    Delivered();

    edit.ReadOnly(1);
    Type(edit, PInput::KEY_B, U'b');
    Type(edit, PInput::KEY_BACKSPACE);
    EXPECT_EQ(edit.GetText().Str(), "a");
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(PEditTest, CaretBlinksEveryPeriod)
{
    PEdit edit(&panel, "e", PRect(0, 0, 300, 20));
    const struct
    {
        // The steps add up: 300 + 299 + 1 reaches 600 and flips the caret. 1800 is three periods,
        // an odd number, so a visible caret ends hidden. No remainder is kept from it, as the next
        // 599 changes nothing and 1 more completes a period.
        float dt;
        int visible;
    } frames[] = {{300, 1}, {299, 1}, {1, 0}, {600, 1}, {1800, 0}, {0, 0}, {599, 0}, {1, 1}};
    for (const auto& f : frames)
    {
        edit.OnLoop(f.dt);
        EXPECT_EQ(edit.IsCaretVisible(), f.visible) << f.dt;
    }
}

TEST_F(PEditTest, DrawsAtTheAnchorWithTheCaretOnlyWhileFocused)
{
    PEdit& edit = *new PEdit(&panel, "e", PRect(100, 200, 300, 260));
    Type(edit, PInput::KEY_A, U'a');
    Type(edit, PInput::KEY_B, U'b');
    const struct
    {
        PFONT_HALIGN horizontal;
        PFONT_VALIGN vertical;
        const char* drawn;
    } cases[] = {
        {PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, "ab@100,200 0 0"},
        {PFONT_HALIGN_LEFT, PFONT_VALIGN_BOTTOM, "ab@100,260 0 1"},
        {PFONT_HALIGN_LEFT, PFONT_VALIGN_MIDDLE, "ab@100,230 0 2"},
        {PFONT_HALIGN_RIGHT, PFONT_VALIGN_TOP, "ab@300,200 1 0"},
        {PFONT_HALIGN_RIGHT, PFONT_VALIGN_BOTTOM, "ab@300,260 1 1"},
        {PFONT_HALIGN_RIGHT, PFONT_VALIGN_MIDDLE, "ab@300,230 1 2"},
        {PFONT_HALIGN_CENTER, PFONT_VALIGN_TOP, "ab@200,200 2 0"},
        {PFONT_HALIGN_CENTER, PFONT_VALIGN_BOTTOM, "ab@200,260 2 1"},
        {PFONT_HALIGN_CENTER, PFONT_VALIGN_MIDDLE, "ab@200,230 2 2"},
    };
    // The anchor is the matching edge or centre of the box from 100, 200 to 300, 260, so the
    // centre is at 200 and the middle at 230. The caret is missing because the box has no focus
    // yet.
    for (const auto& c : cases)
    {
        edit.SetTextAlign(c.horizontal, c.vertical);
        EXPECT_EQ(Drawn(edit), std::vector<std::string>{c.drawn});
    }
    edit.SetTextAlign(PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP);
    // The offset is added to the anchor: 100 + 5 and 200 - 3 give 105, 197.
    edit.SetTextOffset(PVector2(5, -3));
    panel.SetFocus(&edit);
    EXPECT_EQ(Drawn(edit), std::vector<std::string>{"ab_@105,197 0 0"});
    edit.OnLoop(PEdit::CursorBlinkingTime);
    EXPECT_EQ(Drawn(edit), std::vector<std::string>{"ab@105,197 0 0"});
    // A second period brings the caret back into its visible phase, so its absence in the last
    // check comes from ReadOnly and not from blinking.
    edit.OnLoop(PEdit::CursorBlinkingTime);
    edit.ReadOnly(1);
    EXPECT_EQ(Drawn(edit), std::vector<std::string>{"ab@105,197 0 0"});
}

TEST_F(PEditTest, LongTextScrollsItsBeginningOutAndNeverPastItsEnd)
{
    // 100 wide, caret 6: the rest must fit 94 pixels, 15 characters.
    PEdit& edit = *new PEdit(&panel, "e", PRect(0, 0, 100, 20));
    edit.TextScroll(1);
    edit.SetText("abcdefghijklmnopqrstuvwxyz");
    panel.SetFocus(&edit);
    // Text that does not fit is anchored at the right instead: it ends at 94, and the caret, drawn
    // separately, fills 94 to 100. Of the 26 letters, the first 11 are dropped.
    EXPECT_EQ(Drawn(edit), (std::vector<std::string>{"lmnopqrstuvwxyz@94,10 1 2", "_@100,10 1 2"}));

    // A box narrower than the caret shows nothing of the text, and stops there.
    PEdit& narrow = *new PEdit(&panel, "n", PRect(0, 0, 4, 20));
    narrow.SetText("abc");
    // 4 - 6 leaves -2 pixels for the text, so even an empty string does not fit. Dropping
    // characters must end when none are left, not when the rest fits. Without focus no caret is
    // drawn.
    EXPECT_EQ(Drawn(narrow), (std::vector<std::string>{"@-2,10 1 2"}));
    narrow.SetText("");
    EXPECT_EQ(Drawn(narrow), (std::vector<std::string>{"@-2,10 1 2"}));
}

TEST_F(PEditTest, BackgroundFrameAndHiddenState)
{
    Image("field.png", 120, 24);
    PEdit& edit = *new PEdit(&panel, "e", PVector2(10, 20), "field.png", nullptr);
    // The box takes its size from the image: 10 + 120 and 20 + 24.
    EXPECT_EQ(edit.GetRect().x2, 130.0f);
    EXPECT_EQ(edit.GetRect().y2, 44.0f);
    edit.Framed(1);
    edit.SetFrameColor(PRGBA(1, 0, 0, 1));
    edit.Render();
    EXPECT_EQ(rs->sprites.size(), 1u);
    EXPECT_EQ(rs->log.Named("DrawRect"),
              (std::vector<std::string>{"DrawRect((10, 20, 130, 44), (1, 0, 0, 1))"}));
    // The sprite of the visible render must go first, or it would be taken for one drawn while
    // hidden.
    rs->sprites.clear();
    edit.Show(0);
    EXPECT_TRUE(Drawn(edit).empty());
    EXPECT_TRUE(rs->sprites.empty());
}
