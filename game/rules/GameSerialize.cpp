#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "Core/PByteOrder.h"
#include "game/rules/ArchiveBuffer.h"
#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"

namespace
{
// Memory files and archives of game copies and packets.
constexpr UINT MEMFILE_GROW_BYTES = 1024;
// A game announces a few tiles at a time; a larger count marks a damaged record and would only
// make the reader run on.
constexpr DWORD MAX_TILE_EVENTS = 1000;
// Every computer counts each state it sends or takes, so a packet is at most a few states ahead of
// a receiver; one far ahead would make every later state look old.
constexpr int32_t MAX_SEQUENCE_STEP = 1000;
// Laps of the role chooser within one phase: a captain phase repeats its loading rounds while any
// seat can ship, a handful at most.
constexpr int32_t MAX_CHOOSER_LAPS = 100;
// Colonists of the largest game, and chips far more than any seat can hold (the seats' chips are
// added up in an int32_t).
constexpr int32_t MAX_COLONISTS = ColonistsBySeats[MAX_PLAYERS] + ShipColonistsBySeats[MAX_PLAYERS];
constexpr int32_t MAX_SEAT_CHIPS = INT16_MAX;

// A value that does not belong to a game makes the whole record unreadable.
void Require(bool valid)
{
    if (!valid)
    {
        throw CArchiveException(CArchiveException::genericException);
    }
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

bool FitsByte(int32_t value)
{
    return InRange(value, INT8_MIN, INT8_MAX);
}

// Counters, flags and identifiers travel as one signed byte each in a record of the first
// version; a value that does not fit must not be cut down to a wrong one.
void ExchangeByte(CArchive& ar, int32_t& value)
{
    if (ar.IsStoring())
    {
        Require(FitsByte(value));
        ar << static_cast<BYTE>(value);
        return;
    }
    BYTE byte = 0;
    ar >> byte;
    value = static_cast<int8_t>(byte);
}

// Bytes a field takes in the one-byte and in the wide record.
constexpr size_t BYTE_FIELD = 1;
constexpr size_t WIDE_FIELD = sizeof(int32_t);

// A run of fields goes through the archive in one piece: a game copy handles a few hundred of
// them, and one archive call per field would cost most of the copy. Loading reads the run's bytes
// first; storing writes them at Finish. A field is one signed byte or, in the wide record, four
// (little-endian); the width is fixed at compile time, as this is the copy's inner loop.
template <size_t WIDTH> class RecordFields
{
public:
    explicit RecordFields(CArchive& ar, size_t count = 0) : m_ar(ar)
    {
        if (ar.IsLoading())
        {
            Require(count * WIDTH <= sizeof m_bytes);
            if (ar.Read(m_bytes, static_cast<UINT>(count * WIDTH)) != count * WIDTH)
            {
                throw CArchiveException(CArchiveException::endOfFile);
            }
        }
    }

    void operator()(int32_t& value)
    {
        BYTE* const at = m_bytes + m_size;
        m_size += WIDTH;
        if (m_ar.IsStoring())
        {
            Require(m_size <= sizeof m_bytes);
            if constexpr (WIDTH == BYTE_FIELD)
            {
                Require(FitsByte(value));
                at[0] = static_cast<BYTE>(value);
            }
            else
            {
                PWriteLE32(at, static_cast<uint32_t>(value));
            }
            return;
        }
        if constexpr (WIDTH == BYTE_FIELD)
        {
            value = static_cast<int8_t>(at[0]);
        }
        else
        {
            value = static_cast<int32_t>(PReadLE32(at));
        }
    }
    template <size_t N> void operator()(int32_t (&values)[N])
    {
        for (int32_t& value : values)
        {
            (*this)(value);
        }
    }

    void Finish()
    {
        if (m_ar.IsStoring())
        {
            m_ar.Write(m_bytes, static_cast<UINT>(m_size));
        }
    }

private:
    CArchive& m_ar;
    // Enough for the longest run: a player's 37 buildings of 7 fields.
    BYTE m_bytes[BUILDING_COUNT * 7 * WIDTH];
    size_t m_size = 0;
};

// Calls body with the field width of the record's version.
template <class Body> void WithFieldWidth(int32_t version, Body&& body)
{
    if (version == GAME_RECORD_VERSION)
    {
        body(std::integral_constant<size_t, BYTE_FIELD>{});
        return;
    }
    Require(version == GAME_RECORD_WIDE_VERSION);
    body(std::integral_constant<size_t, WIDE_FIELD>{});
}

// Whether every field handed to it fits the one-byte record. It walks a record as the writer
// does (WalkEstate), taking the fields of every run and no counts.
class ByteFit
{
public:
    void operator()(const int32_t& value) { m_fits = m_fits && FitsByte(value); }
    template <size_t N> void operator()(const int32_t (&values)[N])
    {
        for (const int32_t value : values)
        {
            (*this)(value);
        }
    }
    template <class Body> void Run(Body body) { body(*this); }
    void Count(int) {}
    bool Fits() const { return m_fits; }

private:
    bool m_fits = true;
};

// The one-byte fields of a player record between the name and the building count.
template <class Visit> void VisitPlayerFields(Player& p, Visit&& visit)
{
    visit(p.seatType);
    visit(p.vpChips);
    visit(p.doubloons);
    visit(p.townColonists);
    visit(p.goods);
    visit(p.wharfGood);
    visit(p.wharfBarrels);
    visit(p.smallWharfState);
    visit(p.smallWharfBarrels);
}

template <class Visit> void VisitBuildingFields(Building& b, Visit&& visit)
{
    for (int32_t* field : {&b.id, &b.cost, &b.vp, &b.citySpaces, &b.slots, &b.colonists, &b.spare})
    {
        visit(*field);
    }
}

template <class Visit> void VisitPlantationFields(Plantation& tile, Visit&& visit)
{
    visit(tile.type);
    visit(tile.occupied);
}

// A player's estate as the record holds it after the seat identifier and the name: the player's
// fields in one run, then the buildings and the plantations, each a run behind its count. Hands
// each run's fields to runs.Run's visitor and each count to runs.Count.
template <class Runs> void WalkEstate(Player& p, Runs& runs)
{
    runs.Run([&p](auto& visit) { VisitPlayerFields(p, visit); });
    runs.Count(p.buildings.GetCount());
    runs.Run(
        [&p](auto& visit)
        {
            for (ListIterator<Building> it(p.buildings); it.HasCurrent(); it.Next())
            {
                VisitBuildingFields(*it.Current(), visit);
            }
        });
    runs.Count(p.plantations.GetCount());
    runs.Run(
        [&p](auto& visit)
        {
            for (ListIterator<Plantation> it(p.plantations); it.HasCurrent(); it.Next())
            {
                VisitPlantationFields(*it.Current(), visit);
            }
        });
}

// Fields in a run, counted by handing every field of the run to a counter.
template <class Run> size_t CountFields(Run run)
{
    size_t fields = 0;
    run([&fields](auto& field) { fields += sizeof field / sizeof(int32_t); });
    return fields;
}

// Counts and the fields of log records and tile events travel as DWORDs.
void ExchangeDword(CArchive& ar, int32_t& value)
{
    if (ar.IsStoring())
    {
        ar << static_cast<DWORD>(value);
        return;
    }
    DWORD dword = 0;
    ar >> dword;
    value = static_cast<int32_t>(dword);
}

DWORD ReadCount(CArchive& ar, DWORD limit)
{
    DWORD count = 0;
    ar >> count;
    Require(count <= limit);
    return count;
}

void CopyField(int32_t& to, const int32_t& from)
{
    to = from;
}

template <size_t N> void CopyField(int32_t (&to)[N], const int32_t (&from)[N])
{
    std::copy(from, from + N, to);
}

void WriteCount(CArchive& ar, int count)
{
    ar << static_cast<DWORD>(count);
}

// Writes the runs of a record in fields of WIDTH bytes, each count as a DWORD.
template <size_t WIDTH> class RecordWriter
{
public:
    explicit RecordWriter(CArchive& ar) : m_ar(ar) {}
    template <class Body> void Run(Body body)
    {
        RecordFields<WIDTH> fields(m_ar);
        body(fields);
        fields.Finish();
    }
    void Count(int count) { WriteCount(m_ar, count); }

private:
    CArchive& m_ar;
};

// Every value of a log parameter names something that exists in a game of that many seats.
bool IsValidParam(const LogParam& param, int32_t seats)
{
    switch (param.kind)
    {
    case LogParamSeat:
        return InRange(param.value, 0, seats - 1);
    case LogParamRole:
        return IsRole(param.value);
    case LogParamNumber:
        return true;
    case LogParamPlantation:
        return IsPlantationType(param.value);
    case LogParamBuilding:
        return IsBuildingId(param.value);
    case LogParamGood:
        return IsGood(param.value);
    default:
        return false;
    }
}

using EntryList = std::vector<std::unique_ptr<LogEntry>>;
using EventList = std::vector<std::unique_ptr<PlantationEvent>>;

void ReadEntries(CArchive& ar, int32_t seats, EntryList& entries)
{
    const DWORD count = ReadCount(ar, MAX_LOG_ENTRIES);
    for (DWORD i = 0; i < count; ++i)
    {
        auto entry = std::make_unique<LogEntry>();
        entry->Serialize(ar);
        for (ListIterator<LogParam> it(entry->params); it.HasCurrent(); it.Next())
        {
            Require(IsValidParam(*it.Current(), seats));
        }
        entries.push_back(std::move(entry));
    }
}

// Received or loaded entries join the history, and their lines the log, without marking the game
// changed: nothing new happened in this game.
void AppendToHistory(Game& game, EntryList& entries)
{
    for (auto& owned : entries)
    {
        LogEntry* const entry = owned.release();
        game.logHistory.AddTail(entry);
        game.AppendLogLine(game.FormatLogEntry(*entry));
        game.BoundLog();
    }
}

// The newest MAX_LOG_ENTRIES of the entries: play logs without end, and the reader takes no more.
void WriteEntries(CArchive& ar, const CList<LogEntry*, LogEntry*>& entries)
{
    const int kept = std::min(entries.GetCount(), static_cast<int>(MAX_LOG_ENTRIES));
    WriteCount(ar, kept);
    for (POSITION pos = entries.FindIndex(entries.GetCount() - kept); pos != nullptr;)
    {
        entries.GetNext(pos)->Serialize(ar);
    }
}
} // namespace

void LogParam::Serialize(CArchive& ar)
{
    ExchangeDword(ar, kind);
    ExchangeDword(ar, value);
}

void LogEntry::Serialize(CArchive& ar)
{
    ExchangeDword(ar, command);
    if (ar.IsStoring())
    {
        WriteCount(ar, params.GetCount());
        for (ListIterator<LogParam> it(params); it.HasCurrent(); it.Next())
        {
            it.Current()->Serialize(ar);
        }
        return;
    }
    const DWORD count = ReadCount(ar, LOG_MAX_PARAMS);
    for (DWORD i = 0; i < count; ++i)
    {
        LogParam param;
        param.Serialize(ar);
        Require(InRange(param.kind, LogParamSeat, LogParamGood));
        AddParam(param);
    }
}

void PlantationEvent::Serialize(CArchive& ar)
{
    ExchangeDword(ar, seat);
    ExchangeDword(ar, building);
    ExchangeDword(ar, plantation);
}

void Player::SerializeSeat(CArchive& ar)
{
    ExchangeDword(ar, seatId);
    ExchangeDword(ar, gameIndex);
    if (ar.IsStoring())
    {
        ar << name;
    }
    else
    {
        CString text;
        ar >> text;
        Require(text.GetLength() <= Player::MAX_NAME_LENGTH);
        name = text;
    }
    ExchangeByte(ar, seatType);
    if (ar.IsLoading())
    {
        Require(InRange(seatType, SeatFree, SeatRemoteHuman));
    }
}

// The player record in fields of WIDTH bytes.
template <size_t WIDTH> static void ExchangePlayer(Player& p, CArchive& ar)
{
    // The seat identifier is a network player's number, which the one-byte record has always cut
    // to its low byte; nothing in the rules reads it, so it never asks for the wide record.
    if (WIDTH == BYTE_FIELD && ar.IsStoring())
    {
        ar << static_cast<BYTE>(p.seatId);
    }
    else
    {
        RecordFields<WIDTH> idField(ar, 1);
        idField(p.seatId);
        idField.Finish();
    }
    if (ar.IsStoring())
    {
        ar << p.name;
        RecordWriter<WIDTH> writer(ar);
        WalkEstate(p, writer);
        return;
    }
    ar >> p.name;
    Require(p.name.GetLength() <= Player::MAX_NAME_LENGTH);
    static const size_t playerFields =
        CountFields([&p](auto&& visit) { VisitPlayerFields(p, visit); });
    static const size_t buildingFields = CountFields(
        [](auto&& visit)
        {
            Building sample;
            VisitBuildingFields(sample, visit);
        });
    static const size_t plantationFields = CountFields(
        [](auto&& visit)
        {
            Plantation sample;
            VisitPlantationFields(sample, visit);
        });
    RecordFields<WIDTH> fields(ar, playerFields);
    VisitPlayerFields(p, fields);
    // The wide record holds any value: a town and chips are bounded far above any game, so that
    // the whole-state check can add them up.
    Require(InRange(p.seatType, SeatFree, SeatRemoteHuman) &&
            InRange(p.townColonists, 0, MAX_COLONISTS) && InRange(p.vpChips, 0, MAX_SEAT_CHIPS) &&
            InRange(p.wharfGood, -1, GOOD_COUNT - 1) && InRange(p.smallWharfState, 0, 2) &&
            (p.wharfBarrels == 0 || p.wharfGood >= 0));
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        Require(InRange(p.goods[good], 0, GoodsStartSupply[good]) &&
                InRange(p.smallWharfBarrels[good], 0, GoodsStartSupply[good]));
        Require(p.wharfGood != good || InRange(p.wharfBarrels, 0, GoodsStartSupply[good]));
    }
    const DWORD buildingCount = ReadCount(ar, BUILDING_COUNT);
    RecordFields<WIDTH> buildingRun(ar, buildingCount * buildingFields);
    bool largeSeen = false;
    for (DWORD i = 0; i < buildingCount; ++i)
    {
        auto b = std::make_unique<Building>();
        VisitBuildingFields(*b, buildingRun);
        // A building is its definition plus its colonists; one of each type, large ones last.
        Require(IsBuildingId(b->id) && p.FindBuilding(b->id) == nullptr);
        const Building& definition = BuildingDefinitionTable[b->id];
        Require(b->cost == definition.cost && b->vp == definition.vp &&
                b->citySpaces == definition.citySpaces && b->slots == definition.slots &&
                InRange(b->colonists, 0, b->slots) && b->spare == 0);
        Require(b->IsLarge() || !largeSeen);
        largeSeen = largeSeen || b->IsLarge();
        p.buildings.AddTail(b.release());
    }
    Require(p.GetUsedCitySpaces() <= CITY_SPACES);
    const DWORD plantationCount = ReadCount(ar, MAX_PLANTATIONS);
    RecordFields<WIDTH> plantationRun(ar, plantationCount * plantationFields);
    for (DWORD i = 0; i < plantationCount; ++i)
    {
        auto tile = std::make_unique<Plantation>();
        VisitPlantationFields(*tile, plantationRun);
        Require(IsPlantationType(tile->type) && InRange(tile->occupied, 0, 1) &&
                (tile->type != PlantationForest || tile->occupied == 0));
        p.plantations.AddTail(tile.release());
    }
}

