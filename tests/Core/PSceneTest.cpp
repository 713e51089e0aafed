/*
 * Drives the scene manager through creating, removing, selecting, picking, animating and rendering
 * items. The item list, the lookups by name, the selection and the render system's light slots
 * must stay in step, so the removal tests take something out and then check several of these.
 * BoxItem writes what happens to it into a shared event list and the render system of the fixture
 * records its calls, which lets a test compare order as well as outcome. A flag set on an item
 * reaches the scene's selection through UpdateSelection. The last test runs the parts together and
 * compares whole frames.
 */
#include "Core/PScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Core/PEntity.h"
#include "Core/PLight.h"
#include "Core/PMaterial.h"
#include "Core/PParticles.h"
#include "Core/PSurface.h"
#include "Core/PVFS.h"
#include "Core/PWater.h"
#include "PMathExpect.h"
#include "crt/PRand.h"
#include "support/MemoryArchive.h"
#include "support/SceneFixture.h"
#include "support/StoredText.h"
#include "support/TestImages.h"

namespace
{
class PSceneTest : public SceneFixture
{
protected:
    // The scene owns the item from here on, which is why no test deletes it; when the scene does
    // so, the box logs a delete event.
    BoxItem* Add(const char* name, float size = 2.0f, const PVector3& at = PVector3::ZERO)
    {
        auto* const item = new BoxItem(name, PAxisAlignedBox(size), &events);
        item->SetPos(at);
        Scene().AddSceneItem(item);
        return item;
    }

    // Filled by the boxes in call order with entries such as "render forty" or "delete b". Lights
    // write nothing here, so their drawing and removal are checked through the render system
    // instead.
    std::vector<std::string> events;
};
} // namespace

TEST(PSceneMgr, NewManagerIsEmptyWithBlackAmbientAndFogOff)
{
    // Made without the fixture, so no render system has been attached and the last check finds
    // null.
    PSceneMgr scene;
    EXPECT_EQ(0u, scene.GetItemsQty());
    EXPECT_EQ(PRSPackColor(PRGBA::BLACK), PRSPackColor(scene.GetAmbientLight()));
    EXPECT_EQ(0, scene.IsFogEnabled());
    const PFogDesc fog = scene.GetFogDesc();
    EXPECT_EQ(1.0f, fog.start);
    EXPECT_EQ(100.0f, fog.end);
    EXPECT_EQ(1.0f, fog.density);
    EXPECT_EQ(PRSPackColor(PRGBA::WHITE), PRSPackColor(fog.colour));
    EXPECT_EQ(0, scene.IsGo());
    EXPECT_EQ(500.0f, scene.GetSkyBox()->GetSize());
    EXPECT_EQ(nullptr, scene.GetRenderSystem());
}

TEST_F(PSceneTest, CreateOperationsNameAndPrioritiseTheirItems)
{
    struct Case
    {
        PSceneItem* item;
        const char* name;
        int32_t priority;
        uint32_t type;
    };
    // A braced list is evaluated left to right, so the items are created in this order and match
    // the item list by index. Lights and water get a fixed name whatever is passed, while the
    // other three keep theirs.
    const Case cases[] = {
        {Scene().CreateLight("lamp"), "light", 40, PSIT_LIGHT},
        {Scene().CreateEntity("x"), "x", 50, PSIT_ENTITY},
        {Scene().CreateWater("lake"), "water surface", 60, PSIT_WATER},
        {Scene().CreateParticles("burst"), "burst", 60, PSIT_PARTICLES},
        {Scene().CreateSurface("grid"), "grid", 50, PSIT_SURFACE},
    };
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(cases[i].item, Scene().GetItems()[i]);
        EXPECT_STREQ(cases[i].name, cases[i].item->GetName());
        EXPECT_EQ(cases[i].priority, cases[i].item->GetPriority());
        EXPECT_EQ(cases[i].type, cases[i].item->GetItemType());
        EXPECT_EQ(0u, cases[i].item->IsSel());
    }
    // The name passed to CreateLight is dropped, so only the fixed one finds the light.
    EXPECT_EQ(nullptr, Scene().GetLight("lamp"));
    EXPECT_EQ(cases[0].item, Scene().GetLight("light"));
    EXPECT_EQ(cases[1].item, Scene().GetEntity("x"));
}

