/*
 * Exercises texture creation and image loading through the D3DX calls, on a device whose backend
 * can be told its capabilities, made to fail and asked how often it was called. Image files are
 * built in memory from known texels, loaded through Load or a direct call, then read back through
 * LevelBytes and compared exactly. Tests that alter capabilities do so before creating their own
 * device. Textures and extra devices are reference counted, so each test releases what it obtained
 * before reusing the pointer.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d8/D3DX8.h"
#include "support/D3D8Fixture.h"
#include "support/ImageFiles.h"

namespace
{

using imagefiles::Bytes;
using D3DX8Texture = D3D8Fixture;

// Level 0 of a texture as its bytes, row after row without padding.
std::vector<BYTE> LevelBytes(IDirect3DTexture8* texture, UINT level = 0)
{
    // The description is needed before the lock, because the row size and row count come from it
    // and the lock supplies only a pointer and a pitch.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    // A failed lock gives an empty vector, which then differs from the expected texels, so the
    // calling test fails without a separate check.
    if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return {};
    // Only the two 32-bit formats are recognised; any other is taken as 16-bit. A test for a
    // format of another size must extend this expression first, or rows would be cut or overrun.
    const UINT rowBytes =
        desc.Width * (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8 ? 4 : 2);
    std::vector<BYTE> bytes;
    for (UINT y = 0; y < desc.Height; ++y)
    {
        // Rows start Pitch bytes apart, which may be more than rowBytes, so the step uses the
        // pitch while the copy takes just the texels.
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    texture->UnlockRect(level);
    return bytes;
}

// Reassembles the bytes four at a time. In little-endian memory the order is blue, green, red,
// alpha, so a texel reads as 0xAARRGGBB, the same form as the expected constants. Use it only on
// 32-bit formats.
std::vector<uint32_t> LevelTexels(IDirect3DTexture8* texture, UINT level = 0)
{
    const std::vector<BYTE> bytes = LevelBytes(texture, level);
    std::vector<uint32_t> texels(bytes.size() / 4);
    std::memcpy(texels.data(), bytes.data(), texels.size() * 4);
    return texels;
}

// The two-byte counterpart of LevelTexels, for level 0 of the 16-bit formats; the packed value
// keeps the bit layout of the format under test.
std::vector<uint16_t> LevelTexels16(IDirect3DTexture8* texture)
{
    const std::vector<BYTE> bytes = LevelBytes(texture);
    std::vector<uint16_t> texels(bytes.size() / 2);
    std::memcpy(texels.data(), bytes.data(), texels.size() * 2);
    return texels;
}

// Black, blue, half-transparent red and fully transparent white. The texels all differ, so swapped
// rows, columns or channels show up, and the last one reveals whether colour survives an alpha of
// zero.
const std::vector<uint32_t> k2x2 = {0xFF000000, 0xFF0000FF, 0x80FF0000, 0x00FFFFFF};

// Supplies the usual arguments so that a test names only what it varies. The defaults ask for one
// level, the managed pool and no colour key (0). The mip filter is fixed at D3DX_DEFAULT, so a
// test of another mip filter has to call the D3DX function itself.
HRESULT Load(IDirect3DDevice8* device, const Bytes& file, IDirect3DTexture8** texture,
             UINT width = D3DX_DEFAULT, UINT height = D3DX_DEFAULT, UINT levels = 1,
             D3DFORMAT format = D3DFMT_UNKNOWN, DWORD filter = D3DX_DEFAULT, D3DCOLOR key = 0,
             D3DXIMAGE_INFO* info = nullptr, D3DPOOL pool = D3DPOOL_MANAGED)
{
    return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), width,
                                               height, levels, 0, format, pool, filter,
                                               D3DX_DEFAULT, key, info, nullptr, texture);
}

TEST_F(D3DX8Texture, LoadsAnImageAtItsSizeAndFormat)
{
    const Bytes png = imagefiles::Png(2, 2, k2x2, true);
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3D_OK, Load(device, png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN,
                           D3DX_DEFAULT, 0, &info));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(2u, desc.Width);
    EXPECT_EQ(2u, desc.Height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
    // An exact match also shows that loading at the image's own size leaves colour and alpha
    // untouched, including the white texel whose alpha is 0.
    EXPECT_EQ(k2x2, LevelTexels(texture));
    EXPECT_EQ(2u, info.Width);
    EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
    EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
    texture->Release();

    // A JPEG carries no alpha, so the format chosen for D3DFMT_UNKNOWN is the one without it. Its
    // compression is lossy, so only the format is checked here and not the texels.
    const Bytes jpeg = imagefiles::Jpeg(8, 8, std::vector<uint32_t>(64, 0xFF336699));
    ASSERT_EQ(D3D_OK, Load(device, jpeg, &texture));
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    texture->Release();
}

TEST_F(D3DX8Texture, ConvertsIntoEveryTextureFormat)
{
    // The two texels differ only in alpha, so any difference between first and second in the table
    // comes from the alpha channel alone.
    const Bytes png = imagefiles::Png(2, 1, {0x80FF8040, 0x10FF8040}, true);
    struct Case
    {
        D3DFORMAT format;
        uint32_t first;
        uint32_t second;
    };
    // r = 255, g = 128, b = 64, alpha 128 then 16, each rounded to its channel's steps.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80FF8040, 0x10FF8040}, {D3DFMT_X8R8G8B8, 0xFFFF8040, 0xFFFF8040},
        {D3DFMT_R5G6B5, 0xFC08, 0xFC08},           {D3DFMT_X1R5G5B5, 0xFE08, 0xFE08},
        {D3DFMT_A1R5G5B5, 0xFE08, 0x7E08},         {D3DFMT_A4R4G4B4, 0x8F84, 0x1F84},
    };
    // For R5G6B5, green 128 * 63 / 255 = 31.6 rounds to 32 and blue 64 * 31 / 255 = 7.8 to 8,
    // giving 0xFC08. With one alpha bit, 128 rounds to 1 and 16 to 0, hence 0xFE08 and 0x7E08. The
    // X formats expect their unused bits set.
    for (const Case& c : cases)
    {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, Load(device, png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1, c.format))
            << c.format;
        if (c.format == D3DFMT_A8R8G8B8 || c.format == D3DFMT_X8R8G8B8)
            EXPECT_EQ((std::vector<uint32_t>{c.first, c.second}), LevelTexels(texture)) << c.format;
        else
            EXPECT_EQ((std::vector<uint16_t>{uint16_t(c.first), uint16_t(c.second)}),
                      LevelTexels16(texture))
                << c.format;
        texture->Release();
    }
}

TEST_F(D3DX8Texture, ColourKeyMakesMatchingTexelsTransparentBlack)
{
    // The file is opaque, so the alpha in the result can come only from the key. Two texels equal
    // the key in all four channels and must become 0, colour included; the other two must stay as
    // they are.
    const Bytes png =
        imagefiles::Png(2, 2, {0xFFFF00FF, 0xFF00FF00, 0xFFFF00FF, 0xFF123456}, false);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, Load(device, png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN,
                           D3DX_DEFAULT, 0xFFFF00FF));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format) << "a key needs an alpha channel to show";
    EXPECT_EQ((std::vector<uint32_t>{0, 0xFF00FF00, 0, 0xFF123456}), LevelTexels(texture));
    texture->Release();
}

TEST_F(D3DX8Texture, ScalesToARequestedSize)
{
    const Bytes png = imagefiles::Png(2, 2, k2x2, true);
    IDirect3DTexture8* texture = nullptr;
    // Doubling each side with a point filter repeats every texel twice across and twice down. The
    // first and last rows are compared, which is enough to catch a flipped or shifted result.
    ASSERT_EQ(D3D_OK, Load(device, png, &texture, 4, 4, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT));
    const std::vector<uint32_t> a = LevelTexels(texture);
    ASSERT_EQ(16u, a.size());
    EXPECT_EQ((std::vector<uint32_t>{k2x2[0], k2x2[0], k2x2[1], k2x2[1]}),
              std::vector<uint32_t>(a.begin(), a.begin() + 4));
    EXPECT_EQ((std::vector<uint32_t>{k2x2[2], k2x2[2], k2x2[3], k2x2[3]}),
              std::vector<uint32_t>(a.begin() + 12, a.end()));
    texture->Release();

    // Without a filter nothing is stretched: the image is copied to the top-left corner and the
    // uncovered third column and third row are 0.
    ASSERT_EQ(D3D_OK, Load(device, png, &texture, 3, 3, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE));
    EXPECT_EQ((std::vector<uint32_t>{k2x2[0], k2x2[1], 0, k2x2[2], k2x2[3], 0, 0, 0, 0}),
              LevelTexels(texture));
    texture->Release();

    // Interpolation puts the middle of a 2 x 1 black-to-white image at grey; the edges take the
    // nearest texel.
    const Bytes ramp = imagefiles::Png(2, 1, {0xFF000000, 0xFFFFFFFF}, false);
    // The middle texel's centre maps to 1.5 * 2 / 3 - 0.5 = 0.5, halfway between the two texels,
    // and 127.5 rounds up to 0x80. The outer centres map outside the range 0 to 1 and are clamped.
    ASSERT_EQ(D3D_OK, Load(device, ramp, &texture, 3, 1, 1, D3DFMT_X8R8G8B8, D3DX_FILTER_LINEAR));
    EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFF808080, 0xFFFFFFFF}), LevelTexels(texture));
    texture->Release();
    // Both ways at once, 2 x 3 texels to 3 x 5: red grows to the right and green downwards, each
    // texel where its centre falls between the image's.
    const Bytes corners = imagefiles::Png(
        2, 3, {0xFF000000, 0xFFFF0000, 0xFF008000, 0xFFFF8000, 0xFF00FF00, 0xFFFFFF00}, false);
    ASSERT_EQ(D3D_OK,
              Load(device, corners, &texture, 3, 5, 1, D3DFMT_X8R8G8B8, D3DX_FILTER_LINEAR));
    // Row 1 maps to 1.5 * 3 / 5 - 0.5 = 0.4, so green is 0.4 * 128 = 51 (0x33). Row 3 maps to 1.6,
    // so green is 128 + 0.6 * 127 = 204 (0xCC). Row 2 falls exactly on the image's middle row.
    EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFF800000, 0xFFFF0000, 0xFF003300, 0xFF803300,
                                     0xFFFF3300, 0xFF008000, 0xFF808000, 0xFFFF8000, 0xFF00CC00,
                                     0xFF80CC00, 0xFFFFCC00, 0xFF00FF00, 0xFF80FF00, 0xFFFFFF00}),
              LevelTexels(texture));
    texture->Release();
}

TEST_F(D3DX8Texture, MipLevelsAverageTheLevelAbove)
{
    const Bytes png = imagefiles::Png(4, 2,
                                      {0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF,
                                       0xFF000000, 0x00FF0000, 0x00FF0000},
                                      true);
    IDirect3DTexture8* texture = nullptr;
    // D3DX_DEFAULT for the level count asks for the full chain, here 4 x 2, 2 x 1 and 1 x 1. The
    // side that reaches 1 first stays there.
    ASSERT_EQ(D3D_OK, Load(device, png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT));
    ASSERT_EQ(3u, texture->GetLevelCount());
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(1, &desc);
    EXPECT_EQ(2u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    // Each channel is averaged on its own, without weighting colour by alpha. On the left, blue is
    // (0 + 255 + 255 + 0) / 4 = 127.5, rounded to 0x80; on the right, alpha gives 0x80 the same
    // way while red stays 0xFF.
    EXPECT_EQ((std::vector<uint32_t>{0xFF000080, 0x80FF0000}), LevelTexels(texture, 1));
    // Built from the rounded level 1 with only two texels to average: alpha (255 + 128) / 2 =
    // 191.5 becomes 0xC0, red 127.5 becomes 0x80 and blue 128 / 2 is 0x40.
    EXPECT_EQ((std::vector<uint32_t>{0xC0800040}), LevelTexels(texture, 2));
    texture->Release();
    // A point mip filter takes the top-left texel of each four.
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(
                          device, png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                          D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                          D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture));
    EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFFFF0000}), LevelTexels(texture, 1));
    EXPECT_EQ((std::vector<uint32_t>{0xFF000000}), LevelTexels(texture, 2));
    texture->Release();
}

TEST_F(D3DX8Texture, SizesFollowTheDevice)
{
    // The limits must be in the script before CreateDevice, so that the new device works under
    // them from the start.
    backend->Script().caps.TextureCaps = D3DPTEXTURECAPS_POW2;
    backend->Script().caps.MaxTextureWidth = 8;
    backend->Script().caps.MaxTextureHeight = 8;
    IDirect3DDevice8* small = nullptr;
    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &small));
    struct Case
    {
        UINT width, height;
        UINT madeWidth, madeHeight;
    };
    // Sides round up to a power of two and are then limited to 8: 3 x 5 becomes 4 x 8, and 20
    // becomes 8. A side given as D3DX_DEFAULT or 0 comes out at the maximum of 8 here.
    // D3DFMT_UNKNOWN gives A8R8G8B8.
    const Case cases[] = {
        {3, 5, 4, 8}, {8, 8, 8, 8}, {20, 1, 8, 1}, {D3DX_DEFAULT, 2, 8, 2}, {0, 0, 8, 8}};
    for (const Case& c : cases)
    {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, D3DXCreateTexture(small, c.width, c.height, 1, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, &texture));
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(c.madeWidth, desc.Width) << c.width << "x" << c.height;
        EXPECT_EQ(c.madeHeight, desc.Height) << c.width << "x" << c.height;
        EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
        texture->Release();
    }
    const Bytes png = imagefiles::Png(3, 2, std::vector<uint32_t>(6, 0xFF00FF00), false);
    IDirect3DTexture8* loaded = nullptr;
    ASSERT_EQ(D3D_OK, Load(small, png, &loaded));
    D3DSURFACE_DESC desc{};
    loaded->GetLevelDesc(0, &desc);
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(2u, desc.Height);
    // The width of 3 was raised to 4, and the added column is green as well, so the image was
    // stretched over the new size and not padded with 0. One colour throughout keeps the result
    // independent of the filter.
    EXPECT_EQ(std::vector<uint32_t>(8, 0xFF00FF00), LevelTexels(loaded));
    loaded->Release();
    // A device of square textures only makes the larger side both sides, after any power of two.
    struct SquareCase
    {
        DWORD textureCaps;
        UINT width, height;
        UINT side;
    };
    // The maximum of 8 set above still applies. In the third row 3 x 5 first becomes 4 x 8 and
    // then 8 x 8; in the last, 20 is limited to 8 before the other side follows it.
    const SquareCase squares[] = {{D3DPTEXTURECAPS_SQUAREONLY, 3, 5, 5},
                                  {D3DPTEXTURECAPS_SQUAREONLY, 6, 2, 6},
                                  {D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_POW2, 3, 5, 8},
                                  {D3DPTEXTURECAPS_SQUAREONLY, 20, 1, 8}};
    // This device is finished with; each pass below creates and releases its own, because the
    // capabilities change from row to row.
    small->Release();
    for (const SquareCase& c : squares)
    {
        backend->Script().caps.TextureCaps = c.textureCaps;
        IDirect3DDevice8* square = nullptr;
        ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &square));
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3D_OK, D3DXCreateTexture(square, c.width, c.height, 1, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, &texture));
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(c.side, desc.Width) << c.width << "x" << c.height;
        EXPECT_EQ(c.side, desc.Height) << c.width << "x" << c.height;
        texture->Release();
        // The device itself refuses a texture that is not square, and one whose sides are not
        // powers of two where it asks for them.
        IDirect3DTexture8* oblong = reinterpret_cast<IDirect3DTexture8*>(1);
        // Both sides of 4 x 2 are powers of two, so only the square rule can refuse it. The
        // pointer starts as a non-null dummy to prove that a refused call clears it.
        EXPECT_EQ(D3DERR_INVALIDCALL,
                  square->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &oblong));
        EXPECT_EQ(nullptr, oblong);
        IDirect3DTexture8* odd = nullptr;
        // A 3 x 3 texture is square, so its fate depends on the power-of-two flag alone: refused
        // with a null pointer when the flag is set, created otherwise.
        const bool powers = (c.textureCaps & D3DPTEXTURECAPS_POW2) != 0;
        EXPECT_EQ(powers ? D3DERR_INVALIDCALL : D3D_OK,
                  square->CreateTexture(3, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &odd));
        EXPECT_EQ(powers, odd == nullptr);
        if (odd != nullptr)
        {
            odd->Release();
        }
        square->Release();
    }
}

TEST_F(D3DX8Texture, CreateTextureKeepsTheRequestOrFailsWithTheDevice)
{
    IDirect3DTexture8* texture = nullptr;
    // Neither 320 nor 240 is a power of two, so an unchanged width shows that sizes are adjusted
    // only when the device's limits demand it. Usage and pool must pass through as requested.
    ASSERT_EQ(D3D_OK, D3DXCreateTexture(device, 320, 240, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8,
                                        D3DPOOL_DEFAULT, &texture));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(320u, desc.Width);
    EXPECT_EQ(D3DUSAGE_DYNAMIC, desc.Usage);
    EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
    texture->Release();

    // The 24-bit format is replaced by the 32-bit one without alpha, which holds the same colour
    // channels.
    ASSERT_EQ(D3D_OK,
              D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture));
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    texture->Release();

    backend->FailCall("CreateTexture", 1, D3DERR_OUTOFVIDEOMEMORY);
    // The variable still holds the released texture from above, so it is reset; otherwise the null
    // check after the failed call would say nothing about that call.
    texture = nullptr;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
              D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(nullptr, texture);

    // A device that cannot say what it can do makes no texture either.
    backend->FailCall("GetDeviceCaps", 1, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(nullptr, texture);
}

TEST_F(D3DX8Texture, LoadsIntoTheDefaultPool)
{
    const Bytes png = imagefiles::Png(2, 2, k2x2, true);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3D_OK, Load(device, png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN,
                           D3DX_DEFAULT, 0, nullptr, D3DPOOL_DEFAULT));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
    // A default-pool texture without dynamic usage cannot be locked in Direct3D 8, so the loader
    // has to bring its texels in another way. The test does not read them back either, since
    // LevelBytes would itself lock.
    EXPECT_EQ(0u, backend->CountCalls("LockRect")) << "the loader writes without a lock";
    texture->Release();
}

TEST_F(D3DX8Texture, LoadErrorsMakeNoTexture)
{
    const Bytes png = imagefiles::Png(2, 2, k2x2, true);
    // The PNG signature and header chunk take 33 bytes, so a cut at 45 leaves the size readable
    // and breaks the data after it. The failure must then come from decoding and not from an
    // unrecognised file.
    const Bytes damaged(png.begin(), png.begin() + 45);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DXERR_INVALIDDATA, Load(device, damaged, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              Load(device, png, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, 0x77));
    EXPECT_EQ(D3DERR_INVALIDCALL, Load(nullptr, png, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              D3DXCreateTextureFromFileInMemory(device, png.data(), 0, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(device, nullptr, 10, &texture));
    // One check covers all five calls: the pointer started null and no failure may have stored
    // anything in it.
    EXPECT_EQ(nullptr, texture);
    // Bad arguments and bad data must be found before the backend is asked for a texture. This
    // count has to be taken before the next step, which reaches CreateTexture on purpose.
    EXPECT_EQ(0u, backend->CountCalls("CreateTexture"));

    // With a good file and good arguments, the only failure left is the backend's, and its code
    // must reach the caller unchanged.
    backend->FailCall("CreateTexture", 0, E_OUTOFMEMORY);
    EXPECT_EQ(E_OUTOFMEMORY,
              D3DXCreateTextureFromFileInMemory(device, png.data(), UINT(png.size()), &texture));
    EXPECT_EQ(nullptr, texture);
}

TEST_F(D3DX8Texture, LoadsFromAFileWhateverTheLetterCase)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "d3dx8_texture_file";
    // Succeeds when the folder already exists, as it may after a run that stopped at an ASSERT
    // before the removal at the end.
    std::filesystem::create_directories(folder);
    const Bytes bmp = imagefiles::Bmp(2, 2, k2x2, 32);
    const std::string path = (folder / "Ground.BMP").string();
    // Binary mode matters: text mode on Windows would expand each 0x0A byte and corrupt the image.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(bmp.data(), 1, bmp.size(), file);
    std::fclose(file);

    IDirect3DTexture8* texture = nullptr;
    // Differs from the written name in case only. On a case-sensitive file system a plain open
    // would miss it, so the loader has to find the match itself.
    const std::string lower = (folder / "ground.bmp").string();
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device, lower.c_str(), &texture));
    // This call takes no level count and builds the full chain, 2 x 2 and 1 x 1, unlike Load,
    // which asks for one level.
    EXPECT_EQ(2u, texture->GetLevelCount());
    EXPECT_EQ(k2x2, LevelTexels(texture));
    texture->Release();

    const std::string missing = (folder / "missing.png").string();
    // A missing file and a path that names a folder give the same error, so callers need not tell
    // them apart.
    EXPECT_EQ(D3DERR_NOTFOUND, D3DXCreateTextureFromFileA(device, missing.c_str(), &texture));
    EXPECT_EQ(D3DERR_NOTFOUND,
              D3DXCreateTextureFromFileA(device, folder.string().c_str(), &texture));
    std::filesystem::remove_all(folder);
}

TEST_F(D3DX8Texture, ImageInfoReadsOnlyTheHeader)
{
    const Bytes tga = imagefiles::Tga(3, 2, std::vector<uint32_t>(6, 0xFF102030), 24);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileInMemory(tga.data(), UINT(tga.size()), &info));
    EXPECT_EQ(3u, info.Width);
    EXPECT_EQ(2u, info.Height);
    EXPECT_EQ(1u, info.Depth);
    // The format describes the file, not the texture a load would create: 24 bits are reported as
    // R8G8B8, although textures of that format are made as X8R8G8B8.
    EXPECT_EQ(D3DFMT_R8G8B8, info.Format);
    EXPECT_EQ(D3DXIFF_TGA, info.ImageFileFormat);
    EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);

    // What cannot be read fills nothing in and says why.
    const Bytes png = imagefiles::Png(2, 2, k2x2, true);
    // Twenty bytes end inside the PNG header chunk, just after the width and before the height, so
    // a reader that stored fields as it went would leave a width behind.
    const Bytes damaged(png.begin(), png.begin() + 20);
    // Each row spoils one thing and keeps the rest valid, so the expected code can be traced to
    // that argument. Three rows point at the shared info; the last passes null in its place.
    const struct
    {
        const char* name;
        const void* data;
        UINT size;
        D3DXIMAGE_INFO* info;
        HRESULT expected;
    } cases[] = {
        {"damaged", damaged.data(), UINT(damaged.size()), &info, D3DXERR_INVALIDDATA},
        {"no data", nullptr, UINT(png.size()), &info, D3DERR_INVALIDCALL},
        {"no bytes", png.data(), 0, &info, D3DERR_INVALIDCALL},
        {"nowhere to answer", png.data(), UINT(png.size()), nullptr, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases)
    {
        // Clearing the shared structure first removes the values of the successful read above, so
        // a width of 0 afterwards means the failed call left none behind.
        info = {};
        EXPECT_EQ(c.expected, D3DXGetImageInfoFromFileInMemory(c.data, c.size, c.info)) << c.name;
        EXPECT_EQ(0u, info.Width) << c.name;
    }
}

} // namespace