void Player::Serialize(CArchive& ar, int32_t version)
{
    WithFieldWidth(version,
                   [this, &ar](auto width) { ExchangePlayer<decltype(width)::value>(*this, ar); });
}

void Game::LoadRecord(CArchive& ar, bool wholeState)
{
    // Read into a game of its own, so that a bad record leaves this one untouched.
    Game fresh;
    ReadRecord(ar, fresh);
    if (wholeState)
    {
        RequireWholeState(fresh);
    }
    TakeRecord(fresh);
}

// Hands every stored field of a and the same field of b to visit, in the record's order.
template <class Visit> static void VisitStoredFields(Game& a, Game& b, Visit visit)
{
    visit(a.vpChipSupply, b.vpChipSupply);
    visit(a.colonistSupply, b.colonistSupply);
    visit(a.colonistShip, b.colonistShip);
    visit(a.goodsSupply, b.goodsSupply);
    visit(a.roleDoubloons, b.roleDoubloons);
    visit(a.plantationPile, b.plantationPile);
    visit(a.plantationDiscard, b.plantationDiscard);
    visit(a.buildingSupply, b.buildingSupply);
    visit(a.boardLayout, b.boardLayout);
    visit(a.plantationOffer, b.plantationOffer);
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        visit(a.ships[s].good, b.ships[s].good);
        visit(a.ships[s].capacity, b.ships[s].capacity);
        visit(a.ships[s].load, b.ships[s].load);
    }
    visit(a.tradingHouse, b.tradingHouse);
    visit(a.playerCount, b.playerCount);
    visit(a.started, b.started);
    visit(a.lastRound, b.lastRound);
    visit(a.gameOver, b.gameOver);
    visit(a.edition, b.edition);
    visit(a.draftLayout, b.draftLayout);
    visit(a.guesthouseRound, b.guesthouseRound);
    visit(a.governor, b.governor);
    visit(a.roleChooser, b.roleChooser);
    visit(a.actingPlayer, b.actingPlayer);
    visit(a.round, b.round);
    visit(a.roleCards, b.roleCards);
    visit(a.phase, b.phase);
    visit(a.roleTaker, b.roleTaker);
    visit(a.haciendaUsed, b.haciendaUsed);
    visit(a.plantationTaken, b.plantationTaken);
    visit(a.forestChoicePending, b.forestChoicePending);
    visit(a.builtThisTurn, b.builtThisTurn);
    visit(a.blackMarketGoodUsed, b.blackMarketGoodUsed);
    visit(a.blackMarketChipUsed, b.blackMarketChipUsed);
    visit(a.blackMarketColonistUsed, b.blackMarketColonistUsed);
    visit(a.chooserProduction, b.chooserProduction);
    visit(a.extraGoodsTaken, b.extraGoodsTaken);
    visit(a.storageStep, b.storageStep);
}