TEST_F(PSceneTest, TheSeventeenthLightIsNotCreated)
{
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_NE(nullptr, Scene().CreateLight(nullptr));
    }
    // A refused light returns null and must leave no trace: neither an item nor an AddLight call,
    // so both counts stay at 16.
    EXPECT_EQ(nullptr, Scene().CreateLight(nullptr));
    EXPECT_EQ(16u, Scene().GetItemsQty());
    EXPECT_EQ(16u, rs->log.Count("AddLight"));
}

TEST_F(PSceneTest, RemovingALightTakesItOutOfEveryListAndFreesItsSlot)
{
    PLight* const first = Scene().CreateLight(nullptr);
    PLight* const second = Scene().CreateLight(nullptr);
    // Selected first, so that the removal has a selection entry to clear besides the item and the
    // slot.
    second->SetSel(1);
    Scene().UpdateSelection();
    Scene().RemoveLight(second);
    EXPECT_EQ(1u, Scene().GetItemsQty());
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
    // Slots are not closed up: the second one empties and the first light stays at index 0.
    EXPECT_EQ(nullptr, rs->lightSlots[1]);
    EXPECT_EQ(first, rs->lightSlots[0]);
    // Through the plain item removal as well, so a new light finds a slot again.
    Scene().RemoveSceneItem(first);
    EXPECT_EQ(nullptr, rs->lightSlots[0]);
    EXPECT_EQ(nullptr, Scene().GetLight("light"));
    // All 16 creations succeed only if both earlier slots came free; one slot still held would
    // make the last creation return null.
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_NE(nullptr, Scene().CreateLight(nullptr));
    }
    // Removing by a name that no light has does nothing.
    Scene().RemoveLight("nothing");
    EXPECT_EQ(16u, Scene().GetItemsQty());
}

TEST_F(PSceneTest, RemovingAnEntityTakesItOutOfTheEntityListAndTheSelection)
{
    Scene().CreateEntity("a");
    PEntity* const b = Scene().CreateEntity("b");
    // The flag marks the item and UpdateSelection brings it into the scene's selection. The
    // removal must take it out again, or the selection would keep a pointer to a deleted entity.
    b->SetSel(1);
    Scene().UpdateSelection();
    Scene().RemoveSceneItem(b);
    EXPECT_EQ(nullptr, Scene().GetEntity("b"));
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
    Scene().RemoveEntity("a");
    EXPECT_EQ(0u, Scene().GetItemsQty());
    // An item that is not in the scene is left alone.
    BoxItem outside("outside", PAxisAlignedBox(1.0f), &events);
    Scene().RemoveSceneItem(&outside);
    EXPECT_TRUE(events.empty());
}

// Each remover takes out what it names and nothing else: the items left, in order, and what the
// lookups by name still find.
TEST_F(PSceneTest, EachRemoverLeavesExactlyTheRestOfTheScene)
{
    using Names = std::vector<std::string>;
    // One removal, written as a lambda without captures so that it fits a plain function pointer,
    // and the names expected afterwards in item order.
    struct Case
    {
        const char* what;
        void (*remove)(PSceneMgr&);
        Names left;
    };
    const Case cases[] = {
        {"the first light by name",
         [](PSceneMgr& s) { s.RemoveLight("light"); },
         {"a", "water surface", "b", "light"}},
        {"an entity by name",
         [](PSceneMgr& s) { s.RemoveEntity("b"); },
         {"light", "a", "water surface", "light"}},
        {"every entity",
         [](PSceneMgr& s) { s.RemoveAllEntities(); },
         {"light", "water surface", "light"}},
        {"every light", [](PSceneMgr& s) { s.RemoveAllLights(); }, {"a", "water surface", "b"}},
    };
    for (const Case& c : cases)
    {
        // Each row starts again from the same five items: light, a, water surface, b, light. Both
        // lights share a name, so removal by name has to take the first and leave the second.
        Scene().Destroy();
        Scene().CreateLight(nullptr);
        Scene().CreateEntity("a");
        Scene().CreateWater(nullptr);
        Scene().CreateEntity("b");
        Scene().CreateLight(nullptr);
        c.remove(Scene());
        Names left;
        for (uint32_t i = 0; i < Scene().GetItemsQty(); ++i)
        {
            left.push_back(Scene().GetItems()[i]->GetName().Str());
        }
        EXPECT_EQ(c.left, left) << c.what;
        for (const char* name : {"a", "b", "light"})
        {
            // What the item list holds and what the lookups find must agree. After the first row
            // "light" is still found, because the second light answers to it.
            const bool listed = std::find(left.begin(), left.end(), name) != left.end();
            const bool found = std::string(name) == "light" ? Scene().GetLight(name) != nullptr
                                                            : Scene().GetEntity(name) != nullptr;
            EXPECT_EQ(listed, found) << c.what << ": " << name;
        }
    }
}

