// 3x3 and 4x4 float matrices. Conventions, binding for the whole engine and the same as the
// renderer device's: row vectors (a point p is transformed as p x M, the translation sits in the
// fourth row), A x B applies A first, left-handed coordinates, rotation angles in radians and the
// field of view in degrees. Elements are stored row by row; mRC is row R, column C.
#pragma once

#include <cstring>

#include "Core/PVector.h"

class PMatrix3
{
public:
    // The identity.
    constexpr PMatrix3() : m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
    constexpr PMatrix3(float a00, float a01, float a02, float a10, float a11, float a12, float a20,
                       float a21, float a22)
        : m{a00, a01, a02, a10, a11, a12, a20, a21, a22}
    {
    }
    constexpr PMatrix3(const PMatrix3&) = default;
    PMatrix3& operator=(const PMatrix3&) = default;

    void Set(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
             float a22)
    {
        *this = PMatrix3(a00, a01, a02, a10, a11, a12, a20, a21, a22);
    }

    PMatrix3& operator+=(const PMatrix3& o);
    PMatrix3& operator-=(const PMatrix3& o);
    // this = this x o.
    PMatrix3& operator*=(const PMatrix3& o);
    PMatrix3& operator*=(float s);
    PMatrix3 operator-() const;
    PMatrix3& operator+() { return *this; }
    const PMatrix3& operator+() const { return *this; }

    void Identity() { *this = PMatrix3(); }
    void Transpose();
    // Replaces the matrix by its inverse through the adjugate. A singular matrix has no test and
    // becomes non-finite.
    void Inverse();
    float Det() const;
    // (x, y, z) angles in radians read from the rotation; see PMatrix4::GetEulerAngles.
    PVector3 GetEulerAngles() const;

    void SetMatrixScale(float s);
    void SetMatrixRotateX(float angle);
    void SetMatrixRotateY(float angle);
    void SetMatrixRotateZ(float angle);

    union
    {
        struct
        {
            float m00, m01, m02;
            float m10, m11, m12;
            float m20, m21, m22;
        };
        float m[9];
    };

    static const PMatrix3 IDENTITY;
    static const PMatrix3 ZERO;
};

inline constexpr PMatrix3 PMatrix3::IDENTITY{};
inline constexpr PMatrix3 PMatrix3::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0};

class PMatrix4
{
public:
    // The identity.
    constexpr PMatrix4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    constexpr PMatrix4(float a00, float a01, float a02, float a03, float a10, float a11, float a12,
                       float a13, float a20, float a21, float a22, float a23, float a30, float a31,
                       float a32, float a33)
        : m{a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33}
    {
    }
    constexpr PMatrix4(const PMatrix4&) = default;
    PMatrix4& operator=(const PMatrix4&) = default;

    void Set(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
             float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33)
    {
        *this = PMatrix4(a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32,
                         a33);
    }

    PMatrix4& operator+=(const PMatrix4& o);
    PMatrix4& operator-=(const PMatrix4& o);
    // this = this x o.
    inline PMatrix4& operator*=(const PMatrix4& o);
    PMatrix4& operator*=(float s);
    PMatrix4 operator-() const;
    PMatrix4& operator+() { return *this; }
    const PMatrix4& operator+() const { return *this; }

    void Identity() { *this = PMatrix4(); }
    void Transpose();
    // Replaces the matrix by its inverse (cofactors over the determinant). A singular matrix
    // (determinant exactly 0) is replaced by its adjugate; no error is reported.
    void Inverse();
    // (x, y, z) angles in radians read from the upper-left 3x3 block: y = asin(-m02); when
    // cos(y) is not near 0, x = asin(m12 / cos y) and z = asin(m01 / cos y); in the gimbal case
    // x = 0 and z = acos(m11).
    PVector3 GetEulerAngles() const;

    // diag(s, s, s, 1).
    void SetMatrixScale(float s);
    void SetMatrixRotateX(float angle);
    void SetMatrixRotateY(float angle);
    void SetMatrixRotateZ(float angle);
    // The identity with (t, 1) as its fourth row.
    void SetMatrixTranslate(const PVector3& t);
    // An orientation that turns the local y axis into dir, placed at pos: rows 0, 1, 2 and 3
    // become (side, dir, the third axis, pos) in the first three columns; the fourth column keeps
    // what the matrix held. The side axis is dir x up (dir x y when no up is given), or dir x z
    // when that is nearly zero.
    void SetMatrixDir(const PVector3& dir, const PVector3& pos);
    void SetMatrixDir(const PVector3& dir, const PVector3& up, const PVector3& pos);
    // The left-handed look-at view matrix.
    void SetMatrixView(const PVector3& eye, const PVector3& at, const PVector3& up);
    // ratio is height / width. The scales are twice the tangent of the half angle (2 tan h for y,
    // 2 ratio tan h for x), not its cotangent: the cameras, the views' picking and the panes are
    // all tuned to this projection, so a wider field of view gives a narrower picture here.
    void SetMatrixPerspectiveFovLH(float fovDegrees, float ratio, float zNear, float zFar);
    // As in the perspective form, the ratio multiplies the x scale relative to y.
    void SetMatrixOrthogonalLH(float height, float ratio, float zNear, float zFar);

