/*
 * Does the heavier matrix arithmetic: in-place sums and scaling, inverses, reading Euler angles
 * back, and builders that overwrite a matrix with a rotation, an orientation, a view or a
 * projection. The builders rely on the row-vector convention, so each row of a rotation is the
 * image of one axis. Both matrix sizes read their angles through one helper, and the 4x4 inverse
 * gets its cofactors from PMatrix3::Det. The matrix product and both inverses finish their result
 * in a temporary before assigning it, because they still need the old elements.
 */
#include "Core/PMatrix.h"

#include <cmath>
#include <utility>

#include "Core/PMath.h"

namespace
{
// Degrees to radians as the projection has always converted them: with this factor, not the
// exact pi / 180, so that stored camera set-ups keep their picture.
constexpr float DEGREES_TO_RADIANS = 0.0174533f;

// Below this cosine of the y angle the x and z angles cannot be told apart.
constexpr float GIMBAL_COSINE = 0.01f;

// Below this length the side axis of SetMatrixDir is taken from the z axis instead.
constexpr float DIR_SIDE_MIN_LENGTH = 0.01f;

// The shared Euler-angle reading of the upper-left 3x3 block.
PVector3 EulerAngles(float a01, float a02, float a11, float a12)
{
    // The formulas fit the product RotateX x RotateY x RotateZ, where a02 = -sin y, a12 = sin x
    // cos y and a01 = cos y sin z. With a02 = -0.5, y is 0.5236 and c is 0.866, so a12 = 0.433
    // gives x = 0.5236 as well.
    const float y = std::asin(PClampUnit(-a02));
    const float c = std::cos(y);
    if (std::fabs(c) > GIMBAL_COSINE)
    {
        return PVector3(std::asin(PClampUnit(a12 / c)), y, std::asin(PClampUnit(a01 / c)));
    }
    // With x taken as 0, a11 = sin x sin y sin z + cos x cos z shrinks to cos z, so z can be read
    // without dividing by the tiny c.
    return PVector3(0.0f, y, std::acos(PClampUnit(a11)));
}
} // namespace

PMatrix3& PMatrix3::operator+=(const PMatrix3& o)
{
    for (int i = 0; i < 9; ++i)
    {
        m[i] += o.m[i];
    }
    return *this;
}

PMatrix3& PMatrix3::operator-=(const PMatrix3& o)
{
    for (int i = 0; i < 9; ++i)
    {
        m[i] -= o.m[i];
    }
    return *this;
}

PMatrix3& PMatrix3::operator*=(const PMatrix3& o)
{
    // Each result element needs a whole row of this matrix and a column of o, so writing in place
    // would spoil later sums, also when o is this same matrix.
    PMatrix3 r;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r.m[i * 3 + j] =
                m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
        }
    }
    *this = r;
    return *this;
}

PMatrix3& PMatrix3::operator*=(float s)
{
    for (float& e : m)
    {
        e *= s;
    }
    return *this;
}

PMatrix3 PMatrix3::operator-() const
{
    PMatrix3 r(*this);
    r *= -1.0f;
    return r;
}

void PMatrix3::Transpose()
{
    std::swap(m01, m10);
    std::swap(m02, m20);
    std::swap(m12, m21);
}

float PMatrix3::Det() const
{
    return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) +
           m02 * (m10 * m21 - m11 * m20);
}

void PMatrix3::Inverse()
{
    PMatrix3 adj(m11 * m22 - m12 * m21, -(m01 * m22 - m02 * m21), m01 * m12 - m02 * m11,
                 -(m10 * m22 - m12 * m20), m00 * m22 - m02 * m20, -(m00 * m12 - m02 * m10),
                 m10 * m21 - m11 * m20, -(m00 * m21 - m01 * m20), m00 * m11 - m01 * m10);
    // Expands along row 0 with the cofactors already in the adjugate's first column, which saves a
    // separate Det call.
    const float det = adj.m00 * m00 + adj.m10 * m01 + adj.m20 * m02;
    adj *= 1.0f / det;
    *this = adj;
}

PVector3 PMatrix3::GetEulerAngles() const
{
    return EulerAngles(m01, m02, m11, m12);
}

void PMatrix3::SetMatrixScale(float s)
{
    Set(s, 0, 0, 0, s, 0, 0, 0, s);
}

// A positive angle turns y towards z: a quarter turn takes (0, 1, 0) to (0, 0, 1). RotateY
// likewise turns z towards x, and RotateZ turns x towards y.
void PMatrix3::SetMatrixRotateX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Set(1, 0, 0, 0, c, s, 0, -s, c);
}

void PMatrix3::SetMatrixRotateY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Set(c, 0, -s, 0, 1, 0, s, 0, c);
}

void PMatrix3::SetMatrixRotateZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Set(c, s, 0, -s, c, 0, 0, 0, 1);
}

PMatrix4& PMatrix4::operator+=(const PMatrix4& o)
{
    for (int i = 0; i < 16; ++i)
    {
        m[i] += o.m[i];
    }
    return *this;
}

PMatrix4& PMatrix4::operator-=(const PMatrix4& o)
{
    for (int i = 0; i < 16; ++i)
    {
        m[i] -= o.m[i];
    }
    return *this;
}

