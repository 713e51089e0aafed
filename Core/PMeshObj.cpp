/*
 * Computes the boxes and normals of animation frames, picks the two frames an animation phase
 * falls between, and draws their blend corner by corner in immediate mode. A reader fills a
 * separate mesh and hands it to Replace, which swaps the finished content in. RenderAnim lets
 * Blend choose two frames and a weight, then sends them to DrawTriangles or DrawEdges, while
 * RenderFrame passes one frame twice with weight 0. The faces and texture pairs are shared by the
 * frames, so vertex and corner indices must be valid in each of them. Drawing does not check these
 * indices again; the readers do so before Replace.
 */
#include "Core/PMeshObj.h"

#include <cmath>
#include <vector>

#include "Core/PCore.h"
#include "Core/PIMRenderer.h"
#include "Core/PMaterial.h"
#include "Core/PPane.h"
#include "Core/PRenderSystem.h"
#include "Core/PTexture.h"

namespace
{
// These formats must match what is sent per corner: DrawTriangles gives a normal, a texture pair
// and a position, DrawEdges a normal and a position.
constexpr uint32_t TRIANGLE_FORMAT = PRS_VF_XYZ | PRS_VF_NORMAL | PRS_VF_TEX1;
constexpr uint32_t EDGE_FORMAT = PRS_VF_XYZ | PRS_VF_NORMAL;
// Textures of animated meshes are loaded with one level.
constexpr uint32_t TEXTURE_FLAGS = 0;

// The wireframe's edges in drawing order.
constexpr PMeshEdge EDGES[] = {
    {PMESHOBJ_EDGE_01, 0, 1},
    {PMESHOBJ_EDGE_12, 1, 2},
    {PMESHOBJ_EDGE_20, 2, 0},
};

// Lit by the scene's lights as a plain white surface. The device copies it, so one lives on.
PMaterial& FrameMaterial()
{
    static PMaterial material(PRGBA::BLACK, PRGBA::WHITE, PRGBA::BLACK, PRGBA::BLACK, 0.0f);
    return material;
}

// The matrix without its translation: how normals are carried.
PMatrix4 NormalMatrix(const PMatrix4& matrix)
{
    // Elements 12 to 14 hold the translation. A normal is a direction, so moving the mesh must not
    // change it.
    PMatrix4 normals = matrix;
    normals.m[12] = 0.0f;
    normals.m[13] = 0.0f;
    normals.m[14] = 0.0f;
    return normals;
}

PVector3 Lerp(const PVector3& a, const PVector3& b, float t)
{
    return a + t * (b - a);
}

// The vectors of one corner in the frames a and b, blended by t, transformed.
struct Corner
{
    PVector3 position;
    PVector3 normal;
};

// Positions are looked up by shared vertex index, but normals by face and corner: corner 2 of face
// 4 uses normal 3 * 4 + 2 = 14. Both frames must therefore come from the same mesh, with equal
// counts.
Corner BlendCorner(const PMeshObjFrame& a, const PMeshObjFrame& b, float t,
                   const PMeshObjFace& face, uint32_t faceIndex, int corner, const PMatrix4& matrix,
                   const PMatrix4& normals)
{
    const uint32_t vertex = face.vertexIndex[corner];
    const uint32_t normal = 3 * faceIndex + static_cast<uint32_t>(corner);
    return {Lerp(*a.positions[vertex], *b.positions[vertex], t) * matrix,
            Lerp(*a.cornerNormals[normal], *b.cornerNormals[normal], t) * normals};
}
} // namespace

PMeshObjFrame::~PMeshObjFrame()
{
    positions.DeleteAll();
    faceNormals.DeleteAll();
    cornerNormals.DeleteAll();
}

void PMeshObjFrame::CalcBoundingBox()
{
    // Starting from a fresh box keeps a repeated call from retaining the extent of earlier
    // positions.
    box = PAxisAlignedBox();
    for (uint32_t i = 0; i < positions.GetSize(); ++i)
    {
        box.Combine(*positions[i]);
    }
}

// Needs the positions in place and face indices within them. Entry i belongs to face i, an order
// CalcVertexNormals relies on. The corner order decides which side the normal points to; swapping
// two corners reverses it.
void PMeshObjFrame::CalcFaceNormals(const PArraySTL<PMeshObjFace*>& faces)
{
    faceNormals.DeleteAll();
    for (uint32_t i = 0; i < faces.GetSize(); ++i)
    {
        const PMeshObjFace& face = *faces[i];
        const PVector3& p0 = *positions[face.vertexIndex[0]];
        const PVector3& p1 = *positions[face.vertexIndex[1]];
        const PVector3& p2 = *positions[face.vertexIndex[2]];
        auto* const normal = new PVector3(CrossProduct(p1 - p0, p2 - p0));
        normal->Normalize();
        faceNormals.Add(normal);
    }
}

