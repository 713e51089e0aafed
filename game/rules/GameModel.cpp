/*
 * Keeps one seat's estate: its tiles, where its colonists stand, its goods and what it can
 * produce, along with the loading rule of a ship and the camera of the island view. Totals are
 * recomputed from the lists on every call, so there is no cached figure to update after a change.
 * The occupy and vacate methods shift one colonist between the town and a tile, which leaves the
 * sum from CountColonists unchanged. Production is then read from those same colonists, through
 * the table that pairs goods with their buildings.
 */
#include "game/rules/GameModel.h"

#include <algorithm>

namespace
{
// The island camera of every player's pane.
const char* const PANE_CAMERA = "camera01";
const PVector3 PANE_CAMERA_POSITION(0.0f, 50.0f, -80.0f);
const PVector3 PANE_CAMERA_UP(0.0f, 1.0f, 0.0f);
constexpr float PANE_CAMERA_FOV = 80.0f;
constexpr float PANE_CAMERA_ZNEAR = 1.0f;
constexpr float PANE_SCALE = 1.3f;
constexpr float PANE_ROTATE_X = -0.32f;
constexpr float PANE_ROTATE_Y = 6.950014f;

// The production buildings that process each good; corn needs none.
struct Processing
{
    // Building ids, with -1 where a good has no building of that size. Looking up -1 adds 0
    // colonists as long as no owned building keeps the default id of -1.
    int32_t small;
    int32_t large;
};
// Indexed by good, so the rows must stay in the order of the good numbers.
constexpr Processing PROCESSING[GOOD_COUNT] = {{-1, -1},
                                               {SmallIndigoPlant, LargeIndigoPlant},
                                               {SmallSugarMill, LargeSugarMill},
                                               {-1, TobaccoStorage},
                                               {-1, CoffeeRoaster}};
} // namespace

Building* Building::Create(int32_t id)
{
    const Building& definition = BuildingDefinitionTable[id];
    return new Building(definition.id, definition.cost, definition.vp, definition.citySpaces,
                        definition.slots);
}

// The test looks at load, not at good, so an empty ship accepts any good whatever its good field
// says. With capacity 5, load 3 and good 2, only good 2 still fits.
int Ship::CanLoad(int32_t g) const
{
    // A ship without room takes nothing, empty or not: a load must move a barrel.
    return GetFreeSpace() > 0 && (load == 0 || good == g) ? 1 : 0;
}

int32_t Ship::Load(int32_t g, int32_t n)
{
    if (!CanLoad(g))
    {
        return 0;
    }
    // A negative n counts as 0. With capacity 6, load 4 and n 5, two barrels are taken and the
    // caller must keep the other three.
    const int32_t taken = std::max(0, std::min(n, GetFreeSpace()));
    good = g;
    load += taken;
    return taken;
}

void Ship::Clear()
{
    good = -1;
    load = 0;
}

// The base gets only zeros; the view comes from the camera set up here, which SetActiveCam then
// selects by the name it was created under.
PlayerPane::PlayerPane() : PPanePerspective(PVector3::ZERO, PVector3::ZERO, PVector3::ZERO, 0, 0)
{
    PCamera* const camera = CreateCamera(PANE_CAMERA);
    camera->SetPosition(PANE_CAMERA_POSITION);
    camera->SetLookAt(PVector3::ZERO);
    camera->SetUp(PANE_CAMERA_UP);
    camera->SetFOV(PANE_CAMERA_FOV);
    camera->SetZNear(PANE_CAMERA_ZNEAR);
    SetActiveCam(PANE_CAMERA);
    SetScale(PANE_SCALE);
    SetRotate(PANE_ROTATE_X, PANE_ROTATE_Y);
}

PlayerPane::~PlayerPane() = default;

// A null name becomes an empty one.
Player::Player(int32_t seatId, const char* name)
    : seatId(seatId), name(name != nullptr ? name : ""), pane(new PlayerPane)
{
}

Player::~Player()
{
    // The lists hold raw pointers, so letting them go out of scope would free their nodes but not
    // the tiles.
    ListDeleteAll(buildings);
    ListDeleteAll(plantations);
    delete pane;
}

// The returned pointer is for further set-up only; the list keeps ownership. At the limit the
// result is null, so callers have to test it.
Plantation* Player::AddPlantation(int32_t type)
{
    if (GetPlantationCount() >= MAX_PLANTATIONS)
    {
        return nullptr;
    }
    Plantation* const plantation = new Plantation(type);
    plantations.AddTail(plantation);
    return plantation;
}

Building* Player::FindBuilding(int32_t id) const
{
    for (ListIterator<Building> it(buildings); it.HasCurrent(); it.Next())
    {
        if (it.Current()->id == id)
        {
            return it.Current();
        }
    }
    return nullptr;
}

// A missing building and an unmanned one both give 0, which is why production can add up buildings
// without first asking whether the player has them.
int32_t Player::GetBuildingColonists(int32_t id) const
{
    const Building* const building = FindBuilding(id);
    return building != nullptr ? building->colonists : 0;
}

int32_t Player::CountPlantations(int32_t type) const
{
    int32_t n = 0;
    for (ListIterator<Plantation> it(plantations); it.HasCurrent(); it.Next())
    {
        n += it.Current()->type == type ? 1 : 0;
    }
    return n;
}

