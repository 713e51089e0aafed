/*
 * Checks the orthographic, perspective, identity and multiply matrix helpers against values worked
 * out by hand. Matrices are compared element by element, and some tests also send points through
 * Project to confirm what the numbers mean. Vectors are rows multiplied from the left, so
 * translation sits in the fourth row.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "d3d8/D3DX8.h"

namespace
{

// The point p (w = 1) times m, divided by the resulting w.
D3DVECTOR Project(const D3DXMATRIX& m, float x, float y, float z)
{
    const float outX = x * m._11 + y * m._21 + z * m._31 + m._41;
    const float outY = x * m._12 + y * m._22 + z * m._32 + m._42;
    const float outZ = x * m._13 + y * m._23 + z * m._33 + m._43;
    // A perspective matrix makes w equal to the view depth z, so a point at z = 0 would divide by
    // zero.
    const float outW = x * m._14 + y * m._24 + z * m._34 + m._44;
    return {outX / outW, outY / outW, outZ / outW};
}

testing::AssertionResult MatrixIs(const D3DXMATRIX& m, const float (&expected)[16])
{
    // The tolerance is absolute up to magnitude 1 and relative above it: -10.101010 may be off by
    // about 1e-4.
    for (int i = 0; i < 16; ++i)
        if (std::abs(m.m[i / 4][i % 4] - expected[i]) >
            1e-5f * std::max(1.0f, std::abs(expected[i])))
            return testing::AssertionFailure()
                   << "element _" << (i / 4 + 1) << (i % 4 + 1) << " is " << m.m[i / 4][i % 4]
                   << ", expected " << expected[i];
    return testing::AssertionSuccess();
}

TEST(D3DX8Math, OrthoOfTheVirtualScreen)
{
    D3DXMATRIX m;
    EXPECT_EQ(&m, D3DXMatrixOrthoLH(&m, 1024, 768, 0, 1));
    // The scales are 2 / 1024 and 2 / 768.
    const float expected[16] = {
        0.001953125f, 0, 0, 0, 0, 0.0026041667f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(MatrixIs(m, expected));
}

TEST(D3DX8Math, OrthoMapsDepthRangeToZeroOne)
{
    D3DXMATRIX m;
    D3DXMatrixOrthoLH(&m, 4, 2, 1, 5);
    // Depth scales by 1 / (5 - 1) = 0.25 and shifts by -1 * 0.25, so z = 5 gives 1.25 - 0.25 = 1.
    const float expected[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.25f, 1};
    EXPECT_TRUE(MatrixIs(m, expected));
    const D3DVECTOR corner = Project(m, 2, -1, 5);
    EXPECT_FLOAT_EQ(1.0f, corner.x);
    EXPECT_FLOAT_EQ(-1.0f, corner.y);
    EXPECT_FLOAT_EQ(1.0f, corner.z);
}

TEST(D3DX8Math, PerspectiveOfTheDefaultProjection)
{
    D3DXMATRIX m;
    EXPECT_EQ(&m, D3DXMatrixPerspectiveFovLH(&m, 1.0471976f, 1.0f, 10, 1000));
    // cot(30 degrees) = 1.7320508; far / (far - near) = 1000 / 990; -near * far / (far - near).
    const float expected[16] = {1.7320508f, 0, 0,          0, 0, 1.7320508f, 0,           0,
                                0,          0, 1.0101010f, 1, 0, 0,          -10.101010f, 0};
    EXPECT_TRUE(MatrixIs(m, expected));
    EXPECT_NEAR(0.0f, Project(m, 0, 0, 10).z, 1e-6f);
    EXPECT_NEAR(1.0f, Project(m, 0, 0, 1000).z, 1e-6f);
    // A point on the upper edge of the field of view lands on the top of the screen.
    EXPECT_NEAR(1.0f, Project(m, 0, 100 * 0.57735027f, 100).y, 1e-5f);
}

TEST(D3DX8Math, PerspectiveAspectNarrowsX)
{
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, 1.5707964f, 2.0f, 1, 3);
    // cot(45 degrees) = 1, halved in x by the aspect of 2; depth uses 3 / (3 - 1) = 1.5.
    const float expected[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0};
    EXPECT_TRUE(MatrixIs(m, expected));
}

TEST(D3DX8Math, MultiplyAppliesTheLeftMatrixFirst)
{
    D3DXMATRIX scale, move, both;
    D3DXMatrixIdentity(&scale);
    scale._11 = 2;
    D3DXMatrixIdentity(&move);
    move._41 = 3;
    D3DXMatrixMultiply(&both, &scale, &move);
    // Scaling first gives 1 * 2 + 3 = 5; moving first gives (1 + 3) * 2 = 8.
    EXPECT_FLOAT_EQ(5.0f, Project(both, 1, 0, 0).x);
    D3DXMatrixMultiply(&both, &move, &scale);
    EXPECT_FLOAT_EQ(8.0f, Project(both, 1, 0, 0).x);
}

} // namespace