// Must run after CalcFaceNormals for the same faces. The first pass sums per vertex, the second
// writes per corner in face order, which yields the index 3 * face + corner. Face normals have
// unit length, so a large face counts no more than a small one: (0, 0, 1) and (1, 0, 0) give about
// (0.71, 0, 0.71).
void PMeshObjFrame::CalcVertexNormals(const PArraySTL<PMeshObjFace*>& faces)
{
    std::vector<PVector3> sums(positions.GetSize());
    for (uint32_t i = 0; i < faces.GetSize(); ++i)
    {
        for (const uint32_t vertex : faces[i]->vertexIndex)
        {
            sums[vertex] += *faceNormals[i];
        }
    }
    cornerNormals.DeleteAll();
    for (uint32_t i = 0; i < faces.GetSize(); ++i)
    {
        for (const uint32_t vertex : faces[i]->vertexIndex)
        {
            // Corners sharing a vertex get equal but separately allocated normals, because the
            // frame deletes each entry on its own.
            auto* const normal = new PVector3(sums[vertex]);
            normal->Normalize();
            cornerNormals.Add(normal);
        }
    }
}

PMeshObj::PMeshObj(const char* name) : PBaseItem(0, name) {}

PMeshObj::~PMeshObj()
{
    Destroy();
}

void PMeshObj::Destroy()
{
    // The name, material, wire colour and stored vector are left as they are.
    m_frames.DeleteAll();
    m_faces.DeleteAll();
    m_texturePairs.DeleteAll();
    m_vertexCount = 0;
}

// Readers call this as their last step, so an exception while reading leaves the mesh untouched.
// Destroy runs before the swaps, which leaves the loaded mesh with empty lists and its destructor
// nothing to delete. The wire colour is not taken over.
void PMeshObj::Replace(PMeshObj& loaded)
{
    Destroy();
    SetName(loaded.GetName());
    std::swap(m_frames, loaded.m_frames);
    std::swap(m_faces, loaded.m_faces);
    std::swap(m_texturePairs, loaded.m_texturePairs);
    m_material = loaded.m_material;
    m_storedVector = loaded.m_storedVector;
    m_vertexCount = loaded.m_vertexCount;
}

PMeshObjBlend PMeshObj::Blend(uint32_t first, uint32_t last, float phase, uint32_t flags,
                              uint32_t frameCount)
{
    const uint32_t final = frameCount > 0 ? frameCount - 1 : 0;
    const uint32_t a = first < final ? first : final;
    uint32_t b = last < final ? last : final;
    b = b < a ? a : b;
    // Written so that a phase that is not a number counts as 0.
    const float s = phase >= 0.0f ? (phase < 1.0f ? phase : 1.0f) : 0.0f;
    // A looping range has one more step, from its last frame to its first. For frames 2 to 5 at
    // phase 0.9, the plain span 3 gives position 2.7, so frames 4 and 5 with weight 0.7; the
    // looping span 4 gives 3.6, so frames 5 and 2 with weight 0.6.
    const uint32_t span = b - a + ((flags & PMESHOBJ_LOOP) != 0 ? 1 : 0);
    const float position = static_cast<float>(span) * s;
    const float whole = std::floor(position);
    // The float product may round up past the span for ranges beyond float precision.
    const uint32_t step = whole >= static_cast<float>(span) ? span : static_cast<uint32_t>(whole);
    PMeshObjBlend blend;
    blend.current = a + step;
    blend.t = position - whole;
    // Only a looping range at phase 1 steps past its last frame: it is back at its first.
    if (blend.current > b)
    {
        blend.current = a;
    }
    // In a plain range at phase 1 this also wraps to the first frame, but the weight is then 0 and
    // only the last frame shows.
    blend.next = blend.current + 1 <= b ? blend.current + 1 : a;
    return blend;
}

void PMeshObj::BindTexture()
{
    if (m_material.IsEmpty())
    {
        return;
    }
    PTextureMgr* const textures = PCore::GetInstance().GetRenderSystem()->GetTextureMgr();
    if (textures != nullptr)
    {
        textures->SetTexture(textures->ForceFind(m_material, TEXTURE_FLAGS));
    }
}

PMeshUV PMeshObj::PairOf(const PMeshObjFace& face, int corner) const
{
    // Without texture pairs the face's indices may hold any value, so the bounds check has to come
    // before the access.
    const uint32_t index = face.textureIndex[corner];
    return index < m_texturePairs.GetSize() ? *m_texturePairs[index] : PMeshUV{};
}

