#include "Core/PWindowMgr.h"

#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PEventProcessor.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PWindow.h"

PWindowMgr::PlaySndFunc PWindowMgr::PlaySnd = nullptr;

void PWindowMgr::SetEventProcessor(PEventProcessor* processor)
{
    m_eventProcessor = processor;
    processor->AddMouseListener(this);
    processor->AddKeyListener(this);
    processor->AddMouseMotionListener(this);
    processor->AddActionListener(this);
}

PWindow* PWindowMgr::GetActiveWnd()
{
    return dynamic_cast<PWindow*>(GetFocus());
}

void PWindowMgr::SetActiveWnd(PWindow* w)
{
    SetFocus(w);
    if (PInput* const input = PCore::GetInstance().GetInput())
    {
        input->FlushAll();
    }
}

void PWindowMgr::MouseClicked(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseClicked(event);
    }
}

void PWindowMgr::MousePressed(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MousePressed(event);
    }
}

void PWindowMgr::MouseReleased(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseReleased(event);
    }
}

void PWindowMgr::MouseEntered(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseEntered(event);
    }
}

void PWindowMgr::MouseExited(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseExited(event);
    }
}

void PWindowMgr::MouseDoubleClicked(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseDoubleClicked(event);
    }
}

void PWindowMgr::MouseMoved(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseMoved(event);
    }
}

void PWindowMgr::MouseDragged(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseDragged(event);
    }
}

void PWindowMgr::KeyClicked(PKeyEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->KeyClicked(event);
    }
}

void PWindowMgr::KeyPressed(PKeyEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->KeyPressed(event);
    }
}

void PWindowMgr::KeyReleased(PKeyEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->KeyReleased(event);
    }
}

int PWindowMgr::ActionPerformed(PActionEvent* event)
{
    PControl* const active = GetFocus();
    return active != nullptr ? active->ActionPerformed(event) : 0;
}

int PWindowMgr::GetToolTip(const PVector2& point, PString& text, PString& title)
{
    PControl* const active = GetFocus();
    return active != nullptr ? active->GetToolTip(point, text, title) : 0;
}

void PWindowMgr::Render()
{
    if (!m_screenRead)
    {
        PConfig* const config = PCore::GetInstance().GetConfig();
        m_screenWidth = config->GetInt("renderer.width", 1);
        m_screenHeight = config->GetInt("renderer.height", 1);
        m_screenRead = true;
    }
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    system->SetRenderFlag(PRS_LIGHTING, 0);
    system->SetRenderFlag(PRS_DEPTHTEST, 0);
    system->SetRenderFlag(PRS_DEPTHWRITE, 0);

    PControl* const active = GetFocus();
    const bool coversScreen = active != nullptr && (active->GetState() & PCS_OPAQUE) != 0 &&
                              active->GetRect().GetWidth() >= static_cast<float>(m_screenWidth) &&
                              active->GetRect().GetHeight() >= static_cast<float>(m_screenHeight);
    if (!coversScreen)
    {
        PArraySTL<PControl*>& windows = GetDescendants();
        for (uint32_t i = 0; i < windows.GetSize(); ++i)
        {
            if (windows[i] != active)
            {
                windows[i]->Render();
            }
        }
        if (!windows.IsEmpty())
        {
            const PVector2 scale = system->GetScale();
            RECT veil{};
            ::SetRect(&veil, 0, 0, static_cast<int>(static_cast<float>(m_screenWidth) * scale.x),
                      static_cast<int>(static_cast<float>(m_screenHeight) * scale.y));
            system->FillRect(veil, PRGBA(0.0f, 0.0f, 0.0f, VEIL_ALPHA));
        }
    }
    if (active != nullptr)
    {
        active->Render();
    }
}
