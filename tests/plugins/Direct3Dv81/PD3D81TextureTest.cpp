/*
 * Checks textures and their manager against a recording Direct3D 8 device. The backend logs the
 * device calls and can be told to refuse some, so a test drives the manager or a texture and then
 * compares its answers with the logged arguments. Textures from CreateTexture are counted by the
 * manager at once when the device makes them, while loaded images stay outside its list until
 * AddItem. The last tests cover what remains usable after Destroy and after the render system
 * shuts down.
 */
#include "Plugins/Direct3Dv81/PD3D81Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/D3D81Fixture.h"
#include "support/PngWriter.h"
#include "support/Thrown.h"

namespace
{
// Where CreateTexture's recorded arguments keep the usage, the format and the pool.
constexpr size_t CREATE_USAGE_ARG = 3;
constexpr size_t CREATE_FORMAT_ARG = 4;
constexpr size_t CREATE_POOL_ARG = 5;
// Where LockRect's recorded arguments keep the flags and the area.
constexpr size_t LOCK_FLAGS_ARG = 2;
constexpr size_t LOCK_AREA_ARGS = 3;
} // namespace

class PD3D81TextureTest : public D3D81Fixture
{
protected:
    // The cast is unchecked, so it holds only while the system makes this very manager type.
    void SetUp() override
    {
        Start();
        manager = static_cast<PD3D81TextureMgr*>(system->CreateTextureMgr());
        backend->ClearLog();
    }

    PD3D81TextureMgr* manager = nullptr; // owned by the render system
};

// Numbers 0, 1 and 7 all end as A8R8G8B8, and GetFormat reports the format made rather than the
// number asked for.
TEST_F(PD3D81TextureTest, CreatedTexturesGetTheirFormatAndAreListed)
{
    struct Case
    {
        uint32_t format;
        D3DFORMAT device;
        PRS_FORMAT reported;
    };
    const Case cases[] = {
        {1, D3DFMT_A8R8G8B8, PRS_FMT_A8R8G8B8}, {7, D3DFMT_A8R8G8B8, PRS_FMT_A8R8G8B8},
        {0, D3DFMT_A8R8G8B8, PRS_FMT_A8R8G8B8}, {2, D3DFMT_X8R8G8B8, PRS_FMT_X8R8G8B8},
        {3, D3DFMT_R5G6B5, PRS_FMT_R5G6B5},     {4, D3DFMT_X1R5G5B5, PRS_FMT_X1R5G5B5},
    };
    uint32_t listed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        backend->ClearLog();
        PTexture* const texture =
            manager->CreateTexture(64, 32, static_cast<PRS_FORMAT>(c.format), 1);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetFormat(), c.reported);
        EXPECT_EQ(texture->GetWidth(), 64u);
        EXPECT_EQ(texture->GetHeight(), 32u);
        EXPECT_EQ(texture->IsDynamic(), 1);
        EXPECT_STREQ(texture->GetName().Str().c_str(), "Manually created");
        EXPECT_EQ(manager->GetCount(), ++listed);
        const auto calls = backend->CallsNamed("CreateTexture");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().args[CREATE_FORMAT_ARG], c.device);
    }
}

