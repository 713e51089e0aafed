#include "game/screens/FittedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Core/PFont.h"
#include "Core/PStatic.h"
#include "support/GlyphRenderSystem.h"
#include "support/RecordingFixture.h"

namespace
{
// The face the seat panels and the hint lines write names in.
constexpr const char* FACE = "Tahoma";
constexpr uint32_t BOLD = PFONT_BOLD;

// Texts are in the code page: "Rosalind Jürgen Große", "Björn Weiß-Müller-Lüdenscheid".
constexpr const char* ROSALIND = "Rosalind J\xFCrgen Gr\xF6\xDF"
                                 "e";
constexpr const char* BJOERN = "Bj\xF6rn Wei\xDF-M\xFCller-L\xFC"
                               "denscheid";
constexpr const char* WIDEST = "WWWWWWWWWWWWWWWWWWWWWWWWWWW1";
// Too long for two lines at any width that holds its first two words on one.
constexpr const char* IDA = "Ida Rose Wolkenkuckucksheimer";

// Fonts that measure as the renderer's do, at a display of the virtual size (one unit a pixel).
class FittedTextTest : public RecordingFixture
{
protected:
    FittedTextTest() { rs = std::make_unique<GlyphRenderSystem>(); }

    PFontObjMgr& Fonts() { return *PCore::GetInstance().GetFontObjMgr(); }

    float Width(uint32_t size, const std::string& text)
    {
        Fonts().SetFont(FACE, size, BOLD);
        return screens::TextWidth(Fonts(), text.c_str());
    }

    // The line, cut from rest as the fitting cuts (its start, the ellipsis, its end), keeps as
    // much of rest as the room allows: its start with one letter more (and the blanks before that
    // letter, as a cut never ends on a blank) would not fit.
    void ExpectCutNoShorterThanTheRoom(uint32_t size, const std::string& rest,
                                       const std::string& line, float room, const std::string& what)
    {
        const size_t mark = line.find(screens::ELLIPSIS);
        ASSERT_NE(mark, std::string::npos) << what << ": \"" << line << "\" is not cut";
        const std::string start = line.substr(0, mark);
        const std::string end = line.substr(mark + 1);
        ASSERT_EQ(rest.compare(0, start.size(), start), 0) << what << ": " << line;
        ASSERT_EQ(rest.compare(rest.size() - end.size(), end.size(), end), 0)
            << what << ": " << line;
        EXPECT_GT(Width(size, rest), room) << what << ": \"" << rest << "\" fits, yet is cut";
        size_t next = start.size();
        while (next < rest.size() && rest[next] == ' ')
        {
            ++next;
        }
        const std::string longer = rest.substr(0, next + 1) + screens::ELLIPSIS + end;
        EXPECT_GT(Width(size, longer), room)
            << what << ": \"" << line << "\" is cut shorter than the room, \"" << longer
            << "\" fits";
    }
};

// How a text must come out of its place.
enum class Fit
{
    Whole,    // on one line in the layout's size
    TwoLines, // on the two lines shown, in the layout's size
    Shrunk,   // whole on one line in a smaller size, the next larger too wide
    Cut,      // on one line in the smallest size given, cut no shorter than the room allows
    Filled,   // on two lines in the smallest size given: the first filled, the second cut
};

struct PlaceCase
{
    const char* what;
    const char* text;
    uint32_t size;
    uint32_t minSize;
    float width;
    float height;
    bool twoLines;
    Fit fit;
    // The lines, joined, where they are written out; of a filled text, its first line.
    const char* shown;
};

// How a hint line must come out of its box.
enum class Hint
{
    Whole,    // name and hint whole, in the layout's size
    NameCut,  // the name cut, the hint whole, in the layout's size
    Smallest, // in the smallest size given
};

struct HintCase
{
    const char* what;
    const char* name;
    const char* text;
    Hint hint;
};
} // namespace

