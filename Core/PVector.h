// The engine's 2D, 3D and 4D vectors and its float rectangle. Plain value types; all arithmetic
// is single-precision float.
#pragma once

#include <cmath>

#include "win32/Win32Types.h"

class PVector2
{
public:
    constexpr PVector2() : x(0.0f), y(0.0f) {}
    constexpr PVector2(float x_, float y_) : x(x_), y(y_) {}
    // Both components take the value.
    constexpr explicit PVector2(float s) : x(s), y(s) {}
    constexpr PVector2(const PVector2&) = default;
    PVector2& operator=(const PVector2&) = default;

    PVector2& operator+=(const PVector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    PVector2& operator-=(const PVector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    PVector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    PVector2& operator*=(int s) { return *this *= static_cast<float>(s); }
    // Divides each component (the global operator/ multiplies by the reciprocal instead).
    PVector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    PVector2& operator/=(int s) { return *this /= static_cast<float>(s); }

    PVector2 operator-() const { return PVector2(-x, -y); }
    PVector2& operator+() { return *this; }
    const PVector2& operator+() const { return *this; }

    // Each component truncated toward zero (saturating beyond the 32-bit range).
    operator tagPOINT() const;

    float length() const { return std::sqrt(x * x + y * y); }
    // Divides by the length; a vector of length exactly 0 stays as it is.
    PVector2& Normalize()
    {
        const float len = length();
        if (len != 0.0f)
        {
            x /= len;
            y /= len;
        }
        return *this;
    }
    void MakePositive()
    {
        x = std::fabs(x);
        y = std::fabs(y);
    }

    float x;
    float y;

    static const PVector2 ZERO;
    static const PVector2 UNIT_X;
    static const PVector2 UNIT_Y;
    // (1, 1), the neutral scale, not a vector of length 1.
    static const PVector2 UNIT;
};

inline constexpr PVector2 PVector2::ZERO{0.0f, 0.0f};
inline constexpr PVector2 PVector2::UNIT_X{1.0f, 0.0f};
inline constexpr PVector2 PVector2::UNIT_Y{0.0f, 1.0f};
inline constexpr PVector2 PVector2::UNIT{1.0f, 1.0f};

inline PVector2 operator+(const PVector2& a, const PVector2& b)
{
    return PVector2(a.x + b.x, a.y + b.y);
}
inline PVector2 operator-(const PVector2& a, const PVector2& b)
{
    return PVector2(a.x - b.x, a.y - b.y);
}
inline PVector2 operator*(const PVector2& v, float s)
{
    return PVector2(v.x * s, v.y * s);
}
inline PVector2 operator*(float s, const PVector2& v)
{
    return PVector2(v.x * s, v.y * s);
}
// Multiplies by the reciprocal of the divisor: a divisor of 0 gives infinities, no error.
inline PVector2 operator/(const PVector2& v, int d)
{
    return v * (1.0f / static_cast<float>(d));
}

// A float rectangle: the first corner (x1, y1), then the second (x2, y2). On screen y grows
// downward; a normalised rectangle has x1 <= x2 and y1 <= y2. The constructors keep the corners
// as given; only Set and Normalize order them.
class PRect
{
public:
    constexpr PRect() : x1(0.0f), y1(0.0f), x2(0.0f), y2(0.0f) {}
    constexpr PRect(const PVector2& first, const PVector2& second)
        : x1(first.x), y1(first.y), x2(second.x), y2(second.y)
    {
    }
    constexpr PRect(float x1_, float y1_, float x2_, float y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_)
    {
    }
    PRect(const tagRECT& rc);
    constexpr PRect(const PRect&) = default;
    PRect& operator=(const PRect&) = default;

    // Store the component-wise minimum as the first corner and the maximum as the second.
    void Set(float ax, float ay, float bx, float by);
    void Set(const PVector2& a, const PVector2& b) { Set(a.x, a.y, b.x, b.y); }

    // Each value truncated toward zero (saturating beyond the 32-bit range).
    operator tagRECT() const;

    PVector2 GetCenter() const { return (PVector2(x1, y1) + PVector2(x2, y2)) / 2; }
    // Absolute extents, so a rectangle that is not normalised still has a positive size.
    float GetWidth() const { return std::fabs(x2 - x1); }
    float GetHeight() const { return std::fabs(y2 - y1); }
    // Exact comparison; a rectangle with a negative extent is not empty.
    bool IsEmpty() const { return x1 == x2 || y1 == y2; }
    void SetEmpty() { *this = PRect(PVector2::ZERO, PVector2::ZERO); }
    // Moves every side outward by the amount (inward for a negative one).
    void Inflate(float amount);
    // All four sides inclusive.
    bool PtInRect(const PVector2& p) const
    {
        return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
    }
    void Normalize();
    void Move(const PVector2& offset);
    // Scales about the origin, not about the centre.
    void Scale(const PVector2& factor);
    // Shifts the rectangle, keeping its size, to lie inside the bounds with one unit to spare;
    // the right and bottom sides win when the rectangle is larger than the bounds. A side that
    // touches the bounds exactly does not move the rectangle.
    void Slide(const PRect& bounds);

    float x1;
    float y1;
    float x2;
    float y2;

    static const PRect EMPTY;
};

inline constexpr PRect PRect::EMPTY{0.0f, 0.0f, 0.0f, 0.0f};

class PVector3
{
public:
    constexpr PVector3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr PVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // All three components take the value.
    constexpr explicit PVector3(float s) : x(s), y(s), z(s) {}
    constexpr PVector3(const PVector3&) = default;
    PVector3& operator=(const PVector3&) = default;

    PVector3& operator+=(const PVector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    PVector3& operator-=(const PVector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    PVector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    PVector3& operator*=(int s) { return *this *= static_cast<float>(s); }
    // Divides each component (the global operator/ multiplies by the reciprocal instead).
    PVector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    PVector3& operator/=(int s) { return *this /= static_cast<float>(s); }

    PVector3 operator-() const { return PVector3(-x, -y, -z); }
    PVector3& operator+() { return *this; }
    const PVector3& operator+() const { return *this; }

    // (x, y): z is dropped.
    operator PVector2() const { return PVector2(x, y); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Divides by the length; a vector of length exactly 0 stays as it is, so a degenerate
    // direction (a zero plane normal, say) stays zero instead of turning into NaN.
    PVector3& Normalize()
    {
        const float len = length();
        if (len != 0.0f)
        {
            x /= len;
            y /= len;
            z /= len;
        }
        return *this;
    }
    void MakePositive()
    {
        x = std::fabs(x);
        y = std::fabs(y);
        z = std::fabs(z);
    }

    float x;
    float y;
    float z;

    static const PVector3 ZERO;
    static const PVector3 UNIT_X;
    static const PVector3 UNIT_Y;
    static const PVector3 UNIT_Z;
    // (1, 1, 1), the neutral scale, not a vector of length 1.
    static const PVector3 UNIT;
};

inline constexpr PVector3 PVector3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr PVector3 PVector3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr PVector3 PVector3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr PVector3 PVector3::UNIT_Z{0.0f, 0.0f, 1.0f};
inline constexpr PVector3 PVector3::UNIT{1.0f, 1.0f, 1.0f};

inline PVector3 operator+(const PVector3& a, const PVector3& b)
{
    return PVector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline PVector3 operator-(const PVector3& a, const PVector3& b)
{
    return PVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline PVector3 operator*(const PVector3& v, float s)
{
    return PVector3(v.x * s, v.y * s, v.z * s);
}
inline PVector3 operator*(float s, const PVector3& v)
{
    return PVector3(v.x * s, v.y * s, v.z * s);
}
// Multiplies by the reciprocal: a division by 0 gives infinities, no error.
inline PVector3 operator/(const PVector3& v, float s)
{
    return v * (1.0f / s);
}

inline PVector3 CrossProduct(const PVector3& a, const PVector3& b)
{
    return PVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float DotProduct(const PVector3& a, const PVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A plain record of four floats, without arithmetic.
class PVector4
{
public:
    constexpr PVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr PVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr explicit PVector4(float s) : x(s), y(s), z(s), w(s) {}
    constexpr PVector4(const PVector4&) = default;
    PVector4& operator=(const PVector4&) = default;

    float x;
    float y;
    float z;
    float w;
};
