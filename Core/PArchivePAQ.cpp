/*
 * Opens a pack file, checks its directory against the file's real length and then hands out
 * members by name. The constructor fills m_directory and the map of first positions; lookups
 * lower-case the name and go through that map. A member's bytes come from its preloaded block or
 * from a seek and read on m_file, which stays open as long as the archive. Load gives the caller a
 * block of its own, while GetBuffer exposes the one the entry owns. The reads share one stream and
 * its position, so they must not run in parallel on one archive.
 */
#include "Core/PArchivePAQ.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Core/PByteOrder.h"
#include "Core/PDump.h"
#include "Core/PException.h"
#include "Core/PUtils.h"
#include "crt/PFileName.h"

namespace
{
constexpr uint32_t COUNT_AT = 8;
constexpr uint32_t DIRECTORY_AT = 12;

void LowerAscii(char* text)
{
    // Only the bytes A to Z change, whatever the locale; the bytes of accented or other non-ASCII
    // characters stay as they are and must match exactly.
    for (; *text != '\0'; ++text)
    {
        if (*text >= 'A' && *text <= 'Z')
        {
            *text = static_cast<char>(*text - 'A' + 'a');
        }
    }
}

// name lower-cased into out; false when it cannot be a member name (too long).
bool LowerName(const char* name, char (&out)[PaqEntry::NAME_SIZE])
{
    const size_t length = std::strlen(name);
    // A name of 255 bytes still fits with its terminator. A longer one is refused, not cut, since
    // a cut name could match a different member.
    if (length >= PaqEntry::NAME_SIZE)
    {
        return false;
    }
    std::memcpy(out, name, length + 1);
    LowerAscii(out);
    return true;
}

// True when two members of the directory share a byte. Each member is then held once at most,
// so preloading them all takes no more memory than the file's size, however many entries the
// directory holds.
bool MembersOverlap(const std::vector<uint8_t>& records, uint64_t count)
{
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t* record = records.data() + i * PArchivePAQ::ENTRY_SIZE;
        // Held in 64 bits so that offset + size below cannot wrap round.
        const uint64_t size = PReadLE32(record + PaqEntry::NAME_SIZE);
        const uint64_t offset = PReadLE32(record + PaqEntry::NAME_SIZE + 4);
        // An empty member occupies no byte. If it were kept, one at offset 50 would count as
        // overlapping a member that spans 40 to 60.
        if (size > 0)
        {
            ranges.emplace_back(offset, offset + size);
        }
    }
    // Once the ranges are sorted by start, comparing neighbours is enough: if a range reaches into
    // a later one, it also reaches into the one right after it. The ends are exclusive, so 100 to
    // 150 followed by 150 to 160 is accepted, and 100 to 150 followed by 140 to 160 is not.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
    {
        if (ranges[i].first < ranges[i - 1].second)
        {
            return true;
        }
    }
    return false;
}
} // namespace

PaqEntry::PaqEntry(const char* entryName, uint32_t entrySize, uint32_t entryOffset)
    : name{}, size(entrySize), offset(entryOffset), data(nullptr)
{
    if (entryName != nullptr)
    {
        std::strncpy(name, entryName, NAME_SIZE - 1);
    }
}

PaqEntry::~PaqEntry()
{
    delete[] data;
}

