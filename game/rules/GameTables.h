// The game's identifiers and constant tables: role cards, goods, plantation types, building types,
// the numbers that depend on the seat count, the building board's cost classes and the English
// names the game log inserts into its texts. Nothing here changes while the program runs.
#pragma once

#include <cstdint>

// Role cards; the identifier is the card's index. The prospector cards are in play with four
// (the first) and five (both) seats and have the same effect.
enum RoleId : int32_t
{
    RoleSettler = 0,
    RoleMayor = 1,
    RoleBuilder = 2,
    RoleCraftsman = 3,
    RoleTrader = 4,
    RoleCaptain = 5,
    RoleProspector1 = 6,
    RoleProspector2 = 7
};

// Goods; the identifier is also the base price at the trading house.
enum GoodId : int32_t
{
    GoodCorn = 0,
    GoodIndigo = 1,
    GoodSugar = 2,
    GoodTobacco = 3,
    GoodCoffee = 4
};

// Plantation types; 0 to 4 grow the good of the same identifier.
enum PlantationType : int32_t
{
    PlantationCorn = 0,
    PlantationIndigo = 1,
    PlantationSugar = 2,
    PlantationTobacco = 3,
    PlantationCoffee = 4,
    PlantationQuarry = 5,
    PlantationForest = 6
};

// Building types: 0 to 22 make the standard game, 23 to 36 come with the expansion. The
// identifiers are also the buildings' keys in the language files and screens.
enum BuildingId : int32_t
{
    SmallIndigoPlant = 0,
    SmallSugarMill = 1,
    LargeIndigoPlant = 2,
    LargeSugarMill = 3,
    TobaccoStorage = 4,
    CoffeeRoaster = 5,
    SmallMarket = 6,
    LargeMarket = 7,
    Office = 8,
    Hacienda = 9,
    ConstructionHut = 10,
    Hospice = 11,
    University = 12,
    Factory = 13,
    SmallWarehouse = 14,
    LargeWarehouse = 15,
    Harbour = 16,
    Wharf = 17,
    GuildHall = 18,
    Residence = 19,
    Fortress = 20,
    CustomsHouse = 21,
    CityHall = 22,
    Aqueduct = 23,
    ForestHouse = 24,
    BlackMarket = 25,
    Storehouse = 26,
    Guesthouse = 27,
    Church = 28,
    TradingPost = 29,
    SmallWharf = 30,
    Lighthouse = 31,
    Library = 32,
    SpecialtyFactory = 33,
    UnionHall = 34,
    Cloister = 35,
    Statue = 36
};

// Who plays a seat.
enum SeatType : int32_t
{
    SeatFree = -1,
    SeatLocalHuman = 0,
    SeatAiBeginner = 1,
    SeatAiAmateur = 2,
    SeatAiProfessional = 3,
    SeatRemoteHuman = 4
};

// True for the three computer levels.
inline bool IsAiPlayerType(int32_t type)
{
    return type >= SeatAiBeginner && type <= SeatAiProfessional;
}

enum Edition : int32_t
{
    EditionStandard = 0,
    EditionExpansion = 1
};

inline constexpr int32_t ROLE_COUNT = 8;
inline constexpr int32_t GOOD_COUNT = 5;
inline constexpr int32_t PLANTATION_TYPE_COUNT = 7;
// The crop types 0 to 4, the only ones drawn into the offer or discarded.
inline constexpr int32_t CROP_TYPE_COUNT = 5;
inline constexpr int32_t BUILDING_COUNT = 37;
inline constexpr int32_t STANDARD_BUILDING_COUNT = 23;
inline constexpr int32_t PRODUCTION_BUILDING_COUNT = 6;
inline constexpr int32_t BOARD_SIZE = 23;
inline constexpr int32_t OFFER_SLOTS = 7;
inline constexpr int32_t SHIP_COUNT = 3;
inline constexpr int32_t TRADING_HOUSE_PLACES = 4;
inline constexpr int32_t MAX_PLANTATIONS = 12;
inline constexpr int32_t CITY_SPACES = 12;
inline constexpr int32_t MIN_PLAYERS = 3;
inline constexpr int32_t MAX_PLAYERS = 5;
// The Game record's versions: every counter, flag and identifier is one signed byte in the first,
// four in the second, which a game is written in only when one of them passes a byte (a seat's
// network number aside, which the first has always cut to its low byte).
inline constexpr int32_t GAME_RECORD_VERSION = 2;
inline constexpr int32_t GAME_RECORD_WIDE_VERSION = 3;
// The last round a saved game or a peer's state may be in. A round takes a minute or so at the
// table; no game lasts this many, and the counters that grow with the rounds stay far from
// overflowing within them.
inline constexpr int32_t MAX_ROUND = 1000000;
// A building of this many VP or more is large.
inline constexpr int32_t LARGE_BUILDING_VP = 4;