// Whether every field of the record but the seat identifiers fits one byte.
static bool FitsByteRecord(Game& game)
{
    ByteFit fit;
    VisitStoredFields(game, game, [&fit](auto& field, auto&) { fit(field); });
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next())
    {
        WalkEstate(*it.Current(), fit);
    }
    return fit.Fits();
}

void Game::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A game whose values all fit stays in the record every reader knows; only one that has
        // outgrown it (a long game's round, a rich seat) takes the wide one.
        WriteRecord(ar, FitsByteRecord(*this) ? GAME_RECORD_VERSION : GAME_RECORD_WIDE_VERSION);
        return;
    }
    LoadRecord(ar, true);
}

void Game::WriteRecord(CArchive& ar, int32_t version)
{
    currentPlayer = actingPlayer >= 0 ? GetPlayer(actingPlayer) : currentPlayer;
    ExchangeByte(ar, version);
    WithFieldWidth(version,
                   [this, &ar](auto width)
                   {
                       RecordFields<decltype(width)::value> fields(ar);
                       VisitStoredFields(*this, *this,
                                         [&fields](auto& field, auto&) { fields(field); });
                       fields.Finish();
                   });
    WriteCount(ar, players.GetCount());
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        it.Current()->Serialize(ar, version);
    }
}

void Game::ReadRecord(CArchive& ar, Game& g)
{
    int32_t version = 0;
    ExchangeByte(ar, version);
    static const size_t gameFields =
        CountFields([&g](auto&& visit)
                    { VisitStoredFields(g, g, [&visit](auto& field, auto&) { visit(field); }); });
    WithFieldWidth(version,
                   [&g, &ar, count = gameFields](auto width)
                   {
                       RecordFields<decltype(width)::value> fields(ar, count);
                       VisitStoredFields(g, g, [&fields](auto& field, auto&) { fields(field); });
                   });
    const DWORD count = ReadCount(ar, MAX_PLAYERS);
    for (DWORD i = 0; i < count; ++i)
    {
        auto player = std::make_unique<Player>(0, "");
        player->Serialize(ar, version);
        g.players.AddTail(player.release());
    }

    // A game being set up may have fewer seats (the document's first game has none) and has no
    // phase yet; a started one has three to five.
    const int32_t n = g.playerCount;
    Require(InRange(g.started, 0, 1) && static_cast<int32_t>(count) == n);
    Require(g.started != 0 ? InRange(n, MIN_PLAYERS, MAX_PLAYERS)
                           : g.phase == -1 && g.gameOver == 0);
    Require(InRange(g.vpChipSupply, 0, VPChipsBySeats[n]) &&
            InRange(g.colonistSupply, 0, ColonistsBySeats[n]) &&
            InRange(g.colonistShip, 0, ColonistsBySeats[n] + ShipColonistsBySeats[n]));
    for (int32_t good = 0; good < GOOD_COUNT; ++good)
    {
        Require(InRange(g.goodsSupply[good], 0, GoodsStartSupply[good]) &&
                InRange(g.chooserProduction[good], 0, GoodsStartSupply[good]));
    }
    for (int32_t r = 0; r < ROLE_COUNT; ++r)
    {
        Require(g.roleDoubloons[r] >= 0 && (g.roleCards[r] == -1 || g.roleCards[r] == r) &&
                InRange(g.roleTaker[r], -1, n - 1));
    }
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        Require(InRange(g.plantationPile[type], 0, PlantationStartPile[type]) &&
                InRange(g.plantationDiscard[type], 0, PlantationStartPile[type]));
    }
    for (int32_t id = 0; id < BUILDING_COUNT; ++id)
    {
        Require(InRange(g.buildingSupply[id], 0, BuildingStartCopies[id]));
    }
    for (const int32_t id : g.boardLayout)
    {
        Require(InRange(id, -1, BUILDING_COUNT - 1));
    }
    for (const int32_t type : g.plantationOffer)
    {
        Require(InRange(type, -1, PLANTATION_TYPE_COUNT - 1));
    }
    for (const Ship& ship : g.ships)
    {
        Require(InRange(ship.good, -1, GOOD_COUNT - 1) &&
                InRange(ship.capacity, 0, MAX_PLAYERS + SHIP_COUNT) &&
                InRange(ship.load, 0, ship.capacity) && (ship.load == 0 || ship.good >= 0));
    }
    for (const int32_t good : g.tradingHouse)
    {
        Require(InRange(good, -1, GOOD_COUNT - 1));
    }
    for (const int32_t flag :
         {g.started, g.lastRound, g.gameOver, g.edition, g.draftLayout, g.guesthouseRound,
          g.haciendaUsed, g.plantationTaken, g.forestChoicePending, g.builtThisTurn,
          g.blackMarketGoodUsed, g.blackMarketChipUsed, g.blackMarketColonistUsed, g.storageStep})
    {
        Require(InRange(flag, 0, 1));
    }
    // A running game always has a governor, a role chooser and an acting seat.
    const int32_t lowestSeat = g.started != 0 && g.gameOver == 0 ? 0 : -1;
    for (const int32_t seat : {g.governor, g.roleChooser, g.actingPlayer})
    {
        Require(InRange(seat, lowestSeat, n - 1));
    }
    Require(g.round >= 0 && InRange(g.phase, -1, ROLE_COUNT - 1) &&
            InRange(g.extraGoodsTaken, 0, 2));
}

