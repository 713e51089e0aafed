#include "Plugins/DirectInput8/PDI81Input.h"

#include "Core/PDump.h"
#include "Plugins/DirectInput8/PDI81KeybDevice.h"
#include "Plugins/DirectInput8/PDI81MouseDevice.h"
#include "win32/Win32Module.h"

PDI81Input::~PDI81Input()
{
    Shutdown();
}

void PDI81Input::OnLoop(float dt)
{
    BindToActiveWindow();
    PInput::OnLoop(dt);
}

void PDI81Input::Init()
{
    // A second Init replaces the service instead of leaking the first one.
    if (m_directInput != nullptr)
    {
        m_directInput->Release();
        m_directInput = nullptr;
    }
    void* created = nullptr;
    if (DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                           &created, nullptr) != DI_OK)
    {
        PDumpMsg("Error creating DirectInput device\n");
        return;
    }
    m_directInput = static_cast<IDirectInput8A*>(created);
    m_window = GetActiveWindow();
}

void PDI81Input::Shutdown()
{
    if (m_directInput != nullptr)
    {
        m_directInput->Release();
        m_directInput = nullptr;
    }
    SetKeybDevice(nullptr);
    SetMouseDevice(nullptr);
}

void PDI81Input::CreateKeybDevice(uint32_t flags)
{
    SetKeybDevice(new PDI81KeybDevice(this, m_directInput, m_window, flags));
}

void PDI81Input::CreateMouseDevice(uint32_t flags)
{
    SetMouseDevice(new PDI81MouseDevice(this, m_directInput, m_window, flags));
}

// The program's window may not be active yet when the engine starts the service (the system
// gives it the focus a little later); the devices then wait for it instead of never receiving
// input.
void PDI81Input::BindToActiveWindow()
{
    if (m_directInput == nullptr || m_window != nullptr)
    {
        return;
    }
    const HWND active = GetActiveWindow();
    if (active == nullptr)
    {
        return;
    }
    m_window = active;
    // A device read before this frame may have bound itself already.
    PDI81KeybDevice* const keyboard = Keyboard();
    if (keyboard != nullptr && !keyboard->IsBound())
    {
        keyboard->Bind(active);
    }
    PDI81MouseDevice* const mouse = Mouse();
    if (mouse != nullptr && !mouse->IsBound())
    {
        mouse->Bind(active);
    }
}

// Only this object sets the devices, always to its own kinds.
PDI81KeybDevice* PDI81Input::Keyboard() const
{
    return static_cast<PDI81KeybDevice*>(GetKeybDevice());
}

PDI81MouseDevice* PDI81Input::Mouse() const
{
    return static_cast<PDI81MouseDevice*>(GetMouseDevice());
}
