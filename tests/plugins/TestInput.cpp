// An input plug-in for tests: registers a scripted input object whose devices report what a test
// put in them and record what the engine asks of them.
#include <cstdio>
#include <cstdlib>

#include "Core/PCore.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "support/TestLog.h"

namespace
{
void Record(const char* format, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    QelTestRecord(text);
}

class ScriptedKeyboard : public PIKeybDevice
{
public:
    using PIKeybDevice::PIKeybDevice;

    void Update() override {}
    void Flush() override {}
    int KeyPressed(uint32_t) override { return 0; }
    int KeyReleased(uint32_t) override { return 0; }
    int KeyDown(uint32_t) override { return 0; }
    uint32_t GetLastKey() override { return NO_KEY; }
};

class ScriptedMouse : public PIMouseDevice
{
public:
    using PIMouseDevice::PIMouseDevice;

    void Update() override {}
    void Flush() override {}
    int ButtonPressed(uint32_t) override { return 0; }
    int ButtonReleased(uint32_t) override { return 0; }
    int ButtonDown(uint32_t) override { return 0; }
    // In virtual-screen units, as the real device reports them.
    int32_t GetX() override { return static_cast<int32_t>(m_x / Scale().x); }
    int32_t GetY() override { return static_cast<int32_t>(m_y / Scale().y); }
    int32_t GetWheel() override { return static_cast<int32_t>(m_wheel); }
    int32_t GetDX() override { return 0; }
    int32_t GetDY() override { return 0; }
    int32_t GetDZ() override { return 0; }
    void SetPos(float x, float y, float wheel) override
    {
        m_x = x;
        m_y = y;
        m_wheel = wheel;
    }

private:
    static PVector2 Scale()
    {
        const PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
        return system != nullptr ? system->GetScale() : PVector2::UNIT;
    }

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_wheel = 0.0f;
};

class TestInputObject : public PInput
{
public:
    ~TestInputObject() override { QelTestRecord("input deleted"); }

    void Init() override { QelTestRecord("input init"); }
    void Shutdown() override
    {
        SetKeybDevice(nullptr);
        SetMouseDevice(nullptr);
    }
    void CreateKeybDevice(uint32_t flags) override
    {
        Record("keyboard %u", flags);
        SetKeybDevice(new ScriptedKeyboard(this));
    }
    void CreateMouseDevice(uint32_t flags) override
    {
        Record("mouse %u", flags);
        SetMouseDevice(new ScriptedMouse(this));
    }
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
