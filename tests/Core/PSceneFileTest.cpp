/*
 * Checks the binary scene format by building records byte by byte, and by storing a scene and
 * loading it back. A scene is a plain run of records without header or count; each starts with a
 * 4-byte tag, where 1 is a light, 3 an entity and 4 water. The helper functions mirror that layout
 * and have to change with it. Loading is all or nothing: the old scene gives way only once the
 * data has been read to its end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Core/PEntity.h"
#include "Core/PScene.h"
#include "Core/PVFS.h"
#include "Core/PWater.h"
#include "PMathExpect.h"
#include "support/MemoryArchive.h"
#include "support/SceneFixture.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/Thrown.h"

using testimages::LittleFloat;

namespace
{
// Copies the value in the machine's own byte order, which has to be little-endian to match the
// file.
std::string Long(uint32_t v)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (const float f : values)
    {
        bytes += LittleFloat(f);
    }
    return bytes;
}

// A string is a 16-bit length, low byte first, followed by the characters without a terminating
// zero. An empty string still takes two bytes.
std::string Text(const std::string& text)
{
    return std::string{static_cast<char>(text.size()), static_cast<char>(text.size() >> 8)} + text;
}

// Tag, state, priority, position, rotation (w first), scale, colour (alpha first).
std::string Common(uint32_t tag, uint32_t state, uint32_t priority, float x)
{
    // The shared part is 68 bytes: 12 for the three words, then 12 for position, 16 for rotation,
    // 12 for scale and 16 for colour. The rotation {1, 0, 0, 0} is the identity, since w comes
    // first.
    return Long(tag) + Long(state) + Long(priority) + Floats({x, 0, 0}) + Floats({1, 0, 0, 0}) +
           Floats({1, 1, 1}) + Floats({1, 1, 1, 1});
}

std::string LightRecord(float x, float intensity = 1.0f, float range = 1000.0f)
{
    return Common(1, 0, 40, x) + Floats({1, 0.5f, 0.5f, 0.5f}) + LittleFloat(intensity) +
           LittleFloat(range);
}

std::string EntityRecord(const std::string& mesh, uint32_t state = 0)
{
    return Common(3, state, 50, 0) + Text(mesh);
}

// After the shared part come the box as minimum and maximum, the texture density, the number of
// textures and their names.
std::string WaterRecord(const std::vector<std::string>& textures)
{
    std::string bytes = Common(4, 0, 60, 0) + Floats({-10, 0, -10, 10, 2, 10}) + LittleFloat(8.0f) +
                        Long(static_cast<uint32_t>(textures.size()));
    for (const std::string& t : textures)
    {
        bytes += Text(t);
    }
    return bytes;
}

class PSceneFileTest : public SceneFixture
{
protected:
    // The size is passed separately because the data is full of zero bytes and cannot be measured
    // as a C string.
    void LoadBytes(const std::string& bytes)
    {
        Scene().LoadFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                               static_cast<uint32_t>(bytes.size()));
    }

    TempFolder folder;
};
} // namespace

TEST_F(PSceneFileTest, RecordsHaveTheirSizes)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        size_t size;
    };
    // A light is 68 + 16 + 4 + 4 = 92 bytes. An entity is 68 + 2 = 70, and "house" adds 5. Water
    // is 68 + 24 + 4 + 4 = 100, and "w00.png" adds 2 + 7. Particles and surfaces are not stored at
    // all.
    const Case cases[] = {
        {"light", [this] { Scene().CreateLight(nullptr); }, 92},
        {"entity without mesh", [this] { Scene().CreateEntity("e"); }, 70},
        {"entity", [this] { Scene().CreateEntity("e")->SetMesh(AddTestMesh("house")); }, 75},
        {"water without textures", [this] { Scene().CreateWater(nullptr); }, 100},
        {"water", [this] { Scene().CreateWater(nullptr)->AddTexture("w00.png"); }, 109},
        {"particles", [this] { Scene().CreateParticles("p"); }, 0},
        {"surface", [this] { Scene().CreateSurface("s"); }, 0},
    };
    for (const Case& c : cases)
    {
        // Empties the scene so that the file holds just this row's item.
        Scene().Destroy();
        c.make();
        Scene().Store((folder / "one.isl").c_str());
        EXPECT_EQ(c.size, ReadBytes(folder / "one.isl").size()) << c.what;
    }
}

TEST_F(PSceneFileTest, StoreAndLoadKeepLightsEntitiesAndWater)
{
    PMesh* const isle = AddTestMesh("isle");
    PMesh* const field = AddTestMesh("field");
    PLight* const light = Scene().CreateLight(nullptr);
    light->SetPos(PVector3(1, 2, 3));
    light->SetDiffuse(PRGBA(0.5f, 0.25f, 0.125f, 1.0f));
    light->SetIntensity(0.5f);
    light->SetRange(300.0f);
    light->SetPriority(33);
    light->SetSel(1);
    PEntity* const body = Scene().CreateEntity("body");
    body->SetMesh(isle);
    PEntity* const slot = Scene().CreateEntity("slot");
    slot->SetMesh(field);
    // Marks the entity with the state bit 0x1000, which the loader treats specially below.
    slot->SetPlantationSlot(1);
    slot->SetPos(PVector3(4, 5, 6));
    slot->Rotate(0.5f, 0, 0);
    slot->SetScale(PVector3(2, 3, 4));
    slot->SetColor(PRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    slot->SetPriority(99);
    PWater* const water = Scene().CreateWater(nullptr);
    water->SetBox(PAxisAlignedBox(PVector3(-5, 0, -5), PVector3(5, 1, 5)));
    water->SetTextureDensity(6.0f);
    water->AddTexture("w00.png");
    water->AddTexture("w01.png");
    water->SetPriority(61);
    Scene().CreateParticles("gone");
    Scene().Store((folder / "scene.isl").c_str());
    // Storing deselects the items, so the selection made above does not reach the file either.
    EXPECT_EQ(0u, light->IsSel());
    // Copied now because loading replaces the items, after which the old pointers must not be
    // used.
    const PQuaternion rotation = slot->GetRotation();

    Scene().LoadFromFile((folder / "scene.isl").c_str());
    // The light, two entities and the water; the particles were left out of the file.
    ASSERT_EQ(4u, Scene().GetItemsQty());
    auto* const l = dynamic_cast<PLight*>(Scene().GetItems()[0]);
    ASSERT_NE(nullptr, l);
    ExpectNear(PVector3(1, 2, 3), l->GetPos());
    EXPECT_EQ(0.5f, l->GetIntensity());
    EXPECT_EQ(300.0f, l->GetRange());
    EXPECT_EQ(0.25f, l->GetDiffuse().g);
    EXPECT_EQ(33, l->GetPriority());
    // A loaded light starts as modified, which is what makes UpdateLights send it at the end of
    // this test.
    EXPECT_EQ(1, l->IsModified());
    auto* const b = dynamic_cast<PEntity*>(Scene().GetItems()[1]);
    auto* const s = dynamic_cast<PEntity*>(Scene().GetItems()[2]);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, s);
    // The record holds no item name, so a loaded entity is named after its mesh and "body" is
    // lost.
    EXPECT_STREQ("isle", b->GetName());
    EXPECT_EQ(45, b->GetPriority());
    EXPECT_STREQ("field", s->GetName());
    // The mesh is found again by name and is the same object, not a copy.
    EXPECT_EQ(field, s->GetMesh());
    // The stored 99 does not survive: a plantation slot comes back with priority 50. The light and
    // the water keep their 33 and 61.
    EXPECT_EQ(50, s->GetPriority());
    EXPECT_EQ(0x1000u, s->GetState());
    ExpectNear(PVector3(4, 5, 6), s->GetPos());
    EXPECT_FLOAT_EQ(rotation.x, s->GetRotation().x);
    ExpectNear(PVector3(2, 3, 4), s->GetScale());
    EXPECT_FLOAT_EQ(0.4f, s->GetColor().a);
    EXPECT_EQ(nullptr, s->mUserData);
    auto* const w = dynamic_cast<PWater*>(Scene().GetItems()[3]);
    ASSERT_NE(nullptr, w);
    EXPECT_STREQ("water surface", w->GetName());
    EXPECT_EQ(61, w->GetPriority());
    EXPECT_EQ(6.0f, w->GetTextureDensity());
    ExpectNear(PVector3(5, 1, 5), w->GetBoundingBox().GetMax());
    ASSERT_EQ(2u, w->GetTextures().GetSize());
    EXPECT_STREQ("w01.png", *w->GetTextures()[1]);
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
    // The loaded values reach the render system with the next update.
    rs->log.Clear();
    Scene().UpdateLights();
    EXPECT_EQ(std::vector<std::string>{"ModifyLight(0)"}, rs->log.calls);
}

TEST_F(PSceneFileTest, LoadingReplacesTheSceneAndBringsTheSelectionBack)
{
    Scene().CreateEntity("old");
    Scene().CreateLight(nullptr);
    // In 0x1001 the lowest bit means selected, while 0x2000 lacks it, so only the first entity
    // ends up in the selection.
    LoadBytes(EntityRecord("none", 0x1001) + EntityRecord("none", 0x2000));
    ASSERT_EQ(2u, Scene().GetItemsQty());
    EXPECT_EQ(nullptr, Scene().GetEntity("old"));
    EXPECT_EQ(Scene().GetItems()[0], Scene().GetSelected().GetFirst());
    EXPECT_EQ(1u, Scene().GetSelected().GetItemList().GetSize());
    // An unknown mesh leaves the entity without one.
    auto* const e = dynamic_cast<PEntity*>(Scene().GetItems()[0]);
    EXPECT_EQ(nullptr, e->GetMesh());
    EXPECT_STREQ("", e->GetName());
    // The old scene's light has to give up its slot in the render system as well.
    EXPECT_EQ(nullptr, rs->lightSlots[0]);
}

TEST_F(PSceneFileTest, OtherTagsAreLoneWords)
{
    // An unknown tag takes up just its own four bytes and reading goes on with the next word. Were
    // more skipped, the light and water that follow would be misread.
    LoadBytes(Long(2) + LightRecord(1) + Long(7) + Long(0) + WaterRecord({}));
    ASSERT_EQ(2u, Scene().GetItemsQty());
    EXPECT_EQ(PSIT_LIGHT, Scene().GetItems()[0]->GetItemType());
    EXPECT_EQ(PSIT_WATER, Scene().GetItems()[1]->GetItemType());
}

TEST_F(PSceneFileTest, LightsBeyondTheSixteenthAreReadPastAndSkipped)
{
    std::string bytes;
    for (int i = 0; i < 17; ++i)
    {
        bytes += LightRecord(static_cast<float>(i));
    }
    // Shows that the seventeenth light's 92 bytes are still consumed; otherwise this entity would
    // be read from the wrong place. Sixteen lights and one entity make 17 items.
    bytes += EntityRecord("after");
    LoadBytes(bytes);
    ASSERT_EQ(17u, Scene().GetItemsQty());
    EXPECT_EQ(15.0f, Scene().GetItems()[15]->GetPos().x);
    EXPECT_EQ(PSIT_ENTITY, Scene().GetItems()[16]->GetItemType());
}

TEST_F(PSceneFileTest, EmptyDataLoadsAnEmptyScene)
{
    Scene().CreateEntity("old");
    // Zero bytes are a valid scene with no records, so the old entity goes and nothing is thrown.
    LoadBytes("");
    EXPECT_EQ(0u, Scene().GetItemsQty());
    WriteBytes(folder / "empty.isl", "");
    Scene().CreateEntity("old");
    Scene().LoadFromFile((folder / "empty.isl").c_str());
    EXPECT_EQ(0u, Scene().GetItemsQty());
}

TEST_F(PSceneFileTest, DataThatEndsInsideARecordFailsAndLeavesTheOldScene)
{
    PLight* const light = Scene().CreateLight(nullptr);
    PEntity* const kept = Scene().CreateEntity("kept");
    kept->SetSel(1);
    Scene().UpdateSelection();
    // Two complete records come first, so each failure strikes after the loader has already read a
    // light and an entity that it must discard.
    const std::string whole = LightRecord(1) + EntityRecord("new");
    // The cuts fall after the tag, one byte before a light's end, inside a mesh name (71 of 73
    // bytes) and inside the first texture name (104 of 114). The last one replaces the texture
    // count at offset 96.
    const std::string cuts[] = {
        whole + whole.substr(0, 4),
        whole + whole.substr(0, 91),
        whole + EntityRecord("abc").substr(0, 71),
        whole + WaterRecord({"a.png", "b.png"}).substr(0, 104),
        // A name count far beyond the data.
        whole + WaterRecord({}).substr(0, 96) + Long(0xffffffffu),
    };
    // Runs after each failed load. The items, names, selection and render slots must all be as
    // before; slot 1 would be filled if the discarded light were still registered.
    auto expectOldScene = [&](const std::string& message, size_t size)
    {
        SCOPED_TRACE(size);
        EXPECT_NE("<nothing thrown>", message);
        ASSERT_EQ(2u, Scene().GetItemsQty());
        EXPECT_EQ(light, Scene().GetItems()[0]);
        EXPECT_EQ(kept, Scene().GetEntity("kept"));
        EXPECT_EQ(light, Scene().GetLight("light"));
        EXPECT_EQ(light, rs->lightSlots[0]);
        EXPECT_EQ(nullptr, rs->lightSlots[1]);
        EXPECT_EQ(kept, Scene().GetSelected().GetFirst());
    };
    for (const std::string& bytes : cuts)
    {
        // The same scene goes through every cut, first from memory and then from a file, so damage
        // left by one failure would show up in the next check.
        expectOldScene(ThrownMessage([&] { LoadBytes(bytes); }), bytes.size());
        WriteBytes(folder / "cut.isl", bytes);
        const std::string message =
            ThrownMessage([&] { Scene().LoadFromFile((folder / "cut.isl").c_str()); });
        EXPECT_EQ("Scene data ends inside a record", message);
        expectOldScene(message, bytes.size());
    }
}

TEST_F(PSceneFileTest, MissingScenesThrowTheirMessages)
{
    // In no archive and not on disk either, so the message names the file.
    const std::string missing = folder / "missing.isl";
    EXPECT_EQ("Couldn't read file \"" + missing + "\"",
              ThrownMessage([&] { Scene().Load(missing.c_str()); }));
    auto* const archive = new MemoryArchive;
    // The archive lists this name but cannot deliver its data, which gives a different message
    // from a missing file.
    archive->Put("broken.isl", MemoryArchive::NO_DATA);
    archive->Put("scene.isl", EntityRecord("x"));
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    Scene().CreateEntity("kept");
    EXPECT_EQ("VFS error: Couldn't load scene \"broken.isl\"",
              ThrownMessage([&] { Scene().Load("broken.isl"); }));
    // A failed load by name keeps the scene too; only the successful one that follows replaces it.
    EXPECT_NE(nullptr, Scene().GetEntity("kept"));
    Scene().Load("scene.isl");
    EXPECT_EQ(1u, Scene().GetItemsQty());
    EXPECT_EQ(nullptr, Scene().GetEntity("kept"));
}
