// Dispatches the queued input and control events to the listener lists once per frame. Only its
// life cycle exists so far; queues and listener lists come with the event code.
#pragma once

#include "Core/PFrameListener.h"

class PEventProcessor : public PFrameListener
{
public:
    PEventProcessor() = default;
    PEventProcessor(const PEventProcessor&) = delete;
    PEventProcessor& operator=(const PEventProcessor&) = delete;

    void OnLoop(float /*dt*/) override {}
};