PArchivePAQ::PArchivePAQ(const char* path)
    : m_header{'P', 'Q', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
{
    m_name = path;
    const std::string resolved = crt::ResolveFileName(path);
    // Tested before opening, because opening a named pipe can block until another process writes
    // to it.
    if (!crt::IsSpecialFile(resolved))
    {
        m_file.open(resolved, std::ios::in | std::ios::binary);
    }
    if (!m_file.is_open())
    {
        return;
    }
    ReadDirectory(path);
    m_opened = 1;
}

PArchivePAQ::~PArchivePAQ()
{
    m_file.close();
    m_opened = 0;
    // Frees the preloaded blocks with their entries, so pointers obtained from GetBuffer end here.
    m_directory.DeleteAll();
}

void PArchivePAQ::ReadDirectory(const char* path)
{
    PString invalid;
    invalid.Format("Invalid PAQ archive file: \"%s\"", path);

    m_file.seekg(0, std::ios::end);
    const std::streamoff fileSize = m_file.tellg();
    m_file.seekg(0, std::ios::beg);
    if (fileSize < 0)
    {
        PTHROW(invalid);
    }
    // A short file keeps the preset header where nothing was read, so a file of at most 8 bytes
    // that agrees with the signature is an empty pack.
    uint8_t header[HEADER_SIZE];
    m_file.read(reinterpret_cast<char*>(header), HEADER_SIZE);
    std::memcpy(m_header, header, static_cast<size_t>(m_file.gcount()));
    // A short read sets the stream's end and fail bits, and with the fail bit set the later seek
    // and read would fail too.
    m_file.clear();
    if (m_header[0] != 'P' || m_header[1] != 'Q')
    {
        PTHROW(invalid);
    }
    const uint64_t count = PReadLE32(m_header + COUNT_AT);
    // An empty pack is accepted without a look at its directory offset.
    if (count == 0)
    {
        return;
    }
    // Everything the directory claims is checked against the file before anything is allocated
    // or handed out.
    const uint64_t directoryAt = PReadLE32(m_header + DIRECTORY_AT);
    const uint64_t end = static_cast<uint64_t>(fileSize);
    // Dividing the space that is left avoids a product of untested numbers, and testing the offset
    // first keeps the unsigned subtraction from wrapping. In a file of 1000 bytes with the
    // directory at 200, 800 / 264 gives 3, so a count of 4 is refused.
    if (directoryAt > end || count > (end - directoryAt) / ENTRY_SIZE)
    {
        PTHROW(invalid);
    }
    std::vector<uint8_t> records(count * ENTRY_SIZE);
    m_file.seekg(static_cast<std::streamoff>(directoryAt), std::ios::beg);
    m_file.read(reinterpret_cast<char*>(records.data()),
                static_cast<std::streamsize>(records.size()));
    if (!m_file)
    {
        PTHROW(invalid);
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t* record = records.data() + i * ENTRY_SIZE;
        const uint32_t size = PReadLE32(record + PaqEntry::NAME_SIZE);
        const uint32_t offset = PReadLE32(record + PaqEntry::NAME_SIZE + 4);
        // The name is later used as a C string, so a record without a zero byte would be read past
        // its name field.
        const bool terminated = std::memchr(record, 0, PaqEntry::NAME_SIZE) != nullptr;
        // The offset is tested first so that end - offset cannot wrap. A member may end exactly at
        // the end of the file.
        if (!terminated || offset > end || size > end - offset)
        {
            PTHROW(invalid);
        }
    }
    if (MembersOverlap(records, count))
    {
        PTHROW(invalid);
    }
    // Entries are created only after the last check: PTHROW leaves the constructor, and the
    // destructor that deletes them does not run for an object whose constructor threw.
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t* record = records.data() + i * ENTRY_SIZE;
        auto* entry = new PaqEntry(reinterpret_cast<const char*>(record),
                                   PReadLE32(record + PaqEntry::NAME_SIZE),
                                   PReadLE32(record + PaqEntry::NAME_SIZE + 4));
        // Must come before the name goes into the map, since Lookup searches with a lower-cased
        // name.
        LowerAscii(entry->name);
        // emplace keeps an existing key, so the first of several members with the same name wins.
        // The size before Add is the position this entry is about to take.
        m_firstByName.emplace(entry->name, m_directory.GetSize());
        m_directory.Add(entry);
    }
}

PaqEntry* PArchivePAQ::Lookup(const char* name)
{
    char lowered[PaqEntry::NAME_SIZE];
    if (!LowerName(name, lowered))
    {
        return nullptr;
    }
    const auto found = m_firstByName.find(lowered);
    return found != m_firstByName.end() ? m_directory[found->second] : nullptr;
}

bool PArchivePAQ::ReadMember(const PaqEntry& entry, uint8_t* block)
{
    // Each read starts from a clean stream: one failed read must not spoil the reads after it.
    m_file.clear();
    m_file.seekg(entry.offset, std::ios::beg);
    if (!m_file)
    {
        m_file.clear();
        return false;
    }
    m_file.read(reinterpret_cast<char*>(block), entry.size);
    // A short read counts as a failure, for example when the file has been cut since it was
    // opened. A member of size 0 passes.
    const bool whole = static_cast<uint64_t>(m_file.gcount()) == entry.size;
    m_file.clear();
    return whole;
}

