/*
 * Turns a PNG into packed rows of bits and answers whether a given pixel is set. A disk file and a
 * memory block each set up a PngReader and hand it to Decode, so the two paths differ only in how
 * libpng gets its bytes. DecodeRows fills an image that Decode owns, and the decoded values reach
 * the members only once it succeeds. Load adds what the two direct loaders leave out, the visible
 * rectangle and then the depth check, and clears the mask if any step throws.
 */
#include "Core/PHitMask.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Core/PCore.h"
#include "Core/PException.h"
#include "Core/PVFS.h"
#include "crt/PFileName.h"

namespace
{
constexpr size_t SIGNATURE_BYTES = 8;

struct MemorySource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Serves only bytes inside the image: a truncated image ends the read as a libpng error.
void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    MemorySource* const source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // The position never passes the size, so this subtraction cannot wrap, whereas position +
    // length could. With size 100 and position 90, a request for 20 bytes exceeds the 10 left and
    // becomes an error.
    if (length > source->size - source->position)
    {
        png_error(png, "read past the end of the image");
    }
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// libpng reports through these instead of writing to the standard error stream; an error ends the
// read at the setjmp of DecodeRows.
void OnPngError(png_structp png, png_const_charp /*message*/)
{
    // libpng requires that its error handler does not return, so control has to leave by this
    // jump.
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

} // namespace

// The read and information structures of one decoding, destroyed together.
class PngReader
{
public:
    PngReader()
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (m_png == nullptr)
        {
            PTHROW("load_png: Error png_ptr value");
        }
        m_info = png_create_info_struct(m_png);
        if (m_info == nullptr)
        {
            // A constructor that throws never runs its own destructor, so the read structure has
            // to be released by hand here.
            png_destroy_read_struct(&m_png, nullptr, nullptr);
            PTHROW("load_png: Error info_ptr value");
        }
        // A header that claims a larger side then fails inside png_read_info, before any pixel
        // memory is allocated.
        png_set_user_limits(m_png, PMask::MAX_SIDE, PMask::MAX_SIDE);
    }
    ~PngReader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

namespace
{
struct DecodedImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowBytes = 0;
    uint8_t bitDepth = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
};

// Reads the whole image without transformation. False on any libpng error. No object with a
// destructor may live in this frame: a libpng error leaves it through longjmp.
bool DecodeRows(png_structp png, png_infop info, DecodedImage& image)
{
    // setjmp returns a second time, with a non-zero value, when libpng reports an error. The
    // vectors filled so far belong to the caller's image, so they are freed normally after the
    // false return.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        return false;
    }
    png_read_info(png, info);
    // Has to precede png_read_update_info; it lets png_read_image merge the passes of an
    // interlaced image into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bitDepth = png_get_bit_depth(png, info);
    const uint64_t rowBytes = png_get_rowbytes(png, info);
    // The product is taken in 64 bits. A 4096 x 4096 image needs 512 * 4096 bytes (2 MiB) at 1 bit
    // per pixel and passes, but 32768 * 4096 bytes (128 MiB) as 16-bit RGBA and is refused.
    if (rowBytes == 0 || rowBytes * image.height > PMask::MAX_IMAGE_BYTES)
    {
        png_error(png, "image too large for a mask");
    }
    image.rowBytes = static_cast<uint32_t>(rowBytes);
    image.pixels.resize(rowBytes * image.height);
    image.rows.resize(image.height);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        // These pointers stay valid only while pixels is not resized again, so its full size is
        // set first.
        image.rows[y] = image.pixels.data() + static_cast<size_t>(y) * rowBytes;
    }
    png_read_image(png, image.rows.data());
    // Reads on to the end of the PNG, so an image cut off after its last row still fails.
    png_read_end(png, nullptr);
    return true;
}

PString Formatted(const char* format, const char* fileName)
{
    PString message;
    message.Format(format, fileName);
    return message;
}
} // namespace

PMask::PMask(const char* fileName)
{
    if (fileName != nullptr)
    {
        Load(fileName);
    }
}

void PMask::Clear()
{
    m_width = 0;
    m_height = 0;
    m_bitDepth = 0;
    m_rowBytes = 0;
    m_pixels.clear();
    m_visibleRect = PRect::EMPTY;
}

