/*
 * Builds quaternions from angles and expands them into rotation matrices. The 3x3 MakeMatrix holds
 * the only expansion; the 4x4 form and GetMatrix4 go through it.
 */
#include "Core/PQuaternion.h"

void PQuaternion::Normalize()
{
    const float len = Length();
    if (len == 0.0f)
    {
        return;
    }
    x /= len;
    y /= len;
    z /= len;
    w /= len;
}

void PQuaternion::Inverse()
{
    // Norm is the squared length, so (0, 0, 0, 2) has norm 4 and inverts to (0, 0, 0, 0.5).
    const float n = Norm();
    if (n <= 0.0f)
    {
        *this = ZERO;
        return;
    }
    *this = -*this * (1.0f / n);
}

void PQuaternion::SetRotate(float ax, float ay, float az)
{
    const float cx = std::cos(ax / 2.0f);
    const float sx = std::sin(ax / 2.0f);
    const float cy = std::cos(ay / 2.0f);
    const float sy = std::sin(ay / 2.0f);
    const float cz = std::cos(az / 2.0f);
    const float sz = std::sin(az / 2.0f);
    x = sx * cy * cz + cx * sy * sz;
    y = cx * sy * cz - sx * cy * sz;
    z = cx * cy * sz + sx * sy * cz;
    w = cx * cy * cz - sx * sy * sz;
}

void PQuaternion::SetRotate(float angle, const PVector3& axis)
{
    const float s = std::sin(angle / 2.0f);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = std::cos(angle / 2.0f);
}

void PQuaternion::MakeMatrix(PMatrix3& out) const
{
    // These terms are a pure rotation only at unit length. A quarter turn about z has z = w =
    // 0.7071, so m00 is 0 and m01 is 1: the row vector (1, 0, 0) goes to (0, 1, 0).
    out.Set(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y,
            2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x,
            2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y);
}

void PQuaternion::MakeMatrix(PMatrix4& out) const
{
    PMatrix3 r;
    MakeMatrix(r);
    out.Set(r.m00, r.m01, r.m02, 0, r.m10, r.m11, r.m12, 0, r.m20, r.m21, r.m22, 0, 0, 0, 0, 1);
}

PMatrix4 PQuaternion::GetMatrix4() const
{
    PMatrix4 out;
    MakeMatrix(out);
    return out;
}
