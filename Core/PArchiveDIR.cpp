/*
 * Serves the files of one folder, either as a block read anew for each Load or from a cache that
 * PreloadFile fills through Load and GetBuffer reads. A block from Load passes to the caller,
 * while a cached one stays with its record and is freed with the archive.
 */
#include "Core/PArchiveDIR.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "crt/PFileName.h"

DirEntry::DirEntry(const char* entryName) : name{}
{
    // The array starts zeroed and at most 255 bytes are copied, so the name stays terminated.
    std::strncpy(name, entryName, NAME_SIZE - 1);
}

DirEntry::~DirEntry()
{
    delete[] data;
}

PArchiveDIR::PArchiveDIR(const char* path)
{
    m_name = path;
    m_opened = 1;
}

PArchiveDIR::~PArchiveDIR()
{
    m_opened = 0;
    m_cache.DeleteAll();
}

PString PArchiveDIR::FullPath(const char* name) const
{
    return m_name + "/" + name;
}

DirEntry* PArchiveDIR::Cached(const char* name)
{
    for (uint32_t i = 0; i < m_cache.GetSize(); ++i)
    {
        // The comparison is exact, so two spellings of a name that differ in case get separate
        // records.
        if (std::strcmp(m_cache[i]->name, name) == 0)
        {
            return m_cache[i];
        }
    }
    return nullptr;
}

int PArchiveDIR::Find(const char* name)
{
    FILE* file = crt::OpenFile(FullPath(name), "rb", m_listings);
    if (file == nullptr)
    {
        return 0;
    }
    std::fclose(file);
    return 1;
}

int PArchiveDIR::Load(const char* name, uint8_t** buffer, uint32_t* size)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(
        crt::OpenFile(FullPath(name), "rb", m_listings), std::fclose);
    if (file == nullptr || std::fseek(file.get(), 0, SEEK_END) != 0)
    {
        return 0;
    }
    const long length = std::ftell(file.get());
    // Checked before the cast below: where long has 64 bits, a length of 5 GiB would otherwise be
    // cut to 1 GiB.
    if (length < 0 || static_cast<unsigned long>(length) > UINT32_MAX ||
        std::fseek(file.get(), 0, SEEK_SET) != 0)
    {
        return 0;
    }
    const auto bytes = static_cast<uint32_t>(length);
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
    if (std::fread(block.get(), 1, bytes, file.get()) != bytes)
    {
        return 0;
    }
    *buffer = block.release();
    if (size != nullptr)
    {
        *size = bytes;
    }
    return 1;
}

// Nothing is read ahead for a folder; GetBuffer caches each file when it is first asked for.
void PArchiveDIR::PreloadAll(PProgressIndicator*) {}

void PArchiveDIR::PreloadFile(const char* name)
{
    if (std::strlen(name) >= DirEntry::NAME_SIZE || Cached(name) != nullptr)
    {
        return;
    }
    auto entry = std::make_unique<DirEntry>(name);
    // The result may be ignored: a failed Load leaves data null and size 0, and adding the record
    // anyway keeps later calls from trying the disk again.
    Load(name, &entry->data, &entry->size);
    m_cache.Add(entry.release());
}

void PArchiveDIR::GetBuffer(const char* name, uint8_t** buffer, uint32_t* size)
{
    PreloadFile(name);
    // Null when PreloadFile refused the name as too long.
    const DirEntry* entry = Cached(name);
    *buffer = entry != nullptr ? entry->data : nullptr;
    if (size != nullptr)
    {
        *size = entry != nullptr ? entry->size : 0;
    }
}