int32_t Player::CountOccupiedPlantations(int32_t type) const
{
    int32_t n = 0;
    for (ListIterator<Plantation> it(plantations); it.HasCurrent(); it.Next())
    {
        n += it.Current()->type == type && it.Current()->occupied != 0 ? 1 : 0;
    }
    return n;
}

int32_t Player::CountEmptyBuildingSlots() const
{
    int32_t n = 0;
    for (ListIterator<Building> it(buildings); it.HasCurrent(); it.Next())
    {
        n += it.Current()->slots - it.Current()->colonists;
    }
    return n;
}

int32_t Player::CountEmptySpaces() const
{
    int32_t n = 0;
    for (ListIterator<Plantation> it(plantations); it.HasCurrent(); it.Next())
    {
        // Forests are left out because OccupyPlantation refuses them; counting them would report
        // spaces that no colonist can fill.
        n += it.Current()->occupied == 0 && it.Current()->type != PlantationForest ? 1 : 0;
    }
    return n + CountEmptyBuildingSlots();
}

int32_t Player::GetUsedCitySpaces() const
{
    int32_t n = 0;
    for (ListIterator<Building> it(buildings); it.HasCurrent(); it.Next())
    {
        n += it.Current()->citySpaces;
    }
    return n;
}

int32_t Player::CountColonists() const
{
    int32_t n = townColonists;
    for (ListIterator<Plantation> it(plantations); it.HasCurrent(); it.Next())
    {
        // Adding the flag itself works only while occupied is strictly 0 or 1.
        n += it.Current()->occupied;
    }
    for (ListIterator<Building> it(buildings); it.HasCurrent(); it.Next())
    {
        n += it.Current()->colonists;
    }
    return n;
}

int32_t Player::CountGoods() const
{
    int32_t n = 0;
    for (const int32_t barrels : goods)
    {
        n += barrels;
    }
    return n;
}

// Adding a small building C to small A and large B gives A, C, B. The index of B rises from 1 to
// 2, so indexes taken before the call may point at another building.
void Player::InsertBuilding(Building* building)
{
    if (!building->IsLarge())
    {
        for (POSITION pos = buildings.GetHeadPosition(); pos != nullptr;)
        {
            // GetNext moves pos on to the following node, so the position of the building under
            // test has to be saved first.
            const POSITION at = pos;
            if (buildings.GetNext(pos)->IsLarge())
            {
                buildings.InsertBefore(at, building);
                return;
            }
        }
    }
    // Reached by large buildings, and by small ones when the list holds no large one.
    buildings.AddTail(building);
}

int Player::OccupyPlantation(int32_t i)
{
    Plantation* const plantation = ListElementAt(plantations, i);
    if (townColonists <= 0 || plantation == nullptr || plantation->occupied != 0 ||
        plantation->type == PlantationForest)
    {
        return 0;
    }
    --townColonists;
    plantation->occupied = 1;
    return 1;
}

// No forest test is needed: a forest cannot be occupied through OccupyPlantation, so it fails the
// occupied test here.
int Player::VacatePlantation(int32_t i)
{
    Plantation* const plantation = ListElementAt(plantations, i);
    if (plantation == nullptr || plantation->occupied == 0)
    {
        return 0;
    }
    plantation->occupied = 0;
    ++townColonists;
    return 1;
}

// One call moves one colonist, so filling three empty slots takes three calls and three colonists
// in town.
int Player::OccupyBuilding(int32_t i)
{
    Building* const building = ListElementAt(buildings, i);
    if (townColonists <= 0 || building == nullptr || building->colonists >= building->slots)
    {
        return 0;
    }
    --townColonists;
    ++building->colonists;
    return 1;
}

int Player::VacateBuilding(int32_t i)
{
    Building* const building = ListElementAt(buildings, i);
    if (building == nullptr || building->colonists <= 0)
    {
        return 0;
    }
    --building->colonists;
    ++townColonists;
    return 1;
}

// Four manned indigo plantations, one colonist on the small plant and two on the large one give
// min(4, 3) = 3, or 4 with the aqueduct bonus.
int32_t Player::GetProduction(int32_t good) const
{
    if (!IsGood(good))
    {
        return 0;
    }
    // The good's number doubles as the plantation type here, so both numberings must agree for the
    // goods.
    const int32_t n = CountOccupiedPlantations(good);
    if (n == 0 || good == GoodCorn)
    {
        return n;
    }
    const Processing& processing = PROCESSING[good];
    const int32_t capacity =
        GetBuildingColonists(processing.small) + GetBuildingColonists(processing.large);
    return std::min(n, capacity) + (HasAqueductBonus(good) ? 1 : 0);
}

int Player::CanProduceAny() const
{
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        if (GetProduction(good) > 0)
        {
            return 1;
        }
    }
    return 0;
}

// Only a manned large plant counts; colonists on the small one earn no bonus. The early return
// also keeps other values of good away from the table lookup.
int Player::HasAqueductBonus(int32_t good) const
{
    if (good != GoodIndigo && good != GoodSugar)
    {
        return 0;
    }
    return HasOccupied(PROCESSING[good].large) && CountOccupiedPlantations(good) > 0 &&
                   HasOccupied(Aqueduct)
               ? 1
               : 0;
}

int Player::HasGoods() const
{
    return CountGoods() > 0 ? 1 : 0;
}
