#include "game/app/WaitNote.h"

#include "Core/PCore.h"
#include "Core/PMessageBox.h"
#include "Core/PRenderSystem.h"
#include "Core/PWindowMgr.h"
#include "game/app/AppHelpers.h"

WaitNote::WaitNote(const char* textKey)
    : m_layer(std::make_unique<PWindowMgr>()), m_note(MakeWaitNote(m_layer.get(), NAME, textKey))
{
    // The note is not made the layer's active window: that would flush the input devices, which
    // are read once the wait is over.
}

WaitNote::~WaitNote() = default;

void WaitNote::Render(const char* textKey)
{
    PCore& core = PCore::GetInstance();
    PRenderSystem& system = *core.GetRenderSystem();
    PControl* const text = m_note->GetDescendant("Text");
    if (text != nullptr)
    {
        text->SetTextKey(textKey);
    }
    system.FillRect(system.GetScreenRect(), PRGBA(0.0f, 0.0f, 0.0f, VEIL_ALPHA));
    // The note alone: its layer would lay the veil of an inactive window under it as well.
    system.SetRenderFlag(PRS_LIGHTING, 0);
    system.SetRenderFlag(PRS_DEPTHTEST, 0);
    system.SetRenderFlag(PRS_DEPTHWRITE, 0);
    m_note->Render();
}
