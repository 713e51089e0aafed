// The configuration reader over any bytes, from memory and from a file, and its getters over what
// it read.
#include <cstdint>

#include "Core/PConfig.h"
#include "Core/PException.h"
#include "FuzzFile.h"

namespace
{
void AskEverything(PConfig& config)
{
    for (uint32_t i = 0; i < config.GetSize(); ++i)
    {
        const PString name = config[i]->name;
        config.GetInt(name, 1);
        config.GetFloat(name, 1);
        config.GetBool(name, 1);
        config.GetString(name, 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PConfig fromMemory;
    fromMemory.LoadFromBuffer(data, static_cast<uint32_t>(size));
    AskEverything(fromMemory);

    if (const char* const path = FuzzInputFile(".cfg", data, size))
    {
        PConfig fromFile;
        fromFile.LoadFromFile(path);
        AskEverything(fromFile);
    }
    return 0;
}
