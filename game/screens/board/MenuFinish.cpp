#include "game/screens/board/MenuFinish.h"

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"
#include "game/app/Doc.h"
#include "game/app/GameApp.h"
#include "game/app/HighScores.h"
#include "game/rules/Game.h"
#include "game/rules/GameLog.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardSounds.h"
#include "game/screens/board/ItemCell.h"
#include "game/screens/board/ItemGrid.h"
#include "game/screens/menus/MenuMain.h"

namespace
{
constexpr const char* MENU_BUTTON = "Menu";

const PVector2 WINDOW_POSITION(122, 123);
const PVector2 RESULT_GRID_POSITION(156, 38);
const PVector2 RESULT_CELL_SIZE(113, 346);
constexpr int RESULT_COLUMNS = 5;
constexpr int RESULT_ROWS = 1;
constexpr int LOW_QUALITY = 0;

void ReleaseTextures()
{
    PRenderSystem* const renderer = PCore::GetInstance().GetRenderSystem();
    PTextureMgr* const textures = renderer != nullptr ? renderer->GetTextureMgr() : nullptr;
    if (textures != nullptr)
    {
        textures->Destroy();
    }
}

// In a network game a local player who has not won hears the unhappy sound; a local game always
// ends happily.
const char* ResultSample(const Game& game, const Doc& doc)
{
    const DocHost* const host = Doc::GetHost();
    const bool network = host != nullptr && host->IsNetworkActive();
    return network && !game.IsLeader(doc.MainPlayer) ? MenuFinish::UNHAPPY_SAMPLE
                                                     : MenuFinish::HAPPY_SAMPLE;
}
} // namespace

MenuFinish::MenuFinish(PControl* parent, int releaseFlag)
    : PWindow(parent, NAME, WINDOW_POSITION, BACKGROUND)
{
    const GameOptions* const options = GetOptions();
    if (releaseFlag != 0 && options != nullptr && options->quality == LOW_QUALITY)
    {
        ReleaseTextures();
    }
    m_grid = new ItemGrid(this, GRID_NAME, RESULT_GRID_POSITION, RESULT_COLUMNS, RESULT_ROWS,
                          RESULT_CELL_SIZE, IK_RESULTS, 0, MS_NONE, false);
    CreateWnd(SCRIPT);
    Opaque(0);
    Doc* const doc = GetDoc();
    const Game* const game = screens::CurrentGame();
    if (doc == nullptr || game == nullptr)
    {
        return;
    }
    m_sound = PlayBoardSample(ResultSample(*game, *doc));
    EnterHighScores();
}

MenuFinish::~MenuFinish()
{
    m_sound.Stop(SOUND_FADE_MS);
}

void MenuFinish::EnterHighScores()
{
    Doc* const doc = GetDoc();
    Game* const game = doc->GetGame();
    // A finished game shown again, after "Back" and a load or on a second results window, is
    // already in the table.
    if (game->resultsEntered != 0)
    {
        return;
    }
    GameApp* const app = GetApp();
    // A name from a computer of another language keeps its own code page in the table.
    doc->HighScores.InsertGame(*game,
                               [app](int32_t seat, const CString& name)
                               {
                                   return app != nullptr
                                              ? app->GetSeats().GetPlayerNameCodePage(seat, name)
                                              : NAME_CODE_PAGE_UNKNOWN;
                               });
    game->resultsEntered = 1;
    // The table keeps the results while the program runs: the next save that succeeds writes them.
    doc->SaveHighScoresOrTell(SAVE_FAILED_KEY);
}

void MenuFinish::UpdateState()
{
    PWindow::UpdateState();
    const Game* const game = screens::CurrentGame();
    bool tieBreak = false;
    for (int seat = 0; game != nullptr && seat < game->playerCount; ++seat)
    {
        tieBreak = tieBreak || ItemCell::ShowsTieBreak(*game, seat);
    }
    for (const char* label : TIE_BREAK_LABELS)
    {
        if (PControl* const control = GetDescendant(label))
        {
            control->Show(tieBreak ? 1 : 0);
        }
    }
}

int MenuFinish::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (source == MENU_BUTTON)
    {
        // The main menu clears away the board with every other window.
        ReplaceScreen(this, OpenNew<MenuMain>);
        return 1;
    }
    if (source == screens::BACK_BUTTON)
    {
        PInput* const input = PCore::GetInstance().GetInput();
        if (input != nullptr)
        {
            input->FlushAll();
        }
        ReplaceScreen(this, nullptr);
        return 1;
    }
    return 0;
}
