/*
 * Stands in for real texture loading: it finds an image's size from its header bytes and makes
 * textures that log each call and hold plain memory. Both loaders log the call first, then pass
 * the bytes through ReadImageSize, which tries one header reader per format, and throw when none
 * accepts them. A texture gets its texel memory on the first successful Lock, and that memory
 * outlives Unlock but not Release. The textures and the manager write to one shared log, which
 * must outlive them because they hold it by reference.
 */
#include "support/RecordingTexture.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Core/PByteOrder.h"
#include "Core/PException.h"
#include "crt/PFileName.h"
#include "support/RecordingRenderSystem.h"

namespace
{
// Enough for the header of every test image; longer files are read only this far.
constexpr size_t MAX_FILE_READ = 1u << 20;

// PNG and JPEG store numbers high byte first, so the bytes 0x01 0x40 give 320. The caller must
// have checked that the bytes exist.
uint32_t Big16(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

uint32_t Big32(const uint8_t* p)
{
    return (Big16(p) << 16) | Big16(p + 2);
}

// The cast to int32_t restores the sign before widening, so 0xFFFFFFF0 gives -16 and not a huge
// positive number.
int64_t Little32Signed(const uint8_t* p)
{
    const uint32_t value = PReadLE32(p);
    return static_cast<int32_t>(value);
}

bool ReadPng(const uint8_t* data, uint32_t size, int64_t& width, int64_t& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4). The size test comes first so that the compares stay inside the data.
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4))
    {
        return false;
    }
    width = Big32(data + 16);
    height = Big32(data + 20);
    return true;
}

// Walks the marker segments up to the first frame header.
bool ReadJpeg(const uint8_t* data, uint32_t size, int64_t& width, int64_t& height)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
    {
        return false;
    }
    uint32_t at = 2;
    while (at < size)
    {
        if (data[at] != 0xFF)
        {
            return false;
        }
        // A marker may be preceded by any number of 0xFF fill bytes; the marker code is the first
        // byte that differs.
        while (at < size && data[at] == 0xFF)
        {
            ++at;
        }
        if (at >= size)
        {
            return false;
        }
        const uint8_t marker = data[at++];
        // These markers carry no length field, so reading one would take the following bytes for a
        // length and lose the place.
        const bool standalone =
            marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone)
        {
            continue;
        }
        // At the end of the image or the start of scan data no frame header has been met, so the
        // size is unknown. The subtraction cannot wrap, since at never exceeds size here.
        if (marker == 0xD9 || marker == 0xDA || size - at < 2)
        {
            return false;
        }
        const uint32_t length = Big16(data + at);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
        {
            return false;
        }
        // 0xC4, 0xC8 and 0xCC lie in the frame range but are not frame headers: their segments
        // hold no picture size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // Length, precision, height, width.
            if (size - at < 7)
            {
                return false;
            }
            height = Big16(data + at + 3);
            width = Big16(data + at + 5);
            return true;
        }
        // A length of 16 read at offset 4 puts the next marker at 20. A segment running past the
        // end stops the loop, and the image is refused.
        at += length;
    }
    return false;
}

bool ReadBmp(const uint8_t* data, uint32_t size, int64_t& width, int64_t& height)
{
    if (size < 22 || data[0] != 'B' || data[1] != 'M')
    {
        return false;
    }
    const int64_t headerSize = Little32Signed(data + 14);
    // The 12-byte header stores its sizes as 16-bit values, so it needs 22 bytes of file where the
    // longer headers need 26.
    if (headerSize == 12)
    {
        width = PReadLE16(data + 18);
        height = PReadLE16(data + 20);
        return true;
    }
    if (size < 26)
    {
        return false;
    }
    width = Little32Signed(data + 18);
    // A negative height is a picture stored top row first.
    const int64_t rows = Little32Signed(data + 22);
    // The negation is done in 64 bits, so even the lowest 32-bit value has a positive counterpart,
    // which the size limit then rejects.
    height = rows < 0 ? -rows : rows;
    return true;
}

// The format has no signature: the header's fields must hold values it allows.
bool ReadTga(const uint8_t* data, uint32_t size, int64_t& width, int64_t& height)
{
    if (size < 18 || data[1] > 1)
    {
        return false;
    }
    const uint8_t type = data[2];
    const bool knownType = (type >= 1 && type <= 3) || (type >= 9 && type <= 11);
    const uint8_t depth = data[16];
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (!knownType || !knownDepth)
    {
        return false;
    }
    width = PReadLE16(data + 12);
    height = PReadLE16(data + 14);
    return true;
}

[[noreturn]] void ThrowLoadError(const char* name)
{
    PString message;
    message.Format("Error loading texture \"%s\"", name);
    PTHROW(message);
}

std::string Quoted(const PTexture* texture)
{
    return texture == nullptr ? "0" : rec::Text(texture->GetName());
}
} // namespace

