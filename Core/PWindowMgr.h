// The root of all GUI windows, owned by the application. Only its life cycle and frame step exist
// so far; the control tree comes with the GUI code.
#pragma once

#include "Core/PFrameListener.h"

class PEventProcessor;

class PWindowMgr : public PFrameListener
{
public:
    PWindowMgr() = default;
    PWindowMgr(const PWindowMgr&) = delete;
    PWindowMgr& operator=(const PWindowMgr&) = delete;

    void SetEventProcessor(PEventProcessor* processor) { m_eventProcessor = processor; }
    void OnLoop(float /*dt*/) override {}

private:
    PEventProcessor* m_eventProcessor = nullptr; // not owned
};
