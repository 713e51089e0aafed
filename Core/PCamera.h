// A named eye: position, look-at point, up vector and a perspective or orthogonal projection.
// The camera caches its view and projection matrices and recomputes each only when it is asked
// for after a change.
#pragma once

#include <cstdint>

#include "Core/PBaseItem.h"
#include "Core/PMatrix.h"
#include "Core/PVector.h"

// Every value other than perspective gives the orthogonal projection.
enum PRS_PROJECTIONTYPE : uint32_t
{
    PRS_PERSPECTIVE = 1,
    PRS_ORTHOGONAL = 2
};

class PCamera : public PBaseItem
{
public:
    // With every default the camera has no name and a zero up vector: it needs an up vector
    // before its view matrix means anything.
    explicit PCamera(const char* name = nullptr, const PVector3& position = PVector3::ZERO,
                     const PVector3& lookAt = PVector3::ZERO, const PVector3& up = PVector3::ZERO,
                     float fov = 60.0f, float zNear = 10.0f, float zFar = 1000.0f,
                     float aspect = 1.0f, PRS_PROJECTIONTYPE type = PRS_PERSPECTIVE);
    // Copies the values but not the cached matrices: the copy recomputes both on first use.
    PCamera(const PCamera& other);
    // Copies every field, the cached matrices and the recalculation flags included.
    PCamera& operator=(const PCamera& other);
    ~PCamera() override = default;

    void Assign(const PCamera& other) { *this = other; }

    void SetPosition(const PVector3& position);
    PVector3 GetPosition() const { return m_position; }
    void SetLookAt(const PVector3& lookAt);
    PVector3 GetLookAt() const { return m_lookAt; }
    void SetUp(const PVector3& up);
    PVector3 GetUp() const { return m_up; }
    // Degrees.
    void SetFOV(float fov);
    float GetFOV() const { return m_fov; }
    void SetZNear(float zNear);
    float GetZNear() const { return m_zNear; }
    void SetZFar(float zFar);
    float GetZFar() const { return m_zFar; }
    // Height / width of the view. Flags both matrices, as the orthogonal view scale does.
    void SetAspect(float aspect);
    float GetAspect() const { return m_aspect; }
    void SetProjectionType(PRS_PROJECTIONTYPE type);
    PRS_PROJECTIONTYPE GetProjType() const { return m_projType; }
    // The height of the orthogonal view in world units.
    void SetOrthoViewScale(float scale);
    float GetOrthoViewScale() const { return m_orthoViewScale; }

    // Recompute the matrix when it is flagged and clear the flag, so not const.
    PMatrix4 GetViewMatrix();
    PMatrix4 GetProjMatrix();
    // Non-zero while the matrix must be recomputed before it is handed out.
    int IsViewMatrixDirty() const { return m_recalcView; }
    int IsProjMatrixDirty() const { return m_recalcProj; }

    void MovePos(const PVector3& v);
    void MoveLookAt(const PVector3& v);
    // Moves the position and the look-at point together.
    void Move(const PVector3& v);
    // Move the position and the look-at point by d along GetX, GetY or GetZ.
    void MoveInX(float d);
    void MoveInY(float d);
    void MoveInZ(float d);

    // The unit vector from the position to the look-at point.
    PVector3 GetDirection() const;
    PVector3 GetZ() const { return GetDirection(); }
    // GetZ x up: the screen's left for an upright camera, the opposite of the view matrix's x
    // axis, so MoveInX with a positive distance moves the camera to the left.
    PVector3 GetX() const;
    // GetX x GetZ: up on the screen.
    PVector3 GetY() const;

    static PCamera CAM_PERSPECTIVE;
    static PCamera CAM_ORTHOGONAL;
    static PCamera CAM_ORTHOUP;
    static PCamera CAM_ORTHODOWN;
    static PCamera CAM_ORTHOLEFT;
    static PCamera CAM_ORTHORIGHT;
    static PCamera CAM_ORTHOFRONT;
    static PCamera CAM_ORTHOBACK;

private:
    void CalcViewMatrix();
    void CalcProjMatrix();

    PVector3 m_position;
    PVector3 m_lookAt;
    PVector3 m_up;
    float m_fov;
    float m_zNear;
    float m_zFar;
    float m_aspect;
    PRS_PROJECTIONTYPE m_projType;
    PMatrix4 m_projMatrix;
    PMatrix4 m_viewMatrix;
    float m_orthoViewScale = 100.0f;
    int32_t m_recalcView = 1;
    int32_t m_recalcProj = 1;
};
