/*
 * Tests the 2D, 3D and 4D vector types and the float rectangle, mostly by running a short chain of
 * operations and comparing the result with values worked out by hand. Comparisons are exact where
 * the last bit or an untouched zero matters and tolerant elsewhere. Two globals and a few static
 * assertions check at compile time that the constants can be used before any dynamic
 * initialisation and that the types have the expected size.
 */
#include "Core/PVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "PMathExpect.h"

namespace
{
// Later static data (camera presets, GUI defaults) copies these while the library loads.
constinit PVector3 g_up = PVector3::UNIT_Y;
// With constinit the build fails if the constant needs code to run at startup, so a copy made by
// another static object cannot see it uninitialised.
constinit PRect g_area = PRect::EMPTY;

void ExpectRect(const PRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_FLOAT_EQ(x1, r.x1);
    EXPECT_FLOAT_EQ(y1, r.y1);
    EXPECT_FLOAT_EQ(x2, r.x2);
    EXPECT_FLOAT_EQ(y2, r.y2);
}
} // namespace

// UNIT has 1 in every component, so it is not a vector of length 1.
static_assert(PVector2::UNIT.x == 1.0f && PVector2::UNIT.y == 1.0f);
static_assert(PVector3::UNIT.x == 1.0f && PVector3::UNIT.y == 1.0f && PVector3::UNIT.z == 1.0f);
// Both types must be exactly four floats, which rules out padding, extra fields and virtual
// functions.
static_assert(sizeof(PRect) == 4 * sizeof(float) && sizeof(PVector4) == 4 * sizeof(float));

TEST(PVector2, NormalizeDividesByTheLengthAndLeavesZeroAlone)
{
    PVector2 v(3, 4);
    EXPECT_EQ(&v, &v.Normalize());
    ExpectNear(PVector2(0.6f, 0.8f), v);
    // A zero vector has length 0, and dividing by it would give NaN. The exact comparison shows
    // that the components are left as they were.
    PVector2 zero;
    zero.Normalize();
    EXPECT_EQ(0.0f, zero.x);
    EXPECT_EQ(0.0f, zero.y);
}

TEST(PVector2, GlobalDivisionMultipliesByTheReciprocalMemberDivisionDivides)
{
    // In single precision 5 / 3 and 5 * (1 / 3) differ in the last bit.
    const PVector2 byReciprocal = PVector2(5, 1) / 3;
    // EXPECT_EQ is needed here: EXPECT_FLOAT_EQ accepts a difference of a few units in the last
    // place and would treat both results as equal.
    EXPECT_EQ(1.66666675f, byReciprocal.x);
    PVector2 divided(5, 1);
    divided /= 3;
    EXPECT_EQ(1.66666663f, divided.x);
    ExpectNear(PVector2(0.25f, 0.5f), PVector2(1, 2) / 4);
}

TEST(PVector2, ArithmeticAndSigns)
{
    // The chain runs (1, -2), (3, 0), (2, -1), and the two factors 2 and 0.5 cancel out.
    PVector2 v(1, -2);
    v += PVector2(2, 2);
    v -= PVector2(1, 1);
    v *= 2;
    v *= 0.5f;
    ExpectNear(PVector2(2, -1), v);
    ExpectNear(PVector2(-2, 1), -v);
    EXPECT_EQ(&v, &+v);
    ExpectNear(PVector2(3, 1), PVector2(1, 2) + PVector2(2, -1));
    ExpectNear(PVector2(-1, 3), PVector2(1, 2) - PVector2(2, -1));
    ExpectNear(PVector2(2, 4), 2.0f * PVector2(1, 2));
    ExpectNear(PVector2(7, 7), PVector2(7));
    PVector2 m(-1.5f, -2);
    m.MakePositive();
    ExpectNear(PVector2(1.5f, 2), m);
    EXPECT_FLOAT_EQ(5.0f, PVector2(-3, 4).length());
}

