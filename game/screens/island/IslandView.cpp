/*
 * Shows one seat's island as a 3D scene and handles the camera, the picking of tiles and the two
 * pop-ups over it. The scene supplies empty slots; a fill gives them meshes and tile pointers from
 * the shown player's lists and records each in m_fills. The game can change or be replaced between
 * two calls, so entry points first compare that record with the game and refill on a difference,
 * which also drops a pick whose tile changed. Switching seats only starts a fade: the loop darkens
 * the view, then permits the rebuild that Render carries out, and brightens again.
 */
#include "game/screens/island/IslandView.h"

#include <algorithm>
#include <cstdio>

#include "Core/PClipper.h"
#include "Core/PCore.h"
#include "Core/PEntity.h"
#include "Core/PFont.h"
#include "Core/PIMRenderer.h"
#include "Core/PInput.h"
#include "Core/PMesh.h"
#include "Core/PMeshMgr.h"
#include "Core/PRenderHelper.h"
#include "Core/PRenderSystem.h"
#include "Core/PScene.h"
#include "Core/PTexture.h"
#include "game/app/AppHelpers.h"
#include "game/app/Doc.h"
#include "game/app/HighScores.h"
#include "game/rules/Game.h"
#include "game/screens/ScreenHelpers.h"

// Static, so it outlives a single view: Render compares it with the selected seat and rebuilds
// when they differ. The start value -1 differs from every real seat.
int IslandView::LastShownSeat = -1;

namespace
{
// Indexed by plantation type. The strings are lookup keys handed to the mesh manager, so their
// spelling has to match the mesh names and must not be tidied up here alone.
constexpr const char* PLANTATION_MESHES[PLANTATION_TYPE_COUNT] = {
    "corn_plant",   "indigo_plant", "sugar_plant", "tabacco_plant",
    "coffee_plant", "quary_plant",  "las"};

// Indexed by building id, so the order must follow the ids. As the array has a fixed size, an id
// added without a name here would get a null entry, and its slot would carry the tile but no mesh.
constexpr const char* BUILDING_MESHES[BUILDING_COUNT] = {
    "small_indigo",     "small_sugar",   "indigo",     "sugar",           "tobacco",
    "coffee",           "small_market",  "market",     "office",          "hacjenda",
    "construction_hut", "hospice",       "university", "factory",         "warehouse",
    "warehouse_large",  "harbor",        "wharf",      "guild_hall",      "residence",
    "fortress",         "customs_house", "city_hall",  "aquedukt",        "foresthouse",
    "black_market",     "storehouse",    "guesthouse", "church",          "trading_post",
    "small_wharf",      "lighthouse",    "library",    "special_factory", "union_hall",
    "cloister",         "statua"};

struct FrameLook
{
    const char* texture;
    // Side of the square frame in world units; the constructor passes it as both width and depth.
    float size;
};
// In the order of IslandView::FrameIndex; a large building's frame is 2.5 times a tile's.
constexpr FrameLook FRAME_LOOKS[IslandView::FRAME_COUNT] = {{"pentagram_plantation.png", 20.0f},
                                                            {"pentagram_building.png", 20.0f},
                                                            {"pentagram_building_big.png", 50.0f},
                                                            {"pentagram_active.png", 20.0f},
                                                            {"pentagram_active.png", 20.0f}};

constexpr const char* SKY_FACES[6] = {"sky01.jpg", "sky02.jpg", "sky03.jpg",
                                      "sky04.jpg", "sky05.jpg", "sky06.jpg"};
// The fog is described for the island but stays off.
constexpr float FOG_START = 280.0f, FOG_END = 350.0f, FOG_DENSITY = 1.0f;

// Camera controls: wheel units per zoom step, mouse units per radian of turn, world units per
// mouse unit of pan, and milliseconds per world unit of edge or key scrolling.
constexpr float WHEEL_DIVISOR = 1200.0f;
constexpr float ROTATE_DIVISOR = 40.0f;
constexpr float PAN_FACTOR = 0.2f;
constexpr float SCROLL_MS_PER_UNIT = 100.0f;
// The pointer scrolls within this many units of the screen's edges.
constexpr float EDGE_LOW = 3.0f, EDGE_RIGHT = 1020.0f, EDGE_BOTTOM = 764.0f;
// One enumeration serves two fields: the horizontal edge takes only left, right or none, the
// vertical edge only top, bottom or none. A corner therefore scrolls both ways at once.
enum Edge
{
    EDGE_NONE = -1,
    EDGE_LEFT = 0,
    EDGE_RIGHT_SIDE = 1,
    EDGE_TOP = 2,
    EDGE_BOTTOM_SIDE = 3
};
// A switch runs from darkening to brightening to idle. The fade value that goes with it is
// brightness: 1 shows the island fully, 0 is black.
enum FadeState
{
    FADE_IDLE = -1,
    FADE_BRIGHTENING = 0,
    FADE_DARKENING = 1
};
// The flight's inner control points lie this fraction of the way in from either end.
constexpr float FLIGHT_EASE = 0.02f;
constexpr uint32_t BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2;
// The picked item's debug box stands this far off its mesh.
constexpr float DEBUG_BOX_MARGIN = 0.2f;
constexpr uint32_t MEGABYTE = 1048576;

// Gives the item as an entity only if it is both an entity and a slot, and null otherwise. The
// type test is what makes the static_cast valid, so callers can pass whatever a query or a pick
// returned, null included.
PEntity* AsSlotEntity(PSceneItem* item)
{
    if (item == nullptr || item->GetItemType() != PSIT_ENTITY || item->IsSlot() == 0)
    {
        return nullptr;
    }
    return static_cast<PEntity*>(item);
}

// Cubic Bezier curve through p[0] at t = 0 and p[3] at t = 1; p[1] and p[2] only pull on it.
// Beyond that range it runs past the ends, so the caller holds t to at most 1.
PVector3 Bezier(const PVector3 (&p)[4], float t)
{
    const float u = 1.0f - t;
    return p[0] * (u * u * u) + p[1] * (3.0f * u * u * t) + p[2] * (3.0f * u * t * t) +
           p[3] * (t * t * t);
}
} // namespace