bool PArchivePAQ::Preload(PaqEntry& entry)
{
    // The block joins the entry only after a full read; on failure it is freed and data stays
    // null. Callers must pass an entry without data, otherwise its old block would leak and its
    // bytes be counted twice.
    std::unique_ptr<uint8_t[]> block(new uint8_t[entry.size]);
    if (!ReadMember(entry, block.get()))
    {
        return false;
    }
    entry.data = block.release();
    m_preloadedBytes += entry.size;
    return true;
}

int PArchivePAQ::Find(const char* name)
{
    if (m_opened == 0)
    {
        return 0;
    }
    return Lookup(name) != nullptr ? 1 : 0;
}

int PArchivePAQ::Load(const char* name, uint8_t** buffer, uint32_t* size)
{
    if (m_opened == 0)
    {
        return 0;
    }
    const PaqEntry* entry = Lookup(name);
    if (entry == nullptr)
    {
        *buffer = nullptr;
        PDumpMsg("Error: File \"%s\" not found in archive \"%s\"\n", name,
                 static_cast<const char*>(m_name));
        return 0;
    }
    // Even a preloaded member is copied, so the caller can delete its block without touching the
    // archive's.
    std::unique_ptr<uint8_t[]> block(new uint8_t[entry->size]);
    if (entry->data != nullptr)
    {
        std::memcpy(block.get(), entry->data, entry->size);
    }
    else if (!ReadMember(*entry, block.get()))
    {
        *buffer = nullptr;
        PDumpMsg("Error: Couldn't read file \"%s\" in archive \"%s\"\n", name,
                 static_cast<const char*>(m_name));
        return 0;
    }
    *buffer = block.release();
    if (size != nullptr)
    {
        *size = entry->size;
    }
    return 1;
}

void PArchivePAQ::PreloadAll(PProgressIndicator* indicator)
{
    if (m_opened == 0)
    {
        return;
    }
    const float total = static_cast<float>(m_directory.GetSize());
    uint32_t loaded = 0;
    for (uint32_t i = 0; i < m_directory.GetSize(); ++i)
    {
        PaqEntry& entry = *m_directory[i];
        // A member that cannot be read stays on disk only; it is neither counted nor reported.
        if (entry.data != nullptr || !Preload(entry))
        {
            continue;
        }
        // The total includes members that were skipped: if one of four is already in memory, the
        // last report is 3 / 4, so progress need not reach 1.
        ++loaded;
        if (indicator != nullptr)
        {
            indicator->caption = entry.name;
            indicator->OnProgress(static_cast<float>(loaded) / total);
        }
    }
}

void PArchivePAQ::PreloadFile(const char* name)
{
    if (m_opened == 0)
    {
        return;
    }
    char lowered[PaqEntry::NAME_SIZE];
    if (!LowerName(name, lowered))
    {
        return;
    }
    const auto found = m_firstByName.find(lowered);
    if (found == m_firstByName.end())
    {
        return;
    }
    // No entry before this position has the name. The walk goes past copies already in memory and
    // makes a single attempt, on the first one without data.
    for (uint32_t i = found->second; i < m_directory.GetSize(); ++i)
    {
        PaqEntry& entry = *m_directory[i];
        if (entry.data == nullptr && std::strcmp(entry.name, lowered) == 0)
        {
            Preload(entry);
            return;
        }
    }
}

void PArchivePAQ::GetBuffer(const char* name, uint8_t** buffer, uint32_t* size)
{
    PaqEntry* entry = Lookup(name);
    // An unknown name leaves buffer and size untouched, unlike in Load, so the caller has to set
    // them beforehand.
    if (entry == nullptr)
    {
        return;
    }
    if (entry->data == nullptr)
    {
        // Lookup returned the first entry of this name and it has no data, so the walk in
        // PreloadFile stops at this same entry.
        PreloadFile(name);
    }
    // Still null when the member could not be read: the caller sees a failed load.
    *buffer = entry->data;
    if (entry->data != nullptr && size != nullptr)
    {
        *size = entry->size;
    }
}