TEST_F(PSceneTest, QueryAppendsMatchingItemsInItemOrder)
{
    BoxItem* const p1 = Add("p1");
    BoxItem* const b = Add("b");
    BoxItem* const p2 = Add("p2");
    p1->SetPlantationSlot(1);
    b->SetBuildingSlot(1);
    p2->SetPlantationSlot(1);
    PArraySTL<PSceneItem*> found;
    // Bit 0x1000 is the plantation slot, so b, a building slot, is left out.
    EXPECT_EQ(2u, Scene().Query(0x1000, found));
    EXPECT_EQ(p1, found[0]);
    EXPECT_EQ(p2, found[1]);
    PArraySTL<PSceneItem*> earlier;
    earlier << b << b << b;
    // The result is the size of the whole array, not the number added: three entries already there
    // plus two matches give 5.
    EXPECT_EQ(5u, Scene().Query(0x1000, earlier));
    PArraySTL<PSceneItem*> none;
    // One shared bit is enough for a match: a mask of 0 finds nothing, while 0x7000 finds all
    // three items although each has just one of its bits.
    EXPECT_EQ(0u, Scene().Query(0, none));
    EXPECT_EQ(3u, Scene().Query(0x7000, none));
}

TEST_F(PSceneTest, DeadItemsGoBeforeAnyItemAnimates)
{
    Add("a");
    // The dead item stands between two live ones. If it were removed in the same pass that
    // animates, "animate a" would come before "delete b".
    Add("b")->dead = 1;
    Add("c");
    Scene().OnLoop(40.0f);
    const std::vector<std::string> expected = {"delete b", "animate a", "animate c"};
    EXPECT_EQ(expected, events);
    EXPECT_EQ(2u, Scene().GetItemsQty());
}

// Every kind the scene makes counts its fade by the frame time, whatever else it animates.
TEST_F(PSceneTest, EveryKindOfItemFadesWithTheFrames)
{
    PParticles* const particles = Scene().CreateParticles("burst");
    // Looping, so that a system without particles is not taken for spent.
    particles->looping = 1;
    PSceneItem* const items[] = {Scene().CreateLight(nullptr),  Scene().CreateEntity("e"),
                                 Scene().CreateWater(nullptr),  particles,
                                 Scene().CreateSurface("grid"), Add("box")};
    for (PSceneItem* const item : items)
    {
        item->SetAlphaFading(1, 200.0f);
    }
    // 50 / 200 + 30 / 200 = 0.4. A kind that animated itself but left out the fade would stay at
    // 0.
    Scene().OnLoop(50.0f);
    Scene().OnLoop(30.0f);
    for (PSceneItem* const item : items)
    {
        EXPECT_FLOAT_EQ(0.4f, item->GetFadeCounter()) << item->GetName().Str();
    }
}

TEST_F(PSceneTest, ItemsRenderInPriorityOrderAndLightsOnlyOutsideGoMode)
{
    // Added out of order, so the expected sequence cannot come from the order of insertion. The
    // priority 0xffffffff counts as -1 and renders first; compared unsigned it would come last.
    Add("sixty")->SetPriority(60);
    Add("forty")->SetPriority(40);
    Add("fifty")->SetPriority(50);
    Add("minus")->SetPriority(0xffffffffu);
    Scene().CreateLight(nullptr);
    Scene().RenderAll(PRM_SOLID);
    const std::vector<std::string> expected = {"render minus", "render forty", "render fifty",
                                               "render sixty"};
    EXPECT_EQ(expected, events);
    // The light drew its cube.
    ASSERT_EQ(1u, rs->imDraws.size());

    Scene().Go(1);
    // The boxes do not draw through imDraws, so an empty list after the next pass means that the
    // light left out its cube.
    rs->imDraws.clear();
    Scene().RenderAll(PRM_SOLID);
    EXPECT_TRUE(rs->imDraws.empty());
}