SelectionFrame::SelectionFrame(const char* texture, const PVector2& size)
    : PSceneItem("frame"), m_texture(texture), m_size(size)
{
    SetPriority(PRIORITY);
}

// Draws the frame as a textured square lying flat in the XZ plane, centred on the item's position.
// A size of 20 reaches 10 units to each side. Depth testing is off, so scene geometry drawn
// earlier does not hide it.
void SelectionFrame::Render(PRM_STYLE /*style*/)
{
    PRenderSystem* const rs = PCore::GetInstance().GetRenderSystem();
    if (rs == nullptr || IsVisible() == 0)
    {
        return;
    }
    rs->SetRenderFlag(PRS_LIGHTING, 0);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_BILINEAR, 1);
    rs->SetBlendMode(PRS_BLENDOP_ADD, PRS_BLEND_SRCALPHA, PRS_BLEND_INVSRCALPHA);
    rs->SetRenderFlag(PRS_ALPHABLEND, 1);
    PTextureMgr* const textures = rs->GetTextureMgr();
    textures->SetTexture(textures->ForceFind(m_texture, 0));

    const float w = m_size.x / 2.0f;
    const float h = m_size.y / 2.0f;
    const PVector3 corners[4] = {m_position + PVector3(-w, 0, h), m_position + PVector3(w, 0, h),
                                 m_position + PVector3(w, 0, -h), m_position + PVector3(-w, 0, -h)};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    PIMRenderer* const im = rs->GetIMRenderer();
    im->SetVertexFormat(PRS_VF_XYZ | PRS_VF_DIFFUSE | PRS_VF_TEX1);
    im->Begin(PRS_TRIANGLELIST);
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2. Colour and
    // texture coordinate are set before Vertex, which is called last for each corner.
    for (const int corner : {0, 1, 2, 0, 2, 3})
    {
        im->Color(m_colour);
        im->TexCoord(uv[corner][0], uv[corner][1]);
        im->Vertex(corners[corner]);
    }
    im->End();
    textures->SetTexture(nullptr);
    rs->SetRenderFlag(PRS_DEPTHWRITE, 0);
    rs->SetRenderFlag(PRS_DEPTHTEST, 0);
    rs->SetRenderFlag(PRS_BILINEAR, 0);
    rs->SetRenderFlag(PRS_ALPHABLEND, 0);
    rs->SetRenderFlag(PRS_LIGHTING, 1);
}

// The order matters: the panes are placed first, then the scene is loaded, and the first fill
// comes last because it looks up its slots in the loaded scene.
IslandView::IslandView(PControl* parent)
    : PWindow3D(parent, NAME,
                PRect(static_cast<float>(LEFT), static_cast<float>(TOP), static_cast<float>(RIGHT),
                      static_cast<float>(BOTTOM)))
{
    if (Game* const game = screens::CurrentGame(); game != nullptr)
    {
        for (ListIterator<Player> it(game->players); it.HasCurrent(); it.Next())
        {
            it.Current()->pane->Set(LEFT, TOP, RIGHT, BOTTOM);
        }
        if (Player* const first = game->GetPlayer(0); first != nullptr)
        {
            SetPane(first->pane);
            // Records seat 0 as the filled seat although no slot is filled yet. If Rebuild then
            // finds no selected seat, SlotsMatchGame still holds and the pane just set is kept
            // instead of being cleared.
            m_filledSeat = 0;
            m_filledPlayer = first;
            m_filledPlantations = first->GetPlantationCount();
            m_filledBuildings = first->GetBuildingCount();
        }
    }
    PSceneMgr* const scene = PCore::GetInstance().GetSceneMgr();
    scene->Load(SCENE_FILE);
    for (int i = 0; i < FRAME_COUNT; ++i)
    {
        const float size = FRAME_LOOKS[i].size;
        m_frames[i] = new SelectionFrame(FRAME_LOOKS[i].texture, PVector2(size, size));
        // The scene holds the frames from here on and they go with it in the destructor; m_frames
        // only points at them to move and show them.
        scene->AddSceneItem(m_frames[i]);
        m_frames[i]->SetVisible(0);
    }
    scene->SetFogDesc(PFogDesc(FOG_START, FOG_END, FOG_DENSITY, PRGBA::LIGHTGRAY));
    scene->EnableFog(0);
    for (uint32_t face = 0; face < 6; ++face)
    {
        scene->GetSkyBox()->SetTexture(face, SKY_FACES[face]);
    }
    scene->GetSkyBox()->SetVisible(1);
    scene->Go(1);
    Rebuild();
}

