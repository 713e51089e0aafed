/*
 * Converts the 2D vector and the float rectangle to and from the Win32 structures, and changes
 * rectangles in place. Apart from Set and Normalize, the operations leave the order of the corners
 * to the caller.
 */
#include "Core/PVector.h"

#include <algorithm>

#include "Core/PMath.h"

PVector2::operator tagPOINT() const
{
    return tagPOINT{PTruncToInt32(x), PTruncToInt32(y)};
}

PRect::PRect(const tagRECT& rc)
    : x1(static_cast<float>(rc.left)), y1(static_cast<float>(rc.top)),
      x2(static_cast<float>(rc.right)), y2(static_cast<float>(rc.bottom))
{
}

void PRect::Set(float ax, float ay, float bx, float by)
{
    x1 = std::min(ax, bx);
    y1 = std::min(ay, by);
    x2 = std::max(ax, bx);
    y2 = std::max(ay, by);
}

PRect::operator tagRECT() const
{
    tagRECT rc;
    SetRect(&rc, PTruncToInt32(x1), PTruncToInt32(y1), PTruncToInt32(x2), PTruncToInt32(y2));
    return rc;
}

void PRect::Inflate(float amount)
{
    x1 -= amount;
    y1 -= amount;
    x2 += amount;
    y2 += amount;
}

void PRect::Normalize()
{
    if (x1 > x2)
    {
        std::swap(x1, x2);
    }
    if (y1 > y2)
    {
        std::swap(y1, y2);
    }
}

void PRect::Move(const PVector2& offset)
{
    x1 += offset.x;
    y1 += offset.y;
    x2 += offset.x;
    y2 += offset.y;
}

void PRect::Scale(const PVector2& factor)
{
    // A negative factor reverses the corners: 1 and 3 times -1 become -1 and -3, and PtInRect then
    // fails until Normalize is called.
    x1 *= factor.x;
    x2 *= factor.x;
    y1 *= factor.y;
    y2 *= factor.y;
}

void PRect::Slide(const PRect& bounds)
{
    // With bounds 0 to 100, a rectangle from -5 to 15 moves by 6 to 1..21, and one from 90 to 110
    // moves by -11 to 79..99.
    float dx = x1 < bounds.x1 ? bounds.x1 - x1 + 1.0f : 0.0f;
    float dy = y1 < bounds.y1 ? bounds.y1 - y1 + 1.0f : 0.0f;
    if (x2 > bounds.x2)
    {
        dx = bounds.x2 - x2 - 1.0f;
    }
    if (y2 > bounds.y2)
    {
        dy = bounds.y2 - y2 - 1.0f;
    }
    Move(PVector2(dx, dy));
}