// A text is made smaller or shorter only as far as its place demands: what fits is drawn whole in
// the layout's size, a name too long for one line goes onto two before it is cut, and what is cut
// keeps as much as the room holds.
TEST_F(FittedTextTest, ATextIsShrunkOrCutOnlyAsFarAsItsPlaceDemands)
{
    // Rooms measured in the renderer's glyphs, so that a text lands on the room exactly.
    const float rosalindWidth = Width(14, ROSALIND);
    const float rosalindSplitWidth =
        std::max(Width(16, "Rosalind"), Width(16, "J\xFCrgen Gr\xF6\xDF"
                                                  "e"));
    const float idaRoseWidth = Width(12, "Ida Rose");
    const float idaRoseWolWidth = Width(12, "Ida Rose Wol");
    // A room that holds "Wolkenkuckucks" and not one letter more.
    const float wolkenWidth = Width(12, "Wolkenkuckucks");
    const PlaceCase cases[] = {
        {"fits its line", ROSALIND, 14, 11, 160.0f, 20.0f, true, Fit::Whole, ROSALIND},
        {"fits its line exactly", ROSALIND, 14, 11, rosalindWidth, 20.0f, true, Fit::Whole,
         ROSALIND},
        {"fits a line a size lower", ROSALIND, 20, 11, 160.0f, 30.0f, false, Fit::Shrunk, ROSALIND},
        {"two lines, the longer as short as it can be", ROSALIND, 16, 11, 130.0f, 64.0f, true,
         Fit::TwoLines,
         "Rosalind\nJ\xFCrgen Gr\xF6\xDF"
         "e"},
        {"a break at a hyphen keeps the hyphen above", "Anne-Marie", 16, 11, 60.0f, 64.0f, true,
         Fit::TwoLines, "Anne-\nMarie"},
        {"two lines, the longer exactly as wide as the room", ROSALIND, 16, 11, rosalindSplitWidth,
         64.0f, true, Fit::TwoLines,
         "Rosalind\nJ\xFCrgen Gr\xF6\xDF"
         "e"},
        {"too long for one line, cut keeping its end", WIDEST, 14, 12, 150.0f, 20.0f, false,
         Fit::Cut, nullptr},
        {"a place one line high takes no second", BJOERN, 14, 12, 150.0f, 20.0f, true, Fit::Cut,
         nullptr},
        {"too long for two lines: the first filled, the second cut", WIDEST, 14, 12, 150.0f, 48.0f,
         true, Fit::Filled, nullptr},
        {"the first line breaks after the last word it holds", IDA, 12, 12, idaRoseWolWidth, 48.0f,
         true, Fit::Filled, "Ida Rose"},
        {"a word that ends exactly at the room stays on the first line", IDA, 12, 12, idaRoseWidth,
         48.0f, true, Fit::Filled, "Ida Rose"},
        {"a name without a break goes on where the filled line ends", "Wolkenkuckucksheim", 12, 12,
         wolkenWidth, 48.0f, true, Fit::TwoLines, "Wolkenkuckucks\nheim"},
        {"a word of one letter may stand on its own line", "A Wolkenkuckucks", 12, 12, wolkenWidth,
         48.0f, true, Fit::TwoLines, "A\nWolkenkuckucks"},
        {"a break beyond the filled line is not taken", "Wolkenkuckucksheim Ida", 12, 12,
         wolkenWidth, 48.0f, true, Fit::TwoLines, "Wolkenkuckucks\nheim Ida"},
        {"a name without a break, its rest cut", "Wolkenkuckucksheimerstrassenbahnhaltestelle", 12,
         12, wolkenWidth, 48.0f, true, Fit::Filled, "Wolkenkuckucks"},
    };
    for (const PlaceCase& c : cases)
    {
        const screens::TextPlace place{FACE,    BOLD,     c.size,    c.minSize,
                                       c.width, c.height, c.twoLines};
        const screens::FittedLines lines = screens::FitText(Fonts(), c.text, place);
        const std::string joined(lines.Joined());
        const std::string what = std::string(c.what) + " (\"" + joined + "\" in size " +
                                 std::to_string(lines.size) + ")";
        switch (c.fit)
        {
        case Fit::Whole:
        case Fit::TwoLines:
            EXPECT_EQ(joined, c.shown) << what;
            EXPECT_EQ(lines.size, c.size) << what;
            break;
        case Fit::Shrunk:
            EXPECT_EQ(joined, c.shown) << what;
            EXPECT_LT(lines.size, c.size) << what;
            EXPECT_GT(Width(lines.size + 1, c.text), c.width) << what << ": one size larger fits";
            break;
        case Fit::Cut:
            EXPECT_EQ(lines.size, c.minSize) << what;
            EXPECT_TRUE(lines.second.IsEmpty()) << what;
            ExpectCutNoShorterThanTheRoom(lines.size, c.text, joined, c.width, what);
            break;
        case Fit::Filled:
        {
            EXPECT_EQ(lines.size, c.minSize) << what;
            if (lines.second.IsEmpty())
            {
                ADD_FAILURE() << what << ": on one line";
                break;
            }
            // The first line is filled: it is the one written out, broken after the last word the
            // room holds, or one letter more would not fit.
            const std::string first(lines.first);
            const std::string text(c.text);
            if (c.shown != nullptr)
            {
                EXPECT_EQ(first, c.shown) << what;
            }
            else
            {
                EXPECT_GT(Width(lines.size, text.substr(0, first.size() + 1)), c.width) << what;
            }
            // The blank the lines break at is on neither.
            const size_t second = text.find_first_not_of(' ', first.size());
            ExpectCutNoShorterThanTheRoom(lines.size, text.substr(second),
                                          std::string(lines.second), c.width, what);
            break;
        }
        }
    }
}

