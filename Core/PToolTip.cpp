/*
 * Lays out and draws tool tips, and times how long the mouse has rested. Construction wraps title
 * and text into measured lines and can then shrink or grow the box to fit them; Render places the
 * stored lines without wrapping again. Measuring and drawing both go through the engine's shared
 * font manager, so the right font must be set before either. The box's corner is kept in virtual
 * units and scaled when drawn, whereas its width is compared directly with measured text.
 */
#include "Core/PToolTip.h"

#include <algorithm>
#include <cmath>

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PMath.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"

namespace
{
PRect Measure(PFontObjMgr& fonts, const PString& text)
{
    return PRect(fonts.GetBoundingRect(text.Str().c_str()));
}

float Width(const PRect& r)
{
    return r.GetWidth();
}
} // namespace

PToolTip::PToolTip(const tagRECT& box, const char* text, const char* title, uint32_t flags)
    : m_box(box)
{
    // Build takes its fonts from m_renderHelper, so the helper must be fetched before it runs.
    PCore& core = PCore::GetInstance();
    m_renderSystem = core.GetRenderSystem();
    m_renderHelper = core.GetRenderHelper();
    Build(text, title, flags);
}

// Measures with whichever font is current, so the caller sets the line's font first. The stored
// extent later serves width fitting and alignment.
void PToolTip::AddLine(const PString& text, int bold)
{
    m_lines.emplace_back(text, Measure(*PCore::GetInstance().GetFontObjMgr(), text), bold);
}

// Greedy wrap: each pass takes one word and tries it behind the current line. If "one two" fits
// but "one two three" does not, "one two" is stored and "three" starts the next line. A run of
// blanks between words becomes one space. The font must already be set.
void PToolTip::Wrap(PFontObjMgr& fonts, const char* text, int bold)
{
    const float boxWidth = m_box.GetWidth();
    PString line;
    const char* p = text;
    while (true)
    {
        while (pcore::IsBlank(*p))
        {
            ++p;
        }
        const char* const wordStart = p;
        while (!pcore::EndsWord(*p))
        {
            ++p;
        }
        const PString word(std::string(wordStart, p).c_str());
        const PString candidate = line.IsEmpty() != 0 ? word : line + " " + word;
        // The comparison is strict: a candidate exactly as wide as the box already wraps.
        if (Width(Measure(fonts, candidate)) < boxWidth)
        {
            line = candidate;
        }
        else if (bold == 0 || line.IsEmpty() == 0)
        {
            AddLine(line, bold);
            line = word;
        }
        else
        {
            // A title gets no empty line before a word wider than the box.
            line = word;
        }
        // A line feed ends the line even when it is empty, so two in a row leave a blank row. The
        // pointer must step past it, or the next pass would stop at the same place.
        if (*p == '\n')
        {
            AddLine(line, bold);
            line = "";
            ++p;
        }
        else if (*p == '\0')
        {
            AddLine(line, bold);
            break;
        }
    }
}

void PToolTip::Build(const char* text, const char* title, uint32_t flags)
{
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    // Checked before the title is looked at, so a null text leaves the tip without lines.
    if (text == nullptr)
    {
        return;
    }
    m_lines.clear();
    if (title != nullptr && title[0] != '\0')
    {
        fonts.SetFont(m_renderHelper->ToolTipTitleFont);
        // A title that fits stays one line as it is; a longer one (a whole explanation given as
        // the title) would run off the screen, so it wraps like the text.
        if (Width(Measure(fonts, title)) < m_box.GetWidth())
        {
            AddLine(title, 1);
        }
        else
        {
            Wrap(fonts, title, 1);
        }
    }
    // The title may have left its own font set; the text must be measured in the font it is drawn
    // with.
    fonts.SetFont(m_renderHelper->ToolTipTextFont);
    Wrap(fonts, text, 0);
    if ((flags & FIT_HEIGHT) != 0)
    {
        const float height = static_cast<float>(m_lines.size()) * fonts.GetHeight() + PADDING;
        // Moves the bottom edge so that the height becomes the wanted one. With y from 100 to 200
        // and a wanted height of 52, y2 drops by 100 - 52 = 48 to 152. A box too low grows, since
        // the difference is then negative.
        m_box.y2 -= std::fabs(m_box.y2 - m_box.y1) - height;
    }
    // Fitted after wrapping, because the lines were broken against the original width.
    if ((flags & FIT_WIDTH) != 0)
    {
        float widest = 0.0f;
        for (const PToolTipLine& l : m_lines)
        {
            widest = std::max(widest, Width(l.extent));
        }
        m_box.x2 -= std::fabs(m_box.x2 - m_box.x1) - (widest + PADDING);
    }
}

