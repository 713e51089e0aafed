// The 3D island as the engine loads it from the packs: the mesh list with every mesh the island
// view puts on a slot, the materials they name, the scene with its slots in fill order, and every
// texture of both detail sets readable by the image loader.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Core/PArchivePAQ.h"
#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PMaterial.h"
#include "Core/PMeshMgr.h"
#include "Core/PScene.h"
#include "Core/PWater.h"
#include "d3d8/D3DX8.h"
#include "tests/data/DataPacks.h"

namespace
{
// The island view's mesh names by plantation type and by building type.
const char* const PLANTATION_MESHES[] = {
    "corn_plant",   "indigo_plant", "sugar_plant", "tabacco_plant",
    "coffee_plant", "quary_plant",  "las"};
const char* const BUILDING_MESHES[] = {
    "small_indigo",     "small_sugar",   "indigo",     "sugar",           "tobacco",
    "coffee",           "small_market",  "market",     "office",          "hacjenda",
    "construction_hut", "hospice",       "university", "factory",         "warehouse",
    "warehouse_large",  "harbor",        "wharf",      "guild_hall",      "residence",
    "fortress",         "customs_house", "city_hall",  "aquedukt",        "foresthouse",
    "black_market",     "storehouse",    "guesthouse", "church",          "trading_post",
    "small_wharf",      "lighthouse",    "library",    "special_factory", "union_hall",
    "cloister",         "statua"};
// Building types 18 to 22, 35 and 36 are large and stand on the large slots.
bool IsLarge(int type)
{
    return (type >= 18 && type <= 22) || type >= 35;
}

// Footprints fit the selection frames the view lays round a slot: 20 units, 50 for large ones.
constexpr float SLOT_SIDE = 20.0f;
constexpr float LARGE_SLOT_SIDE = 50.0f;
// The frames' drawing priority: items of a lower one are drawn before them.
constexpr int32_t FRAME_PRIORITY = 46;

class Island : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PCore::Shutdown();
        datatest::MountPacks(*core().GetVFSMgr());
        core().GetMaterialMgr()->Load("materials.dat");
        core().GetMeshMgr()->LoadMeshes("mesh.defs");
    }
    void TearDown() override { PCore::Shutdown(); }

    static PCore& core() { return PCore::GetInstance(); }
};

void ExpectStandsOnItsPivot(PMesh* mesh, float side, const char* name)
{
    const PAxisAlignedBox box = mesh->GetBoundingBox();
    EXPECT_GT(mesh->GetNumFaces(), 0u) << name;
    EXPECT_NEAR(mesh->GetPivot().y, box.GetMin().y, 1e-3f) << name << " does not stand on its base";
    // The pivot, which the slot's position takes, lies under the mesh.
    for (const float PVector3::*axis : {&PVector3::x, &PVector3::z})
    {
        EXPECT_GE(mesh->GetPivot().*axis, box.GetMin().*axis) << name;
        EXPECT_LE(mesh->GetPivot().*axis, box.GetMax().*axis) << name;
    }
    EXPECT_LE(box.GetMax().x - box.GetMin().x, side) << name;
    EXPECT_LE(box.GetMax().z - box.GetMin().z, side) << name;
}

TEST_F(Island, EverySlotMeshStandsOnItsBaseWithinItsFrameAndHasItsMaterial)
{
    PMeshMgr& meshes = *core().GetMeshMgr();
    PMaterialMgr& materials = *core().GetMaterialMgr();
    std::vector<std::string> names;
    for (const char* name : PLANTATION_MESHES)
    {
        PMesh* const mesh = meshes.Find(name);
        ASSERT_NE(mesh, nullptr) << name;
        ExpectStandsOnItsPivot(mesh, SLOT_SIDE, name);
        names.emplace_back(name);
    }
    for (int type = 0; type < 37; ++type)
    {
        const char* const name = BUILDING_MESHES[type];
        PMesh* const mesh = meshes.Find(name);
        ASSERT_NE(mesh, nullptr) << name;
        ExpectStandsOnItsPivot(mesh, IsLarge(type) ? LARGE_SLOT_SIDE : SLOT_SIDE, name);
        names.emplace_back(name);
    }
    names.emplace_back("isle");
    for (const std::string& name : names)
    {
        PMesh* const mesh = meshes.Find(name.c_str());
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_NE(materials.Get(mesh->GetMaterialName()), nullptr)
            << name << " names no listed material";
    }
}

// Half the side of a slot's square on the ground, scaled with the slot.
float HalfSide(PSceneItem& slot, float side)
{
    return side * 0.5f * slot.GetScale().x;
}

bool Overlap(PSceneItem& a, float aSide, PSceneItem& b, float bSide)
{
    const PVector3 apart = a.GetPos() - b.GetPos();
    const float reach = HalfSide(a, aSide) + HalfSide(b, bSide);
    return std::abs(apart.x) < reach && std::abs(apart.z) < reach;
}

// Twelve city spaces hold six large buildings at most. The large slots stand clear of one
// another, and the k-th (from 1) may share ground only with small slots that an estate of k large
// buildings cannot fill, those from 12 - 2k on (counted from 0).
void ExpectLargeSlotsFitEveryEstate(PSceneMgr& scene)
{
    // The widest large building's footprint, and a small building's room.
    constexpr float LARGE_SIDE = 25.0f;
    constexpr float SMALL_SIDE = SLOT_SIDE * 0.7f;
    PArraySTL<PSceneItem*> large;
    PArraySTL<PSceneItem*> small;
    ASSERT_EQ(scene.Query(PSS_BIG_BUILDING_SLOT, large), 6u);
    ASSERT_EQ(scene.Query(PSS_BUILDING_SLOT, small), 12u);
    for (uint32_t k = 0; k < large.GetSize(); ++k)
    {
        for (uint32_t j = k + 1; j < large.GetSize(); ++j)
        {
            EXPECT_FALSE(Overlap(*large[k], LARGE_SIDE, *large[j], LARGE_SIDE)) << k << ", " << j;
        }
        const uint32_t smallInUse = 12 - 2 * (k + 1);
        for (uint32_t i = 0; i < smallInUse; ++i)
        {
            EXPECT_FALSE(Overlap(*large[k], LARGE_SIDE, *small[i], SMALL_SIDE))
                << "large slot " << k << " covers small slot " << i;
        }
    }
}

