/*
 * Draws a flat animated sheet as a grid of blended, textured triangles. Animate turns elapsed time
 * into a frame number, and Render uses that number to pick a texture name before it emits the
 * transformed grid. AddTexture must have supplied at least one name before anything is drawn.
 */
#include "Core/PWater.h"

#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PIMRenderer.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PTexture.h"

PWater::PWater(const char* name) : PSceneItem(name)
{
    m_priority = PRIORITY_TRANSPARENT;
}

PWater::~PWater()
{
    m_textures.DeleteAll();
}

void PWater::AddTexture(const PString& name)
{
    m_textures.Add(new PString(name));
}

void PWater::Animate(float dt)
{
    PSceneItem::Animate(dt);
    // The timer counts frames, not milliseconds: a dt of 25 adds 0.5. Reaching 32 restarts both
    // values and drops the fraction, so 32.4 becomes 0.
    m_frameTimer += dt / FRAME_LENGTH;
    m_frame = static_cast<uint32_t>(m_frameTimer);
    if (m_frame > FRAMES - 1)
    {
        m_frame = 0;
        m_frameTimer = 0.0f;
    }
}

void PWater::Render(PRM_STYLE style)
{
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    if (IsVisible() == 0 || style != PRM_TEXTURED || m_textures.IsEmpty() != 0 || rs == nullptr)
    {
        return;
    }
    SetBlendedStates(*rs);

    // The empty check above keeps this subtraction from wrapping. With 10 names, last is 9 and
    // frame 20 shows name 9.
    const uint32_t last = m_textures.GetSize() - 1;
    const PString* const name = m_textures[m_frame < last ? m_frame : last];
    PTextureMgr* const textures = rs->GetTextureMgr();
    textures->SetTexture(textures->ForceFind(name == nullptr ? "" : *name, pcore::MIPMAPS));

    PIMRenderer* const im = rs->GetIMRenderer();
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1);
    im->Begin(PRS_TRIANGLELIST);
    PSceneMgr::mFaceCounter += CELLS * CELLS * 2;

    // Texture coordinates run from -t to t across each cell: density 4 over 4 cells gives t = 0.5,
    // one repeat per cell.
    const float t = m_textureDensity / 2.0f / static_cast<float>(CELLS);
    const PVector3 min = m_box.GetMin();
    const PVector3 step = m_box.GetSize() / static_cast<float>(CELLS);
    const float height = m_box.GetCenter().y;
    const PMatrix4 transform = GetTransformMatrix();
    const auto point = [&](uint32_t i, uint32_t k)
    {
        return PVector3(min.x + static_cast<float>(i) * step.x, height,
                        min.z + static_cast<float>(k) * step.z) *
               transform;
    };
    const auto vertex = [&](const PVector3& p, float u, float v)
    {
        im->Color(m_colour);
        im->TexCoord(u, v);
        im->Vertex(p);
    };
    for (uint32_t k = 0; k < CELLS; ++k)
    {
        for (uint32_t i = 0; i < CELLS; ++i)
        {
            const PVector3 a = point(i, k);
            const PVector3 b = point(i + 1, k);
            const PVector3 c = point(i + 1, k + 1);
            const PVector3 d = point(i, k + 1);
            // Both triangles share the diagonal a-c and wind the same way, so they face the same
            // side.
            vertex(a, -t, -t);
            vertex(c, t, t);
            vertex(b, t, -t);
            vertex(a, -t, -t);
            vertex(d, -t, t);
            vertex(c, t, t);
        }
    }
    im->End();

    rs->SetRenderFlag(PRS_LIGHTING, 1);
    rs->SetRenderFlag(PRS_BILINEAR, 0);
    rs->SetRenderFlag(PRS_ALPHABLEND, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    textures->SetTexture(nullptr);
}
