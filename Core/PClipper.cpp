/*
 * Draws a control through a temporary view of its own rectangle, then brings the earlier view
 * back. The restore sits in a destructor, so it also runs when drawing throws.
 */
#include "Core/PClipper.h"

#include "Core/PCore.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PView.h"

PKeptView::PKeptView()
{
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    if (helper != nullptr)
    {
        // The default view is only the fallback; m_view stays null when neither view exists.
        m_view = helper->GetCurrentView() != nullptr ? helper->GetCurrentView()
                                                     : helper->GetDefaultView();
    }
}

PKeptView::~PKeptView()
{
    if (m_view != nullptr)
    {
        PCore::GetInstance().GetRenderHelper()->SetView(m_view, 1);
    }
}

PClipper::PClipper(PControl* parent, const char* name, const PRect& rect)
    : PControl(parent, name, rect)
{
}

void PClipper::Render()
{
    PCore& core = PCore::GetInstance();
    {
        const PKeptView kept;
        // Without a view to return to, the clip view would stay current after it is gone.
        PView clip(GetAbsoluteRect(GetRect()));
        if (kept.IsKept())
        {
            core.GetRenderHelper()->SetView(&clip, 1);
        }
        PControl::Render();
    }
    // The inner scope has closed by now, so the earlier view is current again and the clip
    // viewport does not cut the outline.
    if (PControl::DebugMode)
    {
        PRenderSystem* const rs = core.GetRenderSystem();
        PRect outline = GetAbsoluteRect(GetVisibleRect());
        outline.Scale(rs->GetScale());
        rs->DrawRect(outline, PRGBA::WHITE);
    }
}
