/*
 * Checks quaternion arithmetic against values worked out by hand, and rotations against the matrix
 * functions. ExpectQuat compares the results component by component. The rotation tests build
 * quaternions with the SetRotate functions and then check that matrix and quaternion turn a point
 * the same way, with the point as a row vector on the left of the matrix.
 */
#include "Core/PQuaternion.h"

#include <gtest/gtest.h>

#include <numbers>

#include "PMathExpect.h"

namespace
{
// constinit stops the build if UNIT can no longer be copied at compile time, so a global like this
// does not depend on start-up order.
constinit PQuaternion g_rest = PQuaternion::UNIT;

// A tolerance of 0 demands equal values, which suits results that are only copied or negated; the
// default leaves room for rounding.
void ExpectQuat(const PQuaternion& expected, const PQuaternion& q, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, q.x, tolerance);
    EXPECT_NEAR(expected.y, q.y, tolerance);
    EXPECT_NEAR(expected.z, q.z, tolerance);
    EXPECT_NEAR(expected.w, q.w, tolerance);
}
} // namespace

TEST(PQuaternion, DefaultIsTheIdentityRotation)
{
    ExpectQuat(PQuaternion(0, 0, 0, 1), PQuaternion(), 0.0f);
    ExpectQuat(PQuaternion(0, 0, 0, 1), g_rest, 0.0f);
    ExpectQuat(PQuaternion(0, 0, 0, 0), PQuaternion::ZERO, 0.0f);
    // Copies vector and scalar as they are.
    ExpectQuat(PQuaternion(1, 2, 3, 4), PQuaternion(PVector3(1, 2, 3), 4), 0.0f);
}

TEST(PQuaternion, HamiltonProduct)
{
    // The scalar is 4*8 - (1*5 + 2*6 + 3*7) = -6. The vector is 4*(5, 6, 7) + 8*(1, 2, 3) plus the
    // cross product (-4, 8, -4), so (24, 48, 48). Swapping the factors flips only the cross
    // product, which gives (32, 32, 56).
    ExpectQuat(PQuaternion(24, 48, 48, -6), PQuaternion(1, 2, 3, 4) * PQuaternion(5, 6, 7, 8));
    ExpectQuat(PQuaternion(32, 32, 56, -6), PQuaternion(5, 6, 7, 8) * PQuaternion(1, 2, 3, 4));
    const PQuaternion q(0.1f, -0.2f, 0.3f, 0.9f);
    ExpectQuat(q, PQuaternion::UNIT * q, 0.0f);
    ExpectQuat(q, q * PQuaternion::UNIT, 0.0f);
    // A vector factor counts as a quaternion with w = 0.
    ExpectQuat(q * PQuaternion(1, 2, 3, 0), q * PVector3(1, 2, 3), 0.0f);
    ExpectQuat(PQuaternion(0.2f, -0.4f, 0.6f, 1.8f), q * 2.0f);
    ExpectQuat(PQuaternion(1.1f, 1.8f, 3.3f, 4.9f), q + PQuaternion(1, 2, 3, 4));
    ExpectQuat(PQuaternion(-0.9f, -2.2f, -2.7f, -3.1f), q - PQuaternion(1, 2, 3, 4));
}

TEST(PQuaternion, UnaryMinusIsTheConjugate)
{
    ExpectQuat(PQuaternion(-1, -2, -3, 4), -PQuaternion(1, 2, 3, 4), 0.0f);
}

TEST(PQuaternion, InverseIsTheConjugateOverTheNorm)
{
    struct Case
    {
        PQuaternion q, inverse;
    };
    // Zero has no inverse and must come back as zero. For (1, 2, 3, 4) the divisor is 1 + 4 + 9 +
    // 16 = 30.
    const Case cases[] = {
        {PQuaternion(0, 0, 0, 0), PQuaternion(0, 0, 0, 0)},
        {PQuaternion(0, 0, 0, 2), PQuaternion(0, 0, 0, 0.5f)},
        {PQuaternion(1, 2, 3, 4), PQuaternion(-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f)},
    };
    for (const Case& c : cases)
    {
        PQuaternion q = c.q;
        q.Inverse();
        ExpectQuat(c.inverse, q);
        ExpectQuat(c.inverse, !c.q);
    }
    ExpectQuat(PQuaternion::UNIT, PQuaternion(1, 2, 3, 4) * !PQuaternion(1, 2, 3, 4));
}