void PMeshObj::DrawTriangles(const PMeshObjFrame& a, const PMeshObjFrame& b, float t,
                             const PMatrix4& matrix)
{
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    PIMRenderer* const im = system->GetIMRenderer();
    system->SetRenderFlag(PRS_DEPTHTEST, 1);
    system->SetRenderFlag(PRS_DEPTHWRITE, 1);
    system->SetTextureStageState(PRS_TSS_ADDRESSU, PRS_TADDRESS_WRAP);
    system->SetTextureStageState(PRS_TSS_ADDRESSV, PRS_TADDRESS_WRAP);
    im->SetVertexFormat(TRIANGLE_FORMAT);
    im->Begin(PRS_TRIANGLELIST);
    const PMatrix4 normals = NormalMatrix(matrix);
    for (uint32_t i = 0; i < m_faces.GetSize(); ++i)
    {
        const PMeshObjFace& face = *m_faces[i];
        for (int k = 0; k < 3; ++k)
        {
            const Corner corner = BlendCorner(a, b, t, face, i, k, matrix, normals);
            const PMeshUV pair = PairOf(face, k);
            im->Normal(corner.normal);
            im->TexCoord(pair.u, pair.v);
            im->Vertex(corner.position);
        }
    }
    im->End();
}

void PMeshObj::DrawEdges(const PMeshObjFrame& a, const PMeshObjFrame& b, float t,
                         const PMatrix4& matrix)
{
    PIMRenderer* const im = PCore::GetInstance().GetRenderSystem()->GetIMRenderer();
    im->SetVertexFormat(EDGE_FORMAT);
    im->Begin(PRS_LINELIST);
    const PMatrix4 normals = NormalMatrix(matrix);
    for (uint32_t i = 0; i < m_faces.GetSize(); ++i)
    {
        const PMeshObjFace& face = *m_faces[i];
        for (const PMeshEdge& edge : EDGES)
        {
            // Edge flags of 5, for example, draw the edges 0-1 and 2-0 and leave out 1-2.
            if ((face.edgeFlags & edge.flag) == 0)
            {
                continue;
            }
            for (const int k : {edge.from, edge.to})
            {
                const Corner corner = BlendCorner(a, b, t, face, i, k, matrix, normals);
                im->Normal(corner.normal);
                im->Vertex(corner.position);
            }
        }
    }
    im->End();
}

void PMeshObj::RenderFrame(uint32_t frame, PRM_STYLE style, const PMatrix4& matrix)
{
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    if (system == nullptr || system->GetIMRenderer() == nullptr || m_frames.IsEmpty())
    {
        return;
    }
    // The early return for an empty list keeps the size minus 1 from wrapping around here.
    const PMeshObjFrame& shown =
        *m_frames[frame < m_frames.GetSize() ? frame : m_frames.GetSize() - 1];
    if (style == PRM_TEXTURED || style == PRM_WIREFRAME)
    {
        BindTexture();
    }
    if (style == PRM_SOLID || style == PRM_TEXTURED)
    {
        system->SetMaterial(&FrameMaterial());
        // With the same frame on both sides and weight 0, the blend yields that frame's own
        // positions and normals.
        DrawTriangles(shown, shown, 0.0f, matrix);
    }
    if (system->GetTextureMgr() != nullptr)
    {
        system->GetTextureMgr()->SetTexture(nullptr);
    }
}

void PMeshObj::RenderAnim(uint32_t first, uint32_t last, float phase, uint32_t flags,
                          PRM_STYLE style, const PMatrix4& matrix)
{
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    if (system == nullptr || system->GetIMRenderer() == nullptr || m_frames.IsEmpty())
    {
        return;
    }
    const PMeshObjBlend blend = Blend(first, last, phase, flags, m_frames.GetSize());
    const PMeshObjFrame& a = *m_frames[blend.current];
    const PMeshObjFrame& b = *m_frames[blend.next];
    if (style == PRM_TEXTURED)
    {
        BindTexture();
    }
    system->SetMaterial(&FrameMaterial());
    if (style == PRM_SOLID || style == PRM_TEXTURED)
    {
        DrawTriangles(a, b, blend.t, matrix);
    }
    else
    {
        DrawEdges(a, b, blend.t, matrix);
    }
    // Unbinding keeps this mesh's texture from staying bound for whatever is drawn next.
    if (system->GetTextureMgr() != nullptr)
    {
        system->GetTextureMgr()->SetTexture(nullptr);
    }
}
