// The language reader over any bytes, from memory and from a file, and lookups of what it read.
#include <cstdint>

#include "Core/PLang.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLangMgr mgr;
    mgr.SetCurrentLang(mgr.AddLangFileFromBuffer(data, static_cast<uint32_t>(size)));
    if (const char* const path = FuzzInputFile(".txt", data, size))
    {
        mgr.AddLangFileFromFile(path);
    }
    PArraySTL<PLangItem*>& items = mgr.GetCurrent()->GetItemList();
    for (uint32_t i = 0; i < items.GetSize() && i < 64; ++i)
    {
        mgr.GetText(items[i]->key);
    }
    mgr.GetText("Language");
    return 0;
}
