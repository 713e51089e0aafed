/*
 * Keeps a pane's cameras and turns moves, rotations and scale into the camera that is seen. Most
 * changes go to the active camera or the pane's own values and set m_changed; the perspective pane
 * rebuilds its separate view camera from them at the next GetCamera, while the orthogonal pane
 * writes its scale straight into the active camera. No camera is active at first, and apart from
 * Set the methods that use the active camera do not test for that, so SetActiveCam has to find one
 * before them.
 */
#include "Core/PPane.h"

#include "Core/PBaseItem.h"

namespace
{
// A perspective pane moves its view camera this far forward per unit of scale above 1.
constexpr float ORBIT_ZOOM_DISTANCE = 50.0f;
// An orthogonal pane's scale never falls below this; one unit of scale is this view scale.
constexpr float ORTHO_MIN_SCALE = 0.01f;
constexpr float ORTHO_VIEW_SCALE_PER_UNIT = 100.0f;
} // namespace

PPane::PPane(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : PView3D(left, top, right, bottom)
{
}

PPane::PPane(const PVector2& topLeft, const PVector2& bottomRight) : PView3D(topLeft, bottomRight)
{
}

PPane::PPane(const PRect& rect) : PView3D(rect) {}

PPane::~PPane()
{
    m_cameras.DeleteAll();
}

void PPane::Set(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    PView3D::Set(left, top, right, bottom);
    // A pane may be sized before a camera is active.
    if (m_activeCamera == nullptr)
    {
        return;
    }
    m_activeCamera->SetAspect(GetAspect());
    m_changed = 1;
}

void PPane::UpdateCameraAspect()
{
    const float aspect = GetAspect();
    for (PArraySTLIterator<PCamera*> it(m_cameras); !it.IsEnd(); it.Next())
    {
        it.Get()->SetAspect(aspect);
    }
    m_changed = 1;
}

// Assigns into the existing camera object, so m_activeCamera still points to the same list entry.
void PPane::SetDesc(const PPaneDesc& desc)
{
    *m_activeCamera = desc.camera;
    m_scale = desc.scale;
}

PPaneDesc PPane::GetDesc() const
{
    PPaneDesc desc(0.0f, 0.0f, m_scale);
    desc.camera = PCamera(*m_activeCamera);
    return desc;
}

PCamera* PPane::SetActiveCam(const char* name)
{
    PCamera* const found = FindItemByName(m_cameras, name);
    if (found != nullptr)
    {
        m_activeCamera = found;
    }
    m_changed = 1;
    // The camera active now, not the search result: an unknown name returns the previous one.
    return m_activeCamera;
}

void PPane::SetScale(float scale)
{
    m_scale = scale;
    m_changed = 1;
}

void PPane::Scale(float delta)
{
    m_scale += delta;
    m_changed = 1;
}

void PPane::MoveActive(const PVector3& offset)
{
    m_activeCamera->Move(offset);
    m_changed = 1;
}

void PPane::MoveInZ(float d)
{
    // The axis comes from the camera that is seen, which a perspective pane has turned, but the
    // active camera is the one moved. The view camera follows at its next rebuild.
    MoveActive(GetCamera()->GetZ() * d);
}

void PPane::MoveInY(float d)
{
    MoveActive(GetCamera()->GetY() * d);
}

void PPane::MoveInX(float d)
{
    MoveActive(GetCamera()->GetX() * d);
}

void PPane::MoveForward(float d)
{
    PVector3 direction = GetCamera()->GetDirection();
    // Dropping y before normalising keeps the step length independent of the pitch: (0, -0.8, 0.6)
    // becomes (0, 0, 1).
    direction.y = 0.0f;
    MoveActive(direction.Normalize() * d);
}

void PPane::SetRotate(float, float)
{
    m_changed = 1;
}

void PPane::Rotate(float, float)
{
    m_changed = 1;
}

void PPane::LookAt(const PVector3& target)
{
    MoveActive(target - m_activeCamera->GetLookAt());
}

void PPane::AddCamera(PCamera* camera)
{
    m_cameras << camera;
}

PCamera* PPane::CreateCamera(const char* name)
{
    PCamera* const camera = new PCamera(name);
    m_cameras << camera;
    return camera;
}

PCamera* PPane::GetCameraByName(const char* name)
{
    return FindItemByName(m_cameras, name);
}

void PPane::Destroy()
{
    m_cameras.DeleteAll();
    // The active camera was one of those just deleted; null also makes Set skip it.
    m_activeCamera = nullptr;
}

PPanePerspective::PPanePerspective(const PVector3&, const PVector3&, const PVector3&, float rotateX,
                                   float rotateY)
    : m_rotateY(rotateY), m_rotateX(rotateX), m_viewCamera(std::make_unique<PCamera>())
{
}

PPanePerspective::~PPanePerspective() = default;

PCamera* PPanePerspective::GetCamera()
{
    // Changes made directly through GetActiveCamera() do not set the flag and show only after a
    // pane method has set it.
    if (m_changed != 0)
    {
        TransformCamera();
    }
    return m_viewCamera.get();
}

void PPanePerspective::SetDesc(const PPaneDesc& desc)
{
    PPane::SetDesc(desc);
    m_rotateX = desc.rotateX;
    m_rotateY = desc.rotateY;
}

PPaneDesc PPanePerspective::GetDesc() const
{
    PPaneDesc desc = PPane::GetDesc();
    desc.rotateX = m_rotateX;
    desc.rotateY = m_rotateY;
    return desc;
}

void PPanePerspective::SetRotate(float x, float y)
{
    m_rotateX = x;
    m_rotateY = y;
    m_changed = 1;
}

void PPanePerspective::Rotate(float x, float y)
{
    m_rotateX += x;
    m_rotateY += y;
    m_changed = 1;
}

void PPanePerspective::TransformCamera()
{
    PCamera& view = *m_viewCamera;
    const PCamera& active = *m_activeCamera;
    // Starting from a fresh copy each time keeps rotation and zoom from adding up over rebuilds.
    view = active;

    // Turn about x first, then about y, around the point the camera looks at.
    const PMatrix4 rotation = PMatrix4RotX(m_rotateX) * PMatrix4RotY(m_rotateY);
    const PVector3 lookAt = active.GetLookAt();
    // Only the offset from the look-at point is turned: with look-at (0, 0, 0), half a turn about
    // y takes (0, 0, -10) to (0, 0, 10).
    view.SetPosition((active.GetPosition() - lookAt) * rotation + lookAt);
    view.SetLookAt(lookAt);
    view.SetUp(active.GetUp() * rotation);

    // A scale above 1 moves forward, below 1 backward; the look-at point moves along.
    const float distance = (m_scale - 1.0f) * ORBIT_ZOOM_DISTANCE;
    // Uses the Z axis of the camera already turned. Scale 1.5 moves 25 forward, 0.8 moves 10 back.
    view.Move(view.GetZ() * distance);
    m_changed = 0;
}

PPaneOrthogonal::PPaneOrthogonal(const PVector3&, const PVector3&, const PVector3&) {}

void PPaneOrthogonal::SetScale(float scale)
{
    m_scale = scale;
    ApplyScale();
}

void PPaneOrthogonal::Scale(float delta)
{
    // From scale 1 a delta of 0.2 gives 0.8, a view scale of 80 instead of 100.
    m_scale -= delta;
    ApplyScale();
}

void PPaneOrthogonal::ApplyScale()
{
    m_changed = 1;
    // Written so that NaN is clamped too.
    if (!(m_scale >= ORTHO_MIN_SCALE))
    {
        // The clamped value is stored, so later Scale calls start from the minimum and not from a
        // negative scale.
        m_scale = ORTHO_MIN_SCALE;
    }
    m_activeCamera->SetOrthoViewScale(ORTHO_VIEW_SCALE_PER_UNIT * m_scale);
}