IslandView::~IslandView()
{
    // The pop-ups are created under this view's parent, not under the view, so they have to be
    // closed here. The entity view also points at a slot of the scene, so it goes before the scene
    // is destroyed.
    CloseEntityView(true);
    CloseForestView();
    // The scene was loaded for this view and everything in it since is the view's: the island,
    // its lights, the frames and any particle cloud still alive. Left behind, the particles would
    // go on animating under the 2D board and every visit would add to the scene.
    PSceneMgr* const scene = PCore::GetInstance().GetSceneMgr();
    scene->Destroy();
    scene->GetSkyBox()->SetVisible(0);
    scene->EnableFog(0);
}

const char* IslandView::PlantationMesh(int32_t type)
{
    return type >= 0 && type < PLANTATION_TYPE_COUNT ? PLANTATION_MESHES[type] : nullptr;
}

const char* IslandView::BuildingMesh(int32_t id)
{
    return id >= 0 && id < BUILDING_COUNT ? BUILDING_MESHES[id] : nullptr;
}

// Fills the slots for the selected seat. The picked slot's record is copied beforehand because the
// fill empties m_fills, and DropStalePick needs the old record to compare with the new one.
void IslandView::Rebuild()
{
    const Doc* const doc = GetDoc();
    const SlotFill before = PickedFill();
    FillSlots(doc != nullptr ? doc->SelectedIsland : -1);
    DropStalePick(before);
}

// Puts the given seat's tiles on the scene's slots and records what was placed. An unknown seat or
// a missing game is not an error: the present fill stays if it still matches the game and is
// cleared if it does not.
void IslandView::FillSlots(int seat)
{
    m_rebuildForced = false;
    Game* const game = screens::CurrentGame();
    Player* const player = game != nullptr ? game->GetPlayer(seat) : nullptr;
    if (player == nullptr)
    {
        // Nothing to show: the slots keep what they show while it still belongs to the game.
        if (!SlotsMatchGame())
        {
            ClearSlots();
        }
        return;
    }
    // A game loaded or started since the view opened has panes that were never placed.
    for (ListIterator<Player> it(game->players); it.HasCurrent(); it.Next())
    {
        it.Current()->pane->Set(LEFT, TOP, RIGHT, BOTTOM);
    }
    SetPane(player->pane);

    PSceneMgr* const scene = PCore::GetInstance().GetSceneMgr();
    PArraySTL<PSceneItem*> all;
    scene->Query(PSS_SLOT, all);
    // Every slot is emptied first, not just the recorded ones, so a tile that has left the lists
    // cannot leave its mesh or a pointer behind.
    for (PArraySTLIterator<PSceneItem*> it(all); !it.IsEnd(); it.Next())
    {
        if (PEntity* const slot = AsSlotEntity(it.Get()); slot != nullptr)
        {
            slot->SetMesh(nullptr);
            slot->mUserData = nullptr;
        }
    }
    m_fills.clear();
    PMeshMgr* const meshes = PCore::GetInstance().GetMeshMgr();
    // Fills one slot and records it with its list index and its type or id. The tile is stored as
    // a Tile pointer, the type GetSlotTile and FindBuildingSlot cast the user data back to;
    // storing a derived pointer directly would break that pairing.
    const auto put = [&](PSceneItem* item, Tile* tile, bool building, int32_t index, int32_t kind,
                         const char* mesh)
    {
        PEntity* const slot = AsSlotEntity(item);
        if (slot == nullptr)
        {
            return;
        }
        slot->SetMesh(mesh != nullptr ? meshes->Find(mesh) : nullptr);
        slot->mUserData = tile;
        m_fills.push_back({slot, building, index, tile, kind});
    };

    PArraySTL<PSceneItem*> fields;
    scene->Query(PSS_PLANTATION_SLOT, fields);
    int32_t index = 0;
    // The k-th plantation goes on the k-th slot, the pairing ShowEvent relies on. Plantations
    // beyond the number of slots are not shown.
    for (ListIterator<Plantation> it(player->plantations);
         it.HasCurrent() && index < static_cast<int32_t>(fields.GetSize()); it.Next(), ++index)
    {
        Plantation* const plantation = it.Current();
        put(fields[index], plantation, false, index, plantation->type,
            PlantationMesh(plantation->type));
    }

    PArraySTL<PSceneItem*> small;
    PArraySTL<PSceneItem*> large;
    scene->Query(PSS_BUILDING_SLOT, small);
    scene->Query(PSS_BIG_BUILDING_SLOT, large);
    uint32_t nextSmall = 0;
    uint32_t nextLarge = 0;
    index = 0;
    // Large and small buildings use separate slot counters, while index counts the whole list. For
    // small, large, small the slots are small 0, large 0, small 1 and the recorded indexes 0, 1,
    // 2. A building without a free slot is skipped but still counted, so later indexes remain true
    // list positions.
    for (ListIterator<Building> it(player->buildings); it.HasCurrent(); it.Next(), ++index)
    {
        Building* const building = it.Current();
        PArraySTL<PSceneItem*>& slots = building->IsLarge() != 0 ? large : small;
        uint32_t& next = building->IsLarge() != 0 ? nextLarge : nextSmall;
        if (next < slots.GetSize())
        {
            put(slots[next++], building, true, index, building->id, BuildingMesh(building->id));
        }
    }

    // Together with m_fills this is the state SlotsMatchGame checks. The counts reveal tiles added
    // or removed even when no recorded tile changed, such as a building appended to the list.
    m_filledSeat = seat;
    m_filledPlayer = player;
    m_filledPlantations = player->GetPlantationCount();
    m_filledBuildings = player->GetBuildingCount();
}