void PMask::Load(const char* fileName)
{
    Clear();
    try
    {
        PVFSMgr* const vfs = PCore::GetInstance().GetVFSMgr();
        if (vfs != nullptr && vfs->Find(fileName) != nullptr)
        {
            uint8_t* buffer = nullptr;
            uint32_t size = 0;
            vfs->Load(fileName, &buffer, &size);
            // Frees the file's bytes on every way out, including a throw; the decoded rows are a
            // separate allocation.
            const std::unique_ptr<uint8_t[]> block(buffer);
            if (block == nullptr)
            {
                PTHROW(Formatted("VFS error: Couldn't load PNG \"%s\"", fileName));
            }
            LoadFromBuffer(block.get(), size);
        }
        else
        {
            LoadFromFile(fileName);
        }
        m_visibleRect = ComputeVisibleRect();
        CheckBitDepth(fileName);
    }
    catch (...)
    {
        // Needed because the depth check runs when the pixels are already stored: a refused image
        // would otherwise stay in the mask.
        Clear();
        throw;
    }
}

void PMask::LoadFromFile(const char* fileName)
{
    Clear();
    const std::unique_ptr<FILE, int (*)(FILE*)> file(crt::OpenFile(fileName, "rb"), std::fclose);
    if (file == nullptr)
    {
        PTHROW(Formatted("load_png: Couldn't find PNG file \"%s\"", fileName));
    }
    png_byte signature[SIGNATURE_BYTES] = {};
    if (std::fread(signature, 1, SIGNATURE_BYTES, file.get()) != SIGNATURE_BYTES ||
        png_sig_cmp(signature, 0, SIGNATURE_BYTES) != 0)
    {
        PTHROW("load_png: Not a PNG file");
    }
    // Declared after the file, so it is destroyed first, while the file is still open.
    const PngReader reader;
    png_init_io(reader.Png(), file.get());
    // The eight signature bytes are already consumed; without this call libpng would look for them
    // at the current file position and reject the image.
    png_set_sig_bytes(reader.Png(), SIGNATURE_BYTES);
    Decode(reader);
}

void PMask::LoadFromBuffer(const uint8_t* data, uint32_t size)
{
    Clear();
    const PngReader reader;
    // Null data counts as size 0, so the first read fails and Decode throws. The source must
    // outlive Decode, since libpng keeps only a pointer to it.
    MemorySource source{data, data != nullptr ? size : 0u, 0};
    png_set_read_fn(reader.Png(), &source, ReadFromMemory);
    Decode(reader);
}

void PMask::Decode(const PngReader& reader)
{
    DecodedImage image;
    if (!DecodeRows(reader.Png(), reader.Info(), image))
    {
        PTHROW("load_png: Error reading file");
    }
    m_width = image.width;
    m_height = image.height;
    m_bitDepth = image.bitDepth;
    m_rowBytes = image.rowBytes;
    m_pixels = std::move(image.pixels);
}

uint32_t PMask::Check(uint32_t x, uint32_t y) const
{
    if (x >= m_width || y >= m_height || m_pixels.empty())
    {
        return 0;
    }
    // For x = 10 the byte is the second of the row and the mask is 1 << 5, so a set pixel returns
    // 32, not 1: compare the result with 0. In a palette image the bit is the palette index, not a
    // colour.
    const size_t byte = static_cast<size_t>(y) * m_rowBytes + x / 8;
    return m_pixels[byte] & (1u << (7 - x % 8));
}

PRect PMask::GetRect() const
{
    // Converting before subtracting keeps an empty mask from wrapping: it gives (0, 0, -1, -1).
    return PRect(0.0f, 0.0f, static_cast<float>(m_width) - 1.0f,
                 static_cast<float>(m_height) - 1.0f);
}

int PMask::CheckVLine(uint32_t x) const
{
    for (uint32_t y = 0; y < m_height; ++y)
    {
        if (Check(x, y) != 0)
        {
            return 1;
        }
    }
    return 0;
}

int PMask::CheckHLine(uint32_t y) const
{
    for (uint32_t x = 0; x < m_width; ++x)
    {
        if (Check(x, y) != 0)
        {
            return 1;
        }
    }
    return 0;
}

PRect PMask::ComputeVisibleRect() const
{
    if (m_width == 0 || m_height == 0)
    {
        return PRect::EMPTY;
    }
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = m_width - 1;
    uint32_t bottom = m_height - 1;
    // Each side moves inwards until its line holds a set pixel or it meets the opposite side. With
    // set pixels in columns 2 to 5 of 8, left stops at 2 and right at 5. A mask without set pixels
    // ends as the single bottom right pixel.
    while (CheckVLine(left) == 0 && left < right)
    {
        ++left;
    }
    while (CheckVLine(right) == 0 && right > left)
    {
        --right;
    }
    while (CheckHLine(top) == 0 && top < bottom)
    {
        ++top;
    }
    while (CheckHLine(bottom) == 0 && bottom > top)
    {
        --bottom;
    }
    return PRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                 static_cast<float>(bottom));
}

void PMask::CheckBitDepth(const char* fileName) const
{
    if (m_bitDepth != 1)
    {
        PTHROW(Formatted("Mask \"%s\" should have 1 bit per pixel data format", fileName));
    }
}