TEST_F(PSceneTest, RenderPassSetsFogOnlyForPerspectiveCamerasAndEndsWithStatesOff)
{
    Scene().SetFogDesc(PFogDesc(280.0f, 350.0f, 1.0f, PRGBA::LIGHTGRAY));
    Scene().EnableFog(1);
    Scene().RenderAll(PRM_SOLID);
    // The scene is empty, so these calls belong to the pass itself. Flag 16384 goes on after
    // SetFog and off again at the end, along with 16 and 32, so that nothing drawn later inherits
    // them.
    const std::vector<std::string> expected = {"SetFog(280, 350, 1, (0.75, 0.75, 0.75, 1))",
                                               "SetRenderFlag(16384, 1)", "SetRenderFlag(16384, 0)",
                                               "SetRenderFlag(16, 0)", "SetRenderFlag(32, 0)"};
    EXPECT_EQ(expected, rs->log.calls);
    EXPECT_EQ(280.0f, rs->fog.start);

    rs->log.Clear();
    // Fog is still enabled on the scene; the projection type alone suppresses it, and the first
    // call left is the one that turns flag 16384 off.
    view.camera.SetProjectionType(PRS_ORTHOGONAL);
    Scene().RenderAll(PRM_SOLID);
    EXPECT_EQ(0u, rs->log.Count("SetFog"));
    EXPECT_EQ("SetRenderFlag(16384, 0)", rs->log.calls.at(0));
}

TEST_F(PSceneTest, SkyBoxDrawsOnlyInTexturedStyleBeforeTheItems)
{
    auto* const archive = new MemoryArchive;
    PSkyBox* const sky = Scene().GetSkyBox();
    // Faces count from 0 and the picture names from 1, so face 0 gets sky01.jpg.
    for (uint32_t face = 0; face < 6; ++face)
    {
        const std::string name = "sky0" + std::to_string(face + 1) + ".jpg";
        archive->Put(name, testimages::Jpeg(64, 64));
        sky->SetTexture(face, name.c_str());
    }
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    Add("item");
    Scene().RenderAll(PRM_SOLID);
    Scene().RenderAll(PRM_WIREFRAME);
    EXPECT_EQ(0u, rs->imDraws.size());
    Scene().RenderAll(PRM_TEXTURED);
    EXPECT_EQ(6u, rs->imDraws.size());
    // Six draws with two faces each. The counter is static and restarts with each RenderAll, so
    // the second textured frame gives 12 again and not 24.
    EXPECT_EQ(12u, PSceneMgr::mFaceCounter);
    Scene().RenderAll(PRM_TEXTURED);
    EXPECT_EQ(12u, PSceneMgr::mFaceCounter) << "the faces of the last frame alone";
}

TEST_F(PSceneTest, DestroyEmptiesTheSelectionAndKeepsSkyBoxFogAndAmbient)
{
    Scene().GetSkyBox()->SetTexture(0, "sky01.jpg");
    Scene().SetFogDesc(PFogDesc(2.0f));
    Scene().SetAmbientLight(PRGBA::RED);
    // The ambient colour reaches the render system at once, without waiting for a frame.
    EXPECT_EQ(PRSPackColor(PRGBA::RED), PRSPackColor(rs->ambient));
    Scene().CreateLight(nullptr);
    Add("a")->SetSel(1);
    Scene().UpdateSelection();
    // Proves that there is a selection to empty; otherwise the check after Destroy would pass
    // without showing anything.
    ASSERT_EQ(0, Scene().GetSelected().IsEmpty());
    Scene().Destroy();
    EXPECT_EQ(0u, Scene().GetItemsQty());
    // Nothing deleted stays selected, to be moved or removed again later.
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
    EXPECT_EQ(nullptr, rs->lightSlots[0]);
    EXPECT_EQ(std::vector<std::string>{"delete a"}, events);
    EXPECT_STREQ("sky01.jpg", *Scene().GetSkyBox()->GetTexture(0));
    EXPECT_EQ(2.0f, Scene().GetFogDesc().start);
    EXPECT_EQ(PRSPackColor(PRGBA::RED), PRSPackColor(Scene().GetAmbientLight()));
}

