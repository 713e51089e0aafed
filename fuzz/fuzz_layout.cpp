// Layout scripts over any bytes: each input runs as a screen script under a fresh control, with
// the bounds of a screen on the controls, names and texts it makes the engine keep, and tighter
// bounds on interpreter steps and memory so that each input ends quickly; the controls it made
// then receive a frame.
#include <cstdint>

#include "Core/PControl.h"
#include "Core/PException.h"
#include "Core/PLuaBinding.h"
#include "Core/PStatic.h"

namespace
{
PWSScriptLimits Limits()
{
    PWSScriptLimits limits = PWSScriptLimits::Screen();
    limits.instructions = 200000;
    limits.memoryBytes = 4 * 1024 * 1024;
    limits.allocatedBytes = 32 * 1024 * 1024;
    return limits;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PControl root(nullptr, "root", PRect(0, 0, 1024, 768));
    // Controls that a screen's own code would have made for the script to change.
    new PStatic(&root, "Title", PRect(10, 10, 200, 40), nullptr, nullptr);
    new PStatic(&root, "c", PRect(10, 50, 200, 80), nullptr, nullptr);
    PWSScript::mWnd = &root;
    try
    {
        PWSScript script(Limits());
        script.ExecuteBuffer(reinterpret_cast<const char*>(data), size, "fuzz.lua");
    }
    catch (const PException&)
    {
    }
    root.OnLoop(40.0f);
    PWSScript::mWnd = nullptr;
    return 0;
}