TEST(PQuaternion, NormLengthAndNormalize)
{
    const PQuaternion q(1, 2, 2, 4);
    // The norm is the sum of the squares, 1 + 4 + 4 + 16 = 25; the length is its root.
    EXPECT_FLOAT_EQ(25.0f, q.Norm());
    EXPECT_FLOAT_EQ(5.0f, q.Length());
    EXPECT_FLOAT_EQ(5.0f, static_cast<float>(q));
    ExpectNear(PVector3(1, 2, 2), PVector3(q), 0.0f);
    PQuaternion n = q;
    n.Normalize();
    ExpectQuat(PQuaternion(0.2f, 0.4f, 0.4f, 0.8f), n);
    PQuaternion zero = PQuaternion::ZERO;
    // A zero length must not be divided by, or the components would become NaN.
    zero.Normalize();
    ExpectQuat(PQuaternion::ZERO, zero, 0.0f);
}

TEST(PQuaternion, AxisRotationsMatchTheRotationMatrices)
{
    struct Case
    {
        const char* name;
        void (PQuaternion::*set)(float);
        float angle;
        PMatrix4 matrix;
    };
    const Case cases[] = {
        {"x", &PQuaternion::SetRotateX, HALF_PI, PMatrix4RotX(HALF_PI)},
        {"y", &PQuaternion::SetRotateY, HALF_PI, PMatrix4RotY(HALF_PI)},
        {"z", &PQuaternion::SetRotateZ, HALF_PI, PMatrix4RotZ(HALF_PI)},
        {"y small", &PQuaternion::SetRotateY, 0.3f, PMatrix4RotY(0.3f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PQuaternion q;
        (q.*c.set)(c.angle);
        ExpectNear(c.matrix, q.GetMatrix4());
        PMatrix4 made;
        q.MakeMatrix(made);
        ExpectNear(q.GetMatrix4(), made, 0.0f);
        PMatrix3 small;
        q.MakeMatrix(small);
        // The 3x3 matrix is checked through a rotated point, as its type differs from the expected
        // 4x4 one.
        ExpectNear(PVector3(1, 2, 3) * c.matrix, PVector3(1, 2, 3) * small);
    }
}

TEST(PQuaternion, MatrixRotatesPointsAsTheQuaternionDoes)
{
    PQuaternion q;
    // SetRotate takes the axis as given, so it is brought to length 1 here; otherwise the
    // conjugate below would not be the inverse.
    q.SetRotate(0.7f, PVector3(1, 2, 3) / PVector3(1, 2, 3).length());
    const PVector3 p(1, -2, 0.5f);
    const PVector3 rotated = q * p * -q;
    ExpectNear(rotated, p * q.GetMatrix4());
}

TEST(PQuaternion, EulerRotateIsTheProductOfTheThreeAxisRotations)
{
    PQuaternion qx;
    qx.SetRotateX(0.3f);
    PQuaternion qy;
    qy.SetRotateY(-0.4f);
    PQuaternion qz;
    qz.SetRotateZ(1.2f);
    PQuaternion q;
    q.SetRotate(0.3f, -0.4f, 1.2f);
    ExpectQuat(qx * qy * qz, q);
    // With row vectors this turns about z first, then y, then x.
    ExpectNear(PMatrix4RotZ(1.2f) * PMatrix4RotY(-0.4f) * PMatrix4RotX(0.3f), q.GetMatrix4());
}

TEST(PQuaternion, AxisIsNotNormalised)
{
    PQuaternion q;
    q.SetRotate(1.0f, PVector3(0, 2, 0));
    // The doubled axis gives y = 2 * sin(0.5) = 0.959 and w = 0.878, so the length is about 1.3
    // instead of 1.
    EXPECT_GT(q.Length(), 1.25f);
    EXPECT_FLOAT_EQ(2.0f * std::sin(0.5f), q.y);
    EXPECT_FLOAT_EQ(std::cos(0.5f), q.w);
}
