// Texture creation and loading of the helper library: sizes adjusted to the device, images
// converted into the texture's format, scaled when the texture's size differs, and mip levels
// made by halving.
#include "d3d8/D3DX8.h"

#include <algorithm>
#include <cstdio>

#include "crt/PFileName.h"
#include "d3d8/D3D8Internal.h"
#include "d3d8/D3DX8Image.h"

namespace
{

// Files beyond this are refused before they are read: no image the layer accepts comes close.
constexpr long kMaxImageFileBytes = 256L << 20;

// Rounds up and keeps exact powers: 300 gives 512, 256 stays 256, and 0 or 1 gives 1.
UINT NextPowerOfTwo(UINT value)
{
    UINT power = 1;
    // The second test ends the loop at the top bit. Without it a larger value would shift power
    // out to 0 and the loop would never finish.
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// Zero and D3DX_DEFAULT both leave the choice to the library, for sizes as well as for level
// counts.
bool IsDefault(UINT value)
{
    return value == 0 || value == D3DX_DEFAULT;
}

// What the device can hold of a requested size.
void FitToDevice(const D3DCAPS8& caps, UINT& width, UINT& height)
{
    // The order matters: sides are rounded up, then squared, then limited. With both capability
    // bits set, 640x480 becomes 1024x512 and then 1024x1024.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2)
    {
        width = NextPowerOfTwo(width);
        height = NextPowerOfTwo(height);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        width = height = std::max(width, height);
    // Each side is limited on its own, so the proportions can change; the loader then stretches
    // the image to the size that results.
    width = std::min<UINT>(width, caps.MaxTextureWidth);
    height = std::min<UINT>(height, caps.MaxTextureHeight);
}

// Gives the format to ask the device for: 24-bit texels are widened to 32 bits without alpha, and
// formats not listed go through for the device to accept or refuse.
D3DFORMAT TextureFormatFor(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_UNKNOWN:
        return D3DFMT_A8R8G8B8;
    case D3DFMT_R8G8B8:
        return D3DFMT_X8R8G8B8;
    default:
        return format;
    }
}

// Accepts the default or exactly one kind in the low byte, with dithering as the only flag beside
// it. Any other bit makes the loader refuse the call before it decodes.
bool IsFilter(DWORD filter)
{
    if (filter == D3DX_DEFAULT)
        return true;
    const DWORD kind = filter & 0xFF;
    return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX &&
           (filter & ~(0xFFu | D3DX_FILTER_DITHER)) == 0;
}

// Drops the flag bits, so that Resample and Halve can compare the result with the plain kinds.
DWORD FilterKind(DWORD filter, DWORD fallback)
{
    return filter == D3DX_DEFAULT ? fallback : (filter & 0xFF);
}

// Scales 8-bit channel value v to bits bits, rounding to the nearest step.
uint32_t Narrow(uint32_t v, uint32_t bits)
{
    const uint32_t top = (1u << bits) - 1;
    // Adding 127, about half the divisor, rounds to nearest. For 5 bits, 128 gives (3968 + 127) /
    // 255 = 16, and 255 gives 31, so full intensity stays full.
    return (v * top + 127) / 255;
}

// Packs A8R8G8B8 texels into a level's memory. The source rows lie tightly one after another,
// while the target rows are pitch bytes apart, which can be more than their texels fill.
void WriteTexels(const std::vector<uint32_t>& texels, UINT width, UINT height, D3DFORMAT format,
                 BYTE* bits, UINT pitch)
{
    for (UINT y = 0; y < height; ++y)
    {
        BYTE* row = bits + size_t(y) * pitch;
        for (UINT x = 0; x < width; ++x)
        {
            const uint32_t c = texels[size_t(y) * width + x];
            const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            uint32_t packed = 0;
            switch (format)
            {
            case D3DFMT_A8R8G8B8:
                packed = c;
                break;
            case D3DFMT_X8R8G8B8:
                // The unused byte is set to 255, so the texel also reads as opaque where the byte
                // is taken for alpha.
                packed = c | 0xFF000000u;
                break;
            case D3DFMT_R5G6B5:
                packed = Narrow(r, 5) << 11 | Narrow(g, 6) << 5 | Narrow(b, 5);
                break;
            case D3DFMT_X1R5G5B5:
                packed = 0x8000u | Narrow(r, 5) << 10 | Narrow(g, 5) << 5 | Narrow(b, 5);
                break;
            case D3DFMT_A1R5G5B5:
                // One bit of alpha is a threshold: 127 becomes transparent and 128 opaque.
                packed = (a >= 128 ? 0x8000u : 0) | Narrow(r, 5) << 10 | Narrow(g, 5) << 5 |
                         Narrow(b, 5);
                break;
            case D3DFMT_A4R4G4B4:
                packed = Narrow(a, 4) << 12 | Narrow(r, 4) << 8 | Narrow(g, 4) << 4 | Narrow(b, 4);
                break;
            default:
                break;
            }
            const UINT size = d3d8::BytesPerTexel(format);
            // Bytes go out lowest first, whatever the byte order or alignment rules of the host:
            // 0xFF112233 is stored as 33, 22, 11, FF.
            for (UINT i = 0; i < size; ++i)
                row[x * size + i] = BYTE(packed >> (8 * i));
        }
    }
}

uint32_t Channel(uint32_t c, int shift)
{
    return (c >> shift) & 0xFF;
}

// Blends all four channels, alpha included, from a at t = 0 to b at t = 1. A t outside that range
// could push a channel past 255 and into its neighbour.
uint32_t Lerp(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The channels become floats before the subtraction, because an unsigned difference would
        // wrap when b is the darker one.
        const float v =
            float(Channel(a, shift)) + (float(Channel(b, shift)) - float(Channel(a, shift))) * t;
        // Adding a half makes the truncation round: 10 to 20 at t = 0.25 is 12.5 and gives 13.
        out |= uint32_t(v + 0.5f) << shift;
    }
    return out;
}

// The image at another size: kind none puts it at the top left unscaled (the rest transparent
// black), point takes the nearest texel, the others interpolate between the four nearest.
std::vector<uint32_t> Resample(const d3d8::Image& image, UINT width, UINT height, DWORD kind)
{
    // An equal size needs no filter, so the texels are returned exactly as decoded, whatever the
    // kind.
    if (width == image.width && height == image.height)
        return image.texels;
    // The zero fill is what kind none leaves outside the image; the other kinds overwrite every
    // texel.
    std::vector<uint32_t> out(size_t(width) * height, 0);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
        {
            uint32_t& texel = out[size_t(y) * width + x];
            if (kind == D3DX_FILTER_NONE)
            {
                if (x < image.width && y < image.height)
                    texel = image.texels[size_t(y) * image.width + x];
                continue;
            }
            // Texel centres are mapped onto texel centres, hence the two halves. Going from 4 to 8
            // texels, x = 0 lands at -0.25 and x = 7 at 3.25, a little outside the image at both
            // ends.
            const float sx = (float(x) + 0.5f) * float(image.width) / float(width) - 0.5f;
            const float sy = (float(y) + 0.5f) * float(image.height) / float(height) - 0.5f;
            if (kind == D3DX_FILTER_POINT)
            {
                // Adding the half back and truncating picks the texel that contains the point:
                // from 4 texels to 2, x = 0 takes texel 1 and x = 1 takes texel 3. The bounds keep
                // float rounding from leaving the image.
                const UINT px = std::min(UINT(std::max(sx + 0.5f, 0.0f)), image.width - 1);
                const UINT py = std::min(UINT(std::max(sy + 0.5f, 0.0f)), image.height - 1);
                texel = image.texels[size_t(py) * image.width + px];
                continue;
            }
            // Clamping repeats the border texels outwards, and it must come before the conversion
            // to UINT, which is undefined for values of -1 or less and would lose the sign of the
            // fraction.
            const float cx = std::clamp(sx, 0.0f, float(image.width - 1));
            const float cy = std::clamp(sy, 0.0f, float(image.height - 1));
            const UINT x0 = UINT(cx), y0 = UINT(cy);
            // In the last column or row the second neighbour is the first one again, so nothing is
            // read past the edge.
            const UINT x1 = std::min(x0 + 1, image.width - 1),
                       y1 = std::min(y0 + 1, image.height - 1);
            const auto at = [&](UINT px, UINT py)
            { return image.texels[size_t(py) * image.width + px]; };
            // Two blends along x, one for each row, are then blended along y.
            const uint32_t top = Lerp(at(x0, y0), at(x1, y0), cx - float(x0));
            const uint32_t bottom = Lerp(at(x0, y1), at(x1, y1), cx - float(x0));
            texel = Lerp(top, bottom, cy - float(y0));
        }
    return out;
}

// The next mip level: each texel the average of the (up to) four it covers, or with kind point
// the top-left one.
std::vector<uint32_t> Halve(const std::vector<uint32_t>& texels, UINT width, UINT height,
                            DWORD kind, UINT& halfWidth, UINT& halfHeight)
{
    // Odd sides round down and a side of 1 stays 1: 5x1 becomes 2x1, and the fifth column
    // contributes nothing.
    halfWidth = std::max(1u, width / 2);
    halfHeight = std::max(1u, height / 2);
    std::vector<uint32_t> out(size_t(halfWidth) * halfHeight, 0);
    for (UINT y = 0; y < halfHeight; ++y)
        for (UINT x = 0; x < halfWidth; ++x)
        {
            // The limits matter when a side is already 1: both coordinates are then 0, and the
            // average is really one of two texels counted twice.
            const UINT x0 = std::min(x * 2, width - 1), x1 = std::min(x * 2 + 1, width - 1);
            const UINT y0 = std::min(y * 2, height - 1), y1 = std::min(y * 2 + 1, height - 1);
            const uint32_t corners[4] = {
                texels[size_t(y0) * width + x0], texels[size_t(y0) * width + x1],
                texels[size_t(y1) * width + x0], texels[size_t(y1) * width + x1]};
            // Every other kind averages, including none.
            if (kind == D3DX_FILTER_POINT)
            {
                out[size_t(y) * halfWidth + x] = corners[0];
                continue;
            }
            uint32_t average = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                uint32_t sum = 0;
                for (uint32_t c : corners)
                    sum += Channel(c, shift);
                // Adding 2 rounds to nearest: 10, 10, 11, 11 sum to 42 and give 11. Four times 255
                // gives 255 again, so no channel carries into the next.
                average |= ((sum + 2) / 4) << shift;
            }
            out[size_t(y) * halfWidth + x] = average;
        }
    return out;
}

