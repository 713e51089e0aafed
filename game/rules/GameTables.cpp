/*
 * Holds the constant data that the rules, the log and the screens look up by identifier: texts for
 * roles, goods, plantations and buildings, and each building's definition. An identifier is used
 * directly as the index, so the order of the entries must follow the enumerations.
 * CanDraftBuilding, for example, reads a building's cost from the row at its identifier without
 * comparing the identifier stored there. The costs of rows 0 to 22 must also agree with
 * BoardCostClass, or the standard layout would put a building on a position of another cost. Large
 * buildings, those of 4 or more victory points, are also the rows that take two city spaces.
 */
#include "game/rules/GameTables.h"

#include "game/rules/GameModel.h"

// Entries 6 and 7 read the same, so a text made from this table does not tell which prospector
// card was meant; code that needs to know must keep the RoleId.
const char* const RoleNameTable[ROLE_COUNT] = {"Settler", "Mayor",   "Builder",    "Craftsman",
                                               "Trader",  "Captain", "Prospector", "Prospector"};

// Shares its index with the first five plantation types: 3 is "Tobacco" here and "Tobacco
// plantation" in the table below. A change of order in one needs the same change in the other.
const char* const GoodsNameTable[GOOD_COUNT] = {"Corn", "Indigo", "Sugar", "Tobacco", "Coffee"};

// The crops come first, at 0 to 4, so that a type below CROP_TYPE_COUNT is also a GoodId; the
// quarry at 5 and the forest at 6 have no good.
const char* const PlantationNameTable[PLANTATION_TYPE_COUNT] = {"Corn plantation",
                                                                "Indigo plantation",
                                                                "Sugar plantation",
                                                                "Tobacco plantation",
                                                                "Coffee plantation",
                                                                "Quarry",
                                                                ""};

// Only the crops carry the "Plantation." prefix, so a key must be looked up by type and not put
// together from a good's name. With ".Tip" added, type 0 gives "Plantation.Corn.Tip" and type 5
// gives "Quarry.Tip". A changed key must change in the language files too.
const char* const PlantationKeyTable[PLANTATION_TYPE_COUNT] = {"Plantation.Corn",
                                                               "Plantation.Indigo",
                                                               "Plantation.Sugar",
                                                               "Plantation.Tobacco",
                                                               "Plantation.Coffee",
                                                               "Quarry",
                                                               "Forest"};

// One entry for each BuildingId, spelled like its enumerator. The array's size is fixed, so an
// entry left out would still compile: every later name would move down by one, and the last
// pointer would be null.
const char* const BuildingNameTable[BUILDING_COUNT] = {"SmallIndigoPlant",
                                                       "SmallSugarMill",
                                                       "LargeIndigoPlant",
                                                       "LargeSugarMill",
                                                       "TobaccoStorage",
                                                       "CoffeeRoaster",
                                                       "SmallMarket",
                                                       "LargeMarket",
                                                       "Office",
                                                       "Hacienda",
                                                       "ConstructionHut",
                                                       "Hospice",
                                                       "University",
                                                       "Factory",
                                                       "SmallWarehouse",
                                                       "LargeWarehouse",
                                                       "Harbour",
                                                       "Wharf",
                                                       "GuildHall",
                                                       "Residence",
                                                       "Fortress",
                                                       "CustomsHouse",
                                                       "CityHall",
                                                       "Aqueduct",
                                                       "ForestHouse",
                                                       "BlackMarket",
                                                       "Storehouse",
                                                       "Guesthouse",
                                                       "Church",
                                                       "TradingPost",
                                                       "SmallWharf",
                                                       "Lighthouse",
                                                       "Library",
                                                       "SpecialtyFactory",
                                                       "UnionHall",
                                                       "Cloister",
                                                       "Statue"};

// Identifier, cost, victory points, city spaces, colonist slots.
const Building BuildingDefinitionTable[BUILDING_COUNT] = {
    {SmallIndigoPlant, 1, 1, 1, 1}, {SmallSugarMill, 2, 1, 1, 1},  {LargeIndigoPlant, 3, 2, 1, 3},
    {LargeSugarMill, 4, 2, 1, 3},   {TobaccoStorage, 5, 3, 1, 3},  {CoffeeRoaster, 6, 3, 1, 2},
    {SmallMarket, 1, 1, 1, 1},      {LargeMarket, 5, 2, 1, 1},     {Office, 5, 2, 1, 1},
    {Hacienda, 2, 1, 1, 1},         {ConstructionHut, 2, 1, 1, 1}, {Hospice, 4, 2, 1, 1},
    {University, 8, 3, 1, 1},       {Factory, 7, 3, 1, 1},         {SmallWarehouse, 3, 1, 1, 1},
    {LargeWarehouse, 6, 2, 1, 1},   {Harbour, 8, 3, 1, 1},         {Wharf, 9, 3, 1, 1},
    {GuildHall, 10, 4, 2, 1},       {Residence, 10, 4, 2, 1},      {Fortress, 10, 4, 2, 1},
    {CustomsHouse, 10, 4, 2, 1},    {CityHall, 10, 4, 2, 1},       {Aqueduct, 1, 1, 1, 1},
    {ForestHouse, 2, 1, 1, 1},      {BlackMarket, 2, 1, 1, 1},     {Storehouse, 3, 1, 1, 1},
    {Guesthouse, 4, 2, 1, 2},       {Church, 5, 2, 1, 1},          {TradingPost, 5, 2, 1, 1},
    {SmallWharf, 6, 2, 1, 1},       {Lighthouse, 7, 3, 1, 1},      {Library, 8, 3, 1, 1},
    {SpecialtyFactory, 8, 3, 1, 1}, {UnionHall, 9, 3, 1, 1},       {Cloister, 10, 4, 2, 1},
    {Statue, 10, 8, 2, 0}};
