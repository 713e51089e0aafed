/*
 * Runs the blocking start-up load behind a picture. Render clears the waiting flag, and the first
 * OnLoop after that preloads the archives, reads the mesh and material lists and swaps in the main
 * menu. While the first archive loads, OnProgress draws complete frames through DrawLoadingFrame,
 * because the frame loop stands still until OnLoop returns.
 */
#include "game/screens/menus/Intro.h"

#include "Core/PCore.h"
#include "Core/PMaterial.h"
#include "Core/PMeshMgr.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PVFS.h"
#include "game/app/AppHelpers.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/menus/ExtrasScreens.h"
#include "game/screens/menus/MenuMain.h"
#include "win32/Win32Shell.h"

namespace
{
constexpr const char* DATA_ARCHIVE = "Selvan.paq";
constexpr const char* DATA_3D_ARCHIVE = "Selvan3D.paq";
} // namespace

void DrawLoadingFrame(PWindow& window, const std::function<void()>& decorate)
{
    PRenderSystem* const renderSystem = PCore::GetInstance().GetRenderSystem();
    if (renderSystem == nullptr)
    {
        return;
    }
    renderSystem->Clear(PRGBA::BLACK);
    renderSystem->BeginScene();
    window.Render();
    decorate();
    renderSystem->EndScene();
    renderSystem->Present();
}

bool DataFileExists(const char* name)
{
    PVFSMgr* const vfs = PCore::GetInstance().GetVFSMgr();
    // The archives are asked first; the disk is the fallback, also when there is no archive
    // manager.
    return (vfs != nullptr && vfs->Find(name) != nullptr) || FileExists(name);
}

Intro::Intro(PControl* parent) : PWindow(parent, NAME, PVector2::ZERO, BACKGROUND)
{
    ShowCursor(0);
}

void Intro::Render()
{
    PWindow::Render();
    // Cleared only after the window has drawn itself; earlier, OnLoop could start the load with
    // nothing on the screen.
    m_waiting = 0;
}

void Intro::OnLoop(float dt)
{
    PControl::OnLoop(dt);
    if (m_waiting)
    {
        return;
    }
    PCore& core = PCore::GetInstance();
    core.GetVFSMgr()->PreloadArchive(DATA_ARCHIVE, this);
    // No indicator is passed here, so the bar follows the first archive alone.
    core.GetVFSMgr()->PreloadArchive(DATA_3D_ARCHIVE, nullptr);
    // The 3D lists belong to the 3D data: a program without it still opens its menus, and the
    // 3D screens then find no meshes. A list that is there but damaged ends the start-up.
    if (DataFileExists(MESH_LIST))
    {
        core.GetMeshMgr()->LoadMeshes(MESH_LIST);
    }
    if (DataFileExists(MATERIAL_LIST))
    {
        core.GetMaterialMgr()->Load(MATERIAL_LIST);
    }
    ReplaceScreen(this,
                  [](PControl* parent)
                  {
                      // Must come before the menu is built: its constructor enables each button by
                      // the factory registered at that moment.
                      RegisterExtrasScreens();
                      new MenuMain(parent);
                      ShowCursor(1);
                  });
}

void Intro::OnProgress(float fraction)
{
    ++m_progressCalls;
    // The counter is raised before the test, so calls 1 to 10 return and the 11th draws and starts
    // again from 0. A fraction of exactly 1 is drawn whatever the count, which lets the bar finish
    // full.
    if (m_progressCalls <= PROGRESS_STEP && fraction != 1.0f)
    {
        return;
    }
    m_progressCalls = 0;
    DrawLoadingFrame(*this,
                     [fraction]
                     {
                         PCore::GetInstance().GetRenderHelper()->RenderProgressBar(
                             BAR_LEFT, BAR_TOP, BAR_WIDTH, BAR_IMAGE, fraction, PRGBA::WHITE);
                     });
}
