/*
 * Checks how events travel through PEventProcessor and PEventQueue. Events are heap objects posted
 * to a low-level or a high-level queue, held there until OnLoop, then handed to the registered
 * listeners and deleted. The recorders turn each delivery into a line of text, so a test compares
 * whole transcripts, order included. HookedRecorder lets a listener act in the middle of a
 * delivery, for example by posting more events, and CountedEvent shows when the processor destroys
 * what it was given.
 */
#include "Core/PEventProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EventRecorder.h"

namespace
{
// An action event that counts its destruction.
class CountedEvent : public PActionEvent
{
public:
    // The counter is held by reference, so it must outlive the event. The tests declare it outside
    // the processor's scope because the processor's destructor may still delete events.
    CountedEvent(uint32_t id, int& destroyed)
        : PActionEvent(id, "counted", 0), m_destroyed(destroyed)
    {
    }
    ~CountedEvent() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

// Runs a hook on every action it receives, after recording it.
class HookedRecorder : public EventRecorder
{
public:
    int ActionPerformed(PActionEvent* e) override
    {
        // Recording comes first, so the line is in the transcript before the hook consumes the
        // event or posts others. The result is kept so that the hook cannot change what the
        // processor gets back.
        const int result = EventRecorder::ActionPerformed(e);
        if (hook)
        {
            hook(*e);
        }
        return result;
    }
    void MousePressed(PMouseEvent* e) override
    {
        EventRecorder::MousePressed(e);
        if (pressHook)
        {
            pressHook();
        }
    }

    std::function<void(PActionEvent&)> hook;
    std::function<void()> pressHook;
};

// Only x varies, which lets a recorded position such as (9, 0) tell which event arrived. The
// processor takes ownership of the new event once it is fired.
PMouseEvent* MouseAt(uint32_t id, float x)
{
    return new PMouseEvent(id, x, 0, 0, 0, 0, 0, 0, 0);
}

PActionEvent* Action(uint32_t id, const char* action)
{
    return new PActionEvent(id, action, 0);
}

std::string ActionLine(uint32_t id, const char* action)
{
    return "ActionPerformed " + std::to_string(id) + " src=\"\" action=\"" + action + "\" ext=0";
}
} // namespace

TEST(PEventProcessorTest, EachIdentifierReachesItsOperation)
{
    struct Case
    {
        PEvent* event;
        const char* line; // null: nobody
    };
    // The last five events reach nobody. 800, 508 and 603 are identifiers without an operation,
    // and the other two carry an identifier that belongs to another event class, so identifier and
    // class must both match.
    const Case cases[] = {
        {MouseAt(500, 1), "MouseClicked 500 (1, 0) b0 src=\"\""},
        {MouseAt(501, 2), "MousePressed 501 (2, 0) b0 src=\"\""},
        {MouseAt(502, 3), "MouseReleased 502 (3, 0) b0 src=\"\""},
        {MouseAt(503, 4), "MouseMoved 503 (4, 0) b0 src=\"\""},
        {MouseAt(504, 5), "MouseEntered 504 (5, 0) b0 src=\"\""},
        {MouseAt(505, 6), "MouseExited 505 (6, 0) b0 src=\"\""},
        {MouseAt(506, 7), "MouseDragged 506 (7, 0) b0 src=\"\""},
        {MouseAt(507, 8), "MouseDoubleClicked 507 (8, 0) b0 src=\"\""},
        {new PKeyEvent(600, 30, 1, 0), "KeyClicked 600 key=30 mod=1"},
        {new PKeyEvent(601, 31, 2, 0), "KeyPressed 601 key=31 mod=2"},
        {new PKeyEvent(602, 32, 4, 0), "KeyReleased 602 key=32 mod=4"},
        {Action(700, "a"), "ActionPerformed 700 src=\"\" action=\"a\" ext=0"},
        {Action(701, "b"), "ActionPerformed 701 src=\"\" action=\"b\" ext=0"},
        {Action(702, "c"), "ActionPerformed 702 src=\"\" action=\"c\" ext=0"},
        {Action(703, "d"), "ActionPerformed 703 src=\"\" action=\"d\" ext=0"},
        {Action(800, "unknown"), nullptr},
        {MouseAt(508, 9), nullptr},
        {new PKeyEvent(603, 1, 0, 0), nullptr},
        {Action(501, "a mouse identifier on an action"), nullptr},
        {MouseAt(700, 1), nullptr},
    };
    for (const Case& c : cases)
    {
        PEventProcessor processor;
        EventRecorder recorder;
        recorder.Register(processor);
        // Read before firing: OnLoop deletes the event, and the failure message below still needs
        // the identifier.
        const uint32_t id = c.event->GetID();
        // Actions go through the low-level queue here too, since the choice of operation does not
        // depend on the queue.
        processor.FireLLEvent(c.event);
        processor.OnLoop(16.0f);
        const std::vector<std::string> expected =
            c.line == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.line};
        EXPECT_EQ(expected, recorder.lines) << id;
        // Holds for the events without a receiver as well: they leave the queue instead of staying
        // pending.
        EXPECT_EQ(0u, processor.GetPendingCount());
    }
}