// Writes all levels of a new texture: level 0 is the image fitted to its size, and each further
// level is made from the one before. It stops at the first failure, leaving earlier levels
// written, so the caller has to discard the texture.
HRESULT FillFromImage(IDirect3DTexture8* texture, const d3d8::Image& image, DWORD filter,
                      DWORD mipFilter)
{
    // Store and Fill belong to the layer's own class and not to the interface, so a texture of
    // another class is refused.
    auto* ours = dynamic_cast<d3d8::Texture*>(texture);
    if (!ours)
        return D3DERR_INVALIDCALL;
    const d3d8::TextureStore& store = ours->Store();
    // The size comes from the texture itself, so the texels match the level that was really
    // created.
    UINT width = store.levels[0].width;
    UINT height = store.levels[0].height;
    std::vector<uint32_t> texels =
        Resample(image, width, height, FilterKind(filter, D3DX_FILTER_TRIANGLE));
    for (UINT level = 0; level < store.levels.size(); ++level)
    {
        // The old size goes in by value while the new one comes back through the references, so
        // the same variables can serve for both. They then describe the level about to be filled.
        if (level > 0)
            texels =
                Halve(texels, width, height, FilterKind(mipFilter, D3DX_FILTER_BOX), width, height);
        const HRESULT hr =
            ours->Fill(level, [&](BYTE* bits, UINT pitch)
                       { WriteTexels(texels, width, height, store.format, bits, pitch); });
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps{};
    HRESULT hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr))
        return hr;
    width = IsDefault(width) ? 256 : width;
    height = IsDefault(height) ? 256 : height;
    // The size has to be final before the levels are counted, since the length of the chain
    // depends on it.
    FitToDevice(caps, width, height);
    const UINT fullChain = d3d8::FullChainLevels(width, height);
    // A request for more levels than the chain has is cut to its length instead of failing.
    const UINT levels = IsDefault(mipLevels) ? fullChain : std::min(mipLevels, fullChain);
    return device->CreateTexture(width, height, levels, usage, TextureFormatFor(format), pool,
                                 texture);
}

