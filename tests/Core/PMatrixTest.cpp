/*
 * These tests pin down the conventions of PMatrix4 and PMatrix3: elements stored row by row,
 * vectors multiplied from the left, translation in the fourth row and left-handed rotations.
 * Expected matrices are written out as numbers and compared through the ExpectNear overloads, with
 * a tolerance of zero where the arithmetic is exact. Later tests build on the earlier conventions,
 * so a change of storage or multiplication order would fail in many of them at once. Where both
 * sizes offer an operation, several tests run the two side by side.
 */
#include "Core/PMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PMathExpect.h"

namespace
{
// The camera presets of later code are static data built from these.
constinit PMatrix4 g_world = PMatrix4::IDENTITY;

// Element m[i] holds i + 1, so a wrong index or a swapped row and column shows in the value.
const PMatrix4 SAMPLE(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
} // namespace

// Reading the elements in a static_assert also proves that IDENTITY is usable at compile time.
static_assert(PMatrix4::IDENTITY.m[0] == 1.0f && PMatrix4::IDENTITY.m[15] == 1.0f &&
              PMatrix4::IDENTITY.m[1] == 0.0f);
// The matrices hold their floats and nothing else, with no padding, so they can be handled as
// plain float arrays.
static_assert(sizeof(PMatrix4) == 16 * sizeof(float) && sizeof(PMatrix3) == 9 * sizeof(float));

TEST(PMatrix4, ElementsAreStoredRowByRowWithTheTranslationInTheFourthRow)
{
    const PMatrix4Translate t(PVector3(1, 2, 3));
    EXPECT_EQ(1.0f, t.m[12]);
    EXPECT_EQ(2.0f, t.m[13]);
    // The digits of a named element are row and column: m32 is index 3 * 4 + 2 = 14.
    EXPECT_EQ(3.0f, t.m32);
    EXPECT_EQ(7.0f, SAMPLE.m12);
    EXPECT_EQ(7.0f, SAMPLE.m[6]);
    ExpectNear(PVector3(1, 2, 3), PVector3::ZERO * t);
    ExpectNear(PMatrix4(), g_world, 0.0f);
}

TEST(PMatrix4, ProductAppliesTheLeftMatrixFirst)
{
    // Doubles x, swaps y and z, then moves by (1, 2, 3). The first row of the product, from (1, 2,
    // 3, 4), is 1 * 2 + 4 * 1 = 6, 3 + 4 * 2 = 11, 2 + 4 * 3 = 14 and 4.
    const PMatrix4 b(2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 2, 3, 1);
    ExpectNear(PMatrix4(6, 11, 14, 4, 18, 23, 30, 8, 30, 35, 46, 12, 42, 47, 62, 16), SAMPLE * b);
    PMatrix4 inPlace = SAMPLE;
    // The in-place product puts the argument on the right, so it is applied after what the matrix
    // already does.
    inPlace *= b;
    ExpectNear(SAMPLE * b, inPlace, 0.0f);

    // Rotate first, then translate.
    const PMatrix4 m = PMatrix4RotX(HALF_PI) * PMatrix4Translate(PVector3(10, 0, 0));
    ExpectNear(PVector3(10, 0, 1), PVector3(0, 1, 0) * m);
}

TEST(PMatrix4, PointTransformIgnoresTheFourthColumn)
{
    PMatrix4 m = PMatrix4Translate(PVector3(1, 2, 3));
    // With these values the fourth component would be 1 * 5 + 9 = 14. The result stays (2, 2, 3),
    // so the point is neither divided by it nor otherwise affected.
    m.m03 = 5;
    m.m33 = 9;
    ExpectNear(PVector3(2, 2, 3), PVector3(1, 0, 0) * m);
}

TEST(PMatrix, RotationBuildersTurnTheAxesLeftHanded)
{
    struct Case
    {
        const char* name;
        PMatrix4 m4;
        PMatrix3 m3;
        PVector3 from, to;
    };
    // Two quarter turns per axis check both sine elements. A transposed matrix would turn the
    // other way and fail on the sign.
    const Case cases[] = {
        {"y: x to -z", PMatrix4RotY(HALF_PI), PMatrix3RotY(HALF_PI), PVector3(1, 0, 0),
         PVector3(0, 0, -1)},
        {"y: z to x", PMatrix4RotY(HALF_PI), PMatrix3RotY(HALF_PI), PVector3(0, 0, 1),
         PVector3(1, 0, 0)},
        {"x: y to z", PMatrix4RotX(HALF_PI), PMatrix3RotX(HALF_PI), PVector3(0, 1, 0),
         PVector3(0, 0, 1)},
        {"x: z to -y", PMatrix4RotX(HALF_PI), PMatrix3RotX(HALF_PI), PVector3(0, 0, 1),
         PVector3(0, -1, 0)},
        {"z: x to y", PMatrix4RotZ(HALF_PI), PMatrix3RotZ(HALF_PI), PVector3(1, 0, 0),
         PVector3(0, 1, 0)},
        {"z: y to -x", PMatrix4RotZ(HALF_PI), PMatrix3RotZ(HALF_PI), PVector3(0, 1, 0),
         PVector3(-1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.to, c.from * c.m4);
        ExpectNear(c.to, c.from * c.m3);
    }
}

TEST(PMatrix, ScaleBuilders)
{
    ExpectNear(PVector3(2, 4, 6), PVector3(1, 2, 3) * PMatrix4Scale(2));
    ExpectNear(PVector3(2, 6, -3), PVector3(1, 2, 3) * PMatrix4Scale(PVector3(2, 3, -1)));
    ExpectNear(PVector3(3, 6, 9), PVector3(1, 2, 3) * PMatrix3Scale(3));
    // The corner element stays 1 for both forms of the builder, so scaling leaves the homogeneous
    // part of the matrix alone.
    EXPECT_EQ(1.0f, PMatrix4Scale(PVector3(2, 3, 4)).m33);
    EXPECT_EQ(1.0f, PMatrix4Scale(5).m33);
}

TEST(PMatrix4, InverseUndoesTheMatrix)
{
    const PMatrix4 m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1);
    PMatrix4 inv = m;
    inv.Inverse();
    // The scales become their reciprocals 0.5, 0.25 and 2. The translation is negated and scaled
    // by them: -1 * 0.5, -2 * 0.25 and -3 * 2.
    ExpectNear(PMatrix4(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -0.5f, -0.5f, -6, 1), inv);

    PMatrix4 t = PMatrix4Translate(PVector3(1, -2, 3));
    t.Inverse();
    ExpectNear(PMatrix4Translate(PVector3(-1, 2, -3)), t);

    const PMatrix4 general = PMatrix4RotX(0.3f) * PMatrix4RotZ(-1.1f) * PMatrix4Scale(2) *
                             PMatrix4Translate(PVector3(1, 2, 3));
    PMatrix4 generalInv = general;
    generalInv.Inverse();
    // Multiplying back checks a mix of rotation, scale and translation without writing out its
    // inverse.
    ExpectNear(PMatrix4::IDENTITY, general * generalInv);
}

// With a determinant of zero the 4 x 4 inverse leaves out the division, so the result stays finite
// but is no inverse. For the diagonal 1, 2, 0, 1 the one cofactor that avoids the zero is 1 * 2 *
// 1 = 2, at m22.
TEST(PMatrix4, InverseOfASingularMatrixIsItsAdjugate)
{
    PMatrix4 zero = PMatrix4::ZERO;
    zero.Inverse();
    ExpectNear(PMatrix4::ZERO, zero, 0.0f);

    PMatrix4 flat(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    flat.Inverse();
    ExpectNear(PMatrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0), flat);
}

TEST(PMatrix3, DeterminantAndInverse)
{
    const PMatrix3 m(2, 0, 1, 1, 3, 2, 1, 1, 2);
    // Along the first row: 2 * (3 * 2 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 8 - 2 = 6.
    EXPECT_FLOAT_EQ(6.0f, m.Det());
    PMatrix3 inv = m;
    inv.Inverse();
    PMatrix3 product = m;
    product *= inv;
    ExpectNear(PMatrix3::IDENTITY, product);

    PMatrix3 singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_EQ(0.0f, singular.Det());
    singular.Inverse();
    // Unlike the 4 x 4 version, this one does divide by the zero determinant. A caller who may
    // hold a singular matrix has to look at Det() first.
    EXPECT_FALSE(std::isfinite(singular.m00));
}

TEST(PMatrix, ElementWiseOperatorsAndTranspose)
{
    PMatrix4 m = SAMPLE;
    m += PMatrix4::IDENTITY;
    m -= SAMPLE;
    // Small whole numbers are exact in float, so adding and subtracting them leaves no rounding
    // and the tolerance can be zero.
    ExpectNear(PMatrix4::IDENTITY, m, 0.0f);
    m *= 3.0f;
    ExpectNear(PMatrix4(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3), m, 0.0f);
    EXPECT_EQ(-2.0f, (-SAMPLE).m01);
    // Unary plus returns the matrix itself, not a copy.
    EXPECT_EQ(&m, &+m);
    PMatrix4 t = SAMPLE;
    t.Transpose();
    EXPECT_EQ(5.0f, t.m01);
    EXPECT_EQ(2.0f, t.m10);
    EXPECT_EQ(16.0f, t.m33);
    t.Identity();
    ExpectNear(PMatrix4::IDENTITY, t, 0.0f);

    PMatrix3 n(1, 2, 3, 4, 5, 6, 7, 8, 9);
    n += PMatrix3::IDENTITY;
    n -= PMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    ExpectNear(PMatrix3::IDENTITY, n, 0.0f);
    n = -PMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    n.Transpose();
    EXPECT_EQ(-4.0f, n.m01);
    n *= 2.0f;
    EXPECT_EQ(-18.0f, n.m22);
    n.Identity();
    ExpectNear(PMatrix3::IDENTITY, n, 0.0f);
}

TEST(PMatrix4, PerspectiveScalesByTwiceTheTangentOfTheHalfAngle)
{
    struct Case
    {
        float fov, ratio, zNear, zFar;
        float m00, m11, m22, m32;
    };
    // The angle is in degrees. For 60, m11 is 2 * tan(30) = 1.154701, and m00 is that times the
    // ratio 0.75. Depth uses far / (far - near): 1001 / 1000 = 1.001 in m22, and minus near times
    // that in m32.
    const Case cases[] = {
        {90, 1, 1, 101, 2.0f, 2.0f, 1.01f, -1.01f},
        {60, 0.75f, 1, 1001, 0.866026f, 1.154701f, 1.001f, -1.001f},
        {120, 1, 2, 4, 3.464102f, 3.464102f, 2.0f, -4.0f},
    };
    for (const Case& c : cases)
    {
        const PMatrix4PerspectiveFovLH p(c.fov, c.ratio, c.zNear, c.zFar);
        ExpectNear(PMatrix4(c.m00, 0, 0, 0, 0, c.m11, 0, 0, 0, 0, c.m22, 1, 0, 0, c.m32, 0), p,
                   2e-5f);
    }
}

TEST(PMatrix4, OrthogonalProjection)
{
    // The y scale is 2 divided by the first argument, and x is that times the ratio: 2 / 200 =
    // 0.01 and 0.0075 in the second case. Depth runs from 0 at near to 1 at far, so for 1 to 11
    // m22 is 0.1 and m32 is -0.1.
    ExpectNear(PMatrix4(0.02f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1),
               PMatrix4OrthogonalLH(100, 1, 0, 10));
    ExpectNear(PMatrix4(0.0075f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1),
               PMatrix4OrthogonalLH(200, 0.75f, 1, 11));
}

TEST(PMatrix4, ViewMovesTheEyeToTheOriginLookingAlongZ)
{
    const PMatrix4View front(PVector3(0, 0, -10), PVector3::ZERO, PVector3::UNIT_Y);
    // The eye stands 10 behind the origin, so the origin ends up at z = 10 in front of it.
    ExpectNear(PMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1), front);

