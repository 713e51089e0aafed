#include "game/screens/menus/HighScoresView.h"

#include <cstdio>
#include <string>

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PRenderSystem.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/screens/menus/ExtrasScreens.h"

namespace
{
constexpr const char* EDITION = "Expansion";
constexpr const char* EDITION_ARROW = "ExpansionArrow";
constexpr const char* PLAYERS = "PlayerQty";
constexpr const char* PLAYERS_ARROW = "PlayerQtyArrow";
constexpr const char* BACK = "Back";

// The place keys by final place, the winner first.
constexpr const char* PLACE_KEYS[] = {"1st", "2nd", "3rd", "4th", "5th"};
constexpr int PLACE_COUNT = sizeof(PLACE_KEYS) / sizeof(PLACE_KEYS[0]);

const PRGBA ROW_COLOUR(0.27f, 0.62f, 0.79f, 1.0f);
constexpr uint32_t ROW_FONT_SIZE = 24;
constexpr float NAME_X = 10.0f;
constexpr float SCORE_X = 225.0f;
constexpr float PLACE_X = 270.0f;
// Space kept between a name and its score.
constexpr float NAME_GAP = 8.0f;
constexpr const char* ELLIPSIS = "...";

// The localized place of a final place as the results screen stores it (1 = winner); empty for a
// value no game can give, which a damaged or foreign file may still hold.
CString PlaceText(int place)
{
    if (place < 1 || place > PLACE_COUNT)
    {
        return CString();
    }
    return GetLocalizedText(PLACE_KEYS[place - 1]);
}

// The width of the text in the current font, in virtual units.
float TextWidth(const PFontObjMgr& fonts, const char* text)
{
    const RECT box = fonts.GetBoundingRect(text);
    const PRenderSystem* const renderSystem = PCore::GetInstance().GetRenderSystem();
    const float scale = renderSystem != nullptr ? renderSystem->GetScale().x : 1.0f;
    return static_cast<float>(box.right - box.left) / (scale > 0.0f ? scale : 1.0f);
}

// The name as it fits the room in the current font: a long one is cut and ends in an ellipsis, so
// that it never runs into its score. Names are single-byte text.
CString FittedName(const PFontObjMgr& fonts, const char* name, float room)
{
    if (TextWidth(fonts, name) <= room)
    {
        return CString(name);
    }
    std::string cut(name);
    while (!cut.empty() && TextWidth(fonts, (cut + ELLIPSIS).c_str()) > room)
    {
        cut.pop_back();
    }
    return CString((cut + ELLIPSIS).c_str());
}

// One row of the list: it keeps no entry of its own but reads the document's table every frame.
class HighScoreRow : public PControl
{
public:
    HighScoreRow(PControl* grid, const PRect& rect, uint32_t index)
        : PControl(grid, "", rect), m_index(static_cast<int>(index))
    {
    }

    void Render() override
    {
        Doc* const doc = GetDoc();
        if (doc == nullptr || (GetState() & PCS_HIDDEN) != 0)
        {
            return;
        }
        const int players = doc->HighScorePlayers;
        const int edition = doc->HighScoreEdition;
        const char* const name = doc->HighScores.GetEntryName(m_index, players, edition);
        CString score;
        CString place;
        if (name != nullptr && name[0] != '\0')
        {
            char digits[16];
            std::snprintf(digits, sizeof(digits), "%d",
                          doc->HighScores.GetEntryScore(m_index, players, edition));
            score = digits;
            place = PlaceText(doc->HighScores.GetEntryExtra(m_index, players, edition));
        }
        const PVector2 p = GetOrigin();
        PFontObjMgr* const fonts = PCore::GetInstance().GetFontObjMgr();
        fonts->SetFont(CaptionFontFace, ROW_FONT_SIZE, 0);
        const float room = SCORE_X - NAME_X - TextWidth(*fonts, score) - NAME_GAP;
        const CString shown = name != nullptr ? FittedName(*fonts, name, room) : CString();
        Draw(*fonts, shown, p.x + NAME_X, p.y, PFONT_HALIGN_LEFT);
        Draw(*fonts, score, p.x + SCORE_X, p.y, PFONT_HALIGN_RIGHT);
        Draw(*fonts, place, p.x + PLACE_X, p.y, PFONT_HALIGN_RIGHT);
    }

private:
    static void Draw(PFontObjMgr& fonts, const char* text, float x, float y, uint32_t align)
    {
        fonts.DrawTextA(text, static_cast<int32_t>(x), static_cast<int32_t>(y), ROW_COLOUR, 0,
                        align, PFONT_VALIGN_TOP, 1.0f, 1.0f);
    }

    int m_index;
};
} // namespace

HighScoreGrid::HighScoreGrid(PControl* parent)
    : PMatrixCtrl(parent, HighScoresView::GRID, PVector2(0.0f, TOP), 1, ROWS,
                  PVector2(ROW_WIDTH, ROW_HEIGHT), MS_NONE, false)
{
    for (uint32_t i = 0; i < ROWS; ++i)
    {
        new HighScoreRow(this, GetCellRect(i), i);
    }
}

HighScoresView::HighScoresView(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    CreateWnd(SCRIPT);
    new HighScoreGrid(this);
}

HighScoresView::~HighScoresView() = default;

void HighScoresView::UpdateState()
{
    PWindow::UpdateState();
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return;
    }
    PControl* const edition = GetDescendant(EDITION);
    if (edition != nullptr)
    {
        const bool expansion = doc->HighScoreEdition == 1;
        edition->SetTextKey(expansion ? "Expansion" : "Standard");
        edition->SetToolTipText(expansion ? "Expansion.Tip" : "Standard.Tip");
    }
    PControl* const players = GetDescendant(PLAYERS);
    if (players != nullptr)
    {
        // The translation decides the words, never what the argument is read as.
        const CString format = GetLocalizedFormat(PLAYERS, "d", "%d");
        char text[128];
        std::snprintf(text, sizeof(text), format, doc->HighScorePlayers);
        players->SetText(text);
    }
}

int HighScoresView::ActionPerformed(PActionEvent* event)
{
    if (PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    Doc* const doc = GetDoc();
    const PString source = event->GetSrcName();
    if (source == EDITION || source == EDITION_ARROW)
    {
        if (doc != nullptr)
        {
            doc->HighScoreEdition = 1 - doc->HighScoreEdition;
        }
        return 1;
    }
    if (source == PLAYERS || source == PLAYERS_ARROW)
    {
        if (doc != nullptr && ++doc->HighScorePlayers > HighScoreTable::MAX_PLAYERS)
        {
            doc->HighScorePlayers = HighScoreTable::MIN_PLAYERS;
        }
        return 1;
    }
    if (source == BACK)
    {
        BackToMainMenu(this);
        return 1;
    }
    return 0;
}