void PToolTip::Render(uint32_t horizontal, uint32_t vertical, float time, float fadeStart,
                      float fadeEnd)
{
    PFontObjMgr& fonts = *PCore::GetInstance().GetFontObjMgr();
    const PVector2 scale = m_renderSystem->GetScale();
    m_renderSystem->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    m_renderSystem->SetRenderFlag(PRS_ALPHABLEND, 1);

    // Capping the time at fadeEnd keeps the fade from passing 1. From 1 to 3, a time of 2 gives (2
    // - 1) / 2 = 0.5, and a time before 1 gives 0.
    time = std::min(time, fadeEnd);
    float fade = 1.0f;
    const float span = fadeEnd - fadeStart;
    PRGBA fill = m_renderHelper->ToolTipFillColor;
    PRGBA border = m_renderHelper->ToolTipBorderColor;
    // With no span there is nothing to divide by, and the colours keep their own alpha.
    if (span > 0.0f)
    {
        fade = std::max((time - fadeStart) / span, 0.0f);
        fill.a *= fade;
        border.a *= fade;
    }

    // The width is already in back-buffer pixels; only the corner is scaled.
    const float width = m_box.GetWidth();
    PRect screen(m_box.x1 * scale.x, m_box.y1 * scale.y, m_box.x2 * scale.x, m_box.y2 * scale.y);
    screen.x2 = screen.x1 + width;
    screen.Inflate(PADDING);
    // Done after inflating, so that the padded frame is what gets held against the screen's edges.
    screen.Slide(
        PRect(0.0f, 0.0f, VIRTUAL_SCREEN_WIDTH * scale.x, VIRTUAL_SCREEN_HEIGHT * scale.y));
    m_renderSystem->FillRect(screen, fill);
    m_renderSystem->DrawRect(screen, border);

    const float fontHeight = static_cast<float>(fonts.GetHeight());
    const float step = fontHeight * scale.y;
    const float count = static_cast<float>(m_lines.size());
    const float boxHeight = screen.GetHeight();
    const float boxWidth = screen.GetWidth();
    float y = screen.y1;
    if (vertical == PFONT_VALIGN_TOP)
    {
        y = screen.y1 + 1.0f;
    }
    else if (vertical == PFONT_VALIGN_BOTTOM)
    {
        y = screen.y1 + (boxHeight - count * fontHeight) - 1.0f;
    }
    else if (vertical == PFONT_VALIGN_MIDDLE)
    {
        y = screen.y1 + (boxHeight - count * fontHeight * scale.y) / 2.0f;
    }
    for (const PToolTipLine& line : m_lines)
    {
        // Set again for each line, as title and text lines share the one font manager.
        fonts.SetFont(line.bold != 0 ? m_renderHelper->ToolTipTitleFont
                                     : m_renderHelper->ToolTipTextFont);
        const float lineWidth = Width(line.extent);
        float x = screen.x1;
        if (horizontal == PFONT_HALIGN_LEFT)
        {
            x = screen.x1 + 1.0f;
        }
        else if (horizontal == PFONT_HALIGN_RIGHT)
        {
            x = screen.x1 + (boxWidth - lineWidth) - 1.0f;
        }
        else if (horizontal == PFONT_HALIGN_CENTER)
        {
            x = screen.x1 + (boxWidth - lineWidth) / 2.0f;
        }
        PRGBA colour =
            line.bold != 0 ? m_renderHelper->ToolTipTitleColor : m_renderHelper->ToolTipTextColor;
        if (span > 0.0f)
        {
            colour.a *= fade;
        }
        // Positions were worked out in back-buffer pixels; dividing by the scale turns them back
        // into virtual units. Alignment is already done, hence left and top here.
        fonts.DrawTextA(line.text, PTruncToInt32(x / scale.x), PTruncToInt32(y / scale.y), colour,
                        0, PFONT_HALIGN_LEFT, PFONT_VALIGN_TOP, 1.0f, 1.0f);
        y += step;
    }
    // Blending is switched off whatever its state was before the call.
    m_renderSystem->SetRenderFlag(PRS_ALPHABLEND, 0);
}

void PToolTipTimer::OnLoop(float dt)
{
    // Adding comes first: after a reset in the other order, the moving frame's own time would
    // still be counted.
    PEventTimer::OnLoop(dt);
    PInput* const input = PCore::GetInstance().GetInput();
    PIMouseDevice* const mouse = input != nullptr ? input->GetMouseDevice() : nullptr;
    if (mouse != nullptr && (mouse->GetDX() != 0 || mouse->GetDY() != 0))
    {
        Reset();
    }
}
