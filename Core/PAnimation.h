// The screen animations' manager. Only its life cycle and frame step exist so far; the
// animations come with the scene and effects code.
#pragma once

#include "Core/PFrameListener.h"

class PAnimationMgr : public PFrameListener
{
public:
    PAnimationMgr() = default;
    PAnimationMgr(const PAnimationMgr&) = delete;
    PAnimationMgr& operator=(const PAnimationMgr&) = delete;

    void OnLoop(float /*dt*/) override {}
};
