// Events and the listener interfaces through which they reach the GUI. Events are heap objects:
// the poster hands one to the event processor, which owns it from then on, delivers it to the
// listeners of its kind and deletes it. Listeners only receive borrowed pointers, valid for the
// duration of the call.
#pragma once

#include <cstdint>

#include "Core/PString.h"
#include "Core/PVector.h"

// Event identifiers.
constexpr uint32_t ME_MOUSE_CLICKED = 500;
constexpr uint32_t ME_MOUSE_PRESSED = 501;
constexpr uint32_t ME_MOUSE_RELEASED = 502;
constexpr uint32_t ME_MOUSE_MOVED = 503;
constexpr uint32_t ME_MOUSE_ENTERED = 504;
constexpr uint32_t ME_MOUSE_EXITED = 505;
constexpr uint32_t ME_MOUSE_DRAGGED = 506;
constexpr uint32_t ME_MOUSE_DOUBLECLICKED = 507;
constexpr uint32_t KE_KEY_CLICKED = 600;
constexpr uint32_t KE_KEY_PRESSED = 601;
constexpr uint32_t KE_KEY_RELEASED = 602;
constexpr uint32_t AE_ACTION_PERFORMED = 700;
constexpr uint32_t AE_TEXT_CHANGED = 701;
constexpr uint32_t AE_POS_CHANGED = 702;
constexpr uint32_t AE_SEL_CHANGED = 703;

// Modifier mask of key events; mouse and action events carry 0.
constexpr uint32_t PMOD_SHIFT = 0x1;
constexpr uint32_t PMOD_CTRL = 0x2;
constexpr uint32_t PMOD_ALT = 0x4;

class PEvent
{
public:
    PEvent(uint32_t id, uint32_t modifiers, uint32_t time)
        : m_id(id), m_timeStamp(time), m_modifiers(modifiers)
    {
    }
    PEvent(const PEvent&) = default;
    PEvent& operator=(const PEvent&) = default;
    // The processor deletes events through this type: the derived part must go with it.
    virtual ~PEvent() = default;

    uint32_t GetID() const { return m_id; }
    uint32_t GetModifiers() const { return m_modifiers; }
    uint32_t GetTimeStamp() const { return m_timeStamp; }

    // A flag that listeners may set among themselves; delivery never looks at it.
    void Consume() { m_consumed = 1; }
    int IsConsumed() const { return m_consumed; }

    // 1 when lo <= id <= hi.
    int IsEventBetween(uint32_t lo, uint32_t hi) const
    {
        return (lo <= m_id && m_id <= hi) ? 1 : 0;
    }
    int IsShiftPressed() const { return (m_modifiers & PMOD_SHIFT) != 0 ? 1 : 0; }
    int IsControlPressed() const { return (m_modifiers & PMOD_CTRL) != 0 ? 1 : 0; }
    int IsAltPressed() const { return (m_modifiers & PMOD_ALT) != 0 ? 1 : 0; }

    // Null empties the name. Controls put their own name here when they post.
    void SetSrcName(const char* name) { m_srcName = name; }
    PString GetSrcName() const { return m_srcName; }
    // A number the poster may attach (a click's cell index, for instance).
    void SetSrcExt(uint32_t ext) { m_srcExt = ext; }
    uint32_t GetSrcExt() const { return m_srcExt; }

    // A text naming the event, for the trace line.
    virtual PString GetString() const = 0;

private:
    uint32_t m_id;
    int m_consumed = 0;
    uint32_t m_timeStamp;
    PString m_srcName;
    uint32_t m_srcExt = 0;
    uint32_t m_modifiers;
};

