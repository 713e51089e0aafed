// The hit-mask reader over any bytes, from memory and from a file, and the bit test of what it
// read.
#include <cstdint>

#include "Core/PException.h"
#include "Core/PHitMask.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PMask mask;
    try
    {
        mask.LoadFromBuffer(data, static_cast<uint32_t>(size));
        for (uint32_t y = 0; y <= mask.GetHeight() && y < 64; ++y)
        {
            for (uint32_t x = 0; x <= mask.GetWidth() && x < 64; ++x)
            {
                mask.Check(x, y);
            }
        }
    }
    catch (const PException&)
    {
    }
    if (const char* const path = FuzzInputFile(".png", data, size))
    {
        try
        {
            mask.Load(path);
            mask.GetVisibleRect();
        }
        catch (const PException&)
        {
        }
    }
    return 0;
}
