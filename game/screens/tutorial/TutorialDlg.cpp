/*
 * Shows one message of the role script and leads on to what follows it. OK hands over to
 * RoleTutorial::NextStep, which decides what opens next, so the window keeps no script state
 * beyond its role and message index. Back opens the chooser, removes the board and ends the
 * script. In both cases the work is passed to ReplaceScreen as a function instead of being done
 * directly in the handler.
 */
#include "game/screens/tutorial/TutorialDlg.h"

#include "Core/PEvent.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "game/screens/ScreenHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/tutorial/RoleTutorial.h"
#include "game/screens/tutorial/TutorialRoles.h"

namespace
{
// The script goes on only when the player can act: on his turn, or when the game waits for his
// go-ahead after the computer players' moves.
bool PlayerMayGoOn()
{
    const Doc* const doc = GetDoc();
    if (doc == nullptr)
    {
        return false;
    }
    const Game* const game = doc->GetGame();
    return IsLocalTurn(game->GetPlayer(doc->MainPlayer)) || game->awaitingGoAhead != 0;
}
} // namespace

PString TutorialDlg::TextKey(const char* role, int messageIndex)
{
    PString key;
    // Message index 0 of a role reads the text whose key ends in .1.
    key.Format("Tutorial.Roles.%s.%d", role, messageIndex + 1);
    return key;
}

TutorialDlg::TutorialDlg(PControl* parent, const char* role, int messageIndex)
    : PWindow(parent, NAME, PVector2(LEFT, TOP), BACKGROUND), m_role(role),
      m_messageIndex(messageIndex)
{
    CreateWnd(SCRIPT);
    Opaque(0);
    UpdateState();
}

void TutorialDlg::UpdateState()
{
    PWindow::UpdateState();
    PControl* const text = GetDescendant(screens::TEXT);
    if (text != nullptr)
    {
        text->SetTextKey(TextKey(m_role, m_messageIndex));
    }
}

int TutorialDlg::ActionPerformed(PActionEvent* event)
{
    if (PWindow::ActionPerformed(event) != 0)
    {
        return 1;
    }
    const PString source = event->GetSrcName();
    if (source == screens::OK_BUTTON)
    {
        if (!PlayerMayGoOn())
        {
            // The window stays open, and OK can be used again once the player may act.
            return 0;
        }
        ReplaceScreen(this,
                      [](PControl* /*parent*/)
                      {
                          if (RoleTutorial* const tutorial = GetRoleTutorial())
                          {
                              tutorial->NextStep();
                          }
                      });
        return 1;
    }
    if (source == screens::BACK_BUTTON)
    {
        ReplaceScreen(this,
                      [](PControl* parent)
                      {
                          new TutorialRoles(parent);
                          // Deleting null does nothing, so a board that is already gone needs no
                          // check.
                          delete parent->GetDescendant(BOARD_2D_NAME);
                          if (RoleTutorial* const tutorial = GetRoleTutorial())
                          {
                              tutorial->Leave();
                          }
                      });
        return 1;
    }
    return 0;
}