void Game::RequireWholeState(Game& g)
{
    g.currentPlayer = g.actingPlayer >= 0 ? g.GetPlayer(g.actingPlayer) : nullptr;
    Require(g.FindReadStateFault() == nullptr);
}

void Game::TakeRecord(Game& g)
{
    VisitStoredFields(*this, g, [](auto& mine, auto& read) { CopyField(mine, read); });
    ListDeleteAll(players);
    while (!g.players.IsEmpty())
    {
        players.AddTail(g.players.RemoveHead());
    }
    currentPlayer = actingPlayer >= 0 ? GetPlayer(actingPlayer) : nullptr;
    if (gameOver != 0)
    {
        ComputeFinalScores();
    }
}

Game* Game::Clone()
{
    auto copy = std::make_unique<Game>();
    CMemFile file(MEMFILE_GROW_BYTES);
    CArchive store(&file, CArchive::store, ARCHIVE_BUFFER_BYTES);
    // A copy never leaves this program, so it takes the wide record whatever its values, and the
    // look-ahead's hot path need not ask whether they would fit one byte.
    WriteRecord(store, GAME_RECORD_WIDE_VERSION);
    store.Flush();
    store.Close();
    file.SeekToBegin();
    CArchive load(&file, CArchive::load, ARCHIVE_BUFFER_BYTES);
    // A copy is of a state that was checked whole when it was read and that only the rules have
    // changed since; checking it again on the look-ahead's hot path would find nothing.
    copy->LoadRecord(load, false);
    load.Close();
    return copy.release();
}