TEST_F(PSceneTest, UpdateLightsHandsOverOnlyChangedLights)
{
    PLight* const a = Scene().CreateLight(nullptr);
    Scene().CreateLight(nullptr);
    rs->log.Clear();
    // Creating a light already hands it over, so with nothing changed since then no call is made.
    Scene().UpdateLights();
    EXPECT_TRUE(rs->log.calls.empty());
    // Only the first light changes, hence a single ModifyLight for slot 0. The hand-over also
    // clears the modified flag, so the light is not sent again until its next change.
    a->SetRange(300.0f);
    Scene().UpdateLights();
    EXPECT_EQ(std::vector<std::string>{"ModifyLight(0)"}, rs->log.calls);
    EXPECT_EQ(0, a->IsModified());
}

TEST_F(PSceneTest, PickFindsTheNearestItemAndKeepsTheEarlierOnATie)
{
    EXPECT_EQ(nullptr, Scene().Pick(SCREEN_CENTRE));
    // The farther box is added first, so distance and not order must decide. The two boxes at z =
    // -10 are equally near, and there the earlier one wins.
    BoxItem* const far = Add("far", 2.0f, PVector3(0, 0, 10));
    BoxItem* const near = Add("near", 2.0f, PVector3(0, 0, -10));
    BoxItem* const tie = Add("tie", 2.0f, PVector3(0, 0, -10));
    EXPECT_EQ(near, Scene().Pick(SCREEN_CENTRE));
    // Each step takes the current winner out of picking, first by hiding and then by freezing,
    // which leaves the next candidate under the same point.
    near->SetVisible(0);
    EXPECT_EQ(tie, Scene().Pick(SCREEN_CENTRE));
    tie->SetFreeze(1);
    EXPECT_EQ(far, Scene().Pick(SCREEN_CENTRE));
    // Off to the side nothing is hit.
    EXPECT_EQ(nullptr, Scene().Pick(PVector2(10, 10)));
}

TEST_F(PSceneTest, InGoModeOnlySlotsArePicked)
{
    // Stands nearer than the slot and would win outside go mode; here it is passed over and does
    // not block the slot behind it.
    Add("front", 2.0f, PVector3(0, 0, -10));
    BoxItem* const slot = Add("slot", 2.0f, PVector3(0, 0, 10));
    slot->SetPlantationSlot(1);
    Scene().Go(1);
    EXPECT_EQ(slot, Scene().Pick(SCREEN_CENTRE));
    // With the slot bit gone neither box qualifies, though both still lie under the pointer.
    slot->SetPlantationSlot(0);
    EXPECT_EQ(nullptr, Scene().Pick(SCREEN_CENTRE));
}

TEST_F(PSceneTest, GoModeDeselects)
{
    BoxItem* const a = Add("a");
    Scene().SelectAll();
    EXPECT_EQ(1, Scene().IsSelection());
    // Entering go mode clears the flag on the item as well as the scene's selection.
    Scene().Go(1);
    EXPECT_EQ(0u, a->IsSel());
    EXPECT_EQ(1, Scene().IsGo());
    EXPECT_EQ(0, Scene().IsSelection());
}

TEST_F(PSceneTest, IsSelectionTestsTheSceneStateAgainstGoMode)
{
    Add("a");
    Scene().SelectAll();
    // Sets bit 1 in the scene's own state. The selection stays filled throughout, so the changing
    // answers come from this bit and GoMode: of the combinations tried here, only both at 1 give
    // 0.
    Scene().ChangeState(0, 1);
    EXPECT_EQ(1, Scene().IsSelection());
    // Assigned directly, because Go(1) would empty the selection and IsSelection would answer 0
    // for that reason.
    PSceneMgr::GoMode = 1;
    EXPECT_EQ(0, Scene().IsSelection());
    Scene().ChangeState(1, 0);
    EXPECT_EQ(1, Scene().IsSelection());
}

