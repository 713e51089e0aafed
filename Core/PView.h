// Views: a named rectangle of the virtual screen through which something is drawn. A plain view
// draws untransformed; a 3D view looks through a camera and offers the picking and projection
// helpers of the scene code.
#pragma once

#include <cstdint>

#include "Core/PBaseItem.h"
#include "Core/PMatrix.h"
#include "Core/PPlane.h"
#include "Core/PVector.h"
#include "win32/Win32Types.h"

class PCamera;

class PView : public PBaseItem
{
public:
    // Edges in the order left, top, right, bottom; floats are truncated toward zero.
    explicit PView(int32_t left = 0, int32_t top = 0, int32_t right = 0, int32_t bottom = 0);
    PView(const PVector2& topLeft, const PVector2& bottomRight);
    explicit PView(const PRect& rect);
    PView(const PView&) = default;
    PView& operator=(const PView&) = default;
    ~PView() override = default;

    // The float forms truncate and then call the four-integer form through the virtual table, so
    // a class that overrides it sees every change of the rectangle.
    virtual void Set(const PRect& rect);
    virtual void Set(const PVector2& topLeft, const PVector2& bottomRight);
    virtual void Set(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual PMatrix4 GetProjMatrix() { return PMatrix4::IDENTITY; }
    virtual PMatrix4 GetViewMatrix() { return PMatrix4::IDENTITY; }
    // Makes this view the render helper's current view, scaled to the device: its viewport,
    // projection and view matrices and the identity world matrix.
    virtual void Activate();

    int32_t GetLeft() const { return m_x1; }
    int32_t GetTop() const { return m_y1; }
    int32_t GetRight() const { return m_x2; }
    int32_t GetBottom() const { return m_y2; }
    // Right - left and bottom - top, as unsigned 32-bit.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    // Half the width and height: the centre relative to the view's own top-left corner, not a
    // screen position.
    PVector2 GetCenter() const;
    // Height / width: 0.75 for a 1024 x 768 view.
    float GetAspect() const;
    int IsEmpty() const { return (m_x1 == m_x2 || m_y1 == m_y2) ? 1 : 0; }
    void SetEmpty();

    operator tagRECT() const;
    operator PRect() const { return GetRect(); }
    PRect GetRect() const;

private:
    // Stored in this order, unlike the argument order of the constructors and Set.
    int32_t m_x1; // left
    int32_t m_x2; // right
    int32_t m_y1; // top
    int32_t m_y2; // bottom
};

// A view seen through the camera of GetCamera, which is asked anew on every use.
class PView3D : public PView
{
public:
    using PView::PView;

    PMatrix4 GetProjMatrix() override;
    PMatrix4 GetViewMatrix() override;
    virtual PCamera* GetCamera() = 0;
    // Gives the camera this view's aspect (height / width) and flags both of its matrices.
    virtual void UpdateCameraAspect();

    // The ray from the eye through a point given in screen coordinates.
    PRay MakeRay(const PVector2& screenPoint);
    // The four side planes through a screen rectangle; no near and no far plane.
    PFrustum MakeFrustum(const PRect& screenRect);
    // The screen position of a world point, relative to the view's top-left corner.
    PVector2 Project3D(const PVector3& point);
    // A uniform scaling that cancels the perspective size change at the point.
    PMatrix4 CalcAntiScale(const PVector3& point);
    // The point at distance along the ray through the screen point.
    PVector3 Get3DVector(const PVector2& screenPoint, float distance);
};
