// One drawn frame of the 2D board in the middle of a five-seat game, with the packed data beside
// this program: on the renderer plug-in's OpenGL device (SDL's offscreen driver, llvmpipe) and on
// the recording render system of the tests, which shows what the board itself costs. The game
// draws at most one frame every 40 ms; the board's goal is under 8 ms of CPU time a frame. CPU is
// the drawing thread's; the time beside it includes llvmpipe's rasteriser threads and the present.
//
// With QEL_BOARD_SHOT set to a file name, the OpenGL run writes its frame there as a PNG.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/PArchivePAQ.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "Core/PVFS.h"
#include "Core/PWindowMgr.h"
#include "RenderShot.h"
#include "aimatch/HeadlessGame.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/rules/Game.h"
#include "game/screens/board/SelvanBoard.h"
#include "support/RecordingRenderSystem.h"

namespace
{
constexpr int32_t SEATS = 5;
// Computer moves before the frame is drawn: a few rounds in, with buildings, goods and colonists.
constexpr int STEPS = 260;
constexpr int SETTLE_FRAMES = 50;
constexpr float SETTLE_FRAME_MS = 40.0f;

std::filesystem::path BinFolder()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::filesystem::path(std::string(self, length > 0 ? length : 0)).parent_path();
}

// The game's data as the program finds it beside itself, a mid-game document whose first seat is
// the player's, and the board over it. The render system must be registered first.
class MidGameBoard
{
public:
    MidGameBoard()
    {
        const std::filesystem::path bin = BinFolder();
        m_oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(bin);
        setenv("XDG_DATA_HOME", m_user.c_str(), 1);
        PCore& core = PCore::GetInstance();
        for (const char* pack : {"Preload.paq", "Selvan.paq"})
        {
            core.GetVFSMgr()->AddArchive(new PArchivePAQ(pack));
        }
        core.GetConfig()->Load("QelLib.cfg", 1);
        PControl::mLangMgr.SetCurrentLang(PControl::mLangMgr.AddLangFile("lang_en.txt"));
        LoadLogTextsFromLanguage();
        LoadNamedColors(*core.GetConfig(), core.GetRenderHelper());

        m_doc = std::make_unique<Doc>();
        MatchSetup setup;
        setup.seats = SEATS;
        setup.edition = 1;
        setup.board = BoardKind::Random;
        SetUpMatch(*m_doc, setup);
        for (int step = 0; step < STEPS && StepMatch(*m_doc); ++step)
        {
        }
        Game& game = *m_doc->GetGame();
        game.GetPlayer(0)->SetSeatType(SeatLocalHuman);
        game.ClearPlantationEvents();
        m_doc->ResetViewSeats();
        m_doc->SelectedOpponent = 2;
        new SelvanBoard(&m_root);
    }
    ~MidGameBoard()
    {
        delete m_root.GetDescendant(SelvanBoard::NAME);
        PControl::mLangMgr.Destroy();
        std::filesystem::current_path(m_oldFolder);
        std::error_code ignored;
        std::filesystem::remove_all(m_user, ignored);
    }

    // The tiles of a seat fade in once they are first drawn; then the frames pass.
    void Settle(PRenderSystem& system)
    {
        Draw(system);
        for (int frame = 0; frame < SETTLE_FRAMES; ++frame)
        {
            m_root.OnLoop(SETTLE_FRAME_MS);
        }
        Draw(system);
    }

    void Draw(PRenderSystem& system)
    {
        system.Clear(PRGBA::BLACK);
        system.BeginScene();
        m_root.Render();
        system.EndScene();
        system.Present();
    }

private:
    std::filesystem::path m_oldFolder;
    std::filesystem::path m_user =
        std::filesystem::temp_directory_path() / ("selvan_board_" + std::to_string(getpid()));
    SeededTicks m_ticks{7};
    std::unique_ptr<Doc> m_doc;
    PWindowMgr m_root;
};

void BM_BoardFrameGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rendershot::HeadlessRenderer renderer(1024, 768);
    MidGameBoard board;
    PRenderSystem& system = renderer.System();
    board.Settle(system);
    if (const char* const shot = std::getenv("QEL_BOARD_SHOT"); shot != nullptr)
    {
        std::string error;
        if (!rendershot::WritePng(renderer.Read(), shot, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    for (auto _ : state)
    {
        board.Draw(system);
    }
}
BENCHMARK(BM_BoardFrameGL)->Unit(benchmark::kMillisecond);

void BM_BoardFrameRecording(benchmark::State& state)
{
    PCore::Shutdown();
    auto rs = std::make_unique<RecordingRenderSystem>();
    PCore::GetInstance().SetRenderSystem(rs.get());
    rs->CreateDevices();
    rs->UseDisplay(1024, 768);
    {
        MidGameBoard board;
        board.Settle(*rs);
        for (auto _ : state)
        {
            board.Draw(*rs);
            rs->log.Clear();
        }
    }
    PCore::Shutdown();
}
BENCHMARK(BM_BoardFrameRecording)->Unit(benchmark::kMillisecond);
} // namespace