// A hint line names the acting seat before the hint. Where both fit the box they are shown whole
// in the layout's size; a long name gives way before the face shrinks, and only a hint too long for
// the box with any name is written in the smallest size given. The box is the 3D screen's: three
// lines of the layout's size.
TEST_F(FittedTextTest, AHintLineShowsTheNameWholeAndInItsSizeWhereTheBoxHoldsIt)
{
    constexpr float BOX_WIDTH = 292.0f;
    constexpr float BOX_HEIGHT = 42.0f;
    constexpr uint32_t LAYOUT_SIZE = 14;
    constexpr uint32_t SMALLEST = 12;
    const std::string endless = []
    {
        std::string words;
        for (int word = 0; word < 200; ++word)
        {
            words += " Ware";
        }
        return words;
    }();
    const HintCase cases[] = {
        {"a long name that fits", ROSALIND, ", choose a role.", Hint::Whole},
        {"name and hint fill every line of the box", ROSALIND,
         ", choose a building for the island, or pass and keep your doubloons for a later round.",
         Hint::Whole},
        {"the name gives way before the face", BJOERN,
         ", choose a building for the island, or pass and keep your doubloons for a later round "
         "of the game.",
         Hint::NameCut},
        {"no name makes room", "Ann", endless.c_str(), Hint::Smallest},
    };
    for (const HintCase& c : cases)
    {
        PStatic box(nullptr, "Hint", PRect(0, 0, BOX_WIDTH, BOX_HEIGHT), nullptr, nullptr);
        box.SetFontDesc(PFontDesc(FACE, LAYOUT_SIZE, BOLD));
        screens::FitNameBeforeText(box, c.name, c.text, LAYOUT_SIZE, SMALLEST);
        const std::string shown = box.GetText().Str();
        const uint32_t size = box.GetFontDesc().size;
        const std::string what =
            std::string(c.what) + " (\"" + shown + "\" in size " + std::to_string(size) + ")";
        const std::string text(c.text);
        switch (c.hint)
        {
        case Hint::Whole:
            EXPECT_EQ(shown, c.name + text) << what;
            EXPECT_EQ(size, LAYOUT_SIZE) << what;
            break;
        case Hint::NameCut:
            EXPECT_NE(shown.find(screens::ELLIPSIS), std::string::npos) << what;
            EXPECT_EQ(shown.substr(shown.size() - text.size()), text) << what;
            EXPECT_EQ(size, LAYOUT_SIZE) << what;
            break;
        case Hint::Smallest:
            EXPECT_EQ(size, SMALLEST) << what;
            break;
        }
    }
}
