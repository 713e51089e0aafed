// Layouts: several panes inside one screen rectangle, each at a rectangle given in fractions of
// the layout's, with one active pane that can be maximised to the whole layout and back; and a
// manager of named layouts.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PBaseItem.h"
#include "Core/PVector.h"

class PPane;

class PLayout : public PBaseItem
{
public:
    // One pane and its rectangle relative to the layout.
    class PPaneView
    {
    public:
        PPaneView(PPane* pane, const PRect& relative) : pane(pane), relative(relative) {}
        PPaneView(const PPaneView&) = delete;
        PPaneView& operator=(const PPaneView&) = delete;
        ~PPaneView();

        // Sizes the pane to its part of the layout (the whole layout when maximised), one unit
        // in from every side, and gives its cameras the new aspect.
        void RecalcSize(const PRect& layoutRect, int maximised);

        PPane* pane; // owned
        // Left, top, right and bottom as fractions of the layout's width and height.
        PRect relative;
    };

    explicit PLayout(const char* name);
    // A layout owns its panes.
    PLayout(const PLayout&) = delete;
    PLayout& operator=(const PLayout&) = delete;
    ~PLayout() override;

    // A perspective or an orthogonal (wireframe) pane with that identifier; it becomes the
    // active pane.
    void AddPane(const PRect& relative, uint32_t id);
    void AddPaneOrtho(const PRect& relative, uint32_t id);
    // Stores the layout's rectangle and resizes every pane.
    void SetRect(const PRect& rect);
    PRect GetRect() const { return m_rect; }
    void RecalcPanes();
    // The first pane with that identifier, or null.
    PPane* GetPane(uint32_t id);
    PPane* GetActivePane() const { return m_activePane; }
    // The first pane whose rectangle holds the point (edges included) becomes the active pane and
    // is activated; ignored while maximised.
    void SetActivePane(const PVector2& point);
    // Switches between the normal and the maximised state: while maximised every pane covers
    // the whole layout and only the active pane is marked active.
    void MinMaxToogle();
    int IsPaneMaxView() const { return m_maximised; }
    PArraySTL<PPaneView*>& GetPaneList() { return m_paneViews; }

private:
    void AddPaneView(PPane* pane, const PRect& relative, uint32_t id);

    PArraySTL<PPaneView*> m_paneViews; // owned, and through them the panes
    PPane* m_activePane = nullptr;     // one of the panes
    PRect m_rect;
    int32_t m_maximised = 0;
};

// The list of an application's layouts, in the order of creation; it owns them. An
// application derives from it to use it.
class PLayoutMgr : public PArraySTL<PLayout*>
{
protected:
    PLayoutMgr() = default;
    PLayoutMgr(const PLayoutMgr&) = delete;
    PLayoutMgr& operator=(const PLayoutMgr&) = delete;
    ~PLayoutMgr() override;

    // Duplicate names are accepted.
    PLayout* CreateLayout(const char* name);
    // The first layout of that name, or null.
    PLayout* GetLayout(const char* name);
    // Take the layout out of the list and delete it; a layout that is not in the list is left
    // alone, so nothing is ever deleted twice.
    void RemoveLayout(const char* name);
    void RemoveLayout(PLayout* layout);
    void RemoveAllLayouts();
};
