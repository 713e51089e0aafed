// The root of all GUI windows, owned by the application. It listens to every kind of event once
// it has the event processor; handing events to the active window and the control tree come with
// the GUI code.
#pragma once

#include "Core/PEvent.h"
#include "Core/PFrameListener.h"

class PEventProcessor;

class PWindowMgr : public PFrameListener,
                   public PMouseListener,
                   public PMouseMotionListener,
                   public PKeyListener,
                   public PActionListener
{
public:
    PWindowMgr() = default;
    PWindowMgr(const PWindowMgr&) = delete;
    PWindowMgr& operator=(const PWindowMgr&) = delete;

    // Keeps the processor and registers the manager's mouse, key, mouse-motion and action parts
    // with it, in this order.
    void SetEventProcessor(PEventProcessor* processor);
    PEventProcessor* GetEventProcessor() const { return m_eventProcessor; }

    void OnLoop(float /*dt*/) override {}

    void MouseClicked(PMouseEvent* /*event*/) override {}
    void MousePressed(PMouseEvent* /*event*/) override {}
    void MouseReleased(PMouseEvent* /*event*/) override {}
    void MouseEntered(PMouseEvent* /*event*/) override {}
    void MouseExited(PMouseEvent* /*event*/) override {}
    void MouseDoubleClicked(PMouseEvent* /*event*/) override {}
    void MouseMoved(PMouseEvent* /*event*/) override {}
    void MouseDragged(PMouseEvent* /*event*/) override {}
    void KeyClicked(PKeyEvent* /*event*/) override {}
    void KeyPressed(PKeyEvent* /*event*/) override {}
    void KeyReleased(PKeyEvent* /*event*/) override {}
    int ActionPerformed(PActionEvent* /*event*/) override { return 0; }

private:
    PEventProcessor* m_eventProcessor = nullptr; // not owned
};
