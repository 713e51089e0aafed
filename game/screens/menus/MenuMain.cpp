/*
 * Connects the menu's buttons to other screens through a static table of names and factories.
 * SetScreen fills the table, the constructor enables the buttons by it, and ActionPerformed looks
 * up the clicked name and replaces the menu with what the factory opens. The table outlives each
 * menu, so a registration holds for later menus too. The tutorial button first preloads an
 * archive, during which OnProgress draws the frames.
 */
#include "game/screens/menus/MenuMain.h"

#include <cstring>
#include <vector>

#include "Core/PCore.h"
#include "Core/PEvent.h"
#include "Core/PRenderHelper.h"
#include "Core/PVFS.h"
#include "game/app/GameApp.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/Intro.h"

namespace
{
// One row of the button table. A null screen means the button leads nowhere: the constructor
// disables it and a click on it is left unhandled.
struct MenuButton
{
    const char* name;
    MenuMain::ScreenFactory screen;
};

// The buttons that open a screen, and the screen each opens.
MenuButton gButtons[] = {
    {"GameNew", nullptr},   {"GameLoad", nullptr}, {"Options", nullptr},
    {"Tutorials", nullptr}, {"Hiscores", nullptr}, {"Credits", nullptr},
};

constexpr const char* EXIT_BUTTON = "Exit";
constexpr const char* TUTORIALS_BUTTON = "Tutorials";

constexpr const char* TUTORIAL_PANEL = "loading_tlo_tut.png";
const PVector2 TUTORIAL_PANEL_POSITION(196.0f, 720.0f);
constexpr int32_t TUTORIAL_BAR_LEFT = 225;
constexpr int32_t TUTORIAL_BAR_TOP = 726;
constexpr int32_t TUTORIAL_BAR_WIDTH = 481;
constexpr const char* TUTORIAL_BAR_IMAGE = "pasek_tut.png";

MenuButton* FindButton(const char* name)
{
    for (MenuButton& button : gButtons)
    {
        // Compares the text, not the pointers, so a name taken from an event matches as well as a
        // literal.
        if (std::strcmp(button.name, name) == 0)
        {
            return &button;
        }
    }
    return nullptr;
}
} // namespace

void MenuMain::SetScreen(const char* button, ScreenFactory factory)
{
    MenuButton* const entry = FindButton(button);
    // A name that is not in the table is ignored; SetScreen fills existing rows and cannot add a
    // button.
    if (entry != nullptr)
    {
        entry->screen = factory;
    }
}

MenuMain::ScreenFactory MenuMain::GetScreen(const char* button)
{
    const MenuButton* const entry = FindButton(button);
    return entry != nullptr ? entry->screen : nullptr;
}

MenuMain::MenuMain(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    // Whatever screen led here is gone: a window left beside the menu would outlive it and keep
    // the program running after "Exit".
    std::vector<PControl*> others;
    // The siblings are copied out before any is deleted, because a deletion may shift the parent's
    // list under the index.
    for (uint32_t i = 0; i < parent->GetDescendantCount(); ++i)
    {
        PControl* const sibling = parent->GetDescendants()[i];
        if (sibling != this)
        {
            others.push_back(sibling);
        }
    }
    for (PControl* const other : others)
    {
        delete other;
    }
    parent->SetFocus(this);

    CreateWnd(SCRIPT);
    // Needs the controls that the script has just made. The state is set once, so a factory
    // registered later shows only in the next menu built.
    for (const MenuButton& button : gButtons)
    {
        PControl* const control = GetDescendant(button.name);
        if (control != nullptr)
        {
            control->Enable(button.screen != nullptr ? 1 : 0);
        }
    }
    GameApp* const app = GetApp();
    if (app != nullptr)
    {
        app->PlayMusic(MUSIC, MUSIC_VOLUME);
        app->CloseNetwork();
        app->GetDocument().ResultsOpened = false;
        app->GetDocument().ChatLines.DeleteAll();
    }
}

int MenuMain::ActionPerformed(PActionEvent* event)
{
    const PString source = event->GetSrcName();
    if (source == EXIT_BUTTON)
    {
        // No factory is given, so nothing takes the menu's place.
        ReplaceScreen(this, nullptr);
        return 1;
    }
    const MenuButton* const button = FindButton(source);
    if (button == nullptr || button->screen == nullptr)
    {
        return 0;
    }
    if (source == TUTORIALS_BUTTON)
    {
        // Has to finish before ReplaceScreen: the menu itself is the progress indicator and must
        // still exist to draw the bar.
        PCore::GetInstance().GetVFSMgr()->PreloadArchive(TUTORIAL_ARCHIVE, this);
    }
    // The factory comes from the static table, not from the menu, and nothing but the return
    // follows, since the menu is gone by then.
    ReplaceScreen(this, button->screen);
    return 1;
}

void MenuMain::OnProgress(float fraction)
{
    ++m_progressCalls;
    // With a step of 5, calls 1 to 5 return and the sixth draws and resets the counter; a fraction
    // of exactly 1 draws at any count.
    if (m_progressCalls <= PROGRESS_STEP && fraction != 1.0f)
    {
        return;
    }
    m_progressCalls = 0;
    DrawLoadingFrame(
        *this,
        [fraction]
        {
            PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
            helper->DrawSprite2D(TUTORIAL_PANEL, TUTORIAL_PANEL_POSITION, PRGBA::WHITE, 0);
            helper->RenderProgressBar(TUTORIAL_BAR_LEFT, TUTORIAL_BAR_TOP, TUTORIAL_BAR_WIDTH,
                                      TUTORIAL_BAR_IMAGE, fraction, PRGBA::WHITE);
        });
}
