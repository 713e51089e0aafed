// The listener interfaces through which events reach the GUI. The events themselves come with the
// event code; listeners only receive borrowed pointers to them.
#pragma once

class PActionEvent;
class PKeyEvent;
class PMouseEvent;

class PMouseListener
{
public:
    virtual ~PMouseListener() = default;
    virtual void MouseClicked(PMouseEvent* event) = 0;
    virtual void MousePressed(PMouseEvent* event) = 0;
    virtual void MouseReleased(PMouseEvent* event) = 0;
    virtual void MouseEntered(PMouseEvent* event) = 0;
    virtual void MouseExited(PMouseEvent* event) = 0;
    virtual void MouseDoubleClicked(PMouseEvent* event) = 0;
};

class PMouseMotionListener
{
public:
    virtual ~PMouseMotionListener() = default;
    virtual void MouseMoved(PMouseEvent* event) = 0;
    virtual void MouseDragged(PMouseEvent* event) = 0;
};

class PKeyListener
{
public:
    virtual ~PKeyListener() = default;
    virtual void KeyClicked(PKeyEvent* event) = 0;
    virtual void KeyPressed(PKeyEvent* event) = 0;
    virtual void KeyReleased(PKeyEvent* event) = 0;
};

class PActionListener
{
public:
    virtual ~PActionListener() = default;
    // Non-zero when the listener handled the action.
    virtual int ActionPerformed(PActionEvent* event) = 0;
};
