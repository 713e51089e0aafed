// A listener of every kind that records each call it receives as one line, for tests of event
// delivery and control routing:
//   "MousePressed 501 (10, 20) b0 src=\"\"", "KeyPressed 601 key=30 mod=1",
//   "ActionPerformed 700 src=\"ok\" action=\"go\" ext=0".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PEventProcessor.h"

class EventRecorder : public PMouseListener,
                      public PMouseMotionListener,
                      public PKeyListener,
                      public PActionListener
{
public:
    // Adds the recorder to the four lists.
    void Register(PEventProcessor& processor)
    {
        processor.AddMouseListener(this);
        processor.AddMouseMotionListener(this);
        processor.AddKeyListener(this);
        processor.AddActionListener(this);
    }

    void MouseClicked(PMouseEvent* e) override { Mouse("MouseClicked", *e); }
    void MousePressed(PMouseEvent* e) override { Mouse("MousePressed", *e); }
    void MouseReleased(PMouseEvent* e) override { Mouse("MouseReleased", *e); }
    void MouseEntered(PMouseEvent* e) override { Mouse("MouseEntered", *e); }
    void MouseExited(PMouseEvent* e) override { Mouse("MouseExited", *e); }
    void MouseDoubleClicked(PMouseEvent* e) override { Mouse("MouseDoubleClicked", *e); }
    void MouseMoved(PMouseEvent* e) override { Mouse("MouseMoved", *e); }
    void MouseDragged(PMouseEvent* e) override { Mouse("MouseDragged", *e); }
    void KeyClicked(PKeyEvent* e) override { Key("KeyClicked", *e); }
    void KeyPressed(PKeyEvent* e) override { Key("KeyPressed", *e); }
    void KeyReleased(PKeyEvent* e) override { Key("KeyReleased", *e); }
    int ActionPerformed(PActionEvent* e) override
    {
        char line[256];
        std::snprintf(line, sizeof line, "ActionPerformed %u src=\"%s\" action=\"%s\" ext=%u",
                      e->GetID(), static_cast<const char*>(e->GetSrcName()),
                      static_cast<const char*>(e->GetActionString()), e->GetSrcExt());
        lines.push_back(line);
        return actionResult;
    }

    // The lines recorded so far, which are then forgotten.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    // Whether exactly the expected lines were recorded since the last take, in order; the lines
    // are taken either way. The message names the first line that differs and shows both lists.
    testing::AssertionResult Recorded(const std::vector<std::string>& expected)
    {
        const std::vector<std::string> got = Take();
        if (got == expected)
        {
            return testing::AssertionSuccess();
        }
        size_t first = 0;
        while (first < got.size() && first < expected.size() && got[first] == expected[first])
        {
            ++first;
        }
        testing::AssertionResult result = testing::AssertionFailure();
        result << "line " << first << " differs; expected " << expected.size() << " lines:";
        for (const std::string& line : expected)
        {
            result << "\n  " << line;
        }
        result << "\nrecorded " << got.size() << " lines:";
        for (const std::string& line : got)
        {
            result << "\n  " << line;
        }
        return result;
    }

    std::vector<std::string> lines;
    int actionResult = 0;

private:
    void Mouse(const char* operation, const PMouseEvent& e)
    {
        char line[256];
        std::snprintf(line, sizeof line, "%s %u (%g, %g) b%u src=\"%s\"", operation, e.GetID(),
                      e.GetX(), e.GetY(), e.GetButton(), static_cast<const char*>(e.GetSrcName()));
        lines.push_back(line);
    }
    void Key(const char* operation, const PKeyEvent& e)
    {
        char line[128];
        std::snprintf(line, sizeof line, "%s %u key=%u mod=%u", operation, e.GetID(), e.GetKey(),
                      e.GetModifiers());
        lines.push_back(line);
    }
};
