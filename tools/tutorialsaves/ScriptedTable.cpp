/*
 * Drives a Game through a scripted sequence of moves, stopping with a ScriptError at the first one
 * that does not fit. A move first checks through RequireActing that the named seat is acting in
 * the phase the move belongs to, then asks the rules or looks up a target, and only then changes
 * the game. Most moves close with EndTurn, so the calls must follow the table's turn order
 * exactly. The free functions turn a wish such as a plantation type into the list index that the
 * game's calls take.
 */
#include "tutorialsaves/ScriptedTable.h"

#include "win32/Win32Time.h"

namespace
{
// Whether the seat has a building that processes the good; corn needs none.
bool CanProcess(const Player& player, int32_t good)
{
    switch (good)
    {
    case GoodIndigo:
        return player.FindBuilding(SmallIndigoPlant) != nullptr ||
               player.FindBuilding(LargeIndigoPlant) != nullptr;
    case GoodSugar:
        return player.FindBuilding(SmallSugarMill) != nullptr ||
               player.FindBuilding(LargeSugarMill) != nullptr;
    case GoodTobacco:
        return player.FindBuilding(TobaccoStorage) != nullptr;
    case GoodCoffee:
        return player.FindBuilding(CoffeeRoaster) != nullptr;
    // Corn lands here, so a corn plantation never counts as idle.
    default:
        return true;
    }
}

// Index of the seat's first plantation where a colonist would grow nothing, -1 when none is free.
int32_t FindIdlePlantation(const Player& player)
{
    int32_t index = 0;
    for (ListIterator<Plantation> it(player.plantations); it.HasCurrent(); it.Next(), ++index)
    {
        const Plantation& p = *it.Current();
        // A quarry always qualifies and a forest never does. A crop qualifies only while its
        // processing building is missing: coffee is idle until the seat owns a Coffee Roaster.
        const bool idle = p.type == PlantationQuarry ||
                          (p.type != PlantationForest && !CanProcess(player, p.type));
        if (idle && p.occupied == 0)
        {
            return index;
        }
    }
    return -1;
}

// Index of the seat's first building that makes no goods and has a free slot, -1 when none.
int32_t FindIdleBuilding(const Player& player)
{
    int32_t index = 0;
    for (ListIterator<Building> it(player.buildings); it.HasCurrent(); it.Next(), ++index)
    {
        const Building& b = *it.Current();
        if (!b.IsProduction() && b.colonists < b.slots)
        {
            return index;
        }
    }
    return -1;
}

// Only plantations are tested for being free, so naming one type twice reaches two different
// tiles. A building is matched by id alone, whatever its occupancy.
int32_t FindSpot(const Player& player, const Spot& spot)
{
    int32_t index = 0;
    if (spot.building)
    {
        for (ListIterator<Building> it(player.buildings); it.HasCurrent(); it.Next(), ++index)
        {
            if (it.Current()->id == spot.type)
            {
                return index;
            }
        }
        return -1;
    }
    for (ListIterator<Plantation> it(player.plantations); it.HasCurrent(); it.Next(), ++index)
    {
        if (it.Current()->type == spot.type && it.Current()->occupied == 0)
        {
            return index;
        }
    }
    return -1;
}

std::string SeatText(int32_t seat)
{
    return "seat " + std::to_string(seat);
}
} // namespace

ScriptedTable::ScriptedTable(std::initializer_list<const char*> names, int32_t computerLevel,
                             DWORD tick)
{
    // Must precede Start, so that the game is dealt from the fixed tick.
    win32test::SetTickCount([tick] { return tick; });
    int32_t seat = 0;
    for (const char* name : names)
    {
        auto* player = new Player(seat, name);
        player->SetSeatType(seat == 0 ? SeatLocalHuman : computerLevel);
        m_game.AddPlayer(player);
        ++seat;
    }
    Require(m_game.Start(EditionStandard) == 1, "the game starts");
}

ScriptedTable::~ScriptedTable()
{
    win32test::ResetClocks();
}

void ScriptedTable::Choose(int32_t seat, int32_t role)
{
    // Phase -1 is the state between roles, when a card may be chosen.
    RequireActing(seat, -1);
    Require(m_game.CanChooseRole(role), SeatText(seat) + " may choose role " + RoleNameTable[role]);
    m_game.ChooseRole(role);
    // May run a phase to its end: after a seat chooses the craftsman, a script can go straight on
    // to the next seat's choice.
    m_game.StartPhase();
}

