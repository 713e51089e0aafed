// An input plug-in for tests: registers a scripted input object (support/ScriptedInput.h), whose
// devices report the change records a test queues, and records its own life. It checks the
// engine's side of the contract as it goes (one Init, devices made after it) and reports to the
// test program that loaded it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Core/PCore.h"
#include "Core/PInput.h"
#include "support/ScriptedInput.h"
#include "support/TestLog.h"

namespace
{
void Record(const char* format, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    QelTestRecord(text);
}

class TestInputObject : public ScriptedInput
{
public:
    ~TestInputObject() override { QelTestRecord("input deleted"); }

    void Init() override
    {
        QelTestRecord("input init");
        EXPECT_FALSE(initialised) << "the engine initialises its input object once";
        initialised = true;
    }
    void CreateKeybDevice(uint32_t flags) override
    {
        Record("keyboard %u", flags);
        EXPECT_TRUE(initialised) << "the engine makes the keyboard after Init";
        ScriptedInput::CreateKeybDevice(flags);
    }
    void CreateMouseDevice(uint32_t flags) override
    {
        Record("mouse %u", flags);
        EXPECT_TRUE(initialised) << "the engine makes the mouse after Init";
        // A test can have the plug-in fail to make its mouse.
        if (std::getenv("QEL_TEST_INPUT_NO_MOUSE") != nullptr)
        {
            return;
        }
        ScriptedInput::CreateMouseDevice(flags);
    }

    bool initialised = false;
};

TestInputObject* gInput = nullptr;
} // namespace

extern "C" void PStartPlugin()
{
    // A test can have the plug-in start without registering anything.
    if (std::getenv("QEL_TEST_INPUT_REFUSE") != nullptr)
    {
        return;
    }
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
