// The language reader over any bytes, from memory and from a file, and lookups of what it read.
#include <cstdint>

#include "Core/PLang.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLangMgr mgr;
    mgr.SetCurrentLang(mgr.AddLangFileFromBuffer(data, static_cast<uint32_t>(size)));
    const std::string& path = FuzzFilePath(".txt");
    if (WriteFuzzFile(path, data, size))
    {
        mgr.AddLangFileFromFile(path.c_str());
    }
    PArraySTL<PLangItem*>& items = mgr.GetCurrent()->GetItemList();
    for (uint32_t i = 0; i < items.GetSize() && i < 64; ++i)
    {
        mgr.GetText(items[i]->key);
    }
    mgr.GetText("Language");
    return 0;
}
