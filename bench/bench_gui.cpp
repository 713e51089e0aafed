// One frame of a busy screen: a burst of input events routed from the event processor through
// the window manager into a screen of a few hundred controls, the frame pass, and the drawing of
// every control through the recording render system.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Core/PButton.h"
#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEdit.h"
#include "Core/PEventProcessor.h"
#include "Core/PMatrixCtrl.h"
#include "Core/PScrollBar.h"
#include "Core/PStatic.h"
#include "Core/PVFS.h"
#include "Core/PWindow.h"
#include "Core/PWindowMgr.h"
#include "support/MemoryArchive.h"
#include "support/RecordingRenderSystem.h"
#include "support/TestImages.h"

namespace
{
// 300 cells at a step of 40 pixels cover 800 x 600, which leaves the right side free for the
// matrix control at x 820.
constexpr int COLUMNS = 20;
constexpr int ROWS = 15;
constexpr int EVENTS_PER_FRAME = 64;

// A window of COLUMNS x ROWS cells, each a button, a check box, a static text or an edit box,
// beside a matrix control with its scroll bar.
void BuildScreen(PWindowMgr& manager)
{
    PWindow* const screen = new PWindow(&manager, "screen", PRect(0, 0, 1024, 768), "bg.png");
    for (int row = 0; row < ROWS; ++row)
    {
        for (int column = 0; column < COLUMNS; ++column)
        {
            const std::string name = "c" + std::to_string(row) + "_" + std::to_string(column);
            const PVector2 at(static_cast<float>(column * 40), static_cast<float>(row * 40));
            // The kinds run in diagonals. Since 20 columns divide evenly by 4, every row has five
            // of each kind and the screen 75.
            switch ((row + column) % 4)
            {
            case 0:
                new PButton(screen, name.c_str(), at, "button.png", "hover.png", "pressed.png",
                            nullptr, nullptr);
                break;
            case 1:
                new PCheckBox(screen, name.c_str(), at, "button.png", nullptr, "pressed.png",
                              nullptr, nullptr);
                break;
            case 2:
                new PStatic(screen, name.c_str(), PRect(at.x, at.y, at.x + 36, at.y + 36), nullptr,
                            nullptr);
                break;
            default:
                new PEdit(screen, name.c_str(), PRect(at.x, at.y, at.x + 36, at.y + 36));
                break;
            }
            // The branches create different types and keep no pointer, so the new control is
            // fetched by its name.
            screen->GetDescendant(name.c_str())->SetText("label text");
        }
    }
    PMatrixCtrl* const grid = new PMatrixCtrl(screen, "grid", PVector2(820, 0), 4, 10,
                                              PVector2(40, 40), MS_SINGLE, false);
    // Fills all 4 x 10 cells of the grid, each static placed by the rectangle the grid gives for
    // its index.
    for (int i = 0; i < 40; ++i)
    {
        new PStatic(grid, ("cell" + std::to_string(i)).c_str(), grid->GetCellRect(i), "button.png",
                    nullptr);
    }
    PScroll* const bar = new PScroll(screen, "bar", PRect(990, 0, 1010, 400), PScroll::VERTICAL);
    bar->SetScroller(
        new PButton(bar, "thumb", PVector2(0, 0), "thumb.png", nullptr, nullptr, nullptr, nullptr));
    bar->SetRange(0, 100);
    grid->SetScroll(bar);
}

// Queues 16 each of moves, presses, releases and key clicks. Positions depend only on the frame
// and event numbers, so runs repeat: frame 2, event 4 is a move to 286, 182. The events are
// created here and handed to the processor, not deleted.
void FireBurst(PEventProcessor& processor, int frame)
{
    for (int i = 0; i < EVENTS_PER_FRAME; ++i)
    {
        const float x = static_cast<float>((frame * 37 + i * 53) % 1024);
        // The remainder 600 keeps the pointer within the 15 rows of cells.
        const float y = static_cast<float>((frame * 29 + i * 31) % 600);
        switch (i % 4)
        {
        case 0:
            processor.FireLLEvent(new PMouseEvent(ME_MOUSE_MOVED, x, y, 0, 3, 2, 0, 0, 0));
            break;
        case 1:
            processor.FireLLEvent(new PMouseEvent(ME_MOUSE_PRESSED, x, y, 0, 0, 0, 0, 0, 0));
            break;
        case 2:
            // A release lies 53 pixels across from the press before it, more than a cell's width,
            // so the two never fall on the same cell.
            processor.FireLLEvent(new PMouseEvent(ME_MOUSE_RELEASED, x, y, 0, 0, 0, 0, 0, 0));
            break;
        default:
            processor.FireLLEvent(new PKeyEvent(KE_KEY_CLICKED, 30, 0, 0));
            break;
        }
    }
}

void BM_GuiFrame(benchmark::State& state)
{
    // The library may call this function more than once, so each call starts from a new core.
    PCore::Shutdown();
    // Declared before everything that uses it and freed at the end of the function, after the core
    // that holds its raw pointer has shut down.
    auto rs = std::make_unique<RecordingRenderSystem>();
    PCore& core = PCore::GetInstance();
    core.SetRenderSystem(rs.get());
    rs->CreateDevices();
    rs->UseDisplay(1024, 768);
    // The images come from memory, so no disk access enters the measurement.
    auto* archive = new MemoryArchive;
    archive->Put("bg.png", testimages::Png(1024, 768));
    for (const char* image : {"button.png", "hover.png", "pressed.png"})
    {
        archive->Put(image, testimages::Png(36, 36));
    }
    archive->Put("thumb.png", testimages::Png(20, 20));
    core.GetVFSMgr()->AddArchive(archive);
    // The configured size matches the display set above and the screen window.
    core.GetConfig()->AddOpt("renderer.width", "1024", 1);
    core.GetConfig()->AddOpt("renderer.height", "768", 1);
    {
        // The inner block destroys the manager while the core and its event processor, to which it
        // holds a pointer, still exist.
        PWindowMgr manager;
        manager.SetEventProcessor(core.GetEventProcessor());
        BuildScreen(manager);
        int frame = 0;
        for (auto _ : state)
        {
            // The order follows a frame: queue the input, deliver it, run the frame pass, then
            // draw the result.
            FireBurst(*core.GetEventProcessor(), frame++);
            core.GetEventProcessor()->OnLoop(40.0f);
            manager.OnLoop(40.0f);
            manager.Render();
            // The recording keeps every call; a frame's worth is dropped so that memory stays flat.
            rs->log.Clear();
            rs->sprites.clear();
            rs->texts.clear();
        }
        // 300 cells, the 40 statics in the grid, the grid and its bar make 342; the window and the
        // thumb are not counted.
        state.counters["controls"] = COLUMNS * ROWS + 40 + 2;
        state.counters["events"] = EVENTS_PER_FRAME;
    }
    PCore::Shutdown();
}
BENCHMARK(BM_GuiFrame)->Unit(benchmark::kMicrosecond);
} // namespace
