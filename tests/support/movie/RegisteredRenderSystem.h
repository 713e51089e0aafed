// For programs that run many movies through the movie renderer without a test fixture (the fuzz
// target, the benchmark): one recording render system, registered in the engine core on first use
// and kept for the life of the process.
#pragma once

#include "Core/PCore.h"
#include "support/RecordingRenderSystem.h"

namespace movie
{
inline RecordingRenderSystem& RegisteredRenderSystem()
{
    static RecordingRenderSystem* const system = []
    {
        auto* const made = new RecordingRenderSystem;
        PCore::GetInstance().SetRenderSystem(made);
        made->CreateDevices();
        return made;
    }();
    return *system;
}
} // namespace movie
