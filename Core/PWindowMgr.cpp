#include "Core/PWindowMgr.h"

#include "Core/PConfig.h"
#include "Core/PCore.h"
#include "Core/PCoreHelpers.h"
#include "Core/PEvent.h"
#include "Core/PEventProcessor.h"
#include "Core/PInput.h"
#include "Core/PRenderSystem.h"
#include "Core/PWindow.h"

PWindowMgr::PlaySndFunc PWindowMgr::PlaySnd = nullptr;

PWindowMgr::~PWindowMgr()
{
    // The children go with the control; what they would have opened is not opened.
    m_replacements.clear();
}

void PWindowMgr::ReplaceWindow(PControl* window, Opener open)
{
    auto* const manager = dynamic_cast<PWindowMgr*>(window->GetParent());
    if (manager == nullptr)
    {
        PControl* const parent = window->GetParent();
        delete window;
        if (open)
        {
            open(parent);
        }
        return;
    }
    for (const Replacement& waiting : manager->m_replacements)
    {
        if (waiting.window == window)
        {
            return;
        }
    }
    manager->m_replacements.push_back(Replacement{window, std::move(open)});
}

void PWindowMgr::RemoveDescendant(PControl* child)
{
    for (Replacement& waiting : m_replacements)
    {
        if (waiting.window == child)
        {
            waiting.window = nullptr;
        }
    }
    const bool wasActive = child == GetFocus();
    PControl::RemoveDescendant(child);
    m_hoverStale = m_hoverStale || wasActive;
}

void PWindowMgr::RunReplacements()
{
    // Each replacement may ask for more; they join the end of the list.
    for (size_t i = 0; i < m_replacements.size(); ++i)
    {
        PControl* const window = m_replacements[i].window;
        const Opener open = std::move(m_replacements[i].open);
        // A window deleted while it waited has left nothing to replace.
        if (window == nullptr)
        {
            continue;
        }
        delete window;
        if (open)
        {
            open(this);
        }
    }
    m_replacements.clear();
}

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
    m_hoverStale = true;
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
    RunReplacements();
}

void PWindowMgr::MousePressed(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MousePressed(event);
    }
    RunReplacements();
}

void PWindowMgr::MouseReleased(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseReleased(event);
    }
    RunReplacements();
}

void PWindowMgr::MouseEntered(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseEntered(event);
    }
    RunReplacements();
}

void PWindowMgr::MouseExited(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseExited(event);
    }
    RunReplacements();
}

void PWindowMgr::MouseDoubleClicked(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseDoubleClicked(event);
    }
    RunReplacements();
}

void PWindowMgr::MouseMoved(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseMoved(event);
    }
    RunReplacements();
}

void PWindowMgr::MouseDragged(PMouseEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->MouseDragged(event);
    }
    RunReplacements();
}

void PWindowMgr::KeyClicked(PKeyEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->KeyClicked(event);
    }
    RunReplacements();
}

void PWindowMgr::KeyPressed(PKeyEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->KeyPressed(event);
    }
    RunReplacements();
}

void PWindowMgr::KeyReleased(PKeyEvent* event)
{
    if (PControl* const active = GetFocus())
    {
        active->KeyReleased(event);
    }
    RunReplacements();
}

int PWindowMgr::ActionPerformed(PActionEvent* event)
{
    PControl* const active = GetFocus();
    const int done = active != nullptr ? active->ActionPerformed(event) : 0;
    RunReplacements();
    return done;
}

void PWindowMgr::OnLoop(float dt)
{
    PControl::OnLoop(dt);
    RunReplacements();
    if (m_hoverStale)
    {
        FollowPointer();
    }
}

void PWindowMgr::FollowPointer()
{
    m_hoverStale = false;
    PControl* const active = GetFocus();
    PIMouseDevice* const mouse = pcore::CoreMouse();
    if (active == nullptr || mouse == nullptr)
    {
        return;
    }
    // A move that goes nowhere: the window finds the control under the pointer as after any
    // move, and says so to the control it leaves and the one it enters.
    PMouseEvent rest(ME_MOUSE_MOVED, static_cast<float>(mouse->GetX()),
                     static_cast<float>(mouse->GetY()), static_cast<float>(mouse->GetWheel()), 0.0f,
                     0.0f, 0.0f, 0, 0);
    active->MouseMoved(&rest);
}

int PWindowMgr::GetToolTip(const PVector2& point, PString& text, PString& title)
{
    PControl* const active = GetFocus();
    return active != nullptr ? active->GetToolTip(point, text, title) : 0;
}

void PWindowMgr::Render()
{
    if (!m_sizeChecked)
    {
        // The configuration must name the size the engine starts in when no mode is given, even
        // where the program chooses its own: a file without it is refused at the first frame.
        // What is drawn follows the real screen, which the options may have sized otherwise.
        PConfig* const config = PCore::GetInstance().GetConfig();
        config->GetInt("renderer.width", 1);
        config->GetInt("renderer.height", 1);
        m_sizeChecked = true;
    }
    PRenderSystem* const system = PCore::GetInstance().GetRenderSystem();
    system->SetRenderFlag(PRS_LIGHTING, 0);
    system->SetRenderFlag(PRS_DEPTHTEST, 0);
    system->SetRenderFlag(PRS_DEPTHWRITE, 0);

    // Windows are laid out on the virtual screen, which the scale stretches over the whole
    // window: the size the configuration names need not be the one the options chose.
    PControl* const active = GetFocus();
    const bool coversScreen = active != nullptr && (active->GetState() & PCS_OPAQUE) != 0 &&
                              active->GetRect().GetWidth() >= VIRTUAL_SCREEN_WIDTH &&
                              active->GetRect().GetHeight() >= VIRTUAL_SCREEN_HEIGHT;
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
            system->FillRect(system->GetScreenRect(), PRGBA(0.0f, 0.0f, 0.0f, VEIL_ALPHA));
        }
    }
    if (active != nullptr)
    {
        active->Render();
    }
}