    const PMatrix4View side(PVector3(10, 0, 0), PVector3::ZERO, PVector3::UNIT_Y);
    ExpectNear(PVector3(0, 0, 10), PVector3::ZERO * side);
    ExpectNear(PVector3::ZERO, PVector3(10, 0, 0) * side);
    // Left-handed: +z of the world lies to the right of this camera.
    ExpectNear(PVector3(1, 0, 10), PVector3(0, 0, 1) * side);
    ExpectNear(PVector3(0, 1, 10), PVector3(0, 1, 0) * side);
}

TEST(PMatrix4, SetMatrixDirTurnsYIntoTheDirectionAndKeepsTheFourthColumn)
{
    // The fourth column is filled beforehand, so that writing to it would show. The direction has
    // length 2, yet the rows come out with length 1, so it is normalized on the way.
    PMatrix4 m(0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8);
    m.SetMatrixDir(PVector3(0, 2, 0), PVector3(1, 2, 3));
    ExpectNear(PMatrix4(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 1, 2, 3, 8), m);

    PMatrix4 forward;
    forward.SetMatrixDir(PVector3(0, 0, 1), PVector3::ZERO);
    ExpectNear(PVector3(0, 0, 1), PVector3(0, 1, 0) * forward);
    ExpectNear(PVector3(-1, 0, 0), PVector3(1, 0, 0) * forward);

    PMatrix4 withUp;
    // This overload takes an up vector as well, which settles the turn around the direction. The y
    // axis still becomes the direction.
    withUp.SetMatrixDir(PVector3(1, 0, 0), PVector3(0, 0, 1), PVector3::ZERO);
    ExpectNear(PVector3(0, -1, 0), PVector3(1, 0, 0) * withUp);
    ExpectNear(PVector3(1, 0, 0), PVector3(0, 1, 0) * withUp);
}

