// The engine's post office for events: two queues (the low-level one for what the input object
// makes of the devices, the high-level one for what controls post) and four listener lists. Once
// a frame both queues are drained, in that order, and every event goes to every listener of its
// kind.
#pragma once

#include "Core/PArraySTL.h"
#include "Core/PEvent.h"
#include "Core/PFrameListener.h"

// A first-in-first-out queue that owns the events it holds.
class PEventQueue : public PArraySTL<PEvent*>
{
public:
    PEventQueue() = default;
    PEventQueue(const PEventQueue&) = delete;
    PEventQueue& operator=(const PEventQueue&) = delete;
    // Deletes the events still queued.
    ~PEventQueue() override { DeleteAll(); }

    PEventQueue& operator<<(PEvent* const& event) override
    {
        Add(event);
        return *this;
    }
    void Push(PEvent* event) { Add(event); }
    // The first event, taken out of the queue (the caller owns it); null when empty.
    PEvent* Pop();
};

class PEventProcessor : public PFrameListener
{
public:
    PEventProcessor();
    PEventProcessor(const PEventProcessor&) = delete;
    PEventProcessor& operator=(const PEventProcessor&) = delete;
    ~PEventProcessor() override;

    // Queue an event; the processor owns it from then on. Events posted after Destroy are deleted
    // at once.
    void FireLLEvent(PEvent* event);
    void FireHLEvent(PEvent* event);

    // Appended in order; the lists do not own the listeners and do not check for duplicates. A
    // listener must not change a list while that list is being delivered.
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

    // One delivery pass: drains the low-level queue, then the high-level queue. An event posted to
    // the queue being drained, or to the high-level queue during the low-level drain, is delivered
    // in the same pass; one posted to the low-level queue during the high-level drain waits for
    // the next. dt is not used.
    void OnLoop(float dt) override;

    // Empties the listener lists (the listeners are untouched) and deletes both queues with the
    // events in them.
    void Destroy();

    // The number of events waiting in both queues.
    uint32_t GetPendingCount() const;

private:
    void Drain(PEventQueue* queue);
    void Dispatch(PEvent* event);
    void ProcessMouseEvent(PMouseEvent* event);
    void ProcessMouseMotionEvent(PMouseEvent* event);
    void ProcessActionEvent(PActionEvent* event);
    void ProcessKeyEvent(PKeyEvent* event);

    PEventQueue* m_lowLevel;                                 // owned
    PEventQueue* m_highLevel;                                // owned
    PArraySTL<PMouseListener*> m_mouseListeners;             // not owned
    PArraySTL<PMouseMotionListener*> m_mouseMotionListeners; // not owned
    PArraySTL<PActionListener*> m_actionListeners;           // not owned
    PArraySTL<PKeyListener*> m_keyListeners;                 // not owned
};
