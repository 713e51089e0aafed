#include "Core/PWindowMgr.h"

#include "Core/PEventProcessor.h"

void PWindowMgr::SetEventProcessor(PEventProcessor* processor)
{
    m_eventProcessor = processor;
    processor->AddMouseListener(this);
    processor->AddKeyListener(this);
    processor->AddMouseMotionListener(this);
    processor->AddActionListener(this);
}
