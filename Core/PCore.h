// The process-wide engine object: it holds every engine service, creates those that live in the
// engine library, and keeps the objects that the plug-ins register.
#pragma once

#include <cstdint>

#include "win32/Win32Window.h"

class PAnimationMgr;
class PConfig;
class PEventProcessor;
class PFilmDeckFactory;
class PFontObjMgr;
class PInput;
class PMaterialMgr;
class PMeshMgr;
class PPluginMgr;
class PRenderHelper;
class PRenderSystem;
class PRenderWindow;
class PSceneMgr;
class PVFSMgr;

class PCore
{
public:
    // The instance, created on the first call (and again after Shutdown). Not thread-safe: the
    // first call comes from the main thread.
    static PCore& GetInstance();
    static void Initialize() {}
    // Destroys the instance when there is one.
    static void Shutdown();

    PCore(const PCore&) = delete;
    PCore& operator=(const PCore&) = delete;

    PRenderWindow* GetRenderWindow() const { return m_renderWindow; }
    PRenderSystem* GetRenderSystem() const { return m_renderSystem; }
    PRenderHelper* GetRenderHelper() const { return m_renderHelper; }
    PVFSMgr* GetVFSMgr() const { return m_vfsMgr; }
    PConfig* GetConfig() const { return m_config; }
    PInput* GetInput() const { return m_input; }
    PEventProcessor* GetEventProcessor() const { return m_eventProcessor; }
    PFontObjMgr* GetFontObjMgr() const { return m_fontObjMgr; }
    PSceneMgr* GetSceneMgr() const { return m_sceneMgr; }
    PMeshMgr* GetMeshMgr() const { return m_meshMgr; }
    PMaterialMgr* GetMaterialMgr() const { return m_materialMgr; }
    PAnimationMgr* GetAnimationMgr() const { return m_animationMgr; }
    PFilmDeckFactory* GetFilmDeckFactory() const { return m_filmDeckFactory; }

    void SetRenderWindow(PRenderWindow* window) { m_renderWindow = window; }
    void SetInput(PInput* input) { m_input = input; }
    void SetFilmDeckFactory(PFilmDeckFactory* factory) { m_filmDeckFactory = factory; }
    // Replaces the render system and builds a new render helper over it (none for null).
    void SetRenderSystem(PRenderSystem* system);

    // The render system must be set.
    void InitRenderSystem(HWND window, uint32_t width, uint32_t height, uint32_t bpp,
                          int32_t windowed);
    // The input object must be set.
    void InitInput();
    // Loads a plug-in library and runs its start entry.
    void LoadPlugin(const char* fileName);

    static PCore* singleton;

private:
    PCore();
    ~PCore();

    // Objects registered by plug-ins are owned by the plug-in that made them; the others by the
    // core.
    PRenderWindow* m_renderWindow = nullptr;       // owned by the render system
    PRenderSystem* m_renderSystem = nullptr;       // owned by its plug-in
    PRenderHelper* m_renderHelper = nullptr;       // owned
    PPluginMgr* m_pluginMgr = nullptr;             // owned
    PVFSMgr* m_vfsMgr = nullptr;                   // owned
    PConfig* m_config = nullptr;                   // owned
    PInput* m_input = nullptr;                     // owned by its plug-in
    PEventProcessor* m_eventProcessor = nullptr;   // owned
    PFontObjMgr* m_fontObjMgr = nullptr;           // owned
    PSceneMgr* m_sceneMgr = nullptr;               // owned
    PMeshMgr* m_meshMgr = nullptr;                 // owned
    PMaterialMgr* m_materialMgr = nullptr;         // owned
    PAnimationMgr* m_animationMgr = nullptr;       // owned
    PFilmDeckFactory* m_filmDeckFactory = nullptr; // owned by its plug-in
};
