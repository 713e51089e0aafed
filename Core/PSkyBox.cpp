/*
 * Draws a textured cube centred on the eye as the background of a scene. The box keeps one
 * heap-allocated name per face, which SetTexture replaces and the destructor frees. Render sets
 * the device states, scales the corner table around the eye and hands four corners per face to
 * RenderSkyPlane, which binds the texture and emits the triangles. The cube must be drawn before
 * the scene's items, because it ignores depth and would paint over them.
 */
#include "Core/PSkyBox.h"

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PIMRenderer.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PTexture.h"

namespace
{
// Every corner of the faces as a multiple of half the edge: a, b, c, d of each face, with the
// texture corners (0, 0), (1, 0), (1, 1), (0, 1) in that order.
constexpr float CORNERS[PSkyBox::FACES][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // front
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // right
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // back
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // left
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // top
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // bottom
};

constexpr uint32_t TRIANGLES_PER_FACE = 2;
} // namespace

PSkyBox::PSkyBox(float size) : m_size(size)
{
    m_textures.Resize(FACES);
}

PSkyBox::~PSkyBox()
{
    m_textures.DeleteAll();
}

void PSkyBox::SetTexture(uint32_t face, const char* fileName)
{
    if (face >= m_textures.GetSize())
    {
        return;
    }
    delete m_textures[face];
    // The slot owns a fresh copy of the name; a null slot makes RenderSkyPlane skip the face.
    m_textures[face] = fileName == nullptr ? nullptr : new PString(fileName);
}

const PString* PSkyBox::GetTexture(uint32_t face) const
{
    return face < m_textures.GetSize() ? m_textures[face] : nullptr;
}

void PSkyBox::Render(const PVector3& eye)
{
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    if (m_visible == 0 || m_textures.IsEmpty() != 0 || rs == nullptr)
    {
        return;
    }
    rs->SetRenderFlag(PRS_LIGHTING, 0);
    rs->SetRenderFlag(PRS_BILINEAR, 1);
    // Without depth test and depth write the cube's size cannot hide anything: items drawn later
    // cover it even when they lie farther away than its faces.
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_BILINEAR, 1);
    // Clamping keeps the filter from blending a face's edge texels with those of the opposite
    // edge, which would show as seams along the cube's edges.
    rs->SetTextureStageState(PRS_TSS_ADDRESSU, PRS_TADDRESS_CLAMP);
    rs->SetTextureStageState(PRS_TSS_ADDRESSV, PRS_TADDRESS_CLAMP);

    // With the default size of 500, h is 250, so corner a of the front face lies at eye + (-250,
    // 250, 250).
    const float h = m_size / 2.0f;
    for (uint32_t face = 0; face < FACES; ++face)
    {
        PVector3 corner[4];
        for (int i = 0; i < 4; ++i)
        {
            corner[i] =
                eye + h * PVector3(CORNERS[face][i][0], CORNERS[face][i][1], CORNERS[face][i][2]);
        }
        RenderSkyPlane(corner[0], corner[1], corner[2], corner[3], face);
    }

    // Depth test and depth write are not switched on again here, so code that draws next has to
    // set the ones it needs.
    rs->SetRenderFlag(PRS_BILINEAR, 0);
    rs->SetRenderFlag(PRS_LIGHTING, 1);
    rs->SetTextureStageState(PRS_TSS_ADDRESSU, PRS_TADDRESS_WRAP);
    rs->SetTextureStageState(PRS_TSS_ADDRESSV, PRS_TADDRESS_WRAP);
    rs->GetTextureMgr()->SetTexture(nullptr);
}

void PSkyBox::RenderSkyPlane(const PVector3& a, const PVector3& b, const PVector3& c,
                             const PVector3& d, uint32_t face)
{
    // A face without a name has no texture to show: drawing it would load a file named "".
    const PString* const name = GetTexture(face);
    if (name == nullptr)
    {
        return;
    }
    // No null check is needed, since Render has already returned when there is no render system.
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    PTextureMgr* const textures = rs->GetTextureMgr();
    textures->SetTexture(textures->ForceFind(*name, pcore::MIPMAPS));

    PIMRenderer* const im = rs->GetIMRenderer();
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1);
    im->Begin(PRS_TRIANGLELIST);
    const auto vertex = [im](const PVector3& p, float u, float v)
    {
        im->Color(PRGBA::WHITE);
        im->TexCoord(u, v);
        im->Vertex(p);
    };
    // The square is split along the diagonal from a to c into the triangles a, b, c and a, c, d.
    vertex(a, 0, 0);
    vertex(b, 1, 0);
    vertex(c, 1, 1);
    vertex(a, 0, 0);
    vertex(c, 1, 1);
    vertex(d, 0, 1);
    im->End();

    textures->SetTexture(nullptr);
    PSceneMgr::mFaceCounter += TRIANGLES_PER_FACE;
}
