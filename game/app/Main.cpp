// The program's entry: it takes no arguments, finds its data and plug-ins beside itself, runs the
// application and reports a start-up or run failure on standard error with a non-zero exit.
#include <cstdio>
#include <exception>
#include <string>

#include "Core/PControl.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "game/app/GameApp.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/board/BoardScreens.h"
#include "game/screens/board/BuildingAndResultScreens.h"
#include "game/screens/island/Menu3D.h"
#include "game/screens/menus/Intro.h"
#include "game/screens/newgame/MenuNew.h"
#include "game/screens/tutorial/RoleTutorial.h"
#include "game/screens/tutorial/TutorialScreens.h"
#include "mfc/MfcException.h"
#include "win32/Win32Shell.h"

namespace
{
constexpr const char* PROGRAM_TITLE = "Selvan";
constexpr int EXIT_FAILED = 1;

// The data folders and archives lie beside the program, wherever it was started from.
bool EnterProgramFolder()
{
    char path[4096];
    if (GetModuleFileNameA(nullptr, path, sizeof(path)) == 0)
    {
        return false;
    }
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
    {
        return false;
    }
    folder.resize(slash == 0 ? 1 : slash);
    return SetCurrentDirectoryA(folder.c_str()) != 0;
}

int Fail(const char* message)
{
    std::fprintf(stderr, "Selvan: %s\n", message);
    PCore::Shutdown();
    return EXIT_FAILED;
}
} // namespace

int main()
{
    if (!EnterProgramFolder())
    {
        std::fprintf(stderr, "Selvan: cannot find the program's own folder\n");
        return EXIT_FAILED;
    }
    try
    {
        // The role tutorial outlives the application's windows, which may still ask it.
        RoleTutorial tutorial;
        GameApp app(PROGRAM_TITLE);
        SetTutorial(&tutorial);
        app.SetTutorial(&tutorial);
        RegisterSaveAndOptionMenus();
        RegisterLostGameScreen();
        RegisterBoardScreens();
        RegisterNewGameScreen();
        Register3DScreens();
        RegisterTutorialScreens();
        RegisterBuildingAndResultScreens();
        app.SetFirstScreen([](PControl* parent) -> PWindow* { return new Intro(parent); });
        app.Go();
        PControl::mLangMgr.Destroy();
    }
    catch (const PException& e)
    {
        return Fail(e.GetMessage());
    }
    catch (const CException& e)
    {
        return Fail(e.what());
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
    return 0;
}