TEST_F(Island, SceneHoldsTheSlotsInFillOrderTheSeaAndLights)
{
    PSceneMgr& scene = *core().GetSceneMgr();
    scene.Load("scene.isl");
    const struct
    {
        uint32_t mask;
        uint32_t count;
        float spacing; // the least distance between two slots of the kind
    } kinds[] = {{PSS_PLANTATION_SLOT, 12, SLOT_SIDE * 0.7f},
                 {PSS_BUILDING_SLOT, 12, SLOT_SIDE * 0.7f}};
    for (const auto& kind : kinds)
    {
        PArraySTL<PSceneItem*> slots;
        EXPECT_EQ(scene.Query(kind.mask, slots), kind.count) << kind.mask;
        for (uint32_t i = 0; i < slots.GetSize(); ++i)
        {
            EXPECT_NE(dynamic_cast<PEntity*>(slots[i]), nullptr) << kind.mask;
            for (uint32_t j = i + 1; j < slots.GetSize(); ++j)
            {
                const PVector3 apart = slots[i]->GetPos() - slots[j]->GetPos();
                EXPECT_GE(apart.length(), kind.spacing) << kind.mask << ": " << i << ", " << j;
            }
        }
    }
    ExpectLargeSlotsFitEveryEstate(scene);
    int water = 0;
    int lights = 0;
    int ground = 0;
    PArraySTL<PSceneItem*>& items = scene.GetItems();
    for (uint32_t i = 0; i < items.GetSize(); ++i)
    {
        water += dynamic_cast<PWater*>(items[i]) != nullptr ? 1 : 0;
        lights += dynamic_cast<PLight*>(items[i]) != nullptr ? 1 : 0;
        if (auto* const entity = dynamic_cast<PEntity*>(items[i]))
        {
            EXPECT_NE(entity->GetMesh(), nullptr) << static_cast<const char*>(entity->GetName());
            if (entity->GetMesh() == core().GetMeshMgr()->Find("isle"))
            {
                ++ground;
                // The selection frames lie flat on the ground without depth: drawn after the
                // ground, before the crops and buildings.
                EXPECT_LT(entity->GetPriority(), FRAME_PRIORITY);
            }
        }
    }
    EXPECT_EQ(ground, 1) << "the island's ground is not shown";
    EXPECT_EQ(water, 1);
    EXPECT_GE(lights, 1);
}

// Width and height of an image as the texture loader reads it; 0 when it cannot.
UINT ImageSide(const std::string& bytes)
{
    D3DXIMAGE_INFO info{};
    if (bytes.empty() ||
        FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()),
                                                &info)) ||
        info.Width != info.Height)
    {
        return 0;
    }
    return info.Width;
}

TEST_F(Island, EveryTextureOfTheIslandReadsInBothDetailSets)
{
    std::set<std::string> textures;
    for (const char* face :
         {"sky01.jpg", "sky02.jpg", "sky03.jpg", "sky04.jpg", "sky05.jpg", "sky06.jpg"})
    {
        textures.insert(face);
    }
    PArraySTL<PMaterial*>& materials = core().GetMaterialMgr()->GetMaterials();
    for (uint32_t i = 0; i < materials.GetSize(); ++i)
    {
        textures.insert(std::string(materials[i]->GetTextureName()));
    }
    PSceneMgr& scene = *core().GetSceneMgr();
    scene.Load("scene.isl");
    PArraySTL<PSceneItem*>& items = scene.GetItems();
    for (uint32_t i = 0; i < items.GetSize(); ++i)
    {
        if (auto* const water = dynamic_cast<PWater*>(items[i]))
        {
            for (uint32_t frame = 0; frame < water->GetTextures().GetSize(); ++frame)
            {
                textures.insert(std::string(*water->GetTextures()[frame]));
            }
        }
    }
    textures.erase("");
    PArchivePAQ high(datatest::PackPath("Selvan3D-hi").c_str());
    PArchivePAQ low(datatest::PackPath("Selvan3D-lo").c_str());
    for (const std::string& texture : textures)
    {
        std::string bytes[2];
        for (int set = 0; set < 2; ++set)
        {
            PArchiveBase& archive = set == 0 ? static_cast<PArchiveBase&>(high) : low;
            uint8_t* buffer = nullptr;
            uint32_t size = 0;
            if (archive.Load(texture.c_str(), &buffer, &size) != 0 && buffer != nullptr)
            {
                bytes[set].assign(reinterpret_cast<const char*>(buffer), size);
                delete[] buffer;
            }
        }
        const UINT highSide = ImageSide(bytes[0]);
        const UINT lowSide = ImageSide(bytes[1]);
        EXPECT_GT(highSide, 0u) << texture << " in the high set";
        EXPECT_GT(lowSide, 0u) << texture << " in the low set";
        EXPECT_GT(highSide, lowSide) << texture;
        EXPECT_EQ(highSide & (highSide - 1), 0u) << texture << " is no power of two";
        EXPECT_EQ(lowSide & (lowSide - 1), 0u) << texture << " is no power of two";
    }
}
} // namespace