TEST_F(PSceneTest, PointerSelection)
{
    BoxItem* const a = Add("a");
    BoxItem* const b = Add("b", 2.0f, PVector3(20, 0, 0));
    // Starts with b selected, so the first click has to choose a and drop b as well.
    b->SetSel(1);
    Scene().UpdateSelection();
    // With 0 the item hit replaces the selection; with 1 it is toggled, so the two clicks that
    // follow turn a off and on again.
    Scene().ModifySelection(SCREEN_CENTRE, 0);
    EXPECT_EQ(a, Scene().GetSelected().GetFirst());
    EXPECT_EQ(0u, b->IsSel());
    Scene().ModifySelection(SCREEN_CENTRE, 1);
    EXPECT_EQ(0u, a->IsSel());
    Scene().ModifySelection(SCREEN_CENTRE, 1);
    EXPECT_EQ(1u, a->IsSel());
    // A locked selection ignores the pointer, even on empty background.
    Scene().LockSelected(1);
    EXPECT_EQ(1, Scene().IsSelectedLocked());
    Scene().ModifySelection(PVector2(10, 10), 0);
    EXPECT_EQ(1u, a->IsSel());
    Scene().LockSelected(0);
    // Once unlocked, the same click on empty background clears the selection.
    Scene().ModifySelection(PVector2(10, 10), 0);
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
}

TEST_F(PSceneTest, HideFreezeAndTheirUndo)
{
    BoxItem* const a = Add("a");
    // Nothing is selected yet, so nothing may be frozen.
    Scene().FreezeSelected();
    EXPECT_EQ(0u, a->IsFrozen());
    Scene().SelectAll();
    // Freezing also takes the item out of the selection, and it cannot be picked again until
    // UnfreezeAll.
    Scene().FreezeSelected();
    EXPECT_NE(0u, a->IsFrozen());
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
    EXPECT_EQ(nullptr, Scene().Pick(SCREEN_CENTRE));
    Scene().UnfreezeAll();
    EXPECT_EQ(a, Scene().Pick(SCREEN_CENTRE));
    Scene().SelectAll();
    Scene().HideSelected();
    EXPECT_EQ(0, a->IsVisible());
    EXPECT_EQ(1, Scene().GetSelected().IsEmpty());
    // Brings back visibility but not the selection that hiding dropped.
    Scene().UnhideAll();
    EXPECT_EQ(1, a->IsVisible());
    EXPECT_EQ(0u, a->IsSel());
}

TEST_F(PSceneTest, SelectionMovesAboutItsCentre)
{
    BoxItem* const a = Add("a", 2.0f, PVector3(1, 0, 0));
    BoxItem* const b = Add("b", 2.0f, PVector3(3, 0, 0));
    Scene().SelectAll();
    // The centre of x = 1 and x = 3 is 2. Moving it to the origin shifts both items by -2, to -1
    // and 1, so their distance stays the same.
    ExpectNear(PVector3(2, 0, 0), Scene().GetSelectionCenter());
    Scene().SetSelectionPos(PVector3::ZERO);
    ExpectNear(PVector3(-1, 0, 0), a->GetPos());
    ExpectNear(PVector3(1, 0, 0), b->GetPos());
    Scene().ScaleSelected(PVector3(2, 2, 2));
    ExpectNear(PVector3(2, 2, 2), b->GetScale());
    // The selection outlines draw after the items.
    events.clear();
    Scene().RenderAll(PRM_SOLID);
    // The boxes log events instead of drawing here, so the two draws are the outlines, one for
    // each selected item.
    EXPECT_EQ(2u, rs->imDraws.size());
}

