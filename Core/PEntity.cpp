/*
 * Shows a shared mesh as a scene item and answers hit tests against it. The hit tests ask the base
 * class first and go on to the triangles only when it reports a hit. Render looks up the material
 * by the name stored in the mesh, sets the render states, draws, adds an outline for slots and
 * then puts a fixed set of states back. The mesh is borrowed, so it must outlive its use here, and
 * a null mesh makes the entity invisible and impossible to hit.
 */
#include "Core/PEntity.h"

#include <algorithm>

#include "Core/PCamera.h"
#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PMaterial.h"
#include "Core/PMesh.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PTexture.h"
#include "Core/PTools.h"
#include "Core/PView.h"

namespace
{
// The island body draws before everything else that is opaque.
bool IsIslandMesh(const PMesh& mesh)
{
    const PString name = mesh.GetName();
    return name == "isle" || name == "wyspa";
}
} // namespace

const PRGBA PEntity::WIRE_COLOUR(0.0f, 0.5f, 0.0f, 1.0f);
const PRGBA PEntity::PLANTATION_SLOT_COLOUR(0.0f, 0.8f, 0.0f, 1.0f);
const PRGBA PEntity::BUILDING_SLOT_COLOUR(0.7f, 0.7f, 0.7f, 1.0f);
const PRGBA PEntity::BIG_BUILDING_SLOT_COLOUR(0.9f, 0.9f, 0.9f, 1.0f);

PEntity::PEntity(const char* name, PMesh* mesh) : PSceneItem(name), m_mesh(mesh) {}

// Priority and name are both derived from the mesh, so a null mesh also resets the priority to the
// default and passes a null name on.
void PEntity::SetMesh(PMesh* mesh)
{
    m_mesh = mesh;
    m_priority = (mesh != nullptr && IsIslandMesh(*mesh)) ? PRIORITY_ISLAND : PRIORITY_DEFAULT;
    SetName(mesh != nullptr ? static_cast<const char*>(mesh->GetName()) : nullptr);
}

void PEntity::Assign(PEntity& other)
{
    PSceneItem::Assign(other);
    // Set directly, because SetMesh would also rename this entity and work out its priority again.
    m_mesh = other.m_mesh;
}

PVector3 PEntity::GetPivot() const
{
    return (m_mesh != nullptr && IsSlot() != 0) ? m_mesh->GetPivot() : PVector3::ZERO;
}

PAxisAlignedBox PEntity::GetBoundingBox()
{
    return m_mesh != nullptr ? m_mesh->GetBoundingBox() : PAxisAlignedBox();
}

int PEntity::CheckCollision(const PRay& ray)
{
    // The base test comes first because it spares most misses the walk over triangles. The null
    // check must stay ahead of the dereference below.
    if (PSceneItem::CheckCollision(ray) == 0 || m_mesh == nullptr)
    {
        return 0;
    }
    return PTools::CheckCollision(ray, *m_mesh, GetTransformMatrix()) != 0 ? 1 : 0;
}

int PEntity::CheckCollision(const PFrustum& frustum)
{
    if (PSceneItem::CheckCollision(frustum) == 0 || m_mesh == nullptr)
    {
        return 0;
    }
    return PTools::CheckCollision(frustum, *m_mesh, GetTransformMatrix()) != 0 ? 1 : 0;
}

float PEntity::GetCollisionDist(const PRay& ray)
{
    // A negative distance means no hit, so callers must test the sign before comparing distances.
    if (PSceneItem::GetCollisionDist(ray) < 0.0f || m_mesh == nullptr)
    {
        return -1.0f;
    }
    // The item's own distance test has found the current 3D view and its camera.
    const PVector3 eye = GetCurrentView3D()->GetCamera()->GetPosition();
    return PTools::CheckCollision(ray, *m_mesh, eye, GetTransformMatrix());
}

