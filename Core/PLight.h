// Lights of the scene and the selection group.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PSceneItem.h"

enum PLIGHT_TYPE : uint32_t
{
    PLT_POINT = 0,
    PLT_DIRECTIONAL = 1,
    PLT_SPOT = 2
};

// A light's values go to the render system, which lights the meshes with them; outside go mode
// the light shows itself as a small cube. Every change sets the modified flag, which the render
// system clears once it has taken the values.
class PLight : public PSceneItem
{
public:
    // Only the colour is applied (as the diffuse colour): the light starts unnamed at the origin.
    explicit PLight(const char* name = nullptr, const PVector3& position = PVector3::ZERO,
                    const PRGBA& colour = PRGBA::WHITE);

    uint32_t GetItemType() const override { return PSIT_LIGHT; }

    void SetType(PLIGHT_TYPE type) { Change(m_type, type); }
    PLIGHT_TYPE GetType() const { return m_type; }
    void SetAmbient(const PRGBA& colour) { Change(m_ambient, colour); }
    PRGBA GetAmbient() const { return m_ambient; }
    void SetDiffuse(const PRGBA& colour) { Change(m_diffuse, colour); }
    PRGBA GetDiffuse() const { return m_diffuse; }
    void SetSpecular(const PRGBA& colour) { Change(m_specular, colour); }
    PRGBA GetSpecular() const { return m_specular; }
    void SetIntensity(float intensity) { Change(m_intensity, intensity); }
    float GetIntensity() const { return m_intensity; }
    void SetRange(float range) { Change(m_range, range); }
    float GetRange() const { return m_range; }
    void SetFalloff(float falloff) { Change(m_falloff, falloff); }
    float GetFalloff() const { return m_falloff; }
    void SetEnable(int enabled) { Change(m_enabled, enabled); }
    int IsEnabled() const { return m_enabled; }
    void SetDir(const PVector3& direction) { Change(m_direction, direction); }
    PVector3 GetDir() const { return m_direction; }
    int IsModified() const { return m_modified; }
    void ClearModified() { m_modified = 0; }

    // The item fields and every light value; sets the modified flag.
    void Assign(PLight& other);
    using PSceneItem::Assign;
    void Move(const PVector3& d) override;
    void SetPos(const PVector3& p) override;
    // The position alone: a light's rotation and scale are stored but never applied.
    PMatrix4 GetTransformMatrix() const override;
    // The cube of edge OUTLINE_SIZE about the light.
    PAxisAlignedBox GetBoundingBox() override;
    void Render(PRM_STYLE style) override;

    static constexpr float OUTLINE_SIZE = 5.0f;
    static const PRGBA OUTLINE_COLOUR;

private:
    template <class T> void Change(T& field, const T& value)
    {
        field = value;
        m_modified = 1;
    }

    PLIGHT_TYPE m_type = PLT_POINT;
    PRGBA m_ambient = PRGBA::BLACK;
    PRGBA m_diffuse;
    PRGBA m_specular = PRGBA::BLACK;
    float m_intensity = 1.0f;
    float m_range = 1000.0f;
    int m_enabled = 1;
    PVector3 m_direction;
    float m_falloff = 1.0f;
    int m_modified = 1;
};

// A group that moves, rotates and scales its members together and outlines them; it owns none of
// them. The scene manager's selection is one.
class PSceneGroup : public PSceneItem
{
public:
    PSceneGroup();

    uint32_t GetItemType() const override { return PSIT_GROUP; }

    PArraySTL<PSceneItem*>& GetItemList() { return m_items; }
    PSceneItem* GetFirst() { return m_items.IsEmpty() != 0 ? nullptr : m_items[0]; }
    int IsEmpty() const { return m_items.IsEmpty(); }

    void Move(const PVector3& d) override;
    // Each member turns or scales about its own pivot.
    void Rotate(float x, float y, float z) override;
    void Scale(const PVector3& s) override;
    // The union of the members' own boxes placed at their positions (their rotation, scale and
    // pivot are not applied); the empty box without members.
    PAxisAlignedBox GetBoundingBox() override;
    PVector3 GetPos() override { return GetBoundingBox().GetCenter(); }
    // Moves every member by the same amount so that the box's centre lands on p.
    void SetPos(const PVector3& p) override;
    // A group is never hit.
    int CheckCollision(const PFrustum&) override { return 0; }
    int CheckCollision(const PRay&) override { return 0; }
    float GetCollisionDist(const PRay&) override { return -1.0f; }
    // Corner outlines of the members; the members draw themselves in the scene's pass.
    void Render(PRM_STYLE style) override;

private:
    PArraySTL<PSceneItem*> m_items; // not owned
};