// Decodes first, then creates the texture, then fills it. The caller's texture pointer is written
// only when all of this worked, and the palette parameter is ignored.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data,
                                            UINT dataSize, UINT width, UINT height, UINT mipLevels,
                                            DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture8** texture)
{
    if (!device || !data || dataSize == 0 || !texture || !IsFilter(filter) || !IsFilter(mipFilter))
        return D3DERR_INVALIDCALL;
    d3d8::Image image;
    HRESULT hr = d3d8::DecodeImage(data, dataSize, false, &image);
    if (FAILED(hr))
        return hr;
    // This describes the file, not the texture: the size is the one before fitting. It is already
    // filled in if a later step fails.
    if (info)
        *info = {image.width,      image.height,  1, 1, image.fileFormat,
                 D3DRTYPE_TEXTURE, image.fileKind};
    // The key is compared with all 32 bits, so 0xFF000000 matches only opaque black; matches
    // become transparent black. It runs before scaling, since blended edge texels would no longer
    // equal the key. A key of 0 turns this off.
    if (colorKey != 0)
        std::replace(image.texels.begin(), image.texels.end(), uint32_t(colorKey), 0u);

    D3DCAPS8 caps{};
    hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr))
        return hr;
    width = IsDefault(width) ? image.width : width;
    height = IsDefault(height) ? image.height : height;
    FitToDevice(caps, width, height);
    const UINT fullChain = d3d8::FullChainLevels(width, height);
    const UINT levels = IsDefault(mipLevels) ? fullChain : std::min(mipLevels, fullChain);
    // Keyed texels need alpha even when the file has none. This must be settled before
    // TextureFormatFor, which would turn an unknown format into one with alpha for every file.
    if (format == D3DFMT_UNKNOWN)
        format = (image.fileFormat == D3DFMT_A8R8G8B8 || colorKey != 0) ? D3DFMT_A8R8G8B8
                                                                        : D3DFMT_X8R8G8B8;
    IDirect3DTexture8* made = nullptr;
    hr = device->CreateTexture(width, height, levels, usage, TextureFormatFor(format), pool, &made);
    if (FAILED(hr))
        return hr;
    hr = FillFromImage(made, image, filter, mipFilter);
    if (FAILED(hr))
    {
        // The texture is still held only here, so it must be released or it would leak.
        made->Release();
        return hr;
    }
    *texture = made;
    return D3D_OK;
}