// Empties the recorded slots and forgets the player and pane. With no player and no fills
// SlotsMatchGame then holds, so RefreshSlots leaves the view empty until Rebuild finds a player.
void IslandView::ClearSlots()
{
    for (const SlotFill& fill : m_fills)
    {
        fill.slot->SetMesh(nullptr);
        fill.slot->mUserData = nullptr;
    }
    m_fills.clear();
    m_filledPlayer = nullptr;
    SetPane(nullptr);
}

// Tells whether the slots still show what the game holds. The remembered player and tiles may
// already be deleted, so their pointers are only compared, never followed; what is read comes from
// the current lists.
bool IslandView::SlotsMatchGame() const
{
    if (m_filledPlayer == nullptr)
    {
        return m_fills.empty();
    }
    Game* const game = screens::CurrentGame();
    const Player* const player = game != nullptr ? game->GetPlayer(m_filledSeat) : nullptr;
    // The pointer comparison has to stay first: m_filledPlayer is not null here, so a null player
    // ends the test before player->pane is read.
    if (player != m_filledPlayer || GetPane() != player->pane ||
        player->GetPlantationCount() != m_filledPlantations ||
        player->GetBuildingCount() != m_filledBuildings)
    {
        return false;
    }
    for (const SlotFill& fill : m_fills)
    {
        if (fill.building)
        {
            const Building* const building = ListElementAt(player->buildings, fill.index);
            // Comparing the address alone is not enough, as a new building may be allocated where
            // the old one stood; the id tells them apart when the kind differs. A null element
            // fails the first test, so its id is not read.
            if (building != fill.tile || building->id != fill.kind)
            {
                return false;
            }
        }
        else
        {
            const Plantation* const plantation = ListElementAt(player->plantations, fill.index);
            if (plantation != fill.tile || plantation->type != fill.kind)
            {
                return false;
            }
        }
    }
    return true;
}

// Brings the slots back in line with the game, for the seat they already show and not the selected
// one, so a running fade does not reveal the next island early. It does little when nothing
// changed and may close the entity view and forget the pick when something did.
void IslandView::RefreshSlots()
{
    if (SlotsMatchGame())
    {
        return;
    }
    const SlotFill before = PickedFill();
    Game* const game = screens::CurrentGame();
    if (game != nullptr && game->GetPlayer(m_filledSeat) != nullptr)
    {
        FillSlots(m_filledSeat);
    }
    else
    {
        ClearSlots();
    }
    DropStalePick(before);
}

// The record of the picked slot, or an empty one when nothing is picked or the slot holds no tile.
// It is returned by value because the callers refill m_fills before they use it.
IslandView::SlotFill IslandView::PickedFill() const
{
    if (m_picked != nullptr)
    {
        for (const SlotFill& fill : m_fills)
        {
            if (fill.slot == m_picked)
            {
                return fill;
            }
        }
    }
    return SlotFill{};
}

