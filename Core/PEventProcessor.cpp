/*
 * Queues posted events and, once per frame, hands them to the registered listeners in order of
 * arrival. There are two queues: OnLoop empties the low-level one first and then the high-level
 * one. Each event is taken out, traced, dispatched by its identifier and deleted, so ownership
 * passes from the poster to the queue and then to Drain. After Destroy the queues are null, and
 * events that still arrive are deleted at once.
 */
#include "Core/PEventProcessor.h"

#include "Core/PDump.h"

// Takes the oldest event, which the caller then owns and must delete. Null stands for an empty
// queue and ends the loop in Drain, so a null event must never be pushed: it would stop the pass
// early.
PEvent* PEventQueue::Pop()
{
    if (IsEmpty())
    {
        return nullptr;
    }
    PEvent* const event = (*this)[0];
    RemoveAt(0);
    return event;
}

PEventProcessor::PEventProcessor() : m_lowLevel(new PEventQueue), m_highLevel(new PEventQueue) {}

PEventProcessor::~PEventProcessor()
{
    Destroy();
}

void PEventProcessor::FireLLEvent(PEvent* event)
{
    if (m_lowLevel == nullptr)
    {
        // The poster has already given the event up, so without this it would leak.
        delete event;
        return;
    }
    m_lowLevel->Push(event);
}

void PEventProcessor::FireHLEvent(PEvent* event)
{
    if (m_highLevel == nullptr)
    {
        delete event;
        return;
    }
    m_highLevel->Push(event);
}

void PEventProcessor::OnLoop(float /*dt*/)
{
    // The order matters: a high-level event posted by a mouse or key listener during the first
    // pass is still delivered in this frame. A low-level event posted during the second pass waits
    // for the next one.
    Drain(m_lowLevel);
    Drain(m_highLevel);
}

// May run more than once, as the destructor calls it again after an explicit call: clearing empty
// lists and deleting null do nothing. The null pointers also tell the Fire methods that nothing
// will be delivered any more.
void PEventProcessor::Destroy()
{
    m_mouseListeners.Clear();
    m_mouseMotionListeners.Clear();
    m_actionListeners.Clear();
    m_keyListeners.Clear();
    delete m_lowLevel;
    m_lowLevel = nullptr;
    delete m_highLevel;
    m_highLevel = nullptr;
}

// An event being delivered has already left its queue, so a listener that asks does not find it
// counted.
uint32_t PEventProcessor::GetPendingCount() const
{
    uint32_t count = 0;
    for (const PEventQueue* queue : {m_lowLevel, m_highLevel})
    {
        if (queue != nullptr)
        {
            count += queue->GetSize();
        }
    }
    return count;
}

void PEventProcessor::Drain(PEventQueue* queue)
{
    if (queue == nullptr)
    {
        return;
    }
    // Listeners may post to this queue while it drains: those events are taken in this pass.
    while (PEvent* const event = queue->Pop())
    {
        // Mouse moves are left out before their text is built, which saves the formatting for the
        // most frequent event.
        if (event->GetID() != ME_MOUSE_MOVED)
        {
            // The temporary string lives until the call returns, so the pointer into it stays
            // valid that long.
            PDumpMsg("%s\n", static_cast<const char*>(event->GetString()));
        }
        Dispatch(event);
        delete event;
    }
}

void PEventProcessor::Dispatch(PEvent* event)
{
    // The identifier chooses the list; an event whose class does not fit its identifier reaches
    // nobody, like one with an unknown identifier.
    switch (event->GetID())
    {
    case ME_MOUSE_CLICKED:
    case ME_MOUSE_PRESSED:
    case ME_MOUSE_RELEASED:
    case ME_MOUSE_ENTERED:
    case ME_MOUSE_EXITED:
    case ME_MOUSE_DOUBLECLICKED:
        if (auto* const mouse = dynamic_cast<PMouseEvent*>(event))
        {
            ProcessMouseEvent(mouse);
        }
        break;
    case ME_MOUSE_MOVED:
    case ME_MOUSE_DRAGGED:
        if (auto* const mouse = dynamic_cast<PMouseEvent*>(event))
        {
            ProcessMouseMotionEvent(mouse);
        }
        break;
    case AE_ACTION_PERFORMED:
    case AE_TEXT_CHANGED:
    case AE_POS_CHANGED:
    case AE_SEL_CHANGED:
        if (auto* const action = dynamic_cast<PActionEvent*>(event))
        {
            ProcessActionEvent(action);
        }
        break;
    case KE_KEY_CLICKED:
    case KE_KEY_PRESSED:
    case KE_KEY_RELEASED:
        if (auto* const key = dynamic_cast<PKeyEvent*>(event))
        {
            ProcessKeyEvent(key);
        }
        break;
    default:
        break;
    }
}

// Each list is walked by index with its size read at every step: a listener must not change the
// list, but one that does makes the walk end early or late, never read freed storage.
void PEventProcessor::ProcessMouseEvent(PMouseEvent* event)
{
    // The method is chosen once, before the walk; calling through the pointer still reaches each
    // listener's own override.
    void (PMouseListener::*operation)(PMouseEvent*) = nullptr;
    switch (event->GetID())
    {
    case ME_MOUSE_CLICKED:
        operation = &PMouseListener::MouseClicked;
        break;
    case ME_MOUSE_PRESSED:
        operation = &PMouseListener::MousePressed;
        break;
    case ME_MOUSE_RELEASED:
        operation = &PMouseListener::MouseReleased;
        break;
    case ME_MOUSE_ENTERED:
        operation = &PMouseListener::MouseEntered;
        break;
    case ME_MOUSE_EXITED:
        operation = &PMouseListener::MouseExited;
        break;
    case ME_MOUSE_DOUBLECLICKED:
        operation = &PMouseListener::MouseDoubleClicked;
        break;
    default:
        // Leaves before the walk, which would otherwise call through a null member pointer.
        return;
    }
    for (uint32_t i = 0; i < m_mouseListeners.GetSize(); ++i)
    {
        (m_mouseListeners[i]->*operation)(event);
    }
}

void PEventProcessor::ProcessMouseMotionEvent(PMouseEvent* event)
{
    // Anything other than a move counts as a drag here, which relies on Dispatch passing only
    // these two identifiers.
    const auto operation = event->GetID() == ME_MOUSE_MOVED ? &PMouseMotionListener::MouseMoved
                                                            : &PMouseMotionListener::MouseDragged;
    for (uint32_t i = 0; i < m_mouseMotionListeners.GetSize(); ++i)
    {
        (m_mouseMotionListeners[i]->*operation)(event);
    }
}

void PEventProcessor::ProcessActionEvent(PActionEvent* event)
{
    for (uint32_t i = 0; i < m_actionListeners.GetSize(); ++i)
    {
        // The result is ignored: a listener that reports the action as handled does not keep it
        // from those after it.
        m_actionListeners[i]->ActionPerformed(event);
    }
}

void PEventProcessor::ProcessKeyEvent(PKeyEvent* event)
{
    // Release is the starting choice, so this too relies on Dispatch letting only the three key
    // identifiers through.
    void (PKeyListener::*operation)(PKeyEvent*) = &PKeyListener::KeyReleased;
    if (event->GetID() == KE_KEY_CLICKED)
    {
        operation = &PKeyListener::KeyClicked;
    }
    else if (event->GetID() == KE_KEY_PRESSED)
    {
        operation = &PKeyListener::KeyPressed;
    }
    for (uint32_t i = 0; i < m_keyListeners.GetSize(); ++i)
    {
        (m_keyListeners[i]->*operation)(event);
    }
}
