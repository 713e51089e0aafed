// The input plug-in's input object: it opens the platform's input service for the program's
// window and makes the keyboard and the mouse over it. The engine polls both through PInput.
#pragma once

#include <cstdint>

#include "Core/PInput.h"
#include "dinput8/DInput8.h"

class PDI81KeybDevice;
class PDI81MouseDevice;

class PDI81Input : public PInput
{
public:
    PDI81Input() = default;
    // The work of Shutdown.
    ~PDI81Input() override;

    // Binds the devices to the program's window once it becomes active, when it was not at Init;
    // then reads the devices and makes their events.
    void OnLoop(float dt) override;
    // Opens the service (traced on failure, which leaves the object without it) and takes the
    // active window as the devices' window.
    void Init() override;
    // Releases the service, then deletes the keyboard and the mouse.
    void Shutdown() override;
    // Each replaces (and deletes) the device made before.
    void CreateKeybDevice(uint32_t flags) override;
    void CreateMouseDevice(uint32_t flags) override;

    IDirectInput8A* GetDirectInput() const { return m_directInput; }
    HWND GetWindow() const { return m_window; }

private:
    void BindToActiveWindow();
    PDI81KeybDevice* Keyboard() const;
    PDI81MouseDevice* Mouse() const;

    IDirectInput8A* m_directInput = nullptr; // owned (one reference)
    HWND m_window = nullptr;                 // not owned
};
