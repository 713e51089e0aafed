// Tool tips: a small framed box near the pointer with a title line in the title font and a text
// word-wrapped to the box's width in the text font, fading in after the pointer has rested. The
// look is the render helper's tool-tip style.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/PEvent.h"
#include "Core/PString.h"
#include "Core/PUtils.h"
#include "Core/PVector.h"
#include "win32/Win32Types.h"

class PFontObjMgr;
class PRenderHelper;
class PRenderSystem;

// One row of a tool tip.
struct PToolTipLine
{
    PToolTipLine(const PString& text_, const PRect& extent_, int bold_)
        : text(text_), extent(extent_), bold(bold_)
    {
    }

    PString text;
    // The text's bounding rectangle as the font measured it, in back-buffer pixels.
    PRect extent;
    // 1 for the title line: title font and title colour.
    int bold;
};

class PToolTip
{
public:
    // Flags: bit 0 fits the box's height to the lines, bit 1 its width.
    static constexpr uint32_t FIT_HEIGHT = 1;
    static constexpr uint32_t FIT_WIDTH = 2;

    // box in whole virtual-screen units; text and title may be null (a null text gives no
    // lines, even with a title).
    PToolTip(const tagRECT& box, const char* text, const char* title, uint32_t flags);
    PToolTip(const PToolTip&) = delete;
    PToolTip& operator=(const PToolTip&) = delete;

    // Draws the box and the lines with the alignments (0 left or top, 1 right or bottom, 2
    // centre), faded in between fadeStart and fadeEnd seconds of time.
    void Render(uint32_t horizontal, uint32_t vertical, float time, float fadeStart, float fadeEnd);

    // After fitting, x1 and the height are virtual units and the width back-buffer pixels.
    const PRect& GetBox() const { return m_box; }
    const std::vector<PToolTipLine>& GetLines() const { return m_lines; }

    // Room around the lines, in pixels.
    static constexpr float PADDING = 4.0f;

private:
    void Build(const char* text, const char* title, uint32_t flags);
    void AddLine(const PString& text, int bold);
    // Adds the text's lines, word-wrapped to the box's width (bold: in the title font).
    void Wrap(PFontObjMgr& fonts, const char* text, int bold);

    PRect m_box;
    std::vector<PToolTipLine> m_lines;
    PRenderSystem* m_renderSystem; // not owned
    PRenderHelper* m_renderHelper; // not owned
};

// The time since the mouse last moved, in milliseconds: a frame listener that the application
// runs every frame.
class PToolTipTimer : public PEventTimer, public PMouseListener
{
public:
    // Adds the frame time, then starts again when the engine's mouse moved in this frame.
    void OnLoop(float dt) override;

    void MouseClicked(PMouseEvent* /*event*/) override {}
    void MousePressed(PMouseEvent* /*event*/) override {}
    void MouseReleased(PMouseEvent* /*event*/) override {}
    void MouseEntered(PMouseEvent* /*event*/) override {}
    void MouseExited(PMouseEvent* /*event*/) override { Reset(); }
    void MouseDoubleClicked(PMouseEvent* /*event*/) override {}
};
