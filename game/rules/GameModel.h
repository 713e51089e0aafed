// The records of one seat's estate: plantation and building tiles, the cargo ship and the player
// with his pane for the island view.
#pragma once

#include <cstdint>

#include "Core/PPane.h"
#include "game/rules/GameList.h"
#include "game/rules/GameTables.h"
#include "mfc/MfcString.h"

class CArchive;

class Tile
{
public:
    virtual ~Tile() = default;
    // 0 for a plantation, 1 for a building.
    virtual int IsBuilding() const = 0;
};

class Plantation : public Tile
{
public:
    explicit Plantation(int32_t type = PlantationCorn) : type(type) {}
    int IsBuilding() const override { return 0; }

    int32_t type;
    // One colonist works it; a forest is never occupied.
    int32_t occupied = 0;
};

class Building : public Tile
{
public:
    Building() = default;
    Building(int32_t id, int32_t cost, int32_t vp, int32_t citySpaces, int32_t slots)
        : id(id), cost(cost), vp(vp), citySpaces(citySpaces), slots(slots)
    {
    }
    // A copy of the definition of that type, without colonists; the caller owns it. The id must
    // be a building id.
    static Building* Create(int32_t id);

    int IsBuilding() const override { return 1; }
    int IsLarge() const { return vp >= LARGE_BUILDING_VP ? 1 : 0; }
    // SmallIndigoPlant to CoffeeRoaster.
    int IsProduction() const { return id >= 0 && id < PRODUCTION_BUILDING_COUNT ? 1 : 0; }

    int32_t id = -1;
    int32_t cost = 0;
    int32_t vp = 0;
    int32_t citySpaces = 0;
    int32_t slots = 0;
    int32_t colonists = 0;
    int32_t spare = 0;
};

// The 37 building definitions, by id.
extern const Building BuildingDefinitionTable[BUILDING_COUNT];

// A cargo ship: one good at a time.
class Ship
{
public:
    int32_t GetFreeSpace() const { return capacity - load; }
    // Empty, or carrying that good with free space.
    int CanLoad(int32_t good) const;
    // Takes the good and min(n, free space) barrels when CanLoad holds; the number taken.
    int32_t Load(int32_t good, int32_t n);
    // Empty again; the capacity stays.
    void Clear();

    int32_t good = -1;
    int32_t capacity = 0;
    int32_t load = 0;
};

// The island view of one player.
class PlayerPane : public PPanePerspective
{
public:
    PlayerPane();
    ~PlayerPane() override;
};

class Player
{
public:
    // Names typed by players are far shorter; the readers of records take no longer one, as a
    // longer text marks a damaged record.
    static constexpr int MAX_NAME_LENGTH = 1024;

    Player(int32_t seatId, const char* name);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Refuses (none) at MAX_PLANTATIONS; else a new unoccupied plantation of the type.
    Plantation* AddPlantation(int32_t type);
    int32_t GetPlantationCount() const { return static_cast<int32_t>(plantations.GetCount()); }
    int32_t GetBuildingCount() const { return static_cast<int32_t>(buildings.GetCount()); }
    Building* FindBuilding(int32_t id) const;
    // Colonists on the building of that type, 0 without one: a building works only with one.
    int32_t GetBuildingColonists(int32_t id) const;
    bool HasOccupied(int32_t id) const { return GetBuildingColonists(id) > 0; }
    int32_t CountPlantations(int32_t type) const;
    int32_t CountOccupiedPlantations(int32_t type) const;
    int32_t CountEmptyBuildingSlots() const;
    // Unoccupied plantations other than forests plus empty building slots.
    int32_t CountEmptySpaces() const;
    int32_t GetUsedCitySpaces() const;
    int32_t CountColonists() const;
    int32_t CountGoods() const;
    // Inserts the building by the order rule: large ones at the end, the others before the first
    // large one. The player owns it from now on.
    void InsertBuilding(Building* building);

    // Colonist moves between the town and a tile; 1 on success, else 0 and nothing changes.
    int OccupyPlantation(int32_t i);
    int VacatePlantation(int32_t i);
    int OccupyBuilding(int32_t i);
    int VacateBuilding(int32_t i);

    int32_t GetProduction(int32_t good) const;
    int CanProduceAny() const;
    int HasAqueductBonus(int32_t good) const;
    int HasGoods() const;

    int32_t GetSeatType() const { return seatType; }
    void SetSeatType(int32_t type) { seatType = type; }
    int IsAi() const { return IsAiPlayerType(seatType) ? 1 : 0; }

    // The player record of saved games, copies and packets, in the form of the Game record's
    // version (GAME_RECORD_VERSION or GAME_RECORD_WIDE_VERSION); reading checks every value and
    // throws CArchiveException before a bad record is used, and so does writing a value the
    // version's fields cannot hold.
    void Serialize(CArchive& ar, int32_t version = GAME_RECORD_VERSION);
    // The lobby's seat record.
    void SerializeSeat(CArchive& ar);

    int32_t seatId;
    // Only used where the record serves as a lobby seat.
    int32_t gameIndex = 0;
    CString name;
    int32_t vpChips = 0;
    // Negative while the player is in Black Market debt.
    int32_t doubloons = 0;
    int32_t townColonists = 0;
    int32_t goods[GOOD_COUNT] = {};
    CList<Building*, Building*> buildings;       // owned
    CList<Plantation*, Plantation*> plantations; // owned
    int32_t wharfGood = -1;
    // 0 while the Wharf is still free this captain phase.
    int32_t wharfBarrels = 0;
    // 0 not used, 1 loading during this turn, 2 closed for the rest of the phase.
    int32_t smallWharfState = 0;
    int32_t smallWharfBarrels[GOOD_COUNT] = {};
    int32_t totalVP = 0;
    int32_t buildingVP = 0;
    int32_t guildHallBonus = 0;
    int32_t residenceBonus = 0;
    int32_t fortressBonus = 0;
    int32_t customsHouseBonus = 0;
    int32_t cityHallBonus = 0;
    int32_t cloisterBonus = 0;
    int32_t goodsTotal = 0;
    // 1 to 5, 0 when none was given.
    int32_t place = 0;
    int32_t rankingKey = 0;
    // Ended a captain turn while a Wharf or Small Wharf could still ship: out of this phase.
    int32_t passedShipping = 0;
    PlayerPane* pane; // owned
    int32_t seatType = SeatLocalHuman;
};
