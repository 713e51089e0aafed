// Axis-aligned bounding boxes, which can be empty (the state of a new box before anything is
// added to it).
#pragma once

#include <cstdint>

#include "Core/PMatrix.h"
#include "Core/PVector.h"

// The box's faces as quadrilaterals of corner indices (see PAxisAlignedBox::GetCorner): top,
// x = max, z = min, x = min, z = max, bottom. The collision tests walk it.
inline constexpr uint16_t BoxFaceCorners[6][4] = {
    {0, 1, 2, 3}, {2, 1, 5, 6}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 0, 4, 5}, {7, 6, 5, 4},
};

class PAxisAlignedBox
{
public:
    // Empty, with both corners (0, 0, 0).
    constexpr PAxisAlignedBox() : m_empty(1) {}
    // The cube of edge s centred on the origin.
    explicit PAxisAlignedBox(float s);
    PAxisAlignedBox(const PVector3& a, const PVector3& b) { Set(a, b); }
    constexpr PAxisAlignedBox(const PAxisAlignedBox&) = default;
    PAxisAlignedBox& operator=(const PAxisAlignedBox&) = default;

    // min and max become the component-wise minimum and maximum of a and b; the box is not
    // empty afterwards.
    void Set(const PVector3& a, const PVector3& b);
    // Marks the box empty; min and max keep their values.
    void SetNull() { m_empty = 1; }
    uint32_t IsNull() const { return m_empty; }

    PVector3 GetMin() const { return m_min; }
    PVector3 GetMax() const { return m_max; }
    PVector3 GetSize() const { return m_max - m_min; }
    PVector3 GetCenter() const { return (m_min + m_max) * 0.5f; }

    void Move(const PVector3& offset);
    // Subtracts amount from min and adds it to max.
    void Inflate(const PVector3& amount);

    // Corners 0 to 3 have y = max.y, 4 to 7 y = min.y; each group runs (min.x, max.z),
    // (max.x, max.z), (max.x, min.z), (min.x, min.z). Any other index gives (0, 0, 0).
    PVector3 GetCorner(uint32_t index) const;
    // 1 when min <= p <= max on every axis (faces included), else 0; the empty flag is not
    // looked at.
    int CheckPoint(const PVector3& p) const;
    // Clamps each coordinate of p into min..max.
    void ClipPoint(PVector3& p) const;

    // The union; an empty other box changes nothing, and an empty box becomes the other box.
    void Combine(const PAxisAlignedBox& other);
    // Grows the box to contain p; an empty box becomes the non-empty box of zero size at p.
    void Combine(const PVector3& p);
    // Replaces the box by the bounding box of its eight corners transformed as points; an empty
    // box stays as it is.
    void Transform(const PMatrix4& m);

private:
    uint32_t m_empty; // nonzero: the box contains nothing and min and max mean nothing
    PVector3 m_min;
    PVector3 m_max;
};