// The close-up was built for one tile: its name and picture are that tile's. A new tile on the
// slot, even one made at the old one's address, is another close-up's to show.
void IslandView::DropStalePick(const SlotFill& before)
{
    // Two empty records compare equal, so a picked slot without a tile stays picked through a
    // refill; once a tile appears on it, the pick is dropped.
    const SlotFill after = PickedFill();
    if (after.slot != before.slot || after.tile != before.tile ||
        after.building != before.building || after.kind != before.kind)
    {
        CloseEntityView(true);
    }
}

// The tile now on a slot, or null for an empty slot, another kind of item or null. The refresh
// comes first so that the user data does not point at a tile the game has since deleted.
Tile* IslandView::GetSlotTile(PSceneItem* slot)
{
    RefreshSlots();
    PEntity* const entity = AsSlotEntity(slot);
    return entity != nullptr ? static_cast<Tile*>(entity->mUserData) : nullptr;
}

// The first slot showing a building with this id, or null. Slots without a mesh are passed over
// even if they carry a tile.
PSceneItem* IslandView::FindBuildingSlot(int32_t id)
{
    RefreshSlots();
    PArraySTL<PSceneItem*> slots;
    PCore::GetInstance().GetSceneMgr()->Query(PSS_BUILDING_SLOT | PSS_BIG_BUILDING_SLOT, slots);
    for (PArraySTLIterator<PSceneItem*> it(slots); !it.IsEnd(); it.Next())
    {
        PEntity* const slot = AsSlotEntity(it.Get());
        if (slot == nullptr || slot->GetMesh() == nullptr || slot->mUserData == nullptr)
        {
            continue;
        }
        const Tile* const tile = static_cast<const Tile*>(slot->mUserData);
        if (tile->IsBuilding() != 0 && static_cast<const Building*>(tile)->id == id)
        {
            return slot;
        }
    }
    return nullptr;
}

// The n-th slot of a kind in the scene's query order, the same order FillSlots places tiles in. It
// does not refresh the slots, and an index outside the range gives null.
PSceneItem* IslandView::SlotAt(uint32_t kind, int32_t n)
{
    PArraySTL<PSceneItem*> slots;
    PCore::GetInstance().GetSceneMgr()->Query(kind, slots);
    return n >= 0 && n < static_cast<int32_t>(slots.GetSize()) ? slots[n] : nullptr;
}

void IslandView::Render()
{
    RefreshSlots();
    Doc* const doc = GetDoc();
    // While the view darkens m_rebuildAllowed is false, which holds back every reason to rebuild,
    // a changed game included. Once black is reached the next Render fills in the selected seat,
    // so the swap itself is not seen.
    if (m_rebuildAllowed && doc != nullptr &&
        (doc->HasGameChanged() || doc->SelectedIsland != LastShownSeat || m_rebuildForced))
    {
        Rebuild();
        LastShownSeat = doc->SelectedIsland;
    }
    PWindow3D::Render();

    PCore& core = PCore::GetInstance();
    PRenderSystem* const rs = core.GetRenderSystem();
    if (rs == nullptr)
    {
        return;
    }
    if (m_picked != nullptr && PControl::DebugMode && GetPane() != nullptr)
    {
        const PKeptView kept;
        if (kept.IsKept())
        {
            GetPane()->Activate();
            // The bounding box is in the item's own space and the item's matrix places it, so the
            // margin is added before the transform.
            PAxisAlignedBox box = m_picked->GetBoundingBox();
            box.Inflate(PVector3(DEBUG_BOX_MARGIN, DEBUG_BOX_MARGIN, DEBUG_BOX_MARGIN));
            core.GetRenderHelper()->RenderAxisAlignedBox(box, PRGBA::YELLOW,
                                                         m_picked->GetTransformMatrix(), 0);
        }
    }
    // The fade is a black rectangle over the whole window whose opacity is one minus the
    // brightness: at a fade value of 0.25 it covers with 0.75. Without a window object the virtual
    // screen size times the scale gives the pixels.
    if (m_fadeState != FADE_IDLE)
    {
        const PVector2 scale = rs->GetScale();
        const PRenderWindow* const window = core.GetRenderWindow();
        RECT screen{};
        screen.right = window != nullptr ? static_cast<LONG>(window->GetWidth())
                                         : static_cast<LONG>(VIRTUAL_SCREEN_WIDTH * scale.x);
        screen.bottom = window != nullptr ? static_cast<LONG>(window->GetHeight())
                                          : static_cast<LONG>(VIRTUAL_SCREEN_HEIGHT * scale.y);
        rs->FillRect(screen, PRGBA(0.0f, 0.0f, 0.0f, 1.0f - m_fadeValue));
    }
    if (PControl::DebugMode)
    {
        RenderDebugText();
    }
}

