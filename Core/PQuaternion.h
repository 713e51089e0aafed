// Rotations as quaternions: the vector part x, y, z first, the scalar part w last. A rotation by
// angle a about a unit axis n is (n sin(a/2), cos(a/2)).
#pragma once

#include <cmath>

#include "Core/PMatrix.h"
#include "Core/PVector.h"

class PQuaternion
{
public:
    // The identity rotation (0, 0, 0, 1).
    constexpr PQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr PQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Copies the vector and the scalar as they are; this is not an axis-angle constructor.
    constexpr PQuaternion(const PVector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr PQuaternion(const PQuaternion&) = default;
    PQuaternion& operator=(const PQuaternion&) = default;

    // (x, y, z).
    operator PVector3() const { return PVector3(x, y, z); }
    // The length. Explicit: an implicit float would let quaternions be compared and added as
    // numbers without a word.
    explicit operator float() const { return Length(); }

    float Norm() const { return w * w + x * x + y * y + z * z; }
    float Length() const { return std::sqrt(Norm()); }

    PQuaternion operator+(const PQuaternion& q) const
    {
        return PQuaternion(x + q.x, y + q.y, z + q.z, w + q.w);
    }
    PQuaternion operator-(const PQuaternion& q) const
    {
        return PQuaternion(x - q.x, y - q.y, z - q.z, w - q.w);
    }
    // The conjugate (-x, -y, -z, w), not the negation of all four.
    PQuaternion operator-() const { return PQuaternion(-x, -y, -z, w); }
    // The Hamilton product this x q.
    PQuaternion operator*(const PQuaternion& q) const
    {
        return PQuaternion(
            w * q.x + q.w * x + y * q.z - z * q.y, w * q.y + q.w * y + z * q.x - x * q.z,
            w * q.z + q.w * z + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    PQuaternion operator*(float s) const { return PQuaternion(x * s, y * s, z * s, w * s); }
    // this x (v, 0).
    PQuaternion operator*(const PVector3& v) const { return *this * PQuaternion(v, 0.0f); }
    // The inverse of a copy.
    PQuaternion operator!() const
    {
        PQuaternion q(*this);
        q.Inverse();
        return q;
    }

    // Divides by the length; a quaternion of length exactly 0 stays as it is.
    void Normalize();
    // The conjugate over the norm; a norm of 0 or below gives ZERO.
    void Inverse();

    // The product of the rotations about x, then y, then z (qx x qy x qz).
    void SetRotate(float ax, float ay, float az);
    // The axis is not normalised: a non-unit axis gives a non-unit quaternion.
    void SetRotate(float angle, const PVector3& axis);
    void SetRotateX(float angle) { SetRotate(angle, PVector3::UNIT_X); }
    void SetRotateY(float angle) { SetRotate(angle, PVector3::UNIT_Y); }
    void SetRotateZ(float angle) { SetRotate(angle, PVector3::UNIT_Z); }

    // The rotation matrix for row vectors; the quaternion is not normalised first.
    void MakeMatrix(PMatrix3& out) const;
    void MakeMatrix(PMatrix4& out) const;
    PMatrix4 GetMatrix4() const;

    float x;
    float y;
    float z;
    float w;

    static const PQuaternion UNIT;
    static const PQuaternion ZERO;
};

inline constexpr PQuaternion PQuaternion::UNIT{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr PQuaternion PQuaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
