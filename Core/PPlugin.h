// Plug-in libraries. Each exports two plain functions: PStartPlugin creates the plug-in's one
// object and registers it in the engine core; PStopPlugin deletes it.
#pragma once

#include "Core/PArraySTL.h"
#include "win32/Win32Module.h"

// One loaded plug-in library.
class PPlugin
{
public:
    PPlugin() = default;
    PPlugin(const PPlugin&) = delete;
    PPlugin& operator=(const PPlugin&) = delete;
    ~PPlugin() { Unload(); }

    // Loads the library when none is loaded yet; the handle stays null when that fails.
    void Load(const char* fileName);
    // The address of an exported name, or null.
    FARPROC GetSymbol(const char* name) const;
    void Unload();
    int IsLoaded() const { return m_module != nullptr ? 1 : 0; }

private:
    HMODULE m_module = nullptr;
};

// The loaded plug-ins in load order; owns the records.
class PPluginMgr : public PArraySTL<PPlugin*>
{
public:
    PPluginMgr() = default;
    PPluginMgr(const PPluginMgr&) = delete;
    PPluginMgr& operator=(const PPluginMgr&) = delete;
    ~PPluginMgr() override { Destroy(); }

    // Loads the library and calls its PStartPlugin. A library that cannot be loaded, or has no
    // start entry, is kept as a record and reported through the trace function only.
    void AddPlugin(const char* fileName);
    // Stops and unloads every plug-in, the last loaded first: each plug-in's PStopPlugin deletes
    // its object while its code is still loaded, then the library is freed.
    void Destroy();
};
