// The event path of one busy frame: a burst of mouse and key events queued as the input object
// queues them, delivered by the event processor to the root window manager, routed through a
// screen of a few hundred controls (hover tracking, presses, clicks turned into actions), and the
// frame pass over the whole tree. Nothing is drawn.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Core/PWindow.h"
#include "Core/PWindowMgr.h"

namespace
{
constexpr int COLUMNS = 25;
constexpr int ROWS = 16;
constexpr float CELL = 40.0f;

// A screen of COLUMNS x ROWS controls, each with a child, so that presses travel two levels.
void BuildScreen(PWindowMgr& manager)
{
    PWindow* const screen = new PWindow(&manager, "screen", PRect(0, 0, 1024, 768), nullptr);
    for (int row = 0; row < ROWS; ++row)
    {
        for (int column = 0; column < COLUMNS; ++column)
        {
            const std::string name = "c" + std::to_string(row) + "_" + std::to_string(column);
            const float x = static_cast<float>(column) * CELL;
            const float y = static_cast<float>(row) * CELL;
            PControl* const cell =
                new PControl(screen, name.c_str(), PRect(x, y, x + CELL - 4, y + CELL - 4));
            cell->SetActionString(name.c_str());
            new PControl(cell, "inner", PRect(2, 2, CELL - 8, CELL - 8));
        }
    }
}

void QueueBurst(PEventProcessor& processor, int events, int frame)
{
    for (int i = 0; i < events; ++i)
    {
        const float x = static_cast<float>((frame * 37 + i * 13) % 1000);
        const float y = static_cast<float>((frame * 11 + i * 29) % 640);
        uint32_t id = ME_MOUSE_MOVED;
        switch (i % 8)
        {
        case 3:
            id = ME_MOUSE_PRESSED;
            break;
        case 4:
            id = ME_MOUSE_RELEASED;
            break;
        case 6:
            processor.FireLLEvent(new PKeyEvent(KE_KEY_PRESSED, 30, 0, 0));
            continue;
        default:
            break;
        }
        processor.FireLLEvent(new PMouseEvent(id, x, y, 0, 1, 1, 0, 0, 0));
    }
}

void BM_EventBurstThroughScreen(benchmark::State& state)
{
    PCore::Shutdown();
    PEventProcessor& processor = *PCore::GetInstance().GetEventProcessor();
    {
        PWindowMgr manager;
        manager.SetEventProcessor(&processor);
        BuildScreen(manager);
        const int events = static_cast<int>(state.range(0));
        int frame = 0;
        for (auto _ : state)
        {
            QueueBurst(processor, events, frame++);
            processor.OnLoop(16.0f);
            manager.OnLoop(16.0f);
        }
        state.SetItemsProcessed(state.iterations() * events);
    }
    PCore::Shutdown();
}
BENCHMARK(BM_EventBurstThroughScreen)->Arg(16)->Arg(64)->Arg(256);
} // namespace
