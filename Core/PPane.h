// Panes: 3D views that own a list of named cameras, one of them active, and offer the camera
// moves of a 3D window. A perspective pane orbits its active camera about the look-at point; an
// orthogonal pane turns its scale into the active camera's orthogonal view scale.
#pragma once

#include <cstdint>
#include <memory>

#include "Core/PArraySTL.h"
#include "Core/PCamera.h"
#include "Core/PView.h"

// How the scene draws the items seen through a pane.
enum PRM_STYLE : uint32_t
{
    PRM_WIREFRAME = 0,
    PRM_SOLID = 1,
    PRM_TEXTURED = 2
};

// A pane's viewing state: a camera, two rotations in radians and a scale.
class PPaneDesc
{
public:
    explicit PPaneDesc(float rotateX = 0.0f, float rotateY = 0.0f, float scale = 1.0f)
        : rotateX(rotateX), rotateY(rotateY), scale(scale)
    {
    }

    PCamera camera;
    float rotateX;
    float rotateY;
    float scale;
};

class PPane : public PView3D
{
public:
    explicit PPane(int32_t left = 0, int32_t top = 0, int32_t right = 0, int32_t bottom = 0);
    PPane(const PVector2& topLeft, const PVector2& bottomRight);
    explicit PPane(const PRect& rect);
    // A pane owns its cameras.
    PPane(const PPane&) = delete;
    PPane& operator=(const PPane&) = delete;
    ~PPane() override;

    // The float forms reach the integer form through the virtual table.
    using PView3D::Set;
    // Also gives the active camera the new aspect.
    void Set(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    PCamera* GetCamera() override { return m_activeCamera; }
    // Gives every listed camera the pane's aspect, not only the active one.
    void UpdateCameraAspect() override;

    // The active camera takes the description's camera (cached matrices included) and the
    // pane its scale; the changed flag is left alone.
    virtual void SetDesc(const PPaneDesc& desc);
    virtual PPaneDesc GetDesc() const;
    // The first camera of that name becomes active; with none the active camera stays.
    virtual PCamera* SetActiveCam(const char* name);
    virtual void SetScale(float scale);
    virtual float GetScale() const { return m_scale; }
    virtual void Scale(float delta);
    // Move the active camera along the axes of the camera that is seen.
    virtual void MoveInZ(float d);
    virtual void MoveInY(float d);
    virtual void MoveInX(float d);
    // Along the viewing direction flattened onto the ground; looking straight up or down does
    // not move.
    virtual void MoveForward(float d);
    virtual void SetRotate(float x, float y);
    virtual void Rotate(float x, float y);
    virtual float GetRotateX() const { return 0.0f; }
    virtual float GetRotateY() const { return 0.0f; }
    // Moves the active camera so that it looks at target from the same offset.
    virtual void LookAt(const PVector3& target);

    PCamera* GetActiveCamera() const { return m_activeCamera; }
    void SetActive(int active) { m_active = active; }
    int IsActive() const { return m_active; }
    void SetRenderStyle(PRM_STYLE style) { m_renderStyle = style; }
    PRM_STYLE GetRenderStyle() const { return m_renderStyle; }
    // The pane owns the camera from now on; the active camera does not change.
    void AddCamera(PCamera* camera);
    // A camera with the default values under that name; it is not made active.
    PCamera* CreateCamera(const char* name);
    PCamera* GetCameraByName(const char* name);
    // The active camera's look-at point.
    PVector3 GetLookAt() const { return m_activeCamera->GetLookAt(); }
    // Deletes every camera; no camera is active afterwards.
    void Destroy();

protected:
    PCamera* m_activeCamera = nullptr; // one of m_cameras
    float m_scale = 1.0f;
    // Set by every change of what the pane shows; a perspective pane clears it when it brings
    // its view camera up to date.
    int32_t m_changed = 1;

private:
    void MoveActive(const PVector3& offset);

    PArraySTL<PCamera*> m_cameras; // owned
    PRM_STYLE m_renderStyle = PRM_TEXTURED;
    int32_t m_active = 1;
};

// Looks through a view camera of its own: the active camera turned about its look-at point by
// the two rotations and moved along the viewing direction by the scale.
class PPanePerspective : public PPane
{
public:
    // The three vectors are accepted and not used.
    explicit PPanePerspective(const PVector3& = PVector3::ZERO, const PVector3& = PVector3::ZERO,
                              const PVector3& = PVector3::ZERO, float rotateX = 0.0f,
                              float rotateY = 0.0f);
    ~PPanePerspective() override;

    // Brings the view camera up to date once per change.
    PCamera* GetCamera() override;
    void SetDesc(const PPaneDesc& desc) override;
    PPaneDesc GetDesc() const override;
    // Angles are neither wrapped nor limited.
    void SetRotate(float x, float y) override;
    void Rotate(float x, float y) override;
    float GetRotateX() const override { return m_rotateX; }
    float GetRotateY() const override { return m_rotateY; }

private:
    void TransformCamera();

    float m_rotateY;
    float m_rotateX;
    std::unique_ptr<PCamera> m_viewCamera;
};

// The scale, at least 0.01, sets the active camera's orthogonal view scale (100 per unit).
class PPaneOrthogonal : public PPane
{
public:
    // The three vectors are accepted and not used.
    explicit PPaneOrthogonal(const PVector3& = PVector3::ZERO, const PVector3& = PVector3::ZERO,
                             const PVector3& = PVector3::ZERO);

    void SetScale(float scale) override;
    // Subtracts: a positive delta makes the view scale smaller.
    void Scale(float delta) override;

private:
    void ApplyScale();
};