void ScriptedTable::Settle(int32_t seat, std::initializer_list<PlantationType> types)
{
    RequireActing(seat, RoleSettler);
    // The list is in order of preference and outranks the slot order: with {coffee, tobacco},
    // coffee in slot 3 is taken before tobacco in slot 0.
    for (const PlantationType type : types)
    {
        for (int32_t slot = 0; slot < OFFER_SLOTS; ++slot)
        {
            if (m_game.plantationOffer[slot] == type && m_game.CanTakePlantation(slot))
            {
                m_game.TakePlantation(slot);
                EndTurn(seat);
                return;
            }
        }
    }
    Require(false, SeatText(seat) + " finds a plantation it wants in the offer");
}

void ScriptedTable::Staff(int32_t seat, std::initializer_list<Spot> spots)
{
    RequireActing(seat, RoleMayor);
    for (const Spot& spot : spots)
    {
        // Looked up afresh for each spot, because the colonist placed before may have filled the
        // first match.
        const int32_t index = FindSpot(*m_game.currentPlayer, spot);
        const bool placed =
            spot.building ? m_game.OccupyBuilding(index) == 1 : m_game.OccupyPlantation(index) == 1;
        Require(placed, SeatText(seat) + " places a colonist on the spot of type " +
                            std::to_string(spot.type));
    }
    EndTurn(seat);
}

void ScriptedTable::StaffIdle(int32_t seat)
{
    RequireActing(seat, RoleMayor);
    const Player& player = *m_game.currentPlayer;
    // Places one colonist per pass, plantations before buildings, and searches again each time.
    // Colonists with no idle place left stay in town.
    while (player.townColonists > 0)
    {
        const int32_t plantation = FindIdlePlantation(player);
        const int32_t building = FindIdleBuilding(player);
        if (plantation >= 0)
        {
            m_game.OccupyPlantation(plantation);
        }
        else if (building >= 0)
        {
            m_game.OccupyBuilding(building);
        }
        else
        {
            break;
        }
    }
    EndTurn(seat);
}

void ScriptedTable::Build(int32_t seat, int32_t id)
{
    RequireActing(seat, RoleBuilder);
    // The message is built even when the move is allowed, so id must always be a valid index into
    // BuildingNameTable.
    Require(m_game.CanBuild(id), SeatText(seat) + " may build " + BuildingNameTable[id]);
    m_game.Build(id);
    EndTurn(seat);
}

void ScriptedTable::TakeExtraGood(int32_t seat, int32_t good)
{
    RequireActing(seat, RoleCraftsman);
    Require(m_game.CanTakeExtraGood(good),
            SeatText(seat) + " may take an extra barrel of " + GoodsNameTable[good]);
    m_game.TakeExtraGood(good);
    // Ends the whole phase, not just a turn, so the script's next move is a role choice.
    m_game.EndPhase();
}

void ScriptedTable::Load(int32_t seat, int32_t good, int32_t ship)
{
    RequireActing(seat, RoleCaptain);
    Require(m_game.CanLoadShip(m_game.currentPlayer, good, ship),
            SeatText(seat) + " may load " + GoodsNameTable[good] + " onto ship " +
                std::to_string(ship));
    m_game.LoadShip(good, ship);
    // One load is one turn. A seat with a second good to ship loads it when the captain's phase
    // comes round to it again.
    EndTurn(seat);
}

void ScriptedTable::Pass(int32_t seat)
{
    // Passing the current phase makes this check the seat alone, so a pass works in whichever
    // phase is running.
    RequireActing(seat, m_game.phase);
    EndTurn(seat);
}

void ScriptedTable::PassAround(int32_t seat)
{
    const int32_t phase = m_game.phase;
    RequireActing(seat, phase);
    // The phase is tested before each turn, so the lap stops as soon as it ends. With three seats
    // at most three turns are passed, and a phase still running after that fails the script.
    for (int32_t turn = 0; turn < m_game.playerCount && m_game.phase == phase; ++turn)
    {
        EndTurn(m_game.actingPlayer);
    }
    Require(m_game.phase != phase,
            "phase " + std::to_string(phase) + " ends after a lap of passes");
}

void ScriptedTable::RequireActing(int32_t seat, int32_t phase) const
{
    Require(m_game.actingPlayer == seat && m_game.phase == phase,
            SeatText(seat) + " acts in phase " + std::to_string(phase) + " (seat " +
                std::to_string(m_game.actingPlayer) + " acts in phase " +
                std::to_string(m_game.phase) + ")");
}

void ScriptedTable::EndTurn(int32_t seat)
{
    Require(m_game.CanEndTurn(), SeatText(seat) + " may end its turn");
    m_game.EndTurn();
}

void ScriptedTable::Require(bool condition, const std::string& what)
{
    if (!condition)
    {
        throw ScriptError("the script expects that " + what);
    }
}