void Game::SerializeLog(CArchive& ar)
{
    if (ar.IsStoring())
    {
        WriteEntries(ar, logHistory);
        return;
    }
    EntryList entries;
    ReadEntries(ar, playerCount, entries);
    AppendToHistory(*this, entries);
}

int Game::WriteSyncPacket(BYTE* buffer, DWORD* length)
{
    const DWORD capacity = *length;
    *length = 0;
    CMemFile file(MEMFILE_GROW_BYTES);
    CArchive ar(&file, CArchive::store, ARCHIVE_BUFFER_BYTES);
    ar << static_cast<DWORD>(syncSequence) + 1;
    Serialize(ar);
    WriteEntries(ar, pendingEntries);
    DWORD fresh = 0;
    for (ListIterator<PlantationEvent> it(plantationEvents); it.HasCurrent(); it.Next())
    {
        fresh += it.Current()->synced == 0 ? 1 : 0;
    }
    WriteCount(ar, fresh);
    for (ListIterator<PlantationEvent> it(plantationEvents); it.HasCurrent(); it.Next())
    {
        if (it.Current()->synced == 0)
        {
            it.Current()->Serialize(ar);
        }
    }
    // A state is sent in the middle of a phase, so it carries the turn state that saved games
    // leave out.
    ExchangeDword(ar, chooserLaps);
    ExchangeDword(ar, shippedThisTurn);
    ExchangeDword(ar, tradingPostGood);
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        ExchangeDword(ar, it.Current()->passedShipping);
    }
    ar.Close();
    const DWORD size = file.GetLength();
    // A state that does not fit is not sent at all: a peer must never see part of one.
    if (size > capacity)
    {
        return 0;
    }
    file.SeekToBegin();
    file.Read(buffer, size);
    *length = size;
    syncSequence = static_cast<int32_t>(static_cast<uint32_t>(syncSequence) + 1);
    pendingEntries.RemoveAll();
    for (ListIterator<PlantationEvent> it(plantationEvents); it.HasCurrent(); it.Next())
    {
        it.Current()->synced = 1;
    }
    return 1;
}

