/*
 * Checks how a layout shares its rectangle among panes, which pane is active, and who deletes
 * layouts, panes and cameras. A pane is given as fractions of the layout, from 0 to 1, and gets
 * whole-number edges from the layout's rectangle. SetActivePane tests points against those edges,
 * so the layout needs its rectangle first. The selection tests run on a recording render system
 * and count the viewports that are set.
 */
#include "Core/PLayout.h"

#include <gtest/gtest.h>

#include "Core/PPane.h"
#include "Core/PRenderHelper.h"
#include "PMathExpect.h"
#include "support/RecordingFixture.h"

namespace
{
const PRect SCREEN(0, 0, 1024, 768);
// Upper left, upper right, lower left, lower right: the order that gives the panes the identifiers
// 1 to 4. The halves of 1024 and 768 are whole numbers, so the expected edges need no rounding.
const PRect QUARTERS[] = {PRect(0, 0, 0.5f, 0.5f), PRect(0.5f, 0, 1, 0.5f), PRect(0, 0.5f, 0.5f, 1),
                          PRect(0.5f, 0.5f, 1, 1)};

void ExpectPaneRect(const PPane* pane, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(left, pane->GetLeft());
    EXPECT_EQ(top, pane->GetTop());
    EXPECT_EQ(right, pane->GetRight());
    EXPECT_EQ(bottom, pane->GetBottom());
}

// A screen layout of four quarter panes with the identifiers 1 to 4.
void AddQuarters(PLayout& layout)
{
    // The rectangle comes first because AddPane works out each pane's edges from it, and no later
    // call here places them.
    layout.SetRect(SCREEN);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // The pane added last becomes the active one, so pane 4 is active when this returns. Tests
        // below rely on that.
        layout.AddPane(QUARTERS[i], i + 1);
    }
}

// Exposes the manager's protected operations.
class LayoutMgr : public PLayoutMgr
{
public:
    using PLayoutMgr::CreateLayout;
    using PLayoutMgr::GetLayout;
    using PLayoutMgr::RemoveAllLayouts;
    using PLayoutMgr::RemoveLayout;
};

// Counts its destruction, to see who deletes it.
class CountedLayout : public PLayout
{
public:
    // The counter is held by reference and written by the destructor, so it must outlive the
    // layout.
    CountedLayout(const char* name, int& deaths) : PLayout(name), m_deaths(deaths) {}
    ~CountedLayout() override { ++m_deaths; }

private:
    int& m_deaths;
};
} // namespace

TEST(PLayout, NewLayoutIsEmptyAndNormal)
{
    const PLayout layout("main");
    EXPECT_EQ(PString("main"), layout.GetName());
    EXPECT_EQ(nullptr, layout.GetActivePane());
    EXPECT_EQ(0, layout.IsPaneMaxView());
    EXPECT_EQ(0.0f, layout.GetRect().x2);
    EXPECT_EQ(PString(""), PLayout(nullptr).GetName());
}

TEST(PLayout, PanesSitOneUnitInsideTheirPartOfTheLayout)
{
    PLayout layout("quad");
    AddQuarters(layout);
    // Half of 1024 is 512. The left pane ends one unit before it at 511 and the right one begins
    // one unit after it at 513, so column 512 belongs to neither. In the same way, row 384 lies
    // between 383 and 385.
    ExpectPaneRect(layout.GetPane(1), 1, 1, 511, 383);
    ExpectPaneRect(layout.GetPane(2), 513, 1, 1023, 383);
    ExpectPaneRect(layout.GetPane(3), 1, 385, 511, 767);
    ExpectPaneRect(layout.GetPane(4), 513, 385, 1023, 767);

    // Relative to the layout's own corner.
    layout.SetRect(PRect(100, 50, 300, 250));
    // The layout is 200 by 200 with its corner at (100, 50). The first quarter is 100..200 by
    // 50..150, and one unit in from each side gives 101..199 by 51..149.
    ExpectPaneRect(layout.GetPane(1), 101, 51, 199, 149);
    ExpectPaneRect(layout.GetPane(4), 201, 151, 299, 249);
    EXPECT_EQ(300.0f, layout.GetRect().x2);
}

TEST(PLayout, ResizingGivesEveryCameraThePanesAspect)
{
    PLayout layout("one");
    layout.SetRect(SCREEN);
    layout.AddPane(PRect(0, 0, 1, 1), 1);
    PPane* const pane = layout.GetPane(1);
    PCamera* const active = pane->CreateCamera("a");
    PCamera* const idle = pane->CreateCamera("b");
    pane->SetActiveCam("a");
    // One unit is lost on each side, so the pane is 400 by 300. The aspect is height over width,
    // 300 / 400 = 0.75. The second size leaves 200 by 400, which gives 2. The camera that is not
    // active must follow too, or it would be distorted once selected.
    layout.SetRect(PRect(0, 0, 402, 302));
    EXPECT_FLOAT_EQ(0.75f, active->GetAspect());
    EXPECT_FLOAT_EQ(0.75f, idle->GetAspect());
    layout.SetRect(PRect(0, 0, 202, 402));
    EXPECT_FLOAT_EQ(2.0f, idle->GetAspect());
}

