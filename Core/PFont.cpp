/*
 * Turns requests for a font in virtual units into the renderer's font objects, which are sized in
 * device pixels. SetFont scales the size, looks for a matching object in the list, has the render
 * system create one if there is none, and makes the result current. Drawing and measuring go
 * through that current font, so SetFont has to come first. Selecting a font needs a registered
 * render system, while measuring works without one.
 */
#include "Core/PFont.h"

#include <cmath>

#include "Core/PColor.h"
#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PRenderSystem.h"

const PFontDesc PFontDesc::PFD_ARIAL12B("Arial", 12, PFONT_BOLD);
const PFontDesc PFontDesc::PFD_TAHOMA12("Tahoma", 12, 0);

uint32_t PFontObjMgr::DefaultCharset = 0;

namespace
{
PRenderSystem& RequiredRenderSystem()
{
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    if (system == nullptr)
    {
        PTHROW("No render system for fonts");
    }
    return *system;
}

// The vertical scale; (1, 1) while no render system is registered, so that measuring never needs
// one.
float VerticalScale()
{
    const PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    return system != nullptr ? system->GetScale().y : 1.0f;
}

// Multiplying by the scale moves the size towards the unscaled value: up on a smaller display,
// down on a larger one.
uint32_t ScaledSize(uint32_t size, float sy)
{
    // At a scale of 0.8 a size of 12 gives 9.6 and becomes 10; at 1.3 it gives 15.6 and becomes
    // 15.
    const float scaled = static_cast<float>(size) * sy;
    if (sy < 1.0f)
    {
        return static_cast<uint32_t>(std::ceil(scaled));
    }
    if (sy > 1.0f)
    {
        return static_cast<uint32_t>(std::floor(scaled));
    }
    return size;
}
} // namespace

PFontObjMgr::~PFontObjMgr()
{
    Destroy();
}

void PFontObjMgr::SetFont(const char* face, uint32_t size, uint32_t flags)
{
    PRenderSystem& system = RequiredRenderSystem();
    const uint32_t scaled = ScaledSize(size, system.GetScale().y);
    const PString name(face);
    // The match is on the scaled size, so after a change of scale the same request can create a
    // second object; the earlier one stays in the list until Destroy.
    for (PArraySTLIterator<PFontObj*> it(*this); !it.IsEnd(); it.Next())
    {
        PFontObj* const font = it.Get();
        if (font->GetHeight() == scaled && font->GetName() == name && font->GetFlags() == flags)
        {
            m_current = font;
            return;
        }
    }
    // A failed creation throws from the renderer and adds nothing.
    PFontObj* const font = system.CreateFont(name, scaled, flags);
    // A null result is not listed but still becomes current, so DrawTextA then draws nothing and
    // GetHeight falls back to the minimum.
    if (font != nullptr)
    {
        Add(font);
    }
    m_current = font;
}

void PFontObjMgr::SetFont(const PFontDesc& desc)
{
    SetFont(desc.face, desc.size, desc.flags);
}

void PFontObjMgr::DrawTextA(const char* text, int32_t x, int32_t y, const PRGBA& colour,
                            uint32_t reserved, uint32_t horizontalAlign, uint32_t verticalAlign,
                            float scaleX, float scaleY)
{
    if (m_current == nullptr)
    {
        return;
    }
    const PVector2 scale = RequiredRenderSystem().GetScale();
    m_current->DrawText(text, static_cast<int32_t>(static_cast<float>(x) * scale.x),
                        static_cast<int32_t>(static_cast<float>(y) * scale.y), colour, reserved,
                        horizontalAlign, verticalAlign, scaleX, scaleY);
}

uint32_t PFontObjMgr::GetHeight() const
{
    if (m_current == nullptr)
    {
        return static_cast<uint32_t>(MIN_LINE_HEIGHT);
    }
    // Undoes the scaling: a request for 12 at 0.8 made a font of 10 pixels, and 10 / 0.8 = 12.5 is
    // reported as 12.
    float height = static_cast<float>(m_current->GetHeight()) / VerticalScale();
    if (height < MIN_LINE_HEIGHT)
    {
        height = MIN_LINE_HEIGHT;
    }
    return static_cast<uint32_t>(height);
}

RECT PFontObjMgr::GetBoundingRect(const char* text) const
{
    if (m_current == nullptr)
    {
        return RECT{0, 0, 0, 0};
    }
    return m_current->GetBoundingRect(text);
}

void PFontObjMgr::Destroy()
{
    DeleteAll();
    // The pointer referred to one of the deleted objects, so it must not outlive them.
    m_current = nullptr;
}
