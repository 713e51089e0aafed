// The program's start-up to its main menu and one drawn frame of the menu, with the real plug-ins
// and the packed data beside this program (the OpenGL device on SDL's offscreen driver, llvmpipe).
// The intro movies are left out: the start-up runs in a folder that holds the archives and not the
// movies. Time is wall time; "peak_MB" is the process's peak resident memory at the main menu.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PWindowMgr.h"
#include "game/app/GameApp.h"
#include "game/screens/menus/Intro.h"
#include "win32/Win32Window.h"

namespace
{
// A start-up that has not reached the menu by then has failed.
constexpr auto START_LIMIT = std::chrono::seconds(60);

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A folder holding links to the archives and data folders beside this program, and a player folder;
// the program runs there while it lives.
class StartupFolder
{
public:
    StartupFolder()
    {
        char self[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        const std::filesystem::path bin =
            std::filesystem::path(std::string(self, length > 0 ? length : 0)).parent_path();
        m_folder =
            std::filesystem::temp_directory_path() / ("selvan_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "user");
        // The packs, and the folders of loose files that the program mounts beside them.
        for (const auto& entry : std::filesystem::directory_iterator(bin))
        {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".paq" || name == "preload" || name == "data" ||
                name == "3d" || name == "tutorial")
            {
                std::filesystem::create_symlink(entry.path(), m_folder / entry.path().filename());
            }
        }
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        setenv("XDG_DATA_HOME", (m_folder / "user").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    ~StartupFolder()
    {
        std::filesystem::current_path(m_old);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_old;
};

// Runs the program's application until its main menu is up, then hands each later frame to the
// benchmark's work and ends when it says so.
class BenchApp : public GameApp
{
public:
    BenchApp() : GameApp("Selvan")
    {
        SetFirstScreen([](PControl* parent) -> PWindow* { return new Intro(parent); });
    }

    std::function<bool(BenchApp&)> atMenu;
    const std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();

    PWindowMgr& Root() { return *m_windowMgr; }
    PRenderSystem& RenderSystem() { return *m_renderSystem; }

protected:
    void OnLoopApp(float dt) override
    {
        GameApp::OnLoopApp(dt);
        PControl* const focus = m_windowMgr->GetFocus();
        const bool menu = focus != nullptr && focus->GetName() == "MenuMain";
        if (std::chrono::steady_clock::now() - created > START_LIMIT || (menu && atMenu(*this)))
        {
            Shutdown();
        }
    }
};

void RunApp(BenchApp& app)
{
    app.Go();
    PControl::mLangMgr.Destroy();
    // The next start-up in this process registers its window class again.
    win32test::ResetWindows();
}

void BM_StartupToMainMenu(benchmark::State& state)
{
    StartupFolder folder;
    for (auto _ : state)
    {
        BenchApp app;
        double seconds = 0.0;
        const auto start = std::chrono::steady_clock::now();
        app.atMenu = [&](BenchApp&)
        {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.counters["peak_MB"] = PeakMegabytes();
            return true;
        };
        RunApp(app);
        if (seconds == 0.0)
        {
            state.SkipWithError("the main menu did not open");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame(benchmark::State& state)
{
    StartupFolder folder;
    BenchApp app;
    bool measured = false;
    app.atMenu = [&](BenchApp& running)
    {
        PRenderSystem& system = running.RenderSystem();
        for (auto _ : state)
        {
            system.Clear(PRGBA::DARKGRAY);
            system.BeginScene();
            running.Root().Render();
            system.EndScene();
            system.Present();
        }
        measured = true;
        return true;
    };
    RunApp(app);
    if (!measured)
    {
        state.SkipWithError("the main menu did not open");
    }
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);
} // namespace
