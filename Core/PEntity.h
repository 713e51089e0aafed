// Mesh entities: the scene items that show a static mesh with the material it names.
#pragma once

#include <cstdint>

#include "Core/PMaterial.h"
#include "Core/PSceneItem.h"

class PMesh;

// The island body and every slot of the game's island are entities. Several entities may show
// one mesh; the mesh manager owns it.
class PEntity : public PSceneItem
{
public:
    // Stores both as given, with the default priority (SetMesh's renaming is not applied).
    explicit PEntity(const char* name = nullptr, PMesh* mesh = nullptr);

    uint32_t GetItemType() const override { return PSIT_ENTITY; }

    PMesh* GetMesh() const { return m_mesh; }
    // Shows the mesh (null for none), takes its name and the island priority for the island
    // meshes.
    void SetMesh(PMesh* mesh);
    // The item fields and the mesh reference; name, priority and user data stay.
    void Assign(PEntity& other);
    using PSceneItem::Assign;

    // The mesh's pivot for a slot that shows a mesh, else the origin.
    PVector3 GetPivot() const override;
    // The mesh's box, or the empty box without a mesh.
    PAxisAlignedBox GetBoundingBox() override;
    void Render(PRM_STYLE style) override;
    // The box test first, then the mesh's triangles.
    int CheckCollision(const PRay& ray) override;
    int CheckCollision(const PFrustum& frustum) override;
    float GetCollisionDist(const PRay& ray) override;

    // The program's own: copied with the entity, never read by the engine.
    void* mUserData = nullptr;

    static const PRGBA WIRE_COLOUR;
    static const PRGBA PLANTATION_SLOT_COLOUR;
    static const PRGBA BUILDING_SLOT_COLOUR;
    static const PRGBA BIG_BUILDING_SLOT_COLOUR;
    // The alpha test keeps texels from this alpha up.
    static constexpr uint32_t ALPHA_REFERENCE = 128;

private:
    PMesh* m_mesh; // not owned
    // The material as last drawn: the render system may keep the pointer it is given until the
    // next material comes.
    PMaterial m_drawnMaterial;
};