void IslandView::RenderDebugText()
{
    PCore& core = PCore::GetInstance();
    PFontObjMgr* const fonts = core.GetFontObjMgr();
    PPane* const pane = GetPane();
    if (fonts == nullptr || pane == nullptr)
    {
        return;
    }
    constexpr int32_t X = 250;
    fonts->SetFont("Verdana", 16, 0);
    char line[160];
    // Draws whatever the shared buffer holds, so each text has to be drawn before the next
    // snprintf overwrites it.
    const auto draw = [&](int32_t y, const PRGBA& colour)
    { fonts->DrawTextA(line, X, y, colour, 0, 0, 0, 1.0f, 1.0f); };
    std::snprintf(line, sizeof(line), "Scale = %02f, RotX = %02f, RotY = %02f",
                  static_cast<double>(pane->GetScale()), static_cast<double>(pane->GetRotateX()),
                  static_cast<double>(pane->GetRotateY()));
    draw(25, PRGBA::RED);
    PRenderSystem* const rs = core.GetRenderSystem();
    std::snprintf(line, sizeof(line), "Available video mem = %d MB",
                  static_cast<int>(rs->GetAvailableTextureMem() / MEGABYTE));
    draw(40, PRGBA::WHITE);
    std::snprintf(line, sizeof(line), "Number of used textures = %d",
                  static_cast<int>(rs->GetTextureMgr()->GetCount()));
    draw(55, PRGBA::WHITE);
    std::snprintf(line, sizeof(line), "Number of meshes = %d",
                  static_cast<int>(core.GetMeshMgr()->GetCount()));
    draw(70, PRGBA::WHITE);
    std::snprintf(line, sizeof(line), "Number of faces = %d",
                  static_cast<int>(PSceneMgr::mFaceCounter));
    draw(85, PRGBA::WHITE);
    if (PEntity* const picked = AsSlotEntity(m_picked);
        picked != nullptr && picked->GetMesh() != nullptr)
    {
        std::snprintf(line, sizeof(line), "Picked: %s", picked->GetMesh()->GetName().Str().c_str());
        draw(110, PRGBA::WHITE);
    }
    std::snprintf(line, sizeof(line), "Number of items = %d",
                  static_cast<int>(core.GetSceneMgr()->GetItemsQty()));
    draw(130, PRGBA::WHITE);
}

void IslandView::UpdateState()
{
    PWindow3D::UpdateState();
    RefreshSlots();
    UpdateFrames();
}

// Hides all frames and shows again those that apply now, so no frame is left on a slot that lost
// its reason. The pick gets the frame of its slot kind; an item that is no such slot gets none.
void IslandView::UpdateFrames()
{
    for (int i = 0; i < FRAME_COUNT; ++i)
    {
        m_frames[i]->SetVisible(0);
    }
    if (m_picked != nullptr)
    {
        const int which = m_picked->IsPlantationSlot() != 0    ? FRAME_PLANTATION
                          : m_picked->IsBuildingSlot() != 0    ? FRAME_BUILDING
                          : m_picked->IsBigBuildingSlot() != 0 ? FRAME_BIG_BUILDING
                                                               : -1;
        if (which != -1)
        {
            m_frames[which]->SetPos(m_picked->GetPos());
            m_frames[which]->SetVisible(1);
        }
    }
    Game* const game = screens::CurrentGame();
    const Doc* const doc = GetDoc();
    Player* const viewed = GetViewedPlayer();
    // While the view darkens towards another seat its slots still show the old one.
    if (game == nullptr || viewed == nullptr || viewed != game->currentPlayer ||
        doc->SelectedIsland != m_filledSeat)
    {
        return;
    }
    if (viewed->HasOccupied(Hacienda) && game->CanUseHacienda() != 0)
    {
        ShowFrameOver(FRAME_HACIENDA, Hacienda);
    }
    if (game->CanUseGuesthouse(viewed) != 0)
    {
        ShowFrameOver(FRAME_GUESTHOUSE, Guesthouse);
    }
}

// Marks the slot of a building whose special action is open. The picked slot is left out because
// it already has its own frame at the same position.
void IslandView::ShowFrameOver(int which, int32_t id)
{
    PSceneItem* const slot = FindBuildingSlot(id);
    if (slot != nullptr && slot != m_picked)
    {
        m_frames[which]->SetPos(slot->GetPos());
        m_frames[which]->SetVisible(1);
    }
}

// Holds the point looked at within PAN_LIMIT of the origin in x and z and leaves its height alone.
// The pane is only written to when something was out of range.
void IslandView::ClampLookAt()
{
    PPane* const pane = GetPane();
    if (pane == nullptr)
    {
        return;
    }
    const PVector3 at = pane->GetLookAt();
    PVector3 held = at;
    held.x = std::clamp(held.x, -PAN_LIMIT, PAN_LIMIT);
    held.z = std::clamp(held.z, -PAN_LIMIT, PAN_LIMIT);
    if (held.x != at.x || held.z != at.z)
    {
        pane->LookAt(held);
    }
}