class PMouseEvent : public PEvent
{
public:
    // x, y: the cursor in virtual-screen units; z: the wheel sum; dx, dy, dz: the motion of the
    // last device reading. The modifiers are 0.
    PMouseEvent(uint32_t id, float x, float y, float z, float dx, float dy, float dz,
                uint32_t button, uint32_t time)
        : PEvent(id, 0, time), m_x(x), m_y(y), m_z(z), m_dx(dx), m_dy(dy), m_dz(dz),
          m_button(button)
    {
    }

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetZ() const { return m_z; }
    float GetDX() const { return m_dx; }
    float GetDY() const { return m_dy; }
    float GetDZ() const { return m_dz; }
    // 0 is the primary button; moves carry 0.
    uint32_t GetButton() const { return m_button; }
    PVector3 GetPos() const { return PVector3(m_x, m_y, m_z); }
    PVector3 GetDelta() const { return PVector3(m_dx, m_dy, m_dz); }

    // "ME_MOUSE_PRESSED (x = 10, y = 20, z = 0, button = 0)".
    PString GetString() const override;

private:
    float m_x;
    float m_y;
    float m_z;
    float m_dx;
    float m_dy;
    float m_dz;
    uint32_t m_button;
};

class PKeyEvent : public PEvent
{
public:
    // key: the device key code 0 to 255 (the set-1 scan code, 0x80 added for extended keys).
    PKeyEvent(uint32_t id, uint32_t key, uint32_t modifiers, uint32_t time)
        : PEvent(id, modifiers, time), m_key(key)
    {
    }
    // With the character (Unicode) the window system reported typed with the key; 0 for none.
    PKeyEvent(uint32_t id, uint32_t key, uint32_t modifiers, uint32_t time, char32_t typed)
        : PEvent(id, modifiers, time), m_key(key), m_typed(typed)
    {
    }

    uint32_t GetKey() const { return m_key; }
    char32_t GetTypedChar() const { return m_typed; }
    // The typed character in the code page of the current language (Windows-1252 without one):
    // what the key gives in the system's keyboard layout, as the window system reported it when
    // the key went down (the events of a frame are handled after all its input has been read).
    // 0 for backspace, for keys without a character and for a character the code page lacks,
    // which is not typed at all rather than as another.
    char GetKeyChar() const;

    // "KE_KEY_PRESSED (30) (30)": the key code twice.
    PString GetString() const override;

private:
    uint32_t m_key;
    char32_t m_typed = 0;
};

class PActionEvent : public PEvent
{
public:
    // A null action gives an empty action string. The modifiers are 0.
    PActionEvent(uint32_t id, const char* action, uint32_t time)
        : PEvent(id, 0, time), m_action(action)
    {
    }

    PString GetActionString() const { return m_action; }

    // "AE_ACTION_PERFORMED (\"Start\")"; every other identifier is AE_UNKNOWN.
    PString GetString() const override;

private:
    PString m_action;
};

// The listener interfaces. Listeners are owned elsewhere and never deleted through these types;
// the destructors are virtual because the engine's lists of them require it.
class PMouseListener
{
public:
    virtual void MouseClicked(PMouseEvent* event) = 0;
    virtual void MousePressed(PMouseEvent* event) = 0;
    virtual void MouseReleased(PMouseEvent* event) = 0;
    virtual void MouseEntered(PMouseEvent* event) = 0;
    virtual void MouseExited(PMouseEvent* event) = 0;
    virtual void MouseDoubleClicked(PMouseEvent* event) = 0;

    virtual ~PMouseListener() = default;
};

class PMouseMotionListener
{
public:
    virtual void MouseMoved(PMouseEvent* event) = 0;
    virtual void MouseDragged(PMouseEvent* event) = 0;

    virtual ~PMouseMotionListener() = default;
};

class PKeyListener
{
public:
    virtual void KeyClicked(PKeyEvent* event) = 0;
    virtual void KeyPressed(PKeyEvent* event) = 0;
    virtual void KeyReleased(PKeyEvent* event) = 0;

    virtual ~PKeyListener() = default;
};

class PActionListener
{
public:
    // Non-zero when the listener handled the action.
    virtual int ActionPerformed(PActionEvent* event) = 0;

    virtual ~PActionListener() = default;
};
