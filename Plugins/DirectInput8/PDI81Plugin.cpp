// The plug-in's entries: the engine calls PStartPlugin right after loading the library and
// PStopPlugin before unloading it.
#include "Core/PCore.h"
#include "Plugins/DirectInput8/PDI81Input.h"

namespace
{
PDI81Input* gInput = nullptr; // owned
} // namespace

extern "C" void PStartPlugin()
{
    PDI81Input* const previous = gInput;
    gInput = new PDI81Input;
    PCore::GetInstance().SetInput(gInput);
    delete previous;
}

extern "C" void PStopPlugin()
{
    if (gInput == nullptr)
    {
        return;
    }
    // The core forgets the object before it goes, so that it never holds a deleted one.
    if (PCore::singleton != nullptr && PCore::singleton->GetInput() == gInput)
    {
        PCore::singleton->SetInput(nullptr);
    }
    delete gInput;
    gInput = nullptr;
}
