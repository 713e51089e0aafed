// The root of every GUI element: a named item with a rectangle, a word of state bits, an action
// string and a colour. It draws nothing and knows nothing of children or events; PControl adds
// those.
#pragma once

#include <cstdint>

#include "Core/PBaseItem.h"
#include "Core/PColor.h"
#include "Core/PString.h"
#include "Core/PVector.h"

// State bits.
constexpr uint32_t PCS_DISABLED = 0x1;
constexpr uint32_t PCS_HIDDEN = 0x2;
constexpr uint32_t PCS_HIGHLIGHTED = 0x8;
constexpr uint32_t PCS_CHECKED = 0x10;
constexpr uint32_t PCS_OPAQUE = 0x20;
constexpr uint32_t PCS_UNPICKABLE = 0x40;
constexpr uint32_t PCS_READONLY = 0x80;
constexpr uint32_t PCS_TEXT_WRAPPED = 0x100;
constexpr uint32_t PCS_ALPHA_BLINK = 0x200;
constexpr uint32_t PCS_FRAMED = 0x400;
constexpr uint32_t PCS_TEXT_SCROLL = 0x800;

class PComponent : public PBaseItem
{
public:
    PComponent() = default;
    PComponent(const char* name, const PRect& rect);
    // Components live in trees that own them; a copy would have to choose a tree.
    PComponent(const PComponent&) = delete;
    PComponent& operator=(const PComponent&) = delete;
    ~PComponent() override = default;

    virtual void Render() = 0;
    // 0 when hidden or unpickable; otherwise whether p lies in the absolute rect, all four edges
    // inclusive.
    virtual int PtInObject(const PVector2& p) const;
    virtual PRect GetVisibleRect() const { return m_rect; }
    // The rect's left-top corner.
    virtual PVector2 GetOrigin() const { return PVector2(m_rect.x1, m_rect.y1); }
    // A rect relative to the parent turned into screen coordinates: unchanged here.
    virtual PRect GetAbsoluteRect(const PRect& r) const { return r; }
    // A rect relative to this component turned into one relative to its parent.
    virtual PRect GetLocalRect(const PRect& r) const;

    void SetRect(const PRect& rect) { m_rect = rect; }
    const PRect& GetRect() const { return m_rect; }
    PRect& GetRect() { return m_rect; }

    uint32_t GetState() const { return m_state; }
    // state = (state AND NOT clear) OR set: a bit in both ends up set.
    void ChangeState(uint32_t clear, uint32_t set) { m_state = (m_state & ~clear) | set; }

    // Each writes its own bit only; Enable, Show and Pickable store the inverse.
    void Enable(int on) { SetBit(PCS_DISABLED, on == 0); }
    void Show(int on) { SetBit(PCS_HIDDEN, on == 0); }
    void Pickable(int on) { SetBit(PCS_UNPICKABLE, on == 0); }
    void Highlight(int on) { SetBit(PCS_HIGHLIGHTED, on != 0); }
    void Check(int on) { SetBit(PCS_CHECKED, on != 0); }
    void Opaque(int on) { SetBit(PCS_OPAQUE, on != 0); }
    void ReadOnly(int on) { SetBit(PCS_READONLY, on != 0); }
    void TextWrapped(int on) { SetBit(PCS_TEXT_WRAPPED, on != 0); }
    void AlphaBlink(int on) { SetBit(PCS_ALPHA_BLINK, on != 0); }
    void Framed(int on) { SetBit(PCS_FRAMED, on != 0); }
    void TextScroll(int on) { SetBit(PCS_TEXT_SCROLL, on != 0); }

    // 0 or 1.
    int IsVisible() const { return (m_state & PCS_HIDDEN) == 0 ? 1 : 0; }
    // The masked bit itself (not 1) when set.
    uint32_t IsTextWrapped() const { return m_state & PCS_TEXT_WRAPPED; }
    uint32_t IsAlphaBlink() const { return m_state & PCS_ALPHA_BLINK; }
    uint32_t IsFramed() const { return m_state & PCS_FRAMED; }
    uint32_t IsTextScroll() const { return m_state & PCS_TEXT_SCROLL; }

    // The text of the action event that a click produces.
    void SetActionString(const PString& action) { m_actionString = action; }
    PString GetActionString() const { return m_actionString; }
    // Tint of the images that image-drawing controls draw.
    void SetColor(const PRGBA& colour) { m_colour = colour; }
    PRGBA GetColor() const { return m_colour; }

private:
    void SetBit(uint32_t bit, bool set) { m_state = set ? (m_state | bit) : (m_state & ~bit); }

    PRect m_rect;
    uint32_t m_state = 0;
    PString m_actionString;
    PRGBA m_colour = PRGBA::WHITE;
};