// Advances the flight and the fade by dt, then moves the camera. The flight sets the look-at point
// after edge scrolling, so in the step that ends a flight the target wins over any scroll.
void IslandView::OnLoop(float dt)
{
    PWindow3D::OnLoop(dt);
    RefreshSlots();
    // The step that ends a flight still moves the camera, onto the target itself: a long frame
    // (a hitch, a load) would otherwise leave it short of the slot.
    const bool flying = IsFlying();
    m_flightTime += dt / FLIGHT_MS;

    // A fade each way lasts aiDelay: with 500 and a dt of 50 the value moves by 0.1 a step. The
    // lower bound of 1 prevents a division by zero when the delay is 0.
    const float fadeStep = dt / static_cast<float>(std::max(GetOptions()->aiDelay, 1));
    if (m_fadeState == FADE_DARKENING)
    {
        m_fadeValue -= fadeStep;
        if (m_fadeValue < 0.0f)
        {
            m_fadeValue = 0.0f;
            m_fadeState = FADE_BRIGHTENING;
            // Black is reached, so Render may now swap the island; brightening starts in the same
            // step.
            m_rebuildAllowed = true;
        }
    }
    else if (m_fadeState == FADE_BRIGHTENING)
    {
        m_fadeValue += fadeStep;
        if (m_fadeValue >= 1.0f)
        {
            m_fadeValue = 1.0f;
            m_fadeState = FADE_IDLE;
        }
    }

    Doc* const doc = GetDoc();
    PPane* const pane = GetPane();
    if (pane != nullptr)
    {
        const float step = dt / SCROLL_MS_PER_UNIT;
        // Edge scrolling waits for the flight to end and for the side panel to close. With the
        // pointer off the view the step is 0, though the last edge stays remembered.
        if (m_flightTime > 1.0f && doc != nullptr && !doc->SidePanelOpen)
        {
            const float scroll = m_mouseOver ? step : 0.0f;
            if (m_horizontalEdge == EDGE_LEFT)
            {
                pane->MoveInX(scroll);
            }
            else if (m_horizontalEdge == EDGE_RIGHT_SIDE)
            {
                pane->MoveInX(-scroll);
            }
            if (m_verticalEdge == EDGE_TOP)
            {
                pane->MoveForward(scroll);
            }
            else if (m_verticalEdge == EDGE_BOTTOM_SIDE)
            {
                pane->MoveForward(-scroll);
            }
            ClampLookAt();
        }
        if (flying)
        {
            pane->LookAt(Bezier(m_flight, std::min(m_flightTime, 1.0f)));
        }
        PInput* const input = PCore::GetInstance().GetInput();
        PIKeybDevice* const keys = input != nullptr ? input->GetKeybDevice() : nullptr;
        if (keys != nullptr && keys->KeyDown(PInput::KEY_LEFT) != 0)
        {
            pane->MoveInX(step);
        }
        if (keys != nullptr && keys->KeyDown(PInput::KEY_RIGHT) != 0)
        {
            pane->MoveInX(-step);
        }
    }
    UpdateForestQuestion();
}

// The question stands while the shown seat is the current player's, played at this computer, and
// the game waits for the answer. Answered or settled otherwise, it goes.
void IslandView::UpdateForestQuestion()
{
    const Game* const game = screens::CurrentGame();
    const bool due =
        game != nullptr && game->forestChoicePending != 0 && IsLocalTurn(GetViewedPlayer());
    if (due && m_forestView == nullptr)
    {
        OpenForestView();
    }
    else if (!due && m_forestView != nullptr)
    {
        CloseForestView();
    }
}

void IslandView::MousePressed(PMouseEvent* event)
{
    // A game replaced since the last frame takes its panes along: the refill gives the new one.
    RefreshSlots();
    PPane* const pane = GetPane();
    if (pane == nullptr)
    {
        return;
    }
    PCore& core = PCore::GetInstance();
    const PVector2 point = core.GetRenderHelper()->GetMousePos();
    bool hit = false;
    {
        // The pick is made through the island's pane, so the pane is activated first. The block
        // ends the kept view's lifetime before OpenEntityView builds a pop-up.
        const PKeptView kept;
        if (!kept.IsKept())
        {
            return;
        }
        pane->Activate();
        PSceneMgr* const scene = core.GetSceneMgr();
        if (PSceneItem* const item = scene->Pick(point); item != nullptr)
        {
            m_picked = item;
            hit = true;
        }
        // The second pick makes sure the button went down on the picked item itself: after a miss
        // m_picked still holds the earlier item, and a right click on nothing must not fly there.
        if (m_picked != nullptr && event->GetButton() == BUTTON_RIGHT &&
            scene->Pick(point) == m_picked)
        {
            FlyTo(m_picked);
        }
    }
    // A miss keeps the pick and its close-up.
    if (hit)
    {
        OpenEntityView();
    }
}