    union
    {
        struct
        {
            float m00, m01, m02, m03;
            float m10, m11, m12, m13;
            float m20, m21, m22, m23;
            float m30, m31, m32, m33;
        };
        float m[16];
    };

    static const PMatrix4 IDENTITY;
    static const PMatrix4 ZERO;
};

inline constexpr PMatrix4 PMatrix4::IDENTITY{};
inline constexpr PMatrix4 PMatrix4::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// a x b: a applies first. Row i of the product is the rows of b weighted by row i of a; rows are
// four-float vectors (a GCC and Clang extension), so each stays in one register. Inline so that
// the transform chains of the scene and the views do not pay a call per product.
inline PMatrix4 operator*(const PMatrix4& a, const PMatrix4& b)
{
    using Row = float __attribute__((vector_size(16)));
    const auto load = [](const float* p)
    {
        Row row;
        std::memcpy(&row, p, sizeof(Row));
        return row;
    };
    const Row b0 = load(&b.m[0]);
    const Row b1 = load(&b.m[4]);
    const Row b2 = load(&b.m[8]);
    const Row b3 = load(&b.m[12]);
    const auto product = [&](const Row ai)
    { return ai[0] * b0 + ai[1] * b1 + ai[2] * b2 + ai[3] * b3; };
    const Row r0 = product(load(&a.m[0]));
    const Row r1 = product(load(&a.m[4]));
    const Row r2 = product(load(&a.m[8]));
    const Row r3 = product(load(&a.m[12]));
    PMatrix4 r;
    std::memcpy(&r.m[0], &r0, sizeof(Row));
    std::memcpy(&r.m[4], &r1, sizeof(Row));
    std::memcpy(&r.m[8], &r2, sizeof(Row));
    std::memcpy(&r.m[12], &r3, sizeof(Row));
    return r;
}

inline PMatrix4& PMatrix4::operator*=(const PMatrix4& o)
{
    *this = *this * o;
    return *this;
}

// Transforms a point: (x, y, z, 1) x m. The fourth column is ignored and there is no division
// by w, so it is meant for affine matrices.
inline PVector3 operator*(const PVector3& p, const PMatrix4& m)
{
    return PVector3(p.x * m.m00 + p.y * m.m10 + p.z * m.m20 + m.m30,
                    p.x * m.m01 + p.y * m.m11 + p.z * m.m21 + m.m31,
                    p.x * m.m02 + p.y * m.m12 + p.z * m.m22 + m.m32);
}

// Transforms a direction by the rotation-and-scale matrix: (x, y, z) x m.
inline PVector3 operator*(const PVector3& v, const PMatrix3& m)
{
    return PVector3(v.x * m.m00 + v.y * m.m10 + v.z * m.m20,
                    v.x * m.m01 + v.y * m.m11 + v.z * m.m21,
                    v.x * m.m02 + v.y * m.m12 + v.z * m.m22);
}

// Constructor-only forms: each builds one transformation in one expression.
class PMatrix3Scale : public PMatrix3
{
public:
    explicit PMatrix3Scale(float s) { SetMatrixScale(s); }
};

class PMatrix3RotX : public PMatrix3
{
public:
    explicit PMatrix3RotX(float angle) { SetMatrixRotateX(angle); }
};

class PMatrix3RotY : public PMatrix3
{
public:
    explicit PMatrix3RotY(float angle) { SetMatrixRotateY(angle); }
};

class PMatrix3RotZ : public PMatrix3
{
public:
    explicit PMatrix3RotZ(float angle) { SetMatrixRotateZ(angle); }
};

class PMatrix4Scale : public PMatrix4
{
public:
    explicit PMatrix4Scale(float s) { SetMatrixScale(s); }
    // diag(s.x, s.y, s.z, 1).
    explicit PMatrix4Scale(const PVector3& s)
    {
        m00 = s.x;
        m11 = s.y;
        m22 = s.z;
    }
};

class PMatrix4RotX : public PMatrix4
{
public:
    explicit PMatrix4RotX(float angle) { SetMatrixRotateX(angle); }
};

class PMatrix4RotY : public PMatrix4
{
public:
    explicit PMatrix4RotY(float angle) { SetMatrixRotateY(angle); }
};

class PMatrix4RotZ : public PMatrix4
{
public:
    explicit PMatrix4RotZ(float angle) { SetMatrixRotateZ(angle); }
};

class PMatrix4Translate : public PMatrix4
{
public:
    explicit PMatrix4Translate(const PVector3& t) { SetMatrixTranslate(t); }
};

class PMatrix4View : public PMatrix4
{
public:
    PMatrix4View(const PVector3& eye, const PVector3& at, const PVector3& up)
    {
        SetMatrixView(eye, at, up);
    }
};

class PMatrix4PerspectiveFovLH : public PMatrix4
{
public:
    PMatrix4PerspectiveFovLH(float fovDegrees, float ratio, float zNear, float zFar)
    {
        SetMatrixPerspectiveFovLH(fovDegrees, ratio, zNear, zFar);
    }
};

class PMatrix4OrthogonalLH : public PMatrix4
{
public:
    PMatrix4OrthogonalLH(float height, float ratio, float zNear, float zFar)
    {
        SetMatrixOrthogonalLH(height, ratio, zNear, zFar);
    }
};
