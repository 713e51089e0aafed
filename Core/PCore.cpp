#include "Core/PCore.h"

#include "Core/PAnimation.h"
#include "Core/PConfig.h"
#include "Core/PEventProcessor.h"
#include "Core/PFont.h"
#include "Core/PInput.h"
#include "Core/PMaterial.h"
#include "Core/PMeshMgr.h"
#include "Core/PPlugin.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PVFS.h"

PCore* PCore::singleton = nullptr;

namespace
{
template <class T> void DeleteAndClear(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}
} // namespace

PCore& PCore::GetInstance()
{
    if (singleton == nullptr)
    {
        singleton = new PCore;
    }
    return *singleton;
}

void PCore::Shutdown()
{
    if (singleton == nullptr)
    {
        return;
    }
    delete singleton;
    singleton = nullptr;
}

PCore::PCore()
{
    m_pluginMgr = new PPluginMgr;
    m_config = new PConfig;
    m_eventProcessor = new PEventProcessor;
    m_vfsMgr = new PVFSMgr;
    m_fontObjMgr = new PFontObjMgr;
    m_sceneMgr = new PSceneMgr;
    m_meshMgr = new PMeshMgr;
    m_materialMgr = new PMaterialMgr;
    m_animationMgr = new PAnimationMgr;
}

PCore::~PCore()
{
    DeleteAndClear(m_animationMgr);
    DeleteAndClear(m_materialMgr);
    DeleteAndClear(m_meshMgr);
    DeleteAndClear(m_sceneMgr);
    DeleteAndClear(m_config);
    DeleteAndClear(m_vfsMgr);
    if (m_renderSystem != nullptr)
    {
        m_renderSystem->Shutdown();
    }
    // Fonts are render-system objects, still valid after the device is released.
    DeleteAndClear(m_fontObjMgr);
    // The helper and the event processor belong to the core as well; they go before the plug-ins
    // whose objects they point to.
    DeleteAndClear(m_renderHelper);
    DeleteAndClear(m_eventProcessor);
    // Each plug-in deletes its own object, then its code is unloaded. The pointers the core kept
    // to those objects are dead from here on.
    DeleteAndClear(m_pluginMgr);
    m_renderWindow = nullptr;
    m_renderSystem = nullptr;
    m_input = nullptr;
    m_filmDeckFactory = nullptr;
}

void PCore::SetRenderSystem(PRenderSystem* system)
{
    m_renderSystem = system;
    DeleteAndClear(m_renderHelper);
    if (system != nullptr)
    {
        m_renderHelper = new PRenderHelper(system);
    }
}

void PCore::InitRenderSystem(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                             int32_t windowed)
{
    m_renderWindow = m_renderSystem->Init(window, width, height, bpp, windowed, 0, 0);
}

void PCore::InitInput()
{
    m_input->Init();
}

void PCore::LoadPlugin(const char* fileName)
{
    m_pluginMgr->AddPlugin(fileName);
}