TEST_F(PSceneTest, CloneCopiesSelectedLightsAndEntitiesOnly)
{
    PMesh* const isle = AddTestMesh("isle");
    PEntity* const entity = Scene().CreateEntity(nullptr);
    entity->SetMesh(isle);
    entity->SetPos(PVector3(1, 2, 3));
    PLight* const light = Scene().CreateLight(nullptr);
    light->SetRange(77.0f);
    PParticles* const particles = Scene().CreateParticles("p");
    Scene().SelectAll();
    Scene().CloneSelected();
    // Copies go to the end of the list: originals at 0 to 2, the entity copy at 3, the light copy
    // at 4. The count is asserted because the indexing below relies on it.
    ASSERT_EQ(5u, Scene().GetItemsQty());
    auto* const entityCopy = dynamic_cast<PEntity*>(Scene().GetItems()[3]);
    auto* const lightCopy = dynamic_cast<PLight*>(Scene().GetItems()[4]);
    ASSERT_NE(nullptr, entityCopy);
    ASSERT_NE(nullptr, lightCopy);
    EXPECT_STREQ("copy", entityCopy->GetName());
    EXPECT_EQ(50, entityCopy->GetPriority());
    // The copy points to the same mesh as the original, not to a duplicate.
    EXPECT_EQ(isle, entityCopy->GetMesh());
    EXPECT_EQ(nullptr, entityCopy->mUserData);
    ExpectNear(PVector3(1, 2, 3), entityCopy->GetPos());
    // The copies come out unselected and the originals stay selected, so the selection still has
    // its three entries, the uncloned particles among them.
    EXPECT_EQ(0u, entityCopy->IsSel());
    EXPECT_EQ(77.0f, lightCopy->GetRange());
    EXPECT_EQ(0u, lightCopy->IsSel());
    EXPECT_EQ(3u, Scene().GetSelected().GetItemList().GetSize());
    EXPECT_NE(0u, particles->IsSel());
}

TEST_F(PSceneTest, RemoveSelectedLeavesOtherKindsSelected)
{
    Scene().CreateLight(nullptr);
    Scene().CreateEntity("e");
    Scene().CreateWater(nullptr);
    PSurface* const surface = Scene().CreateSurface("s");
    Scene().SelectAll();
    // The light, the entity and the water go. A surface is not among the kinds removed, so it has
    // to stay in both the scene and the selection. The light's slot must come free on this path
    // too.
    Scene().RemoveSelected();
    ASSERT_EQ(1u, Scene().GetItemsQty());
    EXPECT_EQ(surface, Scene().GetItems()[0]);
    EXPECT_EQ(surface, Scene().GetSelected().GetFirst());
    EXPECT_EQ(nullptr, rs->lightSlots[0]);
}

