#include "game/screens/menus/SaveListGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Core/PCore.h"
#include "Core/PFont.h"
#include "Core/PScrollBar.h"
#include "game/app/AppHelpers.h"
#include "game/screens/FittedText.h"
#include "game/screens/menus/MenuLoad.h"
#include "game/screens/menus/MenuSaveList.h"
#include "tests/support/game/SaveMenuFixture.h"

namespace
{
class SaveListGridTest : public SaveMenuFixture
{
protected:
    void SetUp() override
    {
        SaveMenuFixture::SetUp();
        m_face = CaptionFontFace;
        CaptionFontFace = CAPTION_FACE;
    }
    void TearDown() override
    {
        CaptionFontFace = m_face;
        SaveMenuFixture::TearDown();
    }

    // The rows as the grid draws them now.
    std::vector<RecordedText> DrawnRows(PWindow& screen, PMatrixCtrl& grid)
    {
        screen.UpdateState();
        rs->texts.clear();
        grid.Render();
        return rs->texts;
    }

private:
    CString m_face;
};

struct ListCase
{
    const char* screen;
    std::function<PWindow*(PControl*)> open;
    std::function<PMatrixCtrl*(PWindow*)> grid;
    // How much of the longest name a row shows before its ellipsis.
    size_t shownOfLongName;
};

template <typename Screen> std::function<PMatrixCtrl*(PWindow*)> GridOf()
{
    return [](PWindow* window) { return static_cast<Screen*>(window)->GetGrid(); };
}

// The fitting of a name to its room: whole while it fits, its last room included; else cut where
// the cut and its ellipsis still fit, and the ellipsis alone in a room narrower than that.
TEST_F(SaveListGridTest, ANameIsCutOnlyWhenWiderThanItsRoom)
{
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    fonts.SetFont(CaptionFontFace, SAVE_ROW_FONT_SIZE, 0);
    const float half = screens::TextWidth(fonts, "Q") / 2;
    const struct
    {
        const char* what;
        // The room is this text's width, less half a character when short.
        const char* roomOf;
        bool shortOfIt;
        const char* shown;
    } cases[] = {
        {"exactly the name's width", "QQQQQQQQ", false, "QQQQQQQQ"},
        {"just short of the name's width", "QQQQQQQQ", true, "QQQQQQ\x85"},
        {"exactly a cut and its ellipsis", "QQQQQQQ", false, "QQQQQQ\x85"},
        {"narrower than a cut and its ellipsis", "Q", true, "\x85"},
    };
    for (const auto& c : cases)
    {
        const float room = screens::TextWidth(fonts, c.roomOf) - (c.shortOfIt ? half : 0.0f);
        EXPECT_STREQ(screens::FittedText(fonts, "QQQQQQQQ", room), c.shown) << c.what;
    }
}

// The longest name a save may have stays inside its row, left of the list's scroll bar, in every
// list of saves; a short one is drawn whole.
TEST_F(SaveListGridTest, ALongNameEndsInAnEllipsisInsideItsRowInEveryList)
{
    const std::string longName(64, 'Q');
    Save(longName);
    Save("short");
    const ListCase cases[] = {
        {"MenuLoad", [](PControl* p) { return new MenuLoad(p); }, GridOf<MenuLoad>(), 20},
        {"MenuGameLoad", [](PControl* p) { return new MenuGameLoad(p); }, GridOf<MenuGameLoad>(),
         25},
        {"MenuGameSave", [](PControl* p) { return new MenuGameSave(p); }, GridOf<MenuGameSave>(),
         25},
    };
    for (const ListCase& list : cases)
    {
        PWindow* const screen = list.open(root.get());
        PMatrixCtrl& grid = *list.grid(screen);
        const std::vector<RecordedText> rows = DrawnRows(*screen, grid);
        ASSERT_EQ(rows.size(), 2u) << list.screen;
        EXPECT_EQ(rows[0].text, std::string(list.shownOfLongName, 'Q') + screens::ELLIPSIS)
            << list.screen;
        EXPECT_EQ(rows[1].text, "short") << list.screen;
        const float scrollLeft = grid.GetScroll()->GetAbsoluteRect(grid.GetScroll()->GetRect()).x1;
        const PRect cell = grid.GetAbsoluteCellRect(0);
        for (const RecordedText& row : rows)
        {
            const float right =
                static_cast<float>(row.x + static_cast<int32_t>(row.text.size()) *
                                               RecordingFontObj::CharWidth(row.height));
            EXPECT_LE(right, std::min(scrollLeft, cell.x2)) << list.screen << " " << row.text;
        }
        delete screen;
    }
}

// The note of a damaged save stays whole after a long name; the name gives way to it.
TEST_F(SaveListGridTest, ADamagedLongNameKeepsItsNote)
{
    const std::string longName(64, 'Q');
    WriteBytes(SavePathOf(longName), "not a game");
    MenuLoad& menu = *new MenuLoad(root.get());
    menu.GetGrid()->SetSelected(0, 1);
    Act("GameLoad");
    ASSERT_TRUE(menu.GetNames().IsDamaged(0));
    const std::vector<RecordedText> rows = DrawnRows(menu, *menu.GetGrid());
    ASSERT_EQ(rows.size(), 1u);
    const std::string note =
        std::string(" ") + static_cast<const char*>(GetLocalizedText(SAVE_DAMAGED_KEY));
    EXPECT_EQ(rows[0].text, std::string(5, 'Q') + screens::ELLIPSIS + note);
}
} // namespace