// Reads the whole file into memory and leaves the rest, including the check of the filters, to the
// in-memory loader.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* path, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture)
{
    if (!device || !path || !texture)
        return D3DERR_INVALIDCALL;
    FILE* file = crt::OpenFile(path, "rb");
    if (!file)
        return D3DERR_NOTFOUND;
    std::vector<BYTE> bytes;
    // Starting at -1 makes a failed seek look like a failed ftell, and the size test below refuses
    // both.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // An empty file is refused too. The upper limit also ensures that the size fits the UINT
    // passed on below.
    bool read = size > 0 && size <= kMaxImageFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (read)
    {
        bytes.resize(size_t(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // The file is closed before the result is looked at, so no path leaves it open.
    std::fclose(file);
    if (!read)
        return D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), width,
                                               height, mipLevels, usage, format, pool, filter,
                                               mipFilter, colorKey, info, palette, texture);
}

// The defaults give the image's own size fitted to the device, a full mip chain, a format chosen
// by whether the file has alpha, and no colour key.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT dataSize,
                                          IDirect3DTexture8** texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(
        device, data, dataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* path,
                                   IDirect3DTexture8** texture)
{
    return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                        0, nullptr, nullptr, texture);
}

// Needs no device and decodes no texels. The size reported is the file's own, which a texture made
// from it may not keep; info stays untouched on failure.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT dataSize, D3DXIMAGE_INFO* info)
{
    if (!data || dataSize == 0 || !info)
        return D3DERR_INVALIDCALL;
    d3d8::Image image;
    const HRESULT hr = d3d8::DecodeImage(data, dataSize, true, &image);
    if (FAILED(hr))
        return hr;
    *info = {image.width, image.height, 1, 1, image.fileFormat, D3DRTYPE_TEXTURE, image.fileKind};
    return D3D_OK;
}
