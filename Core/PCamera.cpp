/*
 * Keeps a camera as a position, a look-at point, an up vector and projection settings, and derives
 * the view and projection matrices from them on demand. Setters and moves only store values and
 * raise a recalculation flag; the matrix getters rebuild what is flagged and clear the flag. Code
 * that changes a field directly must raise the matching flag too, or the getters go on returning
 * the old matrix. The file also defines a set of ready-made cameras that look at the origin.
 */
#include "Core/PCamera.h"

namespace
{
// The presets look wider than a default camera and the perspective one sees closer.
constexpr float PRESET_FOV = 80.0f;
constexpr float PRESET_FAR = 1000.0f;
constexpr float PRESET_ASPECT = 1.0f;
constexpr float PRESET_DISTANCE = 500.0f;
} // namespace

// The presets are shared, modifiable objects: a setter called on one changes it for every user, so
// copy a preset before adjusting it.
PCamera PCamera::CAM_PERSPECTIVE("Perspective", PVector3(0.0f, 60.0f, -100.0f), PVector3::ZERO,
                                 PVector3::UNIT_Y, PRESET_FOV, 1.0f, PRESET_FAR, PRESET_ASPECT,
                                 PRS_PERSPECTIVE);
PCamera PCamera::CAM_ORTHOGONAL("Orthogonal", PVector3(0.0f, 60.0f, -100.0f), PVector3::ZERO,
                                PVector3::UNIT_Y, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                                PRS_ORTHOGONAL);
// Stands above the origin and looks down. Its line of sight runs along Y, so the up vector has to
// be Z: an up vector parallel to the view gives no sideways axis.
PCamera PCamera::CAM_ORTHOUP("Up", PVector3(0.0f, PRESET_DISTANCE, 0.0f), PVector3::ZERO,
                             PVector3::UNIT_Z, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                             PRS_ORTHOGONAL);
// The name tells where the camera stands, not where it looks: this one is below the origin, facing
// upwards.
PCamera PCamera::CAM_ORTHODOWN("Down", PVector3(0.0f, -PRESET_DISTANCE, 0.0f), PVector3::ZERO,
                               PVector3::UNIT_Z, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                               PRS_ORTHOGONAL);
PCamera PCamera::CAM_ORTHOLEFT("Left", PVector3(-PRESET_DISTANCE, 0.0f, 0.0f), PVector3::ZERO,
                               PVector3::UNIT_Y, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                               PRS_ORTHOGONAL);
PCamera PCamera::CAM_ORTHORIGHT("Right", PVector3(PRESET_DISTANCE, 0.0f, 0.0f), PVector3::ZERO,
                                PVector3::UNIT_Y, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                                PRS_ORTHOGONAL);
PCamera PCamera::CAM_ORTHOFRONT("Front", PVector3(0.0f, 0.0f, -PRESET_DISTANCE), PVector3::ZERO,
                                PVector3::UNIT_Y, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                                PRS_ORTHOGONAL);
PCamera PCamera::CAM_ORTHOBACK("Back", PVector3(0.0f, 0.0f, PRESET_DISTANCE), PVector3::ZERO,
                               PVector3::UNIT_Y, PRESET_FOV, 10.0f, PRESET_FAR, PRESET_ASPECT,
                               PRS_ORTHOGONAL);

// The identifier starts at 0; PItemMgr::AddItem replaces it when the camera is added to a manager.
PCamera::PCamera(const char* name, const PVector3& position, const PVector3& lookAt,
                 const PVector3& up, float fov, float zNear, float zFar, float aspect,
                 PRS_PROJECTIONTYPE type)
    : PBaseItem(0, name), m_position(position), m_lookAt(lookAt), m_up(up), m_fov(fov),
      m_zNear(zNear), m_zFar(zFar), m_aspect(aspect), m_projType(type)
{
}

// Copies the settings but neither the cached matrices nor their flags, unlike the assignment
// below.
PCamera::PCamera(const PCamera& other)
    : PBaseItem(other), m_position(other.m_position), m_lookAt(other.m_lookAt), m_up(other.m_up),
      m_fov(other.m_fov), m_zNear(other.m_zNear), m_zFar(other.m_zFar), m_aspect(other.m_aspect),
      m_projType(other.m_projType), m_orthoViewScale(other.m_orthoViewScale)
{
}

