// A renderer plug-in for tests: registers the recording render system, whose call log a test
// reaches through RecordingRenderSystem::FromCore(). Its life cycle also goes to QelTestRecord,
// and it checks the engine's side of the plug-in contract as it goes: one Init per render
// system, and a render system that was initialised is shut down before the stop entry deletes
// it. Its checks report to the test program that loaded it (test programs export their symbols).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Core/PCore.h"
#include "Core/PRenderSystem.h"
#include "support/RecordingRenderSystem.h"
#include "support/TestLog.h"

namespace
{
class TestRenderSystem : public RecordingRenderSystem
{
public:
    // Its fonts report their deletion too, so a test sees when the core deletes them.
    TestRenderSystem() { logFontDeletion = true; }
    ~TestRenderSystem() override { QelTestRecord("renderer deleted"); }

    PRenderWindow* Init(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                        int32_t windowed, uint32_t extra1, uint32_t extra2) override
    {
        QelTestRecord("renderer init");
        EXPECT_FALSE(initialised) << "the engine initialises its render system once";
        initialised = true;
        return RecordingRenderSystem::Init(window, width, height, bpp, windowed, extra1, extra2);
    }
    void Shutdown() override
    {
        QelTestRecord("renderer shutdown");
        shutDown = true;
        RecordingRenderSystem::Shutdown();
    }
    void ChangeMode(PRenderWindow* window, uint32_t width, uint32_t height,
                    int32_t windowed) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "renderer mode %ux%u windowed %d", width, height,
                      windowed);
        QelTestRecord(text);
        RecordingRenderSystem::ChangeMode(window, width, height, windowed);
    }

    bool initialised = false;
    bool shutDown = false;
};

TestRenderSystem* gRenderSystem = nullptr;
} // namespace

extern "C" void PStartPlugin()
{
    // A test can have the plug-in start without registering anything.
    if (std::getenv("QEL_TEST_RENDERER_REFUSE") != nullptr)
    {
        return;
    }
    QelTestRecord("renderer start");
    // A second start replaces the first object; the old one goes once the core no longer uses it.
    TestRenderSystem* const previous = gRenderSystem;
    gRenderSystem = new TestRenderSystem;
    PCore::GetInstance().SetRenderSystem(gRenderSystem);
    delete previous;
}

extern "C" void PStopPlugin()
{
    if (gRenderSystem == nullptr)
    {
        return;
    }
    QelTestRecord("renderer stop");
    EXPECT_TRUE(!gRenderSystem->initialised || gRenderSystem->shutDown)
        << "the engine shuts its render system down before the renderer's stop entry runs";
    // The core must not keep a pointer to what is deleted here (nor a helper built over it).
    if (PCore::singleton != nullptr && PCore::singleton->GetRenderSystem() == gRenderSystem)
    {
        PCore::singleton->SetRenderSystem(nullptr);
    }
    delete gRenderSystem;
    gRenderSystem = nullptr;
}