TEST(PVector2, PointConversionTruncatesTowardZero)
{
    struct Case
    {
        PVector2 v;
        int32_t x, y;
    };
    // The cast drops the fraction, so -1.9 becomes -1 and not -2. Values beyond the 32-bit range
    // are held at its ends; in C++ a plain cast of 3e9 to int32_t would be undefined.
    const Case cases[] = {
        {PVector2(1.9f, -1.9f), 1, -1},
        {PVector2(-0.5f, 0.5f), 0, 0},
        {PVector2(3e9f, -3e9f), INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        const tagPOINT p = c.v;
        EXPECT_EQ(c.x, p.x);
        EXPECT_EQ(c.y, p.y);
    }
}

TEST(PRect, ConstructorsKeepTheCornersSetAndNormalizeOrderThem)
{
    // The constructor stores reversed corners as given. Width and height still come out positive,
    // and the rectangle does not count as empty.
    PRect r(10, 10, 0, 0);
    ExpectRect(r, 10, 10, 0, 0);
    EXPECT_FLOAT_EQ(10, r.GetWidth());
    EXPECT_FLOAT_EQ(10, r.GetHeight());
    EXPECT_FALSE(r.IsEmpty());
    r.Normalize();
    ExpectRect(r, 0, 0, 10, 10);

    PRect s;
    s.Set(10, 10, 0, 0);
    ExpectRect(s, 0, 0, 10, 10);
    // Set orders each axis on its own: only the x values 5 and 2 are swapped, while 1 and 8 stay
    // in place.
    s.Set(PVector2(5, 1), PVector2(2, 8));
    ExpectRect(s, 2, 1, 5, 8);
    ExpectRect(PRect(PVector2(3, 4), PVector2(1, 2)), 3, 4, 1, 2);
    ExpectRect(g_area, 0, 0, 0, 0);
}

TEST(PRect, ConvertsToAndFromThePlatformRectangle)
{
    // Each side is truncated toward zero by itself, so a negative side moves inward: -1.9 becomes
    // -1.
    const tagRECT rc = PRect(1.9f, -1.9f, 3.5f, 4.99f);
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(-1, rc.top);
    EXPECT_EQ(3, rc.right);
    EXPECT_EQ(4, rc.bottom);
    ExpectRect(PRect(tagRECT{-5, 6, 7, 800}), -5, 6, 7, 800);
}

TEST(PRect, PtInRectIncludesAllFourSides)
{
    const PRect r(0, 0, 10, 20);
    EXPECT_TRUE(r.PtInRect(PVector2(0, 5)));
    EXPECT_TRUE(r.PtInRect(PVector2(10, 5)));
    EXPECT_TRUE(r.PtInRect(PVector2(5, 0)));
    EXPECT_TRUE(r.PtInRect(PVector2(5, 20)));
    EXPECT_FALSE(r.PtInRect(PVector2(10.001f, 5)));
    EXPECT_FALSE(r.PtInRect(PVector2(5, -0.001f)));
    // PtInRect does not order the corners. With x1 = 10 and x2 = 0 no x can be both at least 10
    // and at most 0, so even a point on a side is outside. Normalize has to be called first.
    const PRect reversed(10, 0, 0, 20);
    EXPECT_FALSE(reversed.PtInRect(PVector2(5, 5)));
    EXPECT_FALSE(reversed.PtInRect(PVector2(10, 5)));
}

TEST(PRect, SlideKeepsOneUnitInsideTheBounds)
{
    struct Case
    {
        PRect rect;
        PRect expected;
    };
    const PRect bounds(0, 0, 100, 100);
    // A side beyond the bounds is moved to one unit inside them, and the size is kept: x from -5
    // to 5 shifts by 6 to 1 and 11. A side that only touches the bounds stays where it is.
    const Case cases[] = {
        {PRect(-5, 0, 5, 10), PRect(1, 0, 11, 10)},
        {PRect(95, 0, 105, 10), PRect(89, 0, 99, 10)},
        {PRect(0, 0, 10, 100), PRect(0, 0, 10, 100)},
        {PRect(20, -3, 30, 7), PRect(20, 1, 30, 11)},
        {PRect(20, 95, 30, 101), PRect(20, 93, 30, 99)},
        // Wider than the bounds: the right side wins.
        {PRect(-10, -10, 200, 50), PRect(-111, 1, 99, 61)},
    };
    for (const Case& c : cases)
    {
        PRect r = c.rect;
        r.Slide(bounds);
        ExpectRect(r, c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2);
    }
}

TEST(PRect, SizeCentreAndMoves)
{
    PRect r(2, 4, 6, 10);
    ExpectNear(PVector2(4, 7), r.GetCenter());
    r.Inflate(1);
    ExpectRect(r, 1, 3, 7, 11);
    // Undoes the previous Inflate, so the move starts again from (2, 4, 6, 10).
    r.Inflate(-1);
    r.Move(PVector2(1, -1));
    ExpectRect(r, 3, 3, 7, 9);
    // Scale multiplies the corners themselves, so it works from the origin and moves the rectangle
    // as well as resizing it: x from 3 to 7 becomes 6 to 14.
    r.Scale(PVector2(2, 0.5f));
    ExpectRect(r, 6, 1.5f, 14, 4.5f);
    // Zero width or zero height alone is enough to be empty, but reversed corners are not.
    EXPECT_TRUE(PRect(1, 2, 1, 5).IsEmpty());
    EXPECT_TRUE(PRect(1, 2, 3, 2).IsEmpty());
    EXPECT_FALSE(PRect(3, 2, 1, 0).IsEmpty());
    r.SetEmpty();
    ExpectRect(r, 0, 0, 0, 0);
}

TEST(PVector3, NormalizeDividesByTheLengthAndLeavesZeroAlone)
{
    PVector3 v(0, 3, 4);
    EXPECT_EQ(&v, &v.Normalize());
    ExpectNear(PVector3(0, 0.6f, 0.8f), v);
    PVector3 zero;
    zero.Normalize();
    // The tolerance of 0 makes this an exact check that the zero vector was not changed.
    ExpectNear(PVector3::ZERO, zero, 0.0f);
    EXPECT_FLOAT_EQ(13.0f, PVector3(3, 4, 12).length());
}

TEST(PVector3, CrossProductIsLeftToRight)
{
    ExpectNear(PVector3(0, 0, 1), CrossProduct(PVector3::UNIT_X, PVector3::UNIT_Y));
    ExpectNear(PVector3(0, 0, -1), CrossProduct(PVector3::UNIT_Y, PVector3::UNIT_X));
    // The first component is 2 * 6 - 3 * 5 = -3. Swapping the operands flips every sign, so the
    // order of the arguments matters to callers.
    ExpectNear(PVector3(-3, 6, -3), CrossProduct(PVector3(1, 2, 3), PVector3(4, 5, 6)));
    EXPECT_FLOAT_EQ(32, DotProduct(PVector3(1, 2, 3), PVector3(4, 5, 6)));
}

TEST(PVector3, DivisionByZeroGivesInfinities)
{
    // The reciprocal of 0 is infinity, and each component gives it its own sign. The components
    // here are all nonzero because 0 times infinity would be NaN.
    const PVector3 byReciprocal = PVector3(1, -1, 2) / 0.0f;
    EXPECT_TRUE(std::isinf(byReciprocal.x) && byReciprocal.x > 0);
    EXPECT_TRUE(std::isinf(byReciprocal.y) && byReciprocal.y < 0);
    PVector3 divided(1, -1, 2);
    divided /= 0.0f;
    EXPECT_TRUE(std::isinf(divided.x) && std::isinf(divided.y) && std::isinf(divided.z));
    // The global form multiplies by the reciprocal, the member divides.
    EXPECT_EQ(1.66666675f, (PVector3(5, 0, 0) / 3.0f).x);
    PVector3 five(5, 0, 0);
    five /= 3;
    EXPECT_EQ(1.66666663f, five.x);
}

TEST(PVector3, ArithmeticConversionAndMakePositive)
{
    // The chain runs (2, 3, 4), (2, 2, 2), (6, 6, 6), (3, 3, 3).
    PVector3 v(1, 2, 3);
    v += PVector3(1, 1, 1);
    v -= PVector3(0, 1, 2);
    v *= 3;
    v *= 0.5f;
    ExpectNear(PVector3(3, 3, 3), v);
    ExpectNear(PVector3(-3, -3, -3), -v);
    EXPECT_EQ(&v, &+v);
    ExpectNear(PVector3(2, 4, 6), 2.0f * PVector3(1, 2, 3));
    ExpectNear(PVector3(2, 4, 6), PVector3(1, 2, 3) * 2.0f);
    ExpectNear(PVector3(-3, -3, -3), PVector3(1, 2, 3) - PVector3(4, 5, 6));
    // Converting to two dimensions drops z without dividing by it.
    ExpectNear(PVector2(1, 2), PVector2(PVector3(1, 2, 3)));
    PVector3 m(-1, -2, -0.5f);
    m.MakePositive();
    ExpectNear(PVector3(1, 2, 0.5f), m);
    // The global copied from UNIT_Y before main must hold its value at run time too.
    ExpectNear(PVector3(0, 1, 0), g_up);
}

TEST(PVector4, IsAPlainRecord)
{
    const PVector4 zero;
    EXPECT_EQ(0.0f, zero.x + zero.y + zero.z + zero.w);
    // A single argument fills all four components, so the sum is 4 * 2 = 8.
    const PVector4 same(2);
    EXPECT_EQ(8.0f, same.x + same.y + same.z + same.w);
    const PVector4 v(1, 2, 3, 4);
    EXPECT_EQ(4.0f, v.w);
}
