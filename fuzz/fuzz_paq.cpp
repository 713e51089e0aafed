// The pack reader over damaged archives: opening, lookups, loads, preloads and buffers.
#include <cstdint>
#include <memory>

#include "Core/PArchivePAQ.h"
#include "Core/PException.h"
#include "Core/PUtils.h"
#include "FuzzFile.h"

namespace
{
class NullIndicator : public PProgressIndicator
{
public:
    void OnProgress(float) override {}
};

void Touch(PArchivePAQ& archive, const char* name)
{
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (archive.Find(name) != 0 && archive.Load(name, &buffer, &size) != 0)
    {
        const std::unique_ptr<uint8_t[]> block(buffer);
        volatile uint8_t sink = size > 0 ? block[size - 1] : 0;
        (void)sink;
    }
    buffer = nullptr;
    archive.GetBuffer(name, &buffer, &size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FuzzFilePath(".paq");
    if (!WriteFuzzFile(path, data, size))
    {
        return 0;
    }
    try
    {
        PArchivePAQ archive(path.c_str());
        for (const char* name : {"a", "A", "lua/menumain.lua", ""})
        {
            Touch(archive, name);
        }
        archive.PreloadFile("b");
        NullIndicator indicator;
        archive.PreloadAll(&indicator);
        Touch(archive, "a");
    }
    catch (const PException&)
    {
    }
    return 0;
}
