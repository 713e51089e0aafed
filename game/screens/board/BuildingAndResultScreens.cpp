/*
 * Fills three slots of the shared ScreenLinks table with factories for these windows. The
 * buildingMenu and results factories pass their flag on to the constructor, while buildingDraft
 * takes the parent alone.
 */
#include "game/screens/board/BuildingAndResultScreens.h"

#include "game/screens/ScreenLinks.h"
#include "game/screens/board/MenuBuilding.h"
#include "game/screens/board/MenuFinish.h"

void RegisterBuildingAndResultScreens()
{
    ScreenLinks& links = GetScreenLinks();
    links.buildingMenu = [](PControl* parent, int choiceMode) -> PWindow*
    { return new MenuBuilding(parent, choiceMode); };
    links.buildingDraft = [](PControl* parent) -> PWindow*
    { return new MenuBuildingDraft(parent); };
    links.results = [](PControl* parent, int releaseFlag) -> PWindow*
    { return new MenuFinish(parent, releaseFlag); };
}