// A whole scene in every style and over a few frames: the sky box, a light, entities of two
// materials turned, scaled, fading and selected, the water, a particle cloud and a height surface,
// under fog. Every call each frame makes to the render system is kept, with every matrix and
// vertex it hands over.
TEST_F(PSceneTest, EveryFrameOfAWholeSceneDrawsEveryItemWhole)
{
    // Holds the six sky pictures and the textures that the stone material, the water and the
    // particles name below, so a name changed there has to change here too.
    auto* const archive = new MemoryArchive;
    for (const char* picture : {"sky01.jpg", "sky02.jpg", "sky03.jpg", "sky04.jpg", "sky05.jpg",
                                "sky06.jpg", "stone.png", "sea.png", "sea2.png", "flare.png"})
    {
        archive->Put(picture, testimages::Png(16, 16));
    }
    PCore::GetInstance().GetVFSMgr()->AddArchive(archive);
    for (uint32_t face = 0; face < 6; ++face)
    {
        Scene().GetSkyBox()->SetTexture(face, ("sky0" + std::to_string(face + 1) + ".jpg").c_str());
    }
    Scene().GetSkyBox()->SetVisible(1);
    Scene().SetFogDesc(PFogDesc(20.0f, 300.0f, 0.5f, PRGBA::LIGHTGRAY));
    Scene().EnableFog(1);
    Scene().SetAmbientLight(PRGBA(0.2f, 0.3f, 0.4f, 1.0f));

    auto* const stone = new PMaterial(PRGBA(0.8f, 0.7f, 0.6f, 1.0f));
    stone->SetName("stone");
    stone->SetTextureName("stone.png");
    auto* const glass = new PMaterial(PRGBA(0.5f, 0.9f, 1.0f, 0.5f));
    glass->SetName("glass");
    glass->SetTransparent(1);
    glass->SetTwoSided(1);
    PCore::GetInstance().GetMaterialMgr()->Add(stone);
    PCore::GetInstance().GetMaterialMgr()->Add(glass);
    // The meshes refer to their materials by name, so "stone" and "glass" must match the names set
    // above.
    AddTestMesh("block", true, "stone");
    AddTestMesh("pane", false, "glass");

    PLight* const light = Scene().CreateLight(nullptr);
    light->SetType(PLT_SPOT);
    light->SetDir(PVector3(0, -1, 1));
    light->SetPos(PVector3(10, 20, -30));
    PEntity* const block = Scene().CreateEntity("block");
    block->SetMesh(PCore::GetInstance().GetMeshMgr()->Find("block"));
    block->SetPos(PVector3(5, 0, 0));
    block->Rotate(0.3f, 0.5f, 0.0f);
    block->SetScale(PVector3(2, 1, 1));
    PEntity* const pane = Scene().CreateEntity("pane");
    pane->SetMesh(PCore::GetInstance().GetMeshMgr()->Find("pane"));
    pane->SetPos(PVector3(-5, 2, 10));
    pane->SetColor(PRGBA(1.0f, 0.5f, 0.5f, 1.0f));
    // The steps of 100, 150 and 400 below bring this fade to about 0.33, 0.83 and 2.17, so the
    // frames also cover a counter that has run past 1.
    pane->SetAlphaFading(1, 300.0f);
    pane->SetSel(1);
    Scene().UpdateSelection();
    PWater* const water = Scene().CreateWater(nullptr);
    water->SetBox(PAxisAlignedBox(PVector3(-50, -1, -40), PVector3(50, 1, 60)));
    water->AddTexture("sea.png");
    water->AddTexture("sea2.png");
    PSurface* const surface = Scene().CreateSurface("ground");
    // Nine heights for the 3 by 3 grid; the array must hold as many as the two sizes passed to
    // SetMap multiply to.
    const float heights[9] = {0, 1, 0, 2, 3, 2, 0, 1, 0};
    surface->SetMap(3, 3, heights);
    surface->SetSpacing(PVector2(4, 5));
    surface->SetPos(PVector3(0, -10, 0));
    // Seeded before the particles are made, so that their random values repeat from run to run.
    // Another seed, or another random number taken before Make, would change the frames.
    crt::srand(6501u);
    PParticles* const cloud = Scene().CreateParticles("cloud");
    cloud->positionMin = PVector3(-1, 0, -1);
    cloud->positionMax = PVector3(1, 2, 1);
    cloud->velocityMin = PVector3(-1, 0, -1);
    cloud->velocityMax = PVector3(1, 3, 1);
    cloud->colourMin = PRGBA(0.5f, 0.2f, 0.1f, 0.6f);
    cloud->colourMax = PRGBA(1.0f, 0.8f, 0.4f, 1.0f);
    cloud->gravity = PVector3(0, -0.5f, 0);
    cloud->sizeMin = 0.5f;
    cloud->sizeMax = 1.5f;
    cloud->lifeMin = 1.0f;
    cloud->lifeMax = 3.0f;
    cloud->speed = 0.01f;
    cloud->texture = "flare.png";
    cloud->Make(5);

    std::vector<std::pair<std::string, std::string>> frames;
    // Clearing first keeps the set-up calls and earlier frames out of the record. The lights are
    // updated before rendering, so a changed light is handed over within the frame that draws with
    // it.
    const auto frame = [&](const std::string& label, PRM_STYLE style)
    {
        ClearRecord(*rs);
        Scene().UpdateLights();
        Scene().RenderAll(style);
        frames.emplace_back(label, WholeCalls(*rs));
    };
    frame("wireframe", PRM_WIREFRAME);
    frame("solid", PRM_SOLID);
    frame("textured", PRM_TEXTURED);
    for (const float dt : {100.0f, 150.0f, 400.0f})
    {
        Scene().OnLoop(dt);
        // Green becomes 0.9, 0.85 and 0.6 in turn, so the light is changed before each of these
        // frames and UpdateLights has something to send.
        light->SetDiffuse(PRGBA(1.0f, 1.0f - dt / 1000.0f, 0.5f, 1.0f));
        frame("after " + KeptNumber(dt) + " ms", PRM_TEXTURED);
    }
    // Go mode drops the pane's selection and the light's cube, so this frame differs from the one
    // before although no time has passed.
    Scene().Go(1);
    frame("in play", PRM_TEXTURED);
    // Seven frames in all: three styles, three time steps and one in go mode. Their order and
    // labels are part of what is compared.
    ExpectStoredSteps("scene_frames", frames);
}
