// The large console the board lays over its lower part: 32 log lines or 30 chat lines with a
// scroll bar. It catches the pointer only over its own controls, so the board underneath stays
// usable around it; its "ConsoleSwitch" button closes it.
#pragma once

#include "Core/PControl.h"
#include "game/screens/board/ConsoleController.h"

class PScroll;

class PanelConsole : public PControl
{
public:
    explicit PanelConsole(PControl* parent);
    ~PanelConsole() override;

    void Render() override;
    int PtInObject(const PVector2& p) const override;
    void UpdateState() override;
    int ActionPerformed(PActionEvent* event) override;
    void KeyPressed(PKeyEvent* event) override;
    // The wheel scrolls the log, whichever tab is shown.
    void MouseMoved(PMouseEvent* event) override;

    LogView& GetLogView() { return m_log; }
    ConsoleController& GetController() { return m_console; }
    PScroll* GetScroll() const { return m_scroll; }

    static constexpr const char* NAME = "PanelConsole";
    static constexpr const char* SCRIPT = "lua/PanelConsole.lua";
    static constexpr const char* BACKGROUND = "scroll_log/tlo_scroll.png";
    static constexpr const char* SWITCH = "ConsoleSwitch";
    static constexpr const char* SWITCH_SOUND = "sound/panel.wav";
    static constexpr int LOG_LINES = 32;
    static constexpr int CHAT_LINES = 30;
    // One notch of the wheel.
    static constexpr float WHEEL_STEP = 120.0f;

private:
    LogView m_log;
    ConsoleController m_console;
    PScroll* m_scroll; // a child
};
