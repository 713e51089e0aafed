#include "Core/PWindow3D.h"

#include "Core/PClipper.h"
#include "Core/PCore.h"
#include "Core/PMaterial.h"
#include "Core/PPane.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"

namespace
{
// Lit as a plain white surface, for items that set no material of their own. The device copies
// it, so one lives on.
PMaterial& NeutralMaterial()
{
    static PMaterial material(PRGBA::BLACK, PRGBA::WHITE, PRGBA::BLACK, PRGBA::BLACK, 0.0f);
    return material;
}
} // namespace

PWindow3D::PWindow3D(PControl* parent, const char* name, const PRect& rect)
    : PControl(parent, name, rect)
{
}

void PWindow3D::Render()
{
    PCore& core = PCore::GetInstance();
    PRenderSystem* const rs = core.GetRenderSystem();
    // A pane without a camera has no matrices to look through.
    if (m_pane == nullptr || rs == nullptr || m_pane->GetActiveCamera() == nullptr ||
        m_pane->GetCamera() == nullptr)
    {
        return;
    }
    const PKeptView kept;
    // The pane would stay current after the frame, and it is not ours to keep alive.
    if (!kept.IsKept())
    {
        return;
    }
    m_pane->Activate();
    rs->Clear(PRGBA::LIGHTGRAY);
    rs->SetRenderFlag(PRS_LIGHTING, 1);
    rs->SetRenderFlag(PRS_DEPTHTEST, 1);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 1);
    PSceneMgr* const scene = core.GetSceneMgr();
    scene->UpdateLights();
    rs->SetMaterial(&NeutralMaterial());
    scene->RenderAll(m_pane->GetRenderStyle());
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_LIGHTING, 0);
}