TEST(PMatrix, EulerAnglesOfRotations)
{
    struct Case
    {
        const char* name;
        PMatrix4 m;
        PVector3 angles;
    };
    // The angles come back in the order in which x, y and z were applied. In the gimbal case m02 =
    // -1 puts y at a quarter turn, where x and z can no longer be told apart: x is given as 0, and
    // z is 1.047198, the arc cosine of m11 = 0.5.
    const Case cases[] = {
        {"identity", PMatrix4::IDENTITY, PVector3(0, 0, 0)},
        {"y", PMatrix4RotY(0.5f), PVector3(0, 0.5f, 0)},
        {"x", PMatrix4RotX(0.3f), PVector3(0.3f, 0, 0)},
        {"z", PMatrix4RotZ(-0.4f), PVector3(0, 0, -0.4f)},
        {"x then y then z", PMatrix4RotX(0.3f) * PMatrix4RotY(-0.4f) * PMatrix4RotZ(0.5f),
         PVector3(0.3f, -0.4f, 0.5f)},
        {"gimbal", PMatrix4(0, 0, -1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1),
         PVector3(0, HALF_PI, 1.047198f)},
        // Rounding past 1 must not give NaN.
        {"beyond one", PMatrix4(1, 0, -1.0000001f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         PVector3(0, HALF_PI, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(c.angles, c.m.GetEulerAngles());
        // The upper left 3 x 3 block alone must give the same angles, since they depend on the
        // rotation part only.
        const PMatrix3 block(c.m.m00, c.m.m01, c.m.m02, c.m.m10, c.m.m11, c.m.m12, c.m.m20, c.m.m21,
                             c.m.m22);
        ExpectNear(c.angles, block.GetEulerAngles());
    }
}