TEST(PLayout, LastAddedPaneIsActiveAndKindsHaveTheirStyles)
{
    PLayout layout("mixed");
    layout.SetRect(SCREEN);
    layout.AddPane(QUARTERS[0], 1);
    EXPECT_EQ(layout.GetPane(1), layout.GetActivePane());
    EXPECT_NE(nullptr, dynamic_cast<PPanePerspective*>(layout.GetPane(1)));
    EXPECT_EQ(PRM_TEXTURED, layout.GetPane(1)->GetRenderStyle());

    layout.AddPaneOrtho(QUARTERS[1], 2);
    EXPECT_EQ(layout.GetPane(2), layout.GetActivePane());
    EXPECT_NE(nullptr, dynamic_cast<PPaneOrthogonal*>(layout.GetPane(2)));
    EXPECT_EQ(PRM_WIREFRAME, layout.GetPane(2)->GetRenderStyle());
    EXPECT_EQ(2u, layout.GetPaneList().GetSize());
}

TEST(PLayout, PanesAreFoundByTheirFirstIdentifier)
{
    PLayout layout("ids");
    layout.AddPane(QUARTERS[0], 7);
    layout.AddPane(QUARTERS[1], 7);
    // The list keeps the order of adding, and a repeated identifier is accepted. The lookup stops
    // at the first match, so the second pane 7 can be reached through the list but not by its
    // identifier.
    EXPECT_EQ(layout.GetPaneList()[0]->pane, layout.GetPane(7));
    EXPECT_EQ(nullptr, layout.GetPane(8));
}

TEST(PLayout, ToggleMaximisesEveryPaneAndMarksOnlyTheActiveOne)
{
    PLayout layout("quad");
    AddQuarters(layout);
    PPane* const active = layout.GetActivePane();
    layout.MinMaxToogle();
    EXPECT_EQ(1, layout.IsPaneMaxView());
    for (uint32_t id = 1; id <= 4; ++id)
    {
        PPane* const pane = layout.GetPane(id);
        // While maximised, all four panes cover the whole layout at once, so the active mark is
        // what tells them apart.
        ExpectPaneRect(pane, 1, 1, 1023, 767);
        EXPECT_EQ(pane == active, pane->IsActive() != 0);
    }
    // A pane added while maximised gets its own part and stays marked active.
    layout.AddPane(QUARTERS[0], 5);
    ExpectPaneRect(layout.GetPane(5), 1, 1, 511, 383);
    EXPECT_EQ(1, layout.GetPane(5)->IsActive());

    // The second toggle gives the panes their own parts back.
    layout.MinMaxToogle();
    EXPECT_EQ(0, layout.IsPaneMaxView());
    ExpectPaneRect(layout.GetPane(2), 513, 1, 1023, 383);
    for (uint32_t id = 1; id <= 5; ++id)
    {
        // In the normal view IsActive is 1 for all panes and does not tell which one is selected;
        // GetActivePane does.
        EXPECT_EQ(1, layout.GetPane(id)->IsActive());
    }
}

using PLayoutSelection = RecordingFixture;