// Flag 1 asks for a dynamic texture and 0 for a render target. A refused dynamic one is tried
// again in the managed pool with usage 0; a refused render target is not, because Direct3D allows
// render targets in the default pool only.
TEST_F(PD3D81TextureTest, DynamicTexturesFallBackToTheManagedPool)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool refuseDefaultPool;
        std::vector<std::pair<DWORD, D3DPOOL>> attempts; // usage, pool
    };
    const Case cases[] = {
        {"dynamic", 1, false, {{D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT}}},
        {"dynamic refused", 1, true, {{D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT}, {0, D3DPOOL_MANAGED}}},
        {"render target", 0, false, {{D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT}}},
        {"render target refused", 0, true, {{D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        backend->ClearLog();
        if (c.refuseDefaultPool)
        {
            // The filter refuses just the default pool, so the managed retry gets through.
            // Recorded arguments are compared as doubles, hence the cast.
            backend->FailCall(
                "CreateTexture", 1, D3DERR_NOTAVAILABLE,
                [](const d3d8::CallInfo& call)
                { return call.args[CREATE_POOL_ARG] == static_cast<double>(D3DPOOL_DEFAULT); });
        }
        const uint32_t before = manager->GetCount();
        PTexture* const texture = manager->CreateTexture(16, 16, PRS_FMT_A8R8G8B8, c.flags);
        const auto calls = backend->CallsNamed("CreateTexture");
        ASSERT_EQ(calls.size(), c.attempts.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ(calls[i].args[CREATE_USAGE_ARG], c.attempts[i].first) << i;
            EXPECT_EQ(calls[i].args[CREATE_POOL_ARG], c.attempts[i].second) << i;
        }
        // Only the refused render target ends without a texture; with flags 1 the retry succeeds,
        // so the count still grows by one.
        const bool made = !(c.refuseDefaultPool && c.flags == 0);
        EXPECT_EQ(texture != nullptr, made);
        EXPECT_EQ(manager->GetCount(), before + (made ? 1u : 0u));
        if (texture != nullptr)
        {
            // A texture that fell back to the managed pool still calls itself dynamic.
            EXPECT_EQ(texture->IsDynamic(), static_cast<int>(c.flags));
            manager->Remove(texture);
        }
    }
}

// A dynamic lock asks to discard and passes no area on, so the pointer is the start of the level
// whatever rectangle is given. A texture loaded from an image is locked read-only, and for just
// the rectangle.
TEST_F(PD3D81TextureTest, DynamicLocksTakeTheWholeLevelStaticLocksReadTheArea)
{
    PTexture* const dynamic = manager->CreateTexture(32, 16, PRS_FMT_X8R8G8B8, 1);
    const RECT area{4, 2, 8, 6};
    ASSERT_EQ(dynamic->Lock(&area), 1);
    void* const whole = dynamic->GetData();
    EXPECT_EQ(dynamic->GetPitch(), 32u * 4u);
    dynamic->Unlock();
    EXPECT_EQ(dynamic->GetData(), nullptr);
    EXPECT_EQ(dynamic->GetPitch(), 0u);

    // A refused discarding lock is tried once more without flags.
    backend->FailCall("LockRect", 1, D3DERR_INVALIDCALL);
    ASSERT_EQ(dynamic->Lock(&area), 1);
    EXPECT_EQ(dynamic->GetData(), whole);
    dynamic->Unlock();

    // Two failures use up both the discarding try and the plain one, so Lock answers 0.
    FailNext("LockRect", 2, D3DERR_INVALIDCALL);
    EXPECT_EQ(dynamic->Lock(nullptr), 0);
    EXPECT_EQ(dynamic->GetData(), nullptr);

    auto locks = backend->CallsNamed("LockRect");
    // One call for the first lock, two for the retried one and two for the refused one make 5;
    // index 2 is the retry without flags.
    ASSERT_EQ(locks.size(), 5u);
    EXPECT_EQ(locks[0].args[LOCK_FLAGS_ARG], D3DLOCK_DISCARD);
    EXPECT_EQ(locks[0].args.size(), LOCK_AREA_ARGS);
    EXPECT_EQ(locks[2].args[LOCK_FLAGS_ARG], 0.0);

    const std::string image = testpng::Encode({{"#.#.", ".#.#"}, 8});
    PTexture* const loaded =
        manager->LoadFromMemory("static.png", image.data(), static_cast<uint32_t>(image.size()), 0);
    // Loading leaves the texture unlisted; adding it hands it to the manager, so the test does not
    // delete it.
    manager->AddItem(loaded, "static.png");
    backend->ClearLog();
    const RECT inside{1, 0, 3, 2};
    ASSERT_EQ(loaded->Lock(&inside), 1);
    locks = backend->CallsNamed("LockRect");
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].args[LOCK_FLAGS_ARG], D3DLOCK_READONLY);
    ASSERT_EQ(locks[0].args.size(), LOCK_AREA_ARGS + 4);
    EXPECT_EQ(locks[0].args[LOCK_AREA_ARGS], 1.0);
    loaded->Unlock();

    loaded->Release();
    EXPECT_EQ(loaded->Lock(nullptr), 0);
    EXPECT_EQ(loaded->GetData(), nullptr);
    EXPECT_EQ(loaded->GetPitch(), 0u);

    // A second lock is refused while the first holds: it answers no memory at all, and the
    // unlock still lets go of the first.
    backend->ClearLog();
    ASSERT_EQ(dynamic->Lock(nullptr), 1);
    EXPECT_EQ(dynamic->Lock(nullptr), 0);
    EXPECT_EQ(dynamic->GetData(), nullptr);
    EXPECT_EQ(dynamic->GetPitch(), 0u);
    dynamic->Unlock();
    // Two Lock calls and one Unlock come to a single device unlock, and the lock that follows
    // shows the texture can be used again.
    EXPECT_EQ(backend->CountCalls("UnlockRect"), 1u);
    EXPECT_EQ(dynamic->Lock(nullptr), 1);
    dynamic->Unlock();

    // Released while locked: unlocked first, and no pointer into the gone memory is left.
    ASSERT_EQ(dynamic->Lock(nullptr), 1);
    backend->ClearLog();
    dynamic->Release();
    EXPECT_EQ(backend->CountCalls("UnlockRect"), 1u);
    EXPECT_EQ(dynamic->GetData(), nullptr);
    EXPECT_EQ(dynamic->GetPitch(), 0u);
}