PCamera& PCamera::operator=(const PCamera& other)
{
    PBaseItem::operator=(other);
    m_position = other.m_position;
    m_lookAt = other.m_lookAt;
    m_up = other.m_up;
    m_fov = other.m_fov;
    m_zNear = other.m_zNear;
    m_zFar = other.m_zFar;
    m_aspect = other.m_aspect;
    m_projType = other.m_projType;
    // Matrices and flags travel together: a cleared flag copied without its matrix would pass off
    // this camera's old matrix as current.
    m_projMatrix = other.m_projMatrix;
    m_viewMatrix = other.m_viewMatrix;
    m_orthoViewScale = other.m_orthoViewScale;
    m_recalcView = other.m_recalcView;
    m_recalcProj = other.m_recalcProj;
    return *this;
}

void PCamera::SetPosition(const PVector3& position)
{
    m_position = position;
    m_recalcView = 1;
}

void PCamera::SetLookAt(const PVector3& lookAt)
{
    m_lookAt = lookAt;
    m_recalcView = 1;
}

void PCamera::SetUp(const PVector3& up)
{
    m_up = up;
    m_recalcView = 1;
}

void PCamera::SetFOV(float fov)
{
    m_fov = fov;
    m_recalcProj = 1;
}

void PCamera::SetZNear(float zNear)
{
    m_zNear = zNear;
    m_recalcProj = 1;
}

void PCamera::SetZFar(float zFar)
{
    m_zFar = zFar;
    m_recalcProj = 1;
}

// Flags both matrices, although the aspect itself enters only the projection.
void PCamera::SetAspect(float aspect)
{
    m_aspect = aspect;
    m_recalcView = 1;
    m_recalcProj = 1;
}

void PCamera::SetProjectionType(PRS_PROJECTIONTYPE type)
{
    m_projType = type;
    m_recalcProj = 1;
}

void PCamera::SetOrthoViewScale(float scale)
{
    m_orthoViewScale = scale;
    m_recalcView = 1;
    m_recalcProj = 1;
}

// Returns a copy, so a matrix fetched earlier does not follow later changes to the camera.
PMatrix4 PCamera::GetViewMatrix()
{
    CalcViewMatrix();
    return m_viewMatrix;
}

PMatrix4 PCamera::GetProjMatrix()
{
    CalcProjMatrix();
    return m_projMatrix;
}

void PCamera::CalcViewMatrix()
{
    // Several setter calls between two reads cost a single rebuild.
    if (m_recalcView == 0)
    {
        return;
    }
    m_viewMatrix.SetMatrixView(m_position, m_lookAt, m_up);
    m_recalcView = 0;
}

void PCamera::CalcProjMatrix()
{
    if (m_recalcProj == 0)
    {
        return;
    }
    if (m_projType == PRS_PERSPECTIVE)
    {
        m_projMatrix.SetMatrixPerspectiveFovLH(m_fov, m_aspect, m_zNear, m_zFar);
    }
    else
    {
        // Every type other than PRS_PERSPECTIVE ends here. The field of view is not used, and the
        // view scale sets the size instead; the perspective branch ignores the scale in turn.
        m_projMatrix.SetMatrixOrthogonalLH(m_orthoViewScale, m_aspect, m_zNear, m_zFar);
    }
    m_recalcProj = 0;
}

// The look-at point stays, so the camera turns as it moves; Move shifts both points and keeps the
// direction.
void PCamera::MovePos(const PVector3& v)
{
    m_position += v;
    m_recalcView = 1;
}

void PCamera::MoveLookAt(const PVector3& v)
{
    m_lookAt += v;
    m_recalcView = 1;
}

void PCamera::Move(const PVector3& v)
{
    m_position += v;
    m_lookAt += v;
    m_recalcView = 1;
}

void PCamera::MoveInX(float d)
{
    Move(GetX() * d);
}

void PCamera::MoveInY(float d)
{
    Move(GetY() * d);
}

void PCamera::MoveInZ(float d)
{
    Move(GetZ() * d);
}

PVector3 PCamera::GetDirection() const
{
    // The subtraction yields a local vector, so normalizing it leaves both stored points alone.
    PVector3 direction = m_lookAt - m_position;
    return direction.Normalize();
}

PVector3 PCamera::GetX() const
{
    // The up vector must not be parallel to GetZ(), or the product is zero. With the usual cross
    // product, a Z axis of (0, 0, 1) and an up of (0, 1, 0) give (-1, 0, 0), so a positive
    // distance in MoveInX then lowers x.
    return CrossProduct(GetZ(), m_up).Normalize();
}

PVector3 PCamera::GetY() const
{
    // Built from the other two axes instead of taken from m_up, which may lean towards the line of
    // sight; the result is perpendicular to both.
    return CrossProduct(GetX(), GetZ()).Normalize();
}
