// The memory serializer's typed reads over any bytes: the first byte of the input picks the order
// of reads, the rest is the block read from.
#include <cstdint>

#include "Core/PException.h"
#include "Core/PSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    // The same byte seeds the order of the reads and gives the seek distances below, so a one-byte
    // input leaves an empty block to read from.
    const uint8_t plan = data[0];
    PMemSerializer in(data + 1, static_cast<uint32_t>(size - 1), PSerializer::READ);
    try
    {
        // Because 7 and 9 share no factor, nine steps in a row reach nine different cases: plan 0
        // gives 0, 7, 5, 3, 1, 8, 6, 4, 2. The seeks can move back over bytes already read, so
        // CanRead alone would not bound the loop; the 64 steps do.
        for (int step = 0; step < 64 && in.CanRead(); ++step)
        {
            switch ((plan + step * 7) % 9)
            {
            case 0:
                in.ReadByte();
                break;
            case 1:
                in.ReadShort();
                break;
            case 2:
                in.ReadLong();
                break;
            case 3:
                in.ReadFloat();
                break;
            case 4:
            {
                float values[4];
                in.ReadFloats(values, 4);
                break;
            }
            case 5:
                in.ReadPString();
                break;
            case 6:
                in.ReadNullTerminatedPString();
                break;
            case 7:
                // The cast makes the move signed: plan 10 moves 10 forward, plan 200 moves 56
                // back.
                in.Seek(static_cast<int8_t>(plan), PSerializer::CURRENT);
                break;
            default:
                in.Seek(-static_cast<int>(plan), PSerializer::END);
                break;
            }
        }
    }
    catch (const PException&)
    {
    }
    return 0;
}
