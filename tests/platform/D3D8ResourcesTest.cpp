/*
 * Checks textures and vertex buffers made through the Direct3D 8 device: which creation requests
 * and locks are accepted, and where the returned pointers land. Tables of cases run through one
 * loop, with the expected result beside each request. Where capabilities matter, they are changed
 * in the backend's script before a second device is created. Other tests follow a texture's
 * version counter across locks, fills and draws, write a texture on one thread while another
 * draws, and release resources after their device is gone.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "d3d8/D3D8Backend.h"
#include "d3d8/D3D8Internal.h"
#include "support/D3D8Fixture.h"

namespace
{

using D3D8Resources = D3D8Fixture;

TEST_F(D3D8Resources, TextureCreationChecksTheRequest)
{
    struct Case
    {
        const char* name;
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT result;
    };
    // A level count of 0 asks for the whole chain. For 16 x 16 the chain has 5 levels (16, 8, 4,
    // 2, 1), so 6 is one too many. Dynamic and render-target usage are accepted with the default
    // pool and refused with the managed one.
    const Case cases[] = {
        {"managed", 256, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, D3D_OK},
        {"dynamic default", 512, 256, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
         D3D_OK},
        {"render target", 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
         D3D_OK},
        {"odd size", 100, 37, 0, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, D3D_OK},
        {"zero width", 0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"beyond the largest", 4096, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"more levels than the chain", 16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"24-bit texels", 16, 16, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"depth format", 16, 16, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"dynamic managed", 16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"managed render target", 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
         D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"unknown usage", 16, 16, 1, D3DUSAGE_WRITEONLY, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"unknown pool", 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL(9), D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        // The pointer starts at a non-null dummy, so the null expected after a refusal can only
        // come from CreateTexture clearing it.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(c.result, device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format,
                                                  c.pool, &texture))
            << c.name;
        if (c.result != D3D_OK)
        {
            EXPECT_EQ(nullptr, texture) << c.name;
        }
        if (texture && c.result == D3D_OK)
            texture->Release();
    }
}

TEST_F(D3D8Resources, DynamicTexturesNeedTheCapability)
{
    // The capability is removed before the second device is created, so that device starts without
    // it. The fixture's own device already exists and is not used here.
    backend->Script().caps.Caps2 = 0;
    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    IDirect3DDevice8* plain = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &plain));
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, plain->CreateTexture(64, 64, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8,
                                                       D3DPOOL_DEFAULT, &texture));
    // The managed fallback works, but its discarding lock is refused and a plain one is not.
    ASSERT_EQ(D3D_OK,
              plain->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    texture->Release();
    plain->Release();
}

TEST_F(D3D8Resources, RowsBeyondASignedPitchAreRefused)
{
    // The width limit is raised so that it does not refuse these textures first. What is left to
    // refuse them is the row size.
    backend->Script().caps.MaxTextureWidth = 0x80000000;
    D3DPRESENT_PARAMETERS p = WindowedParameters(320, 240);
    IDirect3DDevice8* wide = nullptr;
    ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &wide));
    IDirect3DTexture8* texture = nullptr;
    // D3DLOCKED_RECT holds the pitch as a signed 32-bit number. 0x20000000 texels of 4 bytes and
    // 0x40000000 texels of 2 bytes both make a row of 0x80000000 bytes, one more than it can hold.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              wide->CreateTexture(0x20000000, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              wide->CreateTexture(0x40000000, 1, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(nullptr, texture);
    wide->Release();
}

TEST_F(D3D8Resources, LevelsHalveDownToOne)
{
    // The last argument, 0, asks for the full chain. It runs until both sides are 1, so the longer
    // side sets its length: 16 needs 5 levels, while the height reaches 1 at level 2 and stays
    // there.
    IDirect3DTexture8* texture = MakeTexture(16, 4, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0);
    ASSERT_EQ(5u, texture->GetLevelCount());
    const UINT widths[] = {16, 8, 4, 2, 1};
    const UINT heights[] = {4, 2, 1, 1, 1};
    for (UINT level = 0; level < 5; ++level)
    {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(D3D_OK, texture->GetLevelDesc(level, &desc));
        EXPECT_EQ(widths[level], desc.Width) << level;
        EXPECT_EQ(heights[level], desc.Height) << level;
        // The size is that of the level alone, at 2 bytes per texel: level 1 is 8 x 2 and takes 32
        // bytes.
        EXPECT_EQ(widths[level] * heights[level] * 2, desc.Size) << level;
        EXPECT_EQ(D3DFMT_R5G6B5, desc.Format);
    }
    D3DSURFACE_DESC desc{};
    // Levels count from 0, so 5 is the first one past the end.
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->GetLevelDesc(5, &desc));
    texture->Release();
}

TEST_F(D3D8Resources, TextureLockRules)
{
    IDirect3DTexture8* managed = MakeTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    IDirect3DTexture8* dynamic =
        MakeTexture(8, 8, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DTexture8* target =
        MakeTexture(8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    struct Case
    {
        const char* name;
        IDirect3DTexture8* texture;
        DWORD flags;
        HRESULT result;
    };
    // Discarding needs a dynamic texture, and even there it cannot be joined with a read-only
    // lock, which would ask to read what was just given up. A render target is not lockable at all
    // here.
    const Case cases[] = {
        {"managed", managed, 0, D3D_OK},
        {"managed read-only", managed, D3DLOCK_READONLY, D3D_OK},
        {"managed discard", managed, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"dynamic discard", dynamic, D3DLOCK_DISCARD, D3D_OK},
        {"dynamic plain", dynamic, 0, D3D_OK},
        {"dynamic discard read-only", dynamic, D3DLOCK_DISCARD | D3DLOCK_READONLY,
         D3DERR_INVALIDCALL},
        {"render target", target, 0, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(c.result, c.texture->LockRect(0, &locked, nullptr, c.flags)) << c.name;
        if (c.result == D3D_OK)
        {
            // A row is 8 texels of 4 bytes, which gives 32 with no padding.
            EXPECT_EQ(32, locked.Pitch) << c.name;
            EXPECT_EQ(D3D_OK, c.texture->UnlockRect(0)) << c.name;
        }
    }

    D3DLOCKED_RECT locked{};
    // The loop above unlocked whatever it locked, so the level is free here and the second lock is
    // the one refused. A level takes one lock at a time, and an unlock needs a lock to end.
    ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->LockRect(0, &locked, nullptr, 0)) << "locked twice";
    EXPECT_EQ(D3D_OK, managed->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->UnlockRect(0)) << "unlocked twice";
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->LockRect(1, &locked, nullptr, 0)) << "no such level";
    managed->Release();
    dynamic->Release();
    target->Release();
}

TEST_F(D3D8Resources, RectLockPointsAtTheRectInsideTheLevel)
{
    IDirect3DTexture8* texture = MakeTexture(16, 8, 0, D3DFMT_X1R5G5B5, D3DPOOL_MANAGED);
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &whole, nullptr, 0));
    // Only the address from the first lock is kept, for comparison. The texels are not touched
    // through it after the unlock. The comparison relies on the level staying at the same place in
    // memory between locks.
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    // Right and bottom are exclusive, so 16 and 8 reach exactly to the edges of the level.
    const RECT inside{3, 2, 16, 8};
    D3DLOCKED_RECT part{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &part, &inside, 0));
    EXPECT_EQ(whole.Pitch, part.Pitch);
    // Two rows down at 32 bytes each and three texels across at 2 bytes each is 70 bytes past the
    // start. The pitch stays that of the whole level, so rows of the part are stepped through as
    // before.
    EXPECT_EQ(static_cast<BYTE*>(whole.pBits) + 2 * 32 + 3 * 2, part.pBits);
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    // In turn: one texel beyond the right edge, a negative left side, a width of zero, and a
    // bottom above the top. A refused lock leaves the level unlocked, so the next one is judged on
    // its own rectangle.
    for (const RECT& bad :
         {RECT{0, 0, 17, 8}, RECT{-1, 0, 4, 4}, RECT{4, 4, 4, 5}, RECT{0, 6, 4, 2}})
        EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &part, &bad, 0))
            << bad.left << "," << bad.top << "," << bad.right << "," << bad.bottom;
    texture->Release();
}

TEST_F(D3D8Resources, WritingUnlocksMakeANewVersion)
{
    IDirect3DTexture8* texture = MakeTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, texture));
    ASSERT_EQ(D3D_OK, device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    // Four floats of position and one for the colour make the 20 bytes that the vertex format asks
    // for.
    const float point[5] = {1, 2, 0.5f, 1, 0};
    // Draws once and returns the version of the texture that the recorded draw state holds at
    // stage 0. The count is thus read where a backend would look to decide whether its copy is out
    // of date.
    auto drawnVersion = [&]
    {
        device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, 20);
        return backend->CallsNamed("DrawPrimitiveUP").back().state->textures[0]->version.load();
    };
    const uint64_t first = drawnVersion();
    D3DLOCKED_RECT locked{};
    // A read-only lock cannot have changed the texels, so its unlock leaves the version alone and
    // no new upload is called for.
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    texture->UnlockRect(0);
    EXPECT_EQ(first, drawnVersion()) << "reading changes nothing";
    texture->LockRect(0, &locked, nullptr, 0);
    static_cast<uint32_t*>(locked.pBits)[0] = 0xFFFFFFFF;
    texture->UnlockRect(0);
    // One writing lock adds exactly one, whatever the number of texels written.
    EXPECT_EQ(first + 1, drawnVersion());

    // The loaders' fill: each level it may write gets its own bytes and a new version; a level
    // beyond the last or one held by a lock is refused untouched.
    IDirect3DTexture8* const chain = MakeTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0);
    // Fill and Store are not part of the Direct3D interface, so the pointer is cast down to the
    // layer's own class.
    auto* const ours = static_cast<d3d8::Texture*>(chain);
    // The chain is 4, 2 and 1 texels wide, which at 4 bytes each gives pitches of 16, 8 and 4.
    // Level 1 is tried twice, first refused under a lock and then accepted once that lock has
    // ended, so the order of these two rows matters.
    const struct
    {
        UINT level;
        bool locked;
        HRESULT result;
        UINT pitch; // what the writer is handed
    } cases[] = {
        {0, false, D3D_OK, 16},           {2, false, D3D_OK, 4}, {3, false, D3DERR_INVALIDCALL, 0},
        {1, true, D3DERR_INVALIDCALL, 0}, {1, false, D3D_OK, 8},
    };
    ASSERT_EQ(3u, chain->GetLevelCount());
    for (const auto& c : cases)
    {
        if (c.locked)
        {
            ASSERT_EQ(D3D_OK, chain->LockRect(c.level, &locked, nullptr, D3DLOCK_READONLY));
        }
        const uint64_t before = ours->Store().version.load();
        // Stays 0 unless the writer runs, so a refused fill is also shown never to have called it.
        UINT handed = 0;
        EXPECT_EQ(c.result, ours->Fill(c.level, [&](BYTE*, UINT pitch) { handed = pitch; }))
            << "level " << c.level;
        EXPECT_EQ(c.pitch, handed) << "level " << c.level;
        EXPECT_EQ(before + (c.result == D3D_OK ? 1 : 0), ours->Store().version.load())
            << "level " << c.level;
        if (c.locked)
            chain->UnlockRect(c.level);
    }
    chain->Release();
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D8Resources, AnotherThreadFillsADynamicTextureWhileTheMainThreadDraws)
{
    IDirect3DTexture8* texture =
        MakeTexture(64, 64, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, texture));
    ASSERT_EQ(D3D_OK, device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    // Counts the frames the other thread managed to write. It is atomic because one thread adds to
    // it and another reads it.
    std::atomic<int> filled{0};
    std::thread streaming(
        [&]
        {
            for (int frame = 1; frame <= 50; ++frame)
            {
                D3DLOCKED_RECT locked{};
                const RECT frameRect{0, 0, 40, 30};
                // A refused lock skips the frame without counting it. The thread only counts, and
                // the main thread does the checking at the end.
                if (texture->LockRect(0, &locked, &frameRect, 0) != D3D_OK)
                    continue;
                // Each row moves on by the pitch but fills only the 40 texels of the rectangle:
                // 160 bytes, where a row of the 64-texel level needs 256.
                for (int y = 0; y < 30; ++y)
                    std::memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, frame, 40 * 4);
                texture->UnlockRect(0);
                ++filled;
            }
        });
    const float point[5] = {1, 2, 0.5f, 1, 0};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, 20));
    // The thread must end before the texture is released, since it still locks it. Only then is
    // the count final, and 50 means that no lock was refused on account of the draws.
    streaming.join();
    EXPECT_EQ(50, filled.load());
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3D8Resources, VertexBufferCreationChecksTheRequest)
{
    struct Case
    {
        const char* name;
        UINT length;
        DWORD usage;
        DWORD fvf;
        D3DPOOL pool;
        HRESULT result;
    };
    // A vertex format of 0 sets no smallest length. With a position and a normal a vertex takes 12
    // + 12 = 24 bytes, so 20 is refused and 24 just fits. Dynamic usage is refused in the managed
    // pool, as it is for textures.
    const Case cases[] = {
        {"letters", 8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, D3D_OK},
        {"mesh", 3200, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
         D3DPOOL_MANAGED, D3D_OK},
        {"empty", 0, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"shorter than a vertex", 20, 0, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"exactly one vertex", 24, 0, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED, D3D_OK},
        {"unknown format", 64, 0, 0x1000 | D3DFVF_XYZ, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"dynamic managed", 64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"texture usage", 64, D3DUSAGE_RENDERTARGET, 0, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        IDirect3DVertexBuffer8* buffer = reinterpret_cast<IDirect3DVertexBuffer8*>(1);
        EXPECT_EQ(c.result, device->CreateVertexBuffer(c.length, c.usage, c.fvf, c.pool, &buffer))
            << c.name;
        if (c.result != D3D_OK)
        {
            EXPECT_EQ(nullptr, buffer) << c.name;
            continue;
        }
        // A creation that fails against expectation has been reported above. This check keeps the
        // rest of the loop from using a null buffer.
        if (!buffer)
            continue;
        D3DVERTEXBUFFER_DESC desc{};
        EXPECT_EQ(D3D_OK, buffer->GetDesc(&desc));
        // The description gives back the requested length itself, not a rounded one.
        EXPECT_EQ(c.length, desc.Size) << c.name;
        EXPECT_EQ(c.fvf, desc.FVF) << c.name;
        EXPECT_EQ(c.pool, desc.Pool) << c.name;
        buffer->Release();
    }
}

TEST_F(D3D8Resources, VertexBufferLockRules)
{
    IDirect3DVertexBuffer8* managed = MakeBuffer(100, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    IDirect3DVertexBuffer8* dynamic =
        MakeBuffer(100, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    IDirect3DVertexBuffer8* readable = MakeBuffer(100, 0, D3DPOOL_SYSTEMMEM);
    struct Case
    {
        const char* name;
        IDirect3DVertexBuffer8* buffer;
        UINT offset, size;
        DWORD flags;
        HRESULT result;
    };
    // A size of 0 means up to the end, and an offset equal to the length is still accepted with
    // it. 60 + 40 reaches the end exactly and 60 + 41 passes it. 4 + 0xFFFFFFFF wraps to 3 in 32
    // bits, so a check on the plain sum would let it through.
    const Case cases[] = {
        {"whole", managed, 0, 0, 0, D3D_OK},
        {"tail", managed, 60, 40, 0, D3D_OK},
        {"to the end from an offset", managed, 100, 0, 0, D3D_OK},
        {"past the end", managed, 60, 41, 0, D3DERR_INVALIDCALL},
        {"offset past the end", managed, 101, 0, 0, D3DERR_INVALIDCALL},
        {"wrapping size", managed, 4, 0xFFFFFFFF, 0, D3DERR_INVALIDCALL},
        {"discard of a static buffer", managed, 0, 0, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"no-overwrite of a static buffer", managed, 0, 0, D3DLOCK_NOOVERWRITE, D3DERR_INVALIDCALL},
        {"read-only of a write-only buffer", managed, 0, 0, D3DLOCK_READONLY, D3DERR_INVALIDCALL},
        {"discard of a dynamic buffer", dynamic, 0, 0, D3DLOCK_DISCARD, D3D_OK},
        {"read-only of a readable buffer", readable, 0, 0, D3DLOCK_READONLY, D3D_OK},
    };
    for (const Case& c : cases)
    {
        BYTE* data = nullptr;
        EXPECT_EQ(c.result, c.buffer->Lock(c.offset, c.size, &data, c.flags)) << c.name;
        if (c.result == D3D_OK)
        {
            EXPECT_EQ(D3D_OK, c.buffer->Unlock()) << c.name;
        }
    }

    BYTE* whole = nullptr;
    BYTE* tail = nullptr;
    ASSERT_EQ(D3D_OK, managed->Lock(0, 0, &whole, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->Lock(0, 0, &tail, 0)) << "locked twice";
    ASSERT_EQ(D3D_OK, managed->Unlock());
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->Unlock()) << "unlocked twice";
    // The offset moves the returned pointer by that many bytes. As with the textures, the
    // comparison needs the buffer to keep its place in memory between locks.
    ASSERT_EQ(D3D_OK, managed->Lock(60, 0, &tail, 0));
    EXPECT_EQ(whole + 60, tail);
    managed->Unlock();
    managed->Release();
    dynamic->Release();
    readable->Release();
}

TEST_F(D3D8Resources, ResourcesOutliveTheirDevice)
{
    IDirect3DTexture8* glyphs = MakeTexture(256, 256, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED);
    IDirect3DVertexBuffer8* buffer = MakeBuffer(64, 0, D3DPOOL_MANAGED);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, glyphs));
    // The texture is still bound at stage 0 here. The device must give up its own reference as it
    // goes, or the texture's Release below would not return 0. The fixture's pointer is cleared
    // because nothing is left behind it.
    device->Release();
    device = nullptr;

    IDirect3DDevice8* owner = nullptr;
    // With the device gone there is nothing to hand out, so the call fails, yet the memory of the
    // resource can still be locked.
    EXPECT_EQ(D3DERR_INVALIDCALL, glyphs->GetDevice(&owner));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, glyphs->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3D_OK, glyphs->UnlockRect(0));
    EXPECT_EQ(0u, glyphs->Release());
    EXPECT_EQ(0u, buffer->Release());
    // The backend is told of the texture's end even though the device went first, and told only
    // once.
    EXPECT_EQ(1u, backend->DestroyedTextures().size());
}

TEST_F(D3D8Resources, ResourcesNameTheirDevice)
{
    IDirect3DVertexBuffer8* buffer = MakeBuffer(64, 0, D3DPOOL_MANAGED);
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(D3D_OK, buffer->GetDevice(&owner));
    EXPECT_EQ(device, owner);
    // GetDevice adds a reference to the device it returns, which has to be given back.
    owner->Release();
    EXPECT_EQ(D3DRTYPE_VERTEXBUFFER, buffer->GetType());
    buffer->Release();
}

} // namespace
