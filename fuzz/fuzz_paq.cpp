// The pack reader over damaged archives: opening, lookups, loads, preloads and buffers.
//
// An input that starts with the signature "PQ" is the archive itself. Any other input describes
// one, so that a few kilobytes reach directories of hundreds of entries: two bytes give the size
// of a data area, then every five bytes give an entry (a name byte, a 16-bit size and a 16-bit
// offset into the data area). Whatever the directory says, preloading must never hold more bytes
// than the file has.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Core/PArchivePAQ.h"
#include "Core/PByteOrder.h"
#include "Core/PException.h"
#include "Core/PUtils.h"
#include "FuzzFile.h"

namespace
{
constexpr size_t ENTRY_BYTES = 5;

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

// The archive an input that does not start with "PQ" describes.
std::string Describe(const uint8_t* data, size_t size)
{
    const uint32_t dataSize = PReadLE16(data);
    const size_t count = (size - 2) / ENTRY_BYTES;
    std::string out = "PQ";
    out.push_back(1);
    out.push_back(0);
    PAppendLE32(out, 0);
    PAppendLE32(out, static_cast<uint32_t>(count));
    PAppendLE32(out, PArchivePAQ::HEADER_SIZE + dataSize);
    out.append(dataSize, 'd');
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = data + 2 + i * ENTRY_BYTES;
        // Few names, in both cases, so that lookups meet duplicates.
        std::string name(1, static_cast<char>(((entry[0] & 0x20) != 0 ? 'A' : 'a') + entry[0] % 4));
        name.resize(PaqEntry::NAME_SIZE, '\0');
        out += name;
        PAppendLE32(out, PReadLE16(entry + 1));
        PAppendLE32(out, PArchivePAQ::HEADER_SIZE + PReadLE16(entry + 3));
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const bool raw = data[0] == 'P' && data[1] == 'Q';
    const std::string file =
        raw ? std::string(reinterpret_cast<const char*>(data), size) : Describe(data, size);
    const char* const path =
        FuzzInputFile(".paq", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (path == nullptr)
    {
        return 0;
    }
    try
    {
        PArchivePAQ archive(path);
        for (const char* name : {"a", "A", "lua/menumain.lua", ""})
        {
            Touch(archive, name);
        }
        archive.PreloadFile("b");
        NullIndicator indicator;
        archive.PreloadAll(&indicator);
        Touch(archive, "a");
        if (archive.GetPreloadedBytes() > file.size())
        {
            std::abort();
        }
    }
    catch (const PException&)
    {
    }
    return 0;
}
