// The input object that the input plug-in creates: it polls the devices each frame and turns their
// state into events. Only what the engine core and the main loop call exists so far; the devices
// come with the input code.
#pragma once

#include "Core/PFrameListener.h"

class PEventProcessor;

class PInput : public PFrameListener
{
public:
    PInput() = default;
    PInput(const PInput&) = delete;
    PInput& operator=(const PInput&) = delete;

    // Starts the platform input service for the process.
    virtual void Init() {}
    void SetEventProcessor(PEventProcessor* processor) { m_eventProcessor = processor; }
    PEventProcessor* GetEventProcessor() const { return m_eventProcessor; }
    void OnLoop(float /*dt*/) override {}

private:
    PEventProcessor* m_eventProcessor = nullptr; // not owned
};
