// The GUI fixture with what the widget tests add: images served by name, a mouse whose state the
// test sets, and the delivered mouse and action events in a compact form.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/PColor.h"
#include "Core/PEvent.h"
#include "Core/PInput.h"
#include "support/GuiFixture.h"
#include "support/ScriptedInput.h"
#include "support/TestImages.h"

// "x1 y1 x2 y2" and "r g b a", each number in the shortest form.
inline std::string RectText(const PRect& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g %g", r.x1, r.y1, r.x2, r.y2);
    return text;
}

inline std::string ColourText(const PRGBA& c)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g %g", c.r, c.g, c.b, c.a);
    return text;
}

class FakeMouse : public PIMouseDevice
{
public:
    using PIMouseDevice::PIMouseDevice;

    void Update() override {}
    void Flush() override { ++flushes; }
    int ButtonPressed(uint32_t) override { return 0; }
    int ButtonReleased(uint32_t) override { return 0; }
    int ButtonDown(uint32_t button) override { return button < 3 && down[button] ? 1 : 0; }
    int32_t GetX() override { return x; }
    int32_t GetY() override { return y; }
    int32_t GetWheel() override { return 0; }
    int32_t GetDX() override { return dx; }
    int32_t GetDY() override { return dy; }
    int32_t GetDZ() override { return 0; }
    void SetPos(float px, float py, float) override
    {
        x = static_cast<int32_t>(px);
        y = static_cast<int32_t>(py);
    }

    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    bool down[3] = {};
    int flushes = 0;
};

class FakeInput : public PInput
{
public:
    FakeInput() { CreateMouseDevice(0); }
    void Init() override {}
    void Shutdown() override {}
    void CreateKeybDevice(uint32_t) override {}
    void CreateMouseDevice(uint32_t) override { SetMouseDevice(new FakeMouse(this)); }
    FakeMouse& Mouse() { return *static_cast<FakeMouse*>(GetMouseDevice()); }
    // A keyboard whose keys the test holds down, made at the first call: none before.
    ScriptedKeyboard& Keyboard()
    {
        if (GetKeybDevice() == nullptr)
        {
            SetKeybDevice(new ScriptedKeyboard(this, 0));
        }
        return *static_cast<ScriptedKeyboard*>(GetKeybDevice());
    }
};

// Every delivered mouse and action event as "id source ext" and, for actions, the action string in
// quotes.
class PostRecorder : public PMouseListener, public PActionListener
{
public:
    void MouseClicked(PMouseEvent* e) override { Add(*e, ""); }
    void MousePressed(PMouseEvent* e) override { Add(*e, ""); }
    void MouseReleased(PMouseEvent* e) override { Add(*e, ""); }
    void MouseEntered(PMouseEvent* e) override { Add(*e, ""); }
    void MouseExited(PMouseEvent* e) override { Add(*e, ""); }
    void MouseDoubleClicked(PMouseEvent* e) override { Add(*e, ""); }
    int ActionPerformed(PActionEvent* e) override
    {
        Add(*e, " \"" + e->GetActionString().Str() + "\"");
        return 0;
    }

    std::vector<std::string> events;

private:
    void Add(const PEvent& e, const std::string& tail)
    {
        events.push_back(std::to_string(e.GetID()) + " " + e.GetSrcName().Str() + " " +
                         std::to_string(e.GetSrcExt()) + tail);
    }
};

class WidgetFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        PCore::GetInstance().SetInput(input.get());
        processor->AddMouseListener(&posts);
        processor->AddActionListener(&posts);
    }

    // A PNG header of that size under the name, enough for a sprite's size.
    void Image(const std::string& name, uint32_t width, uint32_t height)
    {
        archive->Put(name, testimages::Png(width, height));
    }

    // Delivers what the controls posted and hands it back as "id source ext" lines.
    std::vector<std::string> Delivered()
    {
        Frame();
        recorder.Take();
        std::vector<std::string> out;
        out.swap(posts.events);
        return out;
    }

    FakeMouse& Pointer() { return input->Mouse(); }

    std::unique_ptr<FakeInput> input = std::make_unique<FakeInput>();
    PostRecorder posts;
};
