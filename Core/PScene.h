// The scene manager. Only its life cycle and frame step exist so far; the scene comes with the
// scene code.
#pragma once

#include "Core/PFrameListener.h"

class PRenderSystem;

class PSceneMgr : public PFrameListener
{
public:
    PSceneMgr() = default;
    PSceneMgr(const PSceneMgr&) = delete;
    PSceneMgr& operator=(const PSceneMgr&) = delete;

    void OnLoop(float /*dt*/) override {}

    PRenderSystem* m_renderSystem = nullptr; // not owned; set once the render system has started
};
