/*
 * Runs plug-in libraries through the Win32 loader, reaching each by two exported functions looked
 * up by name. AddPlugin records a library and calls its start entry; Destroy calls the stop
 * entries in reverse order and frees each library only after its stop entry has returned.
 */
#include "Core/PPlugin.h"

#include "Core/PDump.h"

namespace
{
using PluginEntry = void (*)();
constexpr const char* START_ENTRY = "PStartPlugin";
constexpr const char* STOP_ENTRY = "PStopPlugin";
} // namespace

void PPlugin::Load(const char* fileName)
{
    if (m_module != nullptr)
    {
        return;
    }
    m_module = LoadLibraryA(fileName);
}

FARPROC PPlugin::GetSymbol(const char* name) const
{
    if (m_module == nullptr)
    {
        return nullptr;
    }
    return GetProcAddress(m_module, name);
}

void PPlugin::Unload()
{
    if (m_module == nullptr)
    {
        return;
    }
    FreeLibrary(m_module);
    // Back to null, so the destructor's own Unload after an explicit one does not free the module
    // twice.
    m_module = nullptr;
}

void PPluginMgr::AddPlugin(const char* fileName)
{
    PPlugin* plugin = new PPlugin; // owned by the list
    plugin->Load(fileName);
    Add(plugin);
    if (!plugin->IsLoaded())
    {
        PDumpMsg("Plugin: Couldn't load \"%s\"\n", fileName);
        return;
    }
    const auto start = reinterpret_cast<PluginEntry>(plugin->GetSymbol(START_ENTRY));
    if (start == nullptr)
    {
        PDumpMsg("Plugin: \"%s\" has no start entry\n", fileName);
        return;
    }
    start();
}

void PPluginMgr::Destroy()
{
    // The last loaded first: a later plug-in may use what an earlier one registered, never the
    // other way round.
    for (uint32_t i = GetSize(); i-- > 0;)
    {
        // The loop test has already lowered i: three records give 2, 1, 0, and an empty list never
        // gets here.
        PPlugin* plugin = (*this)[i];
        if (plugin == nullptr)
        {
            continue;
        }
        const auto stop = reinterpret_cast<PluginEntry>(plugin->GetSymbol(STOP_ENTRY));
        if (stop != nullptr)
        {
            stop();
        }
        delete plugin;
        (*this)[i] = nullptr;
    }
    Clear();
}
