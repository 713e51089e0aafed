// An input plug-in for tests: registers an input object that records its life.
#include "Core/PCore.h"
#include "Core/PInput.h"
#include "TestPluginLog.h"

namespace
{
class TestInputObject : public PInput
{
public:
    ~TestInputObject() override { QelTestRecord("input deleted"); }
    void Init() override { QelTestRecord("input init"); }
};

TestInputObject* gInput = nullptr;
} // namespace

extern "C" void PStartPlugin()
{
    QelTestRecord("input start");
    TestInputObject* const previous = gInput;
    gInput = new TestInputObject;
    PCore::GetInstance().SetInput(gInput);
    delete previous;
}

extern "C" void PStopPlugin()
{
    if (gInput == nullptr)
    {
        return;
    }
    QelTestRecord("input stop");
    if (PCore::singleton != nullptr && PCore::singleton->GetInput() == gInput)
    {
        PCore::singleton->SetInput(nullptr);
    }
    delete gInput;
    gInput = nullptr;
}