bool ReadImageSize(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height)
{
    if (data == nullptr)
    {
        return false;
    }
    int64_t w = 0;
    int64_t h = 0;
    // TGA must come last: with no signature to test, it could accept another format's bytes. The
    // outputs are written only on success.
    const bool known = ReadPng(data, size, w, h) || ReadJpeg(data, size, w, h) ||
                       ReadBmp(data, size, w, h) || ReadTga(data, size, w, h);
    if (!known || w <= 0 || h <= 0 || w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE)
    {
        return false;
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

RecordingTexture::RecordingTexture(RecordingLog& log, uint32_t width, uint32_t height,
                                   PRS_FORMAT format, int dynamic, uint32_t flags)
    : m_log(log), m_loadFlags(flags)
{
    m_width = width;
    m_height = height;
    m_format = format;
    m_dynamic = dynamic;
}

uint32_t RecordingTexture::BytesPerTexel() const
{
    // Every other format counts as 4 bytes, including the PRS_FMT_UNKNOWN that loaded textures
    // carry.
    return (m_format == PRS_FMT_R5G6B5 || m_format == PRS_FMT_X1R5G5B5) ? 2 : 4;
}

void RecordingTexture::Release()
{
    m_log.Add("Texture.Release(" + Quoted(this) + ")");
    m_released = true;
    m_texels.clear();
    m_pitch = 0;
    m_data = nullptr;
}

int RecordingTexture::Lock(const RECT* area)
{
    m_log.Add("Texture.Lock(" + Quoted(this) + (area == nullptr ? "" : ", " + rec::Rect(*area)) +
              ")");
    if (m_released)
    {
        return 0;
    }
    RECT locked{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    // A dynamic texture ignores the area and is locked whole. For others an empty, inverted or
    // overhanging area fails.
    if (m_dynamic == 0 && area != nullptr)
    {
        const bool inside = area->left >= 0 && area->top >= 0 && area->left < area->right &&
                            area->top < area->bottom && area->right <= locked.right &&
                            area->bottom <= locked.bottom;
        if (!inside)
        {
            return 0;
        }
        locked = *area;
    }
    const uint32_t rowBytes = m_width * BytesPerTexel();
    // New texels are zero. Later locks find what earlier ones wrote.
    if (m_texels.empty())
    {
        m_texels.resize(static_cast<size_t>(rowBytes) * m_height);
    }
    m_pitch = rowBytes;
    // The pitch stays that of a full row. With 4-byte texels and a width of 64, an area starting
    // at left 8, top 2 begins at 2 x 256 + 8 x 4 = 544.
    m_data = m_texels.data() + static_cast<size_t>(locked.top) * rowBytes +
             static_cast<size_t>(locked.left) * BytesPerTexel();
    return 1;
}

void RecordingTexture::Unlock()
{
    m_log.Add("Texture.Unlock(" + Quoted(this) + ")");
    m_pitch = 0;
    m_data = nullptr;
}

void RecordingTextureMgr::SetTexture(PTexture* texture)
{
    m_log.Add("SetTexture(" + Quoted(texture) + ")");
    m_bound = texture;
}

PTexture* RecordingTextureMgr::CreateTexture(uint32_t width, uint32_t height, PRS_FORMAT format,
                                             uint32_t flags)
{
    m_log.Add("CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
              std::to_string(format) + ", " + std::to_string(flags) + ")");
    if (width == 0 || height == 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
    {
        return nullptr;
    }
    // Any non-zero flags make the texture dynamic, so its Lock disregards the area.
    auto* const texture =
        new RecordingTexture(m_log, width, height, format, flags != 0 ? 1 : 0, flags);
    AddItem(texture, MANUAL_NAME);
    return texture;
}

PTexture* RecordingTextureMgr::LoadFromMemory(const char* name, const void* data, uint32_t size,
                                              uint32_t flags)
{
    m_log.Add("LoadFromMemory(" + rec::Text(name) + ", " + std::to_string(size) + ", " +
              std::to_string(flags) + ")");
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadImageSize(static_cast<const uint8_t*>(data), size, width, height))
    {
        ThrowLoadError(name);
    }
    // Tested after the header, so a bad image throws even when null results are asked for.
    if (loadersReturnNull)
    {
        return nullptr;
    }
    return new RecordingTexture(m_log, width, height, PRS_FMT_UNKNOWN, 0, flags);
}

PTexture* RecordingTextureMgr::LoadFromFile(const char* name, uint32_t flags)
{
    m_log.Add("LoadFromFile(" + rec::Text(name) + ", " + std::to_string(flags) + ")");
    // The smart pointer closes the file on every way out, including the throw below.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(crt::OpenFile(name, "rb"), &std::fclose);
    if (file == nullptr)
    {
        ThrowLoadError(name);
    }
    std::vector<uint8_t> bytes(MAX_FILE_READ);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadImageSize(bytes.data(), static_cast<uint32_t>(read), width, height))
    {
        ThrowLoadError(name);
    }
    if (loadersReturnNull)
    {
        return nullptr;
    }
    return new RecordingTexture(m_log, width, height, PRS_FMT_UNKNOWN, 0, flags);
}