TEST(PEventProcessorTest, EveryListenerGetsEveryEventInOrderConsumedOrNot)
{
    PEventProcessor processor;
    HookedRecorder first;
    EventRecorder second;
    first.Register(processor);
    second.Register(processor);
    // A second registration for actions is not merged with the first, so this recorder gets action
    // 700 twice but each mouse event once.
    processor.AddActionListener(&second);
    first.hook = [](PActionEvent& e) { e.Consume(); };
    first.actionResult = 1;

    processor.OnLoop(0.0f);
    EXPECT_TRUE(first.lines.empty());

    // Posted as 501, 700, 502 but expected as 501, 502, 700: the low-level queue is emptied before
    // the high-level one.
    processor.FireLLEvent(MouseAt(501, 1));
    processor.FireHLEvent(Action(700, "x"));
    processor.FireLLEvent(MouseAt(502, 2));
    processor.OnLoop(0.0f);
    const std::vector<std::string> expected = {"MousePressed 501 (1, 0) b0 src=\"\"",
                                               "MouseReleased 502 (2, 0) b0 src=\"\"",
                                               ActionLine(700, "x")};
    EXPECT_EQ(expected, first.lines);
    const std::vector<std::string> twice = {"MousePressed 501 (1, 0) b0 src=\"\"",
                                            "MouseReleased 502 (2, 0) b0 src=\"\"",
                                            ActionLine(700, "x"), ActionLine(700, "x")};
    EXPECT_EQ(twice, second.lines);
}

TEST(PEventProcessorTest, WhatListenersPostArrivesInTheSameFrameExceptLowLevelFromHighLevel)
{
    PEventProcessor processor;
    HookedRecorder recorder;
    recorder.Register(processor);
    // A press posts an action to the high-level queue (as a click does); that action posts another
    // action and a low-level event.
    recorder.pressHook = [&processor] { processor.FireHLEvent(Action(700, "from press")); };
    recorder.hook = [&processor](PActionEvent& e)
    {
        // Without this test action 701 would post another 701 each time it arrived, and the frame
        // would never end.
        if (std::string(e.GetActionString()) == "from press")
        {
            processor.FireHLEvent(Action(701, "from action"));
            processor.FireLLEvent(MouseAt(503, 9));
        }
    };
    // Delivering 501 posts 700, and delivering 700 posts 701 and 503. The high-level queue is
    // still being emptied, so 701 arrives in this frame, while the low-level queue has had its
    // turn and 503 stays pending.
    processor.FireLLEvent(MouseAt(501, 1));
    processor.OnLoop(0.0f);
    const std::vector<std::string> frame = {"MousePressed 501 (1, 0) b0 src=\"\"",
                                            ActionLine(700, "from press"),
                                            ActionLine(701, "from action")};
    EXPECT_TRUE(recorder.Recorded(frame));
    EXPECT_EQ(1u, processor.GetPendingCount());
    processor.OnLoop(0.0f);
    EXPECT_TRUE(recorder.Recorded({"MouseMoved 503 (9, 0) b0 src=\"\""}));
}

TEST(PEventProcessorTest, QueuedEventsDieWithTheQueues)
{
    int destroyed = 0;
    {
        PEventProcessor processor;
        EventRecorder recorder;
        recorder.Register(processor);
        processor.FireLLEvent(new CountedEvent(700, destroyed));
        processor.FireHLEvent(new CountedEvent(701, destroyed));
        processor.FireHLEvent(new CountedEvent(800, destroyed));
        EXPECT_EQ(3u, processor.GetPendingCount());
        // Destroy deletes the three queued events, including 800 which no listener could receive,
        // and empties the listener lists.
        processor.Destroy();
        EXPECT_EQ(3, destroyed);
        EXPECT_EQ(0u, processor.GetMouseListeners().GetSize());
        EXPECT_EQ(0u, processor.GetActionListeners().GetSize());
        // Nobody would ever deliver or delete what is posted now.
        processor.FireLLEvent(new CountedEvent(700, destroyed));
        processor.FireHLEvent(new CountedEvent(700, destroyed));
        EXPECT_EQ(5, destroyed);
        processor.OnLoop(0.0f);
        EXPECT_TRUE(recorder.lines.empty());
        processor.FireHLEvent(new CountedEvent(700, destroyed));
    }
    // Three events died in Destroy, two were posted after it and deleted at once, and one more was
    // posted just before the scope closed: 3 + 2 + 1 = 6.
    EXPECT_EQ(6, destroyed);

    {
        PEventProcessor processor;
        processor.FireLLEvent(new CountedEvent(700, destroyed));
        // No listener is registered here, yet the event is deleted once its turn has come.
        processor.OnLoop(0.0f);
        EXPECT_EQ(7, destroyed) << "delivered events are deleted";
        processor.FireLLEvent(new CountedEvent(700, destroyed));
    }
    EXPECT_EQ(8, destroyed) << "the destructor deletes what is still queued";
}

TEST(PEventQueueTest, FirstInFirstOut)
{
    PEventQueue queue;
    EXPECT_EQ(nullptr, queue.Pop());
    EXPECT_EQ(1, queue.IsEmpty());
    PEvent* const a = Action(700, "a");
    PEvent* const b = Action(700, "b");
    PEvent* const c = Action(700, "c");
    // The operator returns the queue, so pushes can be chained and keep their order from left to
    // right.
    queue << a << b;
    queue.Push(c);
    for (PEvent* const expected : {a, b, c})
    {
        PEvent* const popped = queue.Pop();
        // Compares addresses, since all three events share identifier 700. Pop gives ownership to
        // the caller, hence the delete.
        EXPECT_EQ(expected, popped);
        delete popped;
    }
    EXPECT_EQ(nullptr, queue.Pop());
}
