/*
 * Places panes inside a layout's rectangle and keeps their sizes in step with it. Adding a pane,
 * SetRect and MinMaxToogle all end in RecalcSize, which turns a view's fractions into the pane's
 * bounds. The active pane matters most when maximising, since it is the one that stays marked
 * active. Ownership runs downwards: the manager deletes layouts, a layout its views, and a view
 * its pane.
 */
#include "Core/PLayout.h"

#include <cmath>

#include "Core/PMath.h"
#include "Core/PPane.h"

namespace
{
// The gap kept between a pane and the edge of its part of the layout, on every side.
constexpr float PANE_INSET = 1.0f;
} // namespace

PLayout::PPaneView::~PPaneView()
{
    delete pane;
    pane = nullptr;
}

void PLayout::PPaneView::RecalcSize(const PRect& layoutRect, int maximised)
{
    PRect r = layoutRect;
    if (maximised == 0)
    {
        const float w = std::fabs(layoutRect.x2 - layoutRect.x1);
        const float h = std::fabs(layoutRect.y2 - layoutRect.y1);
        // For a layout from (0, 0) to (800, 600), the fractions 0.5, 0, 1, 1 give (400, 0) to
        // (800, 600), and the inset below makes that (401, 1) to (799, 599).
        r = PRect(w * relative.x1 + layoutRect.x1, h * relative.y1 + layoutRect.y1,
                  w * relative.x2 + layoutRect.x1, h * relative.y2 + layoutRect.y1);
    }
    pane->Set(PTruncToInt32(r.x1 + PANE_INSET), PTruncToInt32(r.y1 + PANE_INSET),
              PTruncToInt32(r.x2 - PANE_INSET), PTruncToInt32(r.y2 - PANE_INSET));
    // Must follow Set, because the aspect depends on the new size.
    pane->UpdateCameraAspect();
}

PLayout::PLayout(const char* name) : PBaseItem(0, name) {}

PLayout::~PLayout()
{
    m_paneViews.DeleteAll();
}

void PLayout::AddPane(const PRect& relative, uint32_t id)
{
    AddPaneView(new PPanePerspective(), relative, id);
}

void PLayout::AddPaneOrtho(const PRect& relative, uint32_t id)
{
    PPane* const pane = new PPaneOrthogonal();
    AddPaneView(pane, relative, id);
    pane->SetRenderStyle(PRM_WIREFRAME);
}

void PLayout::AddPaneView(PPane* pane, const PRect& relative, uint32_t id)
{
    pane->SetID(id);
    PPaneView* const view = new PPaneView(pane, relative);
    m_paneViews << view;
    // A pane added while maximised gets its own part of the layout until the next toggle.
    view->RecalcSize(m_rect, 0);
    // The newest pane takes over: after adding panes 1, 2 and 3, a toggle would maximise pane 3
    // unless SetActivePane chose another.
    m_activePane = pane;
}

void PLayout::SetRect(const PRect& rect)
{
    m_rect = rect;
    RecalcPanes();
}

void PLayout::RecalcPanes()
{
    for (PArraySTLIterator<PPaneView*> it(m_paneViews); !it.IsEnd(); it.Next())
    {
        it.Get()->RecalcSize(m_rect, m_maximised);
    }
}

PPane* PLayout::GetPane(uint32_t id)
{
    for (PArraySTLIterator<PPaneView*> it(m_paneViews); !it.IsEnd(); it.Next())
    {
        if (it.Get()->pane->GetID() == id)
        {
            return it.Get()->pane;
        }
    }
    return nullptr;
}

void PLayout::SetActivePane(const PVector2& point)
{
    // All panes share one rectangle while maximised, so the search would pick the first in the
    // list, not the one being shown.
    if (m_maximised != 0)
    {
        return;
    }
    for (PArraySTLIterator<PPaneView*> it(m_paneViews); !it.IsEnd(); it.Next())
    {
        PPane* const pane = it.Get()->pane;
        // A point that hits no pane, for example in the gap between two, leaves the active pane
        // unchanged.
        if (pane->GetRect().PtInRect(point))
        {
            m_activePane = pane;
            pane->Activate();
            return;
        }
    }
}

void PLayout::MinMaxToogle()
{
    // Flipped before the loop, since both the shown test and RecalcSize work from the new state.
    m_maximised = (m_maximised == 0) ? 1 : 0;
    for (PArraySTLIterator<PPaneView*> it(m_paneViews); !it.IsEnd(); it.Next())
    {
        PPaneView* const view = it.Get();
        const bool shown = m_maximised == 0 || view->pane == m_activePane;
        view->pane->SetActive(shown ? 1 : 0);
        view->RecalcSize(m_rect, m_maximised);
    }
}

PLayoutMgr::~PLayoutMgr()
{
    DeleteAll();
}

PLayout* PLayoutMgr::CreateLayout(const char* name)
{
    PLayout* const layout = new PLayout(name);
    *this << layout;
    return layout;
}

PLayout* PLayoutMgr::GetLayout(const char* name)
{
    return FindItemByName(*this, name);
}

void PLayoutMgr::RemoveLayout(const char* name)
{
    // An unknown name yields null, which the other overload ignores.
    RemoveLayout(GetLayout(name));
}

void PLayoutMgr::RemoveLayout(PLayout* layout)
{
    if (layout == nullptr || Find(layout) < 0)
    {
        return;
    }
    // Taken out before the delete, so the list never holds a pointer to a deleted layout.
    Remove(layout);
    delete layout;
}

void PLayoutMgr::RemoveAllLayouts()
{
    DeleteAll();
}
