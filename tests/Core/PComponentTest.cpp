/*
 * Checks what drawable components have in common: a word of state bits, a rectangle and hit
 * testing. Named operations such as Show or Check each write one bit, and ChangeState writes
 * several at once. Hit testing then depends on both the rectangle and some of those bits. The
 * components here have no parent, so no outer offset enters the geometry.
 */
#include "Core/PComponent.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Draws nothing and inherits the constructors, so the tests exercise the base class behaviour
// alone.
class Plain : public PComponent
{
public:
    using PComponent::PComponent;
    void Render() override {}
};
} // namespace

TEST(PComponentTest, StartsEmptyWhiteAndWithoutState)
{
    const Plain component;
    EXPECT_EQ(0u, component.GetState());
    EXPECT_EQ(0u, component.GetID());
    EXPECT_EQ("", std::string(component.GetName()));
    EXPECT_EQ("", std::string(component.GetActionString()));
    EXPECT_EQ(PRGBA::WHITE.a, component.GetColor().a);
    EXPECT_EQ(PRGBA::WHITE.r, component.GetColor().r);
    EXPECT_TRUE(component.GetRect().IsEmpty());
    EXPECT_EQ(1, component.IsVisible());
}

TEST(PComponentTest, EachBitOperationWritesOnlyItsBitAndSomeStoreTheInverse)
{
    struct Case
    {
        const char* name;
        std::function<void(PComponent&, int)> operation;
        uint32_t bit;
        // True where the stored bit means the opposite of the name: Enable(0) sets PCS_DISABLED
        // and Enable(1) clears it.
        bool inverse;
    };
    const Case cases[] = {
        {"Enable", &PComponent::Enable, PCS_DISABLED, true},
        {"Show", &PComponent::Show, PCS_HIDDEN, true},
        {"Pickable", &PComponent::Pickable, PCS_UNPICKABLE, true},
        {"Highlight", &PComponent::Highlight, PCS_HIGHLIGHTED, false},
        {"Check", &PComponent::Check, PCS_CHECKED, false},
        {"Opaque", &PComponent::Opaque, PCS_OPAQUE, false},
        {"ReadOnly", &PComponent::ReadOnly, PCS_READONLY, false},
        {"TextWrapped", &PComponent::TextWrapped, PCS_TEXT_WRAPPED, false},
        {"AlphaBlink", &PComponent::AlphaBlink, PCS_ALPHA_BLINK, false},
        {"Framed", &PComponent::Framed, PCS_FRAMED, false},
        {"TextScroll", &PComponent::TextScroll, PCS_TEXT_SCROLL, false},
    };
    for (const Case& c : cases)
    {
        // Runs once with the other bits clear and once with them set, so an operation that wrongly
        // sets or clears a neighbour is caught either way.
        for (const uint32_t others : {0u, 0xFFFFFFFFu & ~c.bit})
        {
            Plain component;
            component.ChangeState(0, others);
            c.operation(component, c.inverse ? 0 : 1);
            EXPECT_EQ(others | c.bit, component.GetState()) << c.name << " set";
            // The argument 7 shows that any non-zero value counts as true for the inverse
            // operations, not just 1.
            c.operation(component, c.inverse ? 7 : 0);
            EXPECT_EQ(others, component.GetState()) << c.name << " cleared";
        }
    }
}

TEST(PComponentTest, BitTestsAnswerTheMaskedBit)
{
    Plain component;
    component.ChangeState(0, PCS_TEXT_WRAPPED | PCS_ALPHA_BLINK | PCS_FRAMED | PCS_TEXT_SCROLL |
                                 PCS_HIDDEN);
    // These tests return the bit in its place, here 0x100, so callers must compare with 0 and not
    // with 1. IsVisible differs and answers 0 or 1.
    EXPECT_EQ(0x100u, component.IsTextWrapped());
    EXPECT_EQ(0x200u, component.IsAlphaBlink());
    EXPECT_EQ(0x400u, component.IsFramed());
    EXPECT_EQ(0x800u, component.IsTextScroll());
    EXPECT_EQ(0, component.IsVisible());
    component.ChangeState(0xFFFFFFFFu, 0);
    EXPECT_EQ(0u, component.IsTextWrapped() | component.IsAlphaBlink() | component.IsFramed() |
                      component.IsTextScroll());
    EXPECT_EQ(1, component.IsVisible());
}

TEST(PComponentTest, ChangeStateClearsThenSets)
{
    struct Case
    {
        uint32_t before;
        uint32_t clear;
        uint32_t set;
        uint32_t after;
    };
    // In the third row the same bit is both cleared and set. It ends up set, because clearing
    // comes first: (0 & ~PCS_CHECKED) | PCS_CHECKED.
    const Case cases[] = {
        {PCS_HIDDEN, PCS_HIDDEN, PCS_HIGHLIGHTED, PCS_HIGHLIGHTED},
        {PCS_HIDDEN | PCS_CHECKED, PCS_HIDDEN, 0, PCS_CHECKED},
        {0, PCS_CHECKED, PCS_CHECKED, PCS_CHECKED},
        {0xFFF, 0xFFF, 0, 0},
    };
    for (const Case& c : cases)
    {
        Plain component;
        component.ChangeState(0, c.before);
        component.ChangeState(c.clear, c.set);
        EXPECT_EQ(c.after, component.GetState());
    }
}

TEST(PComponentTest, PointsOnEveryEdgeAreInsideAndHiddenOrUnpickableHitNothing)
{
    struct Case
    {
        PVector2 point;
        uint32_t state;
        int expected;
    };
    // Both corners (10, 20) and (50, 60) count as inside, while x = 50.01 is already out. The last
    // three rows use a point well inside, so only the state decides: hidden or unpickable misses,
    // disabled still hits.
    const Case cases[] = {
        {{10, 20}, 0, 1},
        {{50, 60}, 0, 1},
        {{50.01f, 40}, 0, 0},
        {{30, 60.5f}, 0, 0},
        {{9.9f, 40}, 0, 0},
        {{30, 19}, 0, 0},
        {{30, 40}, PCS_HIDDEN, 0},
        {{30, 40}, PCS_UNPICKABLE, 0},
        {{30, 40}, PCS_DISABLED, 1},
    };
    for (const Case& c : cases)
    {
        Plain component("c", PRect(10, 20, 50, 60));
        component.ChangeState(0, c.state);
        EXPECT_EQ(c.expected, component.PtInObject(c.point)) << c.point.x << ", " << c.point.y;
    }
}

TEST(PComponentTest, GeometryOfAComponentWithoutParent)
{
    const Plain component("c", PRect(10, 20, 50, 60));
    // The component's corner is added to the rectangle: 1 + 10 = 11 and 4 + 20 = 24.
    const PRect local = component.GetLocalRect(PRect(1, 2, 3, 4));
    EXPECT_EQ(11.0f, local.x1);
    EXPECT_EQ(22.0f, local.y1);
    EXPECT_EQ(13.0f, local.x2);
    EXPECT_EQ(24.0f, local.y2);
    // Without a parent the rectangle comes back unchanged; the component's own corner is not
    // added, unlike in GetLocalRect.
    const PRect absolute = component.GetAbsoluteRect(PRect(1, 2, 3, 4));
    EXPECT_EQ(1.0f, absolute.x1);
    EXPECT_EQ(4.0f, absolute.y2);
    EXPECT_EQ(10.0f, component.GetOrigin().x);
    EXPECT_EQ(20.0f, component.GetOrigin().y);
    // With no parent to cut it, the visible rectangle keeps the component's own right edge.
    EXPECT_EQ(50.0f, component.GetVisibleRect().x2);
}