// A loaded texture belongs to the caller until it is listed, which is why the loop deletes each
// one.
TEST_F(PD3D81TextureTest, ImagesLoadAtTheirSizeUnlisted)
{
    const std::string image = testpng::Encode({{"#.#.", ".#.#"}, 8});
    struct Case
    {
        uint32_t flags;
        DWORD levels;
    };
    // Flag 0 gives one level and flag 1 the full chain: 4x2, 2x1 and 1x1 make 3.
    for (const Case c : {Case{0, 1}, Case{1, 3}})
    {
        PTexture* const texture = manager->LoadFromMemory(
            "board.png", image.data(), static_cast<uint32_t>(image.size()), c.flags);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), 4u);
        EXPECT_EQ(texture->GetHeight(), 2u);
        EXPECT_EQ(texture->GetFormat(), PRS_FMT_UNKNOWN);
        EXPECT_EQ(texture->IsDynamic(), 0);
        EXPECT_EQ(manager->GetCount(), 0u);
        EXPECT_EQ(static_cast<PD3D81Texture*>(texture)->GetDeviceTexture()->GetLevelCount(),
                  c.levels);
        delete texture;
    }
}

// Missing input (no bytes, a null pointer or a null name) answers null quietly, while damaged data
// or a file that is not there throws an error carrying the name.
TEST_F(PD3D81TextureTest, LoadErrorsNameTheImage)
{
    const std::string image = testpng::Encode({{"#.#.", ".#.#"}, 8});
    EXPECT_EQ(manager->LoadFromMemory("empty.png", image.data(), 0, 0), nullptr);
    EXPECT_EQ(manager->LoadFromMemory("null.png", nullptr, 10, 0), nullptr);
    EXPECT_EQ(manager->LoadFromFile(nullptr, 0), nullptr);

    const std::string damaged = image.substr(0, image.size() / 2);
    EXPECT_EQ(ThrownMessage(
                  [&]
                  {
                      manager->LoadFromMemory("damaged.png", damaged.data(),
                                              static_cast<uint32_t>(damaged.size()), 0);
                  }),
              "Error loading texture \"damaged.png\"");
    EXPECT_EQ(ThrownMessage([&] { manager->LoadFromFile("no/such/image.png", 0); }),
              "Error loading texture \"no/such/image.png\"");
    EXPECT_EQ(manager->GetCount(), 0u);
}

TEST_F(PD3D81TextureTest, BindingAndDestroyReachTheDevice)
{
    PTexture* const texture = manager->CreateTexture(8, 8, PRS_FMT_A8R8G8B8, 1);
    manager->SetTexture(texture);
    IDirect3DBaseTexture8* bound = nullptr;
    Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, static_cast<PD3D81Texture*>(texture)->GetDeviceTexture());
    // GetTexture adds a reference, which must be given back or the device texture would outlive
    // Destroy.
    if (bound != nullptr)
    {
        bound->Release();
    }
    manager->SetTexture(nullptr);
    Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    // Bound again so that Destroy meets a texture in use. The second Destroy finds the list empty,
    // yet still unbinds stage 0 and discards managed memory; only one texture is destroyed in all.
    manager->SetTexture(texture);
    backend->ClearLog();
    manager->Destroy();
    manager->Destroy();
    EXPECT_EQ(manager->GetCount(), 0u);
    EXPECT_EQ(LinesNamed("SetTexture"),
              (std::vector<std::string>{"SetTexture(0, 0)", "SetTexture(0, 0)"}));
    EXPECT_EQ(LinesNamed("ResourceManagerDiscardBytes"),
              (std::vector<std::string>{"ResourceManagerDiscardBytes(0)",
                                        "ResourceManagerDiscardBytes(0)"}));
    EXPECT_EQ(backend->DestroyedTextures().size(), 1u);
}

// The manager object outlives Shutdown, so its methods must cope without a device: CreateTexture
// lists nothing, Destroy returns normally and loading throws its usual message.
TEST_F(PD3D81TextureTest, TexturesLeftAtShutdownAreDeletedWithoutTheDevice)
{
    manager->CreateTexture(8, 8, PRS_FMT_A8R8G8B8, 0);
    system->Shutdown();
    EXPECT_EQ(manager->GetCount(), 0u);
    manager->CreateTexture(8, 8, PRS_FMT_A8R8G8B8, 1);
    EXPECT_EQ(manager->GetCount(), 0u);
    manager->Destroy();
    EXPECT_EQ(ThrownMessage([&] { manager->LoadFromFile("x.png", 0); }),
              "Error loading texture \"x.png\"");
}
