// The engine's post office for events: the four listener lists that every frame's events are
// delivered to. The event queues and their delivery come with the event code.
#pragma once

#include "Core/PArraySTL.h"
#include "Core/PEvent.h"
#include "Core/PFrameListener.h"

class PEventProcessor : public PFrameListener
{
public:
    PEventProcessor() = default;
    PEventProcessor(const PEventProcessor&) = delete;
    PEventProcessor& operator=(const PEventProcessor&) = delete;

    // Appended in order; the lists do not own the listeners and do not check for duplicates.
    void AddMouseListener(PMouseListener* listener) { m_mouseListeners.Add(listener); }
    void AddMouseMotionListener(PMouseMotionListener* listener)
    {
        m_mouseMotionListeners.Add(listener);
    }
    void AddActionListener(PActionListener* listener) { m_actionListeners.Add(listener); }
    void AddKeyListener(PKeyListener* listener) { m_keyListeners.Add(listener); }

    PArraySTL<PMouseListener*>& GetMouseListeners() { return m_mouseListeners; }
    PArraySTL<PMouseMotionListener*>& GetMouseMotionListeners() { return m_mouseMotionListeners; }
    PArraySTL<PActionListener*>& GetActionListeners() { return m_actionListeners; }
    PArraySTL<PKeyListener*>& GetKeyListeners() { return m_keyListeners; }

    void OnLoop(float /*dt*/) override {}

private:
    PArraySTL<PMouseListener*> m_mouseListeners;             // not owned
    PArraySTL<PMouseMotionListener*> m_mouseMotionListeners; // not owned
    PArraySTL<PActionListener*> m_actionListeners;           // not owned
    PArraySTL<PKeyListener*> m_keyListeners;                 // not owned
};
