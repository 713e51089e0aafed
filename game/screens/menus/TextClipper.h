// A fixed area that shows a long language text with a vertical scroll bar: its one static text
// child is word-wrapped to its width, made exactly as high as the wrapped text and moved up by the
// scroll position, and the clipper's viewport cuts off the rest. The scroll bar and its background
// picture ("ScrollBk", a sibling of the clipper) show only while the text does not fit.
#pragma once

#include "Core/PClipper.h"

class PScroll;

class TextClipper : public PClipper
{
public:
    TextClipper(PControl* parent, const char* name, const PRect& rect);
    ~TextClipper() override;

    // Neither is owned: both are controls of the window tree.
    void SetTextControl(PControl* text) { m_text = text; }
    void SetScroll(PScroll* scroll) { m_scroll = scroll; }

    // Re-wraps and sizes the text, sets the scroll range and places the text by the position.
    void UpdateState() override;
    // The text control's height, or the clipper's own height without one (whole units).
    virtual int GetContentHeight();

    static constexpr const char* SCROLL_BACKGROUND = "ScrollBk";

private:
    PControl* m_text = nullptr;  // not owned
    PScroll* m_scroll = nullptr; // not owned
};
