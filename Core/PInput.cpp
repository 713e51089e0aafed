#include "Core/PInput.h"

PInput::~PInput()
{
    SetKeybDevice(nullptr);
    SetMouseDevice(nullptr);
}

void PInput::OnLoop(float dt)
{
    UpdateData();
    m_repeatClock += dt;
}

void PInput::UpdateData()
{
    if (m_keyb != nullptr)
    {
        m_keyb->Update();
    }
    if (m_mouse != nullptr)
    {
        m_mouse->Update();
    }
}

void PInput::FlushAll()
{
    if (m_keyb != nullptr)
    {
        m_keyb->Flush();
    }
    if (m_mouse != nullptr)
    {
        m_mouse->Flush();
    }
}

void PInput::SetKeybDevice(PIKeybDevice* device)
{
    if (device == m_keyb)
    {
        return;
    }
    delete m_keyb;
    m_keyb = device;
}

void PInput::SetMouseDevice(PIMouseDevice* device)
{
    if (device == m_mouse)
    {
        return;
    }
    delete m_mouse;
    m_mouse = device;
}