SyncResult Game::ReadSyncPacket(const BYTE* bytes, DWORD length)
{
    Game fresh;
    EntryList entries;
    EventList events;
    int32_t sequence = 0;
    int32_t laps = 0;
    int32_t shipped = 0;
    int32_t postGood = -1;
    try
    {
        CMemFile file;
        file.Attach(bytes, length);
        CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_BYTES);
        ExchangeDword(ar, sequence);
        // Counted around the wrap: an older or repeated state changes nothing, and one too far
        // ahead to be real is refused.
        const auto ahead = static_cast<int32_t>(static_cast<uint32_t>(sequence) -
                                                static_cast<uint32_t>(syncSequence));
        if (ahead <= 0)
        {
            return SyncIgnored;
        }
        if (ahead > MAX_SEQUENCE_STEP)
        {
            return SyncRejected;
        }
        ReadRecord(ar, fresh);
        ReadEntries(ar, fresh.playerCount, entries);
        const DWORD count = ReadCount(ar, MAX_TILE_EVENTS);
        for (DWORD i = 0; i < count; ++i)
        {
            auto event = std::make_unique<PlantationEvent>();
            event->Serialize(ar);
            const Player* const player = fresh.GetPlayer(event->seat);
            Require(player != nullptr &&
                    InRange(event->building, -1, player->GetBuildingCount() - 1) &&
                    InRange(event->plantation, -1, player->GetPlantationCount() - 1));
            events.push_back(std::move(event));
        }
        ExchangeDword(ar, laps);
        ExchangeDword(ar, shipped);
        ExchangeDword(ar, postGood);
        Require(InRange(laps, 0, MAX_CHOOSER_LAPS) && InRange(shipped, 0, 1) &&
                InRange(postGood, -1, GOOD_COUNT - 1));
        // The players read go over to this game whole, with these.
        for (ListIterator<Player> it(fresh.players); it.HasCurrent(); it.Next())
        {
            ExchangeDword(ar, it.Current()->passedShipping);
            Require(InRange(it.Current()->passedShipping, 0, 1));
        }
        ar.Close();
        // The state is checked whole with the turn state it came with.
        fresh.chooserLaps = laps;
        fresh.shippedThisTurn = shipped;
        fresh.tradingPostGood = postGood;
        RequireWholeState(fresh);
    }
    catch (const CException&)
    {
        return SyncRejected;
    }
    syncSequence = sequence;
    TakeRecord(fresh);
    chooserLaps = laps;
    shippedThisTurn = shipped;
    tradingPostGood = postGood;
    AppendToHistory(*this, entries);
    pendingEntries.RemoveAll();
    for (auto& event : events)
    {
        event->synced = 1;
        plantationEvents.AddTail(event.release());
    }
    return SyncApplied;
}