TEST_F(PLayoutSelection, PointSelectsAndActivatesTheFirstPaneHoldingIt)
{
    PLayout layout("quad");
    AddQuarters(layout);
    // Overlapping the first quarter: the pane added first wins there.
    layout.AddPane(PRect(0.25f, 0.25f, 0.75f, 0.75f), 5);
    for (uint32_t id = 1; id <= 5; ++id)
    {
        PCamera* const camera = layout.GetPane(id)->CreateCamera("cam");
        camera->SetPosition(PVector3(0, 50, -80));
        camera->SetUp(PVector3::UNIT_Y);
        layout.GetPane(id)->SetActiveCam("cam");
    }
    PRenderHelper* const helper = PCore::GetInstance().GetRenderHelper();
    struct Case
    {
        PVector2 point;
        uint32_t active; // 0: unchanged
    };
    // Pane 5 covers 257..767 by 193..575. The point (300, 300) lies in panes 1 and 5, and pane 1
    // wins because it was added earlier; (600, 300) and (300, 500) go to panes 2 and 3 for the
    // same reason. The gap at (512, 100) is above pane 5, so nothing holds that point.
    const Case cases[] = {
        {PVector2(511, 383), 1}, // right and bottom edges are inside
        {PVector2(1, 1), 1},     {PVector2(513, 1), 2},   {PVector2(300, 300), 1},
        {PVector2(600, 300), 2}, {PVector2(300, 500), 3}, {PVector2(1023, 767), 4},
        {PVector2(512, 100), 0}, // the gap between two panes
        {PVector2(0, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.point.x);
        // Each case starts from pane 4, so that "unchanged" has a known meaning. The point (700,
        // 700) is below pane 5 and lies in pane 4 alone.
        layout.SetActivePane(PVector2(700, 700));
        ASSERT_EQ(layout.GetPane(4), layout.GetActivePane());
        // Cleared after the reset above, which sets a viewport of its own.
        rs->log.Clear();
        layout.SetActivePane(c.point);
        PPane* const expected = layout.GetPane(c.active == 0 ? 4 : c.active);
        EXPECT_EQ(expected, layout.GetActivePane());
        EXPECT_EQ(expected, helper->GetCurrentView());
        // A hit sets one viewport, even when the pane is already active, as with (1023, 767) in
        // pane 4. A miss sets none.
        EXPECT_EQ(c.active == 0 ? 0u : 1u, rs->log.Count("SetViewport"));
    }
}

TEST_F(PLayoutSelection, MaximisedLayoutIgnoresPoints)
{
    PLayout layout("quad");
    AddQuarters(layout);
    layout.MinMaxToogle();
    // In the normal view this point would select pane 1.
    layout.SetActivePane(PVector2(10, 10));
    EXPECT_EQ(layout.GetPane(4), layout.GetActivePane());
    EXPECT_EQ(0u, rs->log.Count("SetViewport"));
}

TEST(PLayoutMgr, LayoutsAreCreatedFoundAndRemovedByName)
{
    LayoutMgr mgr;
    PLayout* const first = mgr.CreateLayout("same");
    PLayout* const second = mgr.CreateLayout("same");
    mgr.CreateLayout("other");
    EXPECT_EQ(3u, mgr.GetSize());
    EXPECT_EQ(first, mgr.GetLayout("same"));
    EXPECT_EQ(nullptr, mgr.GetLayout("SAME"));

    // Removing by name takes out one layout, the first with that name. The second "same" stays and
    // is now the one found.
    mgr.RemoveLayout("same");
    EXPECT_EQ(2u, mgr.GetSize());
    EXPECT_EQ(second, mgr.GetLayout("same"));
    mgr.RemoveLayout("missing");
    EXPECT_EQ(2u, mgr.GetSize());
    mgr.RemoveLayout(second);
    EXPECT_EQ(nullptr, mgr.GetLayout("same"));
    // The cast picks the overload that takes a layout. A null layout is ignored.
    mgr.RemoveLayout(static_cast<PLayout*>(nullptr));
    mgr.RemoveAllLayouts();
    EXPECT_EQ(0u, mgr.GetSize());
}

TEST(PLayoutMgr, DeletesOnlyTheLayoutsItHolds)
{
    int deaths = 0;
    CountedLayout* const stranger = new CountedLayout("stranger", deaths);
    {
        // The inner scope runs the manager's destructor before the last counts are checked. It
        // deletes "own2", which was never removed, and so raises the count from 1 to 2.
        LayoutMgr mgr;
        mgr.Add(new CountedLayout("own", deaths));
        mgr.Add(new CountedLayout("own2", deaths));
        // A layout the manager does not hold is neither taken nor deleted.
        mgr.RemoveLayout(stranger);
        EXPECT_EQ(0, deaths);
        mgr.RemoveLayout(mgr.GetLayout("own"));
        EXPECT_EQ(1, deaths);
    }
    EXPECT_EQ(2, deaths);
    // The manager refused this layout, so it still belongs to the test.
    delete stranger;
    EXPECT_EQ(3, deaths);
}

TEST(PLayout, DeletingALayoutDeletesItsPanesAndTheirCameras)
{
    int deaths = 0;
    class CountedCamera : public PCamera
    {
    public:
        explicit CountedCamera(int& deaths) : m_deaths(deaths) {}
        ~CountedCamera() override { ++m_deaths; }

    private:
        int& m_deaths;
    };
    {
        PLayout layout("owner");
        layout.AddPane(QUARTERS[0], 1);
        layout.AddPaneOrtho(QUARTERS[1], 2);
        // The camera is handed to the pane and not deleted here. One goes into each kind of pane,
        // so a count of 2 shows that both kinds delete their cameras.
        layout.GetPane(1)->AddCamera(new CountedCamera(deaths));
        layout.GetPane(2)->AddCamera(new CountedCamera(deaths));
    }
    EXPECT_EQ(2, deaths);
}