void IslandView::Edges(const PMouseEvent& event)
{
    const float x = event.GetX();
    const float y = event.GetY();
    m_horizontalEdge = x < EDGE_LOW ? EDGE_LEFT : x > EDGE_RIGHT ? EDGE_RIGHT_SIDE : EDGE_NONE;
    m_verticalEdge = y < EDGE_LOW ? EDGE_TOP : y > EDGE_BOTTOM ? EDGE_BOTTOM_SIDE : EDGE_NONE;
}

void IslandView::MouseMoved(PMouseEvent* event)
{
    PWindow3D::MouseMoved(event);
    Edges(*event);
    PPane* const pane = GetPane();
    if (pane == nullptr)
    {
        return;
    }
    // A wheel turn of 120 units passes 0.1 to Scale. The result is then held between ZOOM_MIN and
    // ZOOM_MAX.
    pane->Scale(event->GetDZ() / WHEEL_DIVISOR);
    if (pane->GetScale() < ZOOM_MIN)
    {
        pane->SetScale(ZOOM_MIN);
    }
    else if (pane->GetScale() > ZOOM_MAX)
    {
        pane->SetScale(ZOOM_MAX);
    }
}

void IslandView::MouseDragged(PMouseEvent* event)
{
    PWindow3D::MouseDragged(event);
    PPane* const pane = GetPane();
    if (pane == nullptr)
    {
        return;
    }
    if (event->GetButton() == BUTTON_LEFT)
    {
        // Vertical movement changes the pitch and horizontal movement the heading, 20 mouse units
        // giving half a radian. Only the pitch is limited; correcting it passes the heading back
        // unchanged.
        pane->Rotate(event->GetDY() / ROTATE_DIVISOR, event->GetDX() / ROTATE_DIVISOR);
        if (pane->GetRotateX() < PITCH_MIN)
        {
            pane->SetRotate(PITCH_MIN, pane->GetRotateY());
        }
        else if (pane->GetRotateX() > PITCH_MAX)
        {
            pane->SetRotate(PITCH_MAX, pane->GetRotateY());
        }
    }
    else if (event->GetButton() == BUTTON_MIDDLE)
    {
        pane->MoveForward(event->GetDY() * PAN_FACTOR);
        pane->MoveInX(event->GetDX() * PAN_FACTOR);
        ClampLookAt();
    }
}

// Starts a camera flight from the current look-at point to the item; OnLoop carries it out.
// Starting from where the camera looks now lets a new flight replace a running one without a jump.
void IslandView::FlyTo(PSceneItem* item)
{
    PPane* const pane = GetPane();
    if (pane == nullptr || item == nullptr)
    {
        return;
    }
    m_flightTime = 0.0f;
    m_flight[0] = pane->GetLookAt();
    m_flight[3] = item->GetPos();
    const PVector3 d = m_flight[3] - m_flight[0];
    // The inner points close to the ends make the flight start and stop gently. Over 100 units
    // they lie at 2 and 98, so after a tenth of the time the camera has gone about 3.2 units and
    // at half time 50.
    m_flight[1] = m_flight[0] + d * FLIGHT_EASE;
    m_flight[2] = m_flight[3] - d * FLIGHT_EASE;
}

// Replaces any open close-up with one for the picked slot. The pick survives the close; if the
// item holds no tile, the old close-up is gone and none takes its place.
void IslandView::OpenEntityView()
{
    CloseEntityView(false);
    const Tile* const tile = GetSlotTile(m_picked);
    if (tile == nullptr)
    {
        return;
    }
    m_entityView = new EntityView(GetParent(), this, m_picked, PVector2(POPUP_CENTRE, POPUP_CENTRE),
                                  tile->IsBuilding() != 0);
}

void IslandView::OpenForestView()
{
    CloseForestView();
    m_forestView = new ForestView(GetParent(), this);
}

// Deleting a null pointer does nothing, so this may be called with no view open. The pointer is
// reset at once, so a second call cannot delete the view twice.
void IslandView::CloseEntityView(bool clearPick)
{
    if (clearPick)
    {
        m_picked = nullptr;
    }
    delete m_entityView;
    m_entityView = nullptr;
}

void IslandView::CloseForestView()
{
    delete m_forestView;
    m_forestView = nullptr;
}

// Starts the change to another seat without touching the slots, which show the old island until
// the view is black. The forced flag asks for a rebuild even if the selected seat equals the one
// last shown.
void IslandView::SwitchIsland()
{
    CloseEntityView(true);
    CloseForestView();
    m_picked = nullptr;
    m_rebuildForced = true;
    m_fadeState = FADE_DARKENING;
    m_fadeValue = 1.0f;
    m_rebuildAllowed = false;
}