PMatrix4& PMatrix4::operator*=(float s)
{
    for (float& e : m)
    {
        e *= s;
    }
    return *this;
}

PMatrix4 PMatrix4::operator-() const
{
    PMatrix4 r(*this);
    r *= -1.0f;
    return r;
}

void PMatrix4::Transpose()
{
    for (int r = 0; r < 4; ++r)
    {
        // Starting right of the diagonal swaps each pair once; a full loop would swap every pair
        // back.
        for (int c = r + 1; c < 4; ++c)
        {
            std::swap(m[r * 4 + c], m[c * 4 + r]);
        }
    }
}

void PMatrix4::Inverse()
{
    // Cofactor K(r, c) = (-1)^(r + c) times the determinant of the minor without row r and
    // column c.
    PMatrix4 k;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float minor[9];
            int n = 0;
            for (int i = 0; i < 4; ++i)
            {
                for (int j = 0; j < 4; ++j)
                {
                    if (i != r && j != c)
                    {
                        minor[n++] = m[i * 4 + j];
                    }
                }
            }
            const float det = PMatrix3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5],
                                       minor[6], minor[7], minor[8])
                                  .Det();
            k.m[r * 4 + c] = ((r + c) % 2 == 0) ? det : -det;
        }
    }
    // Row 0 times its own cofactors is the determinant, so no further minors are needed.
    const float det = k.m00 * m00 + k.m01 * m01 + k.m02 * m02 + k.m03 * m03;
    if (det != 0.0f)
    {
        k *= 1.0f / det;
    }
    // The inverse is the transposed cofactor matrix over the determinant, so this step is needed
    // even when the division was skipped.
    k.Transpose();
    *this = k;
}

PVector3 PMatrix4::GetEulerAngles() const
{
    return EulerAngles(m01, m02, m11, m12);
}

void PMatrix4::SetMatrixScale(float s)
{
    Set(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1);
}

void PMatrix4::SetMatrixRotateX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Set(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

void PMatrix4::SetMatrixRotateY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Set(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

void PMatrix4::SetMatrixRotateZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Set(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

void PMatrix4::SetMatrixTranslate(const PVector3& t)
{
    Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1);
}

void PMatrix4::SetMatrixDir(const PVector3& dir, const PVector3& pos)
{
    SetMatrixDir(dir, PVector3::UNIT_Y, pos);
}

void PMatrix4::SetMatrixDir(const PVector3& dir, const PVector3& up, const PVector3& pos)
{
    PVector3 d = dir;
    // The length is tested before normalizing, so it depends on the lengths of dir and up as well
    // as their angle. For dir = up = (0, 1, 0) the product is zero and y x z = x becomes the side
    // axis.
    PVector3 a = CrossProduct(d, up);
    if (a.length() < DIR_SIDE_MIN_LENGTH)
    {
        a = CrossProduct(d, PVector3::UNIT_Z);
    }
    PVector3 b = CrossProduct(a, d);
    d.Normalize();
    a.Normalize();
    b.Normalize();
    const PVector3 rows[4] = {a, d, b, pos};
    for (int r = 0; r < 4; ++r)
    {
        m[r * 4 + 0] = rows[r].x;
        m[r * 4 + 1] = rows[r].y;
        m[r * 4 + 2] = rows[r].z;
    }
}

void PMatrix4::SetMatrixView(const PVector3& eye, const PVector3& at, const PVector3& up)
{
    PVector3 z = at - eye;
    z.Normalize();
    PVector3 x = CrossProduct(up, z);
    x.Normalize();
    // z and x are perpendicular unit vectors here, so y already has length 1.
    const PVector3 y = CrossProduct(z, x);
    // The camera axes are columns, so p x M yields the dot product of p with each axis, and the
    // last row moves eye to the origin. With eye (0, 0, -10) looking at the origin, m32 is 10, the
    // origin's depth in front of the camera.
    Set(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -DotProduct(x, eye),
        -DotProduct(y, eye), -DotProduct(z, eye), 1);
}

void PMatrix4::SetMatrixPerspectiveFovLH(float fovDegrees, float ratio, float zNear, float zFar)
{
    const float h = fovDegrees / 2.0f * DEGREES_TO_RADIANS;
    const float k = std::cos(h) / std::sin(h);
    // m23 = 1 copies z into w for the later division. Depth runs from 0 at zNear to 1 at zFar:
    // with 1 and 101, m22 is 1.01 and m32 is -1.01, so z = 101 gives 101 / 101. The two planes
    // must differ.
    Set(2.0f / (k / ratio), 0, 0, 0, 0, 2.0f / k, 0, 0, 0, 0, zFar / (zFar - zNear), 1, 0, 0,
        zNear * zFar / (zNear - zFar), 0);
}

void PMatrix4::SetMatrixOrthogonalLH(float height, float ratio, float zNear, float zFar)
{
    // The visible width is height / ratio, so 600 at ratio 0.75 spans 800. Depth is (z - zNear) /
    // (zFar - zNear), and w stays 1.
    Set(2.0f / (height / ratio), 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, 1.0f / (zFar - zNear), 0, 0,
        0, zNear / (zNear - zFar), 1);
}