// Barrels per good in the supply at the start.
inline constexpr int32_t GoodsStartSupply[GOOD_COUNT] = {10, 11, 11, 9, 9};
// Tiles per plantation type in the piles at the start.
inline constexpr int32_t PlantationStartPile[PLANTATION_TYPE_COUNT] = {10, 12, 11, 9, 8, 8, 12};
// Copies of every building type in the supply at the start, whatever the seat count.
inline constexpr int32_t BuildingStartCopies[BUILDING_COUNT] = {
    4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1};

// Numbers by seat count, indexed by the count itself (3 to 5; the lower entries are unused).
inline constexpr int32_t VPChipsBySeats[MAX_PLAYERS + 1] = {0, 0, 0, 75, 100, 122};
inline constexpr int32_t ColonistsBySeats[MAX_PLAYERS + 1] = {0, 0, 0, 55, 75, 95};
inline constexpr int32_t ShipColonistsBySeats[MAX_PLAYERS + 1] = {0, 0, 0, 3, 4, 5};

// Position p of the building board takes only a building whose cost equals this class; the
// classes are the costs of buildings 0 to 22, so the standard board puts building p at p.
inline constexpr int32_t BoardCostClass[BOARD_SIZE] = {1, 2, 3, 4, 5, 6, 1,  5,  5,  2,  2, 4,
                                                       8, 7, 3, 6, 8, 9, 10, 10, 10, 10, 10};

// Cloister bonus by the number of complete sets of three plantations of one type.
inline constexpr int32_t CLOISTER_MAX_SETS = 4;
inline constexpr int32_t CloisterBonusTable[CLOISTER_MAX_SETS + 1] = {0, 1, 3, 6, 10};

// English names the game log inserts into its texts; the screens take theirs from the
// language files. The forest's name is empty.
extern const char* const RoleNameTable[ROLE_COUNT];
extern const char* const GoodsNameTable[GOOD_COUNT];
extern const char* const PlantationNameTable[PLANTATION_TYPE_COUNT];
extern const char* const BuildingNameTable[BUILDING_COUNT];
// The language keys of the plantation types: the screens' names and tool tips (the key and
// ".Tip") and the computer players' trace.
extern const char* const PlantationKeyTable[PLANTATION_TYPE_COUNT];

// Range checks for identifiers that come from outside (files, packets, callers).
inline bool IsRole(int32_t r)
{
    return r >= 0 && r < ROLE_COUNT;
}
inline bool IsGood(int32_t g)
{
    return g >= 0 && g < GOOD_COUNT;
}
inline bool IsPlantationType(int32_t t)
{
    return t >= 0 && t < PLANTATION_TYPE_COUNT;
}
inline bool IsBuildingId(int32_t id)
{
    return id >= 0 && id < BUILDING_COUNT;
}

// The prospector cards are in play from this many seats on; the other cards always.
inline constexpr int32_t FIRST_PROSPECTOR_SEATS = 4;
inline constexpr int32_t SECOND_PROSPECTOR_SEATS = 5;
inline bool IsRoleInPlay(int32_t r, int32_t seats)
{
    return IsRole(r) &&
           (r < RoleProspector1 || (r == RoleProspector1 && seats >= FIRST_PROSPECTOR_SEATS) ||
            (r == RoleProspector2 && seats >= SECOND_PROSPECTOR_SEATS));
}