void PEntity::Render(PRM_STYLE style)
{
    PCore& core = PCore::GetInstance();
    PRenderSystem* const rs = core.GetRenderSystem();
    if (IsVisible() == 0 || m_mesh == nullptr || rs == nullptr)
    {
        return;
    }
    PTextureMgr* const textures = rs->GetTextureMgr();
    PMaterialMgr* const materials = core.GetMaterialMgr();
    // Without a material the block below is skipped, and lighting, culling and alpha test stay as
    // the previous drawing left them.
    const PMaterial* const found =
        materials == nullptr ? nullptr : materials->Get(m_mesh->GetMaterialName());
    if (found != nullptr)
    {
        // A copy: fading must not change the material that every entity shares.
        PMaterial& material = m_drawnMaterial;
        material = *found;
        if (IsAlphaFading() != 0)
        {
            PRGBA diffuse = material.GetDiffuse();
            // The counter serves directly as opacity: 0.4 draws at 40 percent, and 1.3 is limited
            // to 1.
            diffuse.a = std::clamp(m_fadeCounter, 0.0f, 1.0f);
            material.SetDiffuse(diffuse);
        }
        rs->SetMaterial(&material);
        // Set both ways: the entity drawn before may have left lighting on or off.
        rs->SetRenderFlag(PRS_LIGHTING, material.IsUnlit() != 0 ? 0 : 1);
        rs->SetRenderFlag(PRS_CULLING, material.IsTwoSided() != 0 ? PRS_CULL_NONE : PRS_CULL_CCW);
        rs->SetRenderFlag(PRS_ALPHAREF, ALPHA_REFERENCE);
        rs->SetRenderFlag(PRS_ALPHATEST, material.IsTransparent());
        textures->SetTexture(style == PRM_TEXTURED ? material.GetTexture() : nullptr);
    }
    if (style == PRM_WIREFRAME)
    {
        // Has to follow the material block, which may just have switched lighting on.
        rs->SetRenderFlag(PRS_LIGHTING, 0);
    }
    rs->SetRenderFlag(PRS_DEPTHWRITE, 1);
    rs->SetRenderFlag(PRS_DEPTHTEST, 1);
    rs->SetRenderFlag(PRS_NORMALIZE, 1);
    rs->SetRenderFlag(PRS_BILINEAR, 1);
    rs->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    // Blending is on for opaque materials too, since a fade works only through the diffuse alpha
    // set above.
    rs->SetRenderFlag(PRS_ALPHABLEND, 1);

    const PMatrix4 transform = GetTransformMatrix();
    // The colour is stored in the mesh, which other entities may share, so it is set again before
    // each drawing.
    m_mesh->SetWireColor(IsSel() != 0 ? PRGBA::WHITE : WIRE_COLOUR);
    m_mesh->Render(style, transform);
    if (style != PRM_WIREFRAME)
    {
        PSceneMgr::mFaceCounter += m_mesh->GetNumFaces();
    }
    // Unbound before the slot outline, which would otherwise be drawn with the mesh's texture
    // still set.
    textures->SetTexture(nullptr);

    PRenderHelper* const helper = core.GetRenderHelper();
    if (IsSlot() != 0 && PSceneMgr::GoMode == 0 && helper != nullptr)
    {
        // The tests run in order, and a slot that is neither of the first two kinds gets the big
        // building colour.
        const PRGBA& colour = IsPlantationSlot() != 0 ? PLANTATION_SLOT_COLOUR
                              : IsBuildingSlot() != 0 ? BUILDING_SLOT_COLOUR
                                                      : BIG_BUILDING_SLOT_COLOUR;
        helper->RenderAxisAlignedBox(GetBoundingBox(), colour, transform, pcore::BOX_FORM_EDGES);
    }

    // These are fixed values, not the ones found on entry: a caller that needs other states must
    // set them again after this call.
    rs->SetRenderFlag(PRS_ALPHABLEND, 0);
    rs->SetRenderFlag(PRS_BILINEAR, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_ALPHATEST, 0);
    rs->SetRenderFlag(PRS_LIGHTING, 1);
    rs->SetRenderFlag(PRS_CULLING, PRS_CULL_CCW);
}
