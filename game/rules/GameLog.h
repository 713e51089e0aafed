// The game log's records: rule events as commands with typed parameters (stored, saved and sent
// so that every peer formats them in its own language), the formatted lines, the tile events the
// island views animate, and the table of format texts.
#pragma once

#include <cstdint>

#include "game/rules/GameList.h"
#include "game/rules/GameTables.h"
#include "mfc/MfcString.h"

class CArchive;
class Game;
class Player;

enum LogParamKind : int32_t
{
    LogParamSeat = 0,
    LogParamRole = 1,
    LogParamNumber = 2,
    LogParamPlantation = 3,
    LogParamBuilding = 4,
    LogParamGood = 5
};

// The commands; each is named after the language key of its text without the "StrLog" prefix.
enum LogCommand : int32_t
{
    LogSelectPhase = 0,
    LogSettler = 1,
    LogSettlerHospice = 2,
    LogSettlerConstrHut = 3,
    LogSettlerHacienda = 4,
    LogMayor = 5,
    LogBuilder = 6,
    LogBuilderUniversity = 7,
    LogCraftsman = 8,
    LogCraftsmanPrivilege = 9,
    LogCraftsmanFactory = 10,
    LogTrader = 11,
    LogTraderOffice = 12,
    LogTraderMarket = 13,
    LogCaptain = 14,
    LogCaptainWharf = 15,
    LogCaptainHarbor = 16,
    LogCaptainDiscard = 17,
    LogAqueductProduction = 18,
    LogChangeToForest = 19,
    LogBlackMarketGood = 20,
    LogBlackMarketVPChip = 21,
    LogBlackMarketColonist = 22,
    LogChurchBonus = 23,
    LogTradingPost = 24,
    LogSmallWharf = 25,
    LogLightHouse = 26,
    LogSpecialtyFactory = 27,
    LogUnionHall = 28,
    LogResultsVPChips = 29,
    LogResultsBuildingVPs = 30,
    LogResultsGuildHallBonus = 31,
    LogResultsResidenceBonus = 32,
    LogResultsFortressBonus = 33,
    LogResultsCustomsHouseBonus = 34,
    LogResultsCityHallBonus = 35,
    LogResultsCloisterBonus = 36,
    LogResultsTotalVPs = 37,
    LogResults1st = 38,
    LogResults2nd = 39,
    LogResults3rd = 40,
    LogResults4th = 41,
    LogResults5th = 42,
    LogLibrarySettler = 43,
    LogLibrarySettlerQuarry = 44,
    LogLibraryCraftsman = 45,
    LogCraftsman2 = 46,
    LogCraftsman3 = 47,
    LogCraftsman4 = 48,
    LogCraftsman5 = 49,
    LogAqueductProduction2 = 50,
    LogAqueductProduction3 = 51,
    LogAqueductProduction4 = 52,
    LogAqueductProduction5 = 53,
    LogShipEmptied = 54,
    LogTradingHouseEmptied = 55,
    LogCaptainPrivilege = 56,
    LogLibraryCaptain = 57,
    LogLastRoundColonists = 58,
    LogLastRoundVPChips = 59,
    LogLastRoundBuildings = 60,
    LogGovernor = 61
};

inline constexpr int32_t LOG_COMMAND_COUNT = 62;
// The longest parameter list: a seat and five (number, good) pairs.
inline constexpr int32_t LOG_MAX_PARAMS = 11;
// The most log entries a saved game or a state of a peer carries. A whole game logs a few thousand;
// a larger count marks a damaged record and would only make the reader run on. A longer history
// is written as its newest entries.
inline constexpr uint32_t MAX_LOG_ENTRIES = 100000;
// The entries and lines a game in play keeps, the newest: the longest whole games of five seats
// log about 550, so every line of a game stays, while what a peer can make a computer hold stays
// within a couple of megabytes.
inline constexpr int32_t MAX_LOG_IN_PLAY = 2000;

// The format texts by command: the built-in English ones until the application fills them from
// the language files at start-up. A text is checked against its command's parameters before use.
extern CString LogFormatTable[LOG_COMMAND_COUNT];
// The language key of every command's text.
extern const char* const LogFormatKeys[LOG_COMMAND_COUNT];
// The built-in English texts; those of commands 46 to 61 are empty.
extern const char* const LogFormatDefaults[LOG_COMMAND_COUNT];
// The names the log puts into its texts by parameter kind: the rules' name tables until the
// application fills them from the language files, so that a player reads the building's name in
// their language rather than its identifier.
struct LogNames
{
    CString roles[ROLE_COUNT];
    CString plantations[PLANTATION_TYPE_COUNT];
    CString buildings[BUILDING_COUNT];
    CString goods[GOOD_COUNT];
};
extern LogNames LogNameTable;
// Puts the built-in texts back into LogFormatTable and the name tables' texts into LogNameTable.
void ResetLogFormatTable();

// How this computer shows the name of the player at seat: the application shows a name that came
// from a computer of another language in its own letters. None: the name as it is.
using SeatNameShower = CString (*)(int32_t seat, const CString& name);
extern SeatNameShower ShowSeatNameHook;
// The player's name at seat as this computer shows it, in the log and on every screen; empty
// without such a player.
CString ShownPlayerName(const Game& game, int32_t seat);
// The same for a player of the game.
CString ShownPlayerName(const Game& game, const Player& player);

class LogParam
{
public:
    LogParam(int32_t kind = LogParamNumber, int32_t value = 0) : kind(kind), value(value) {}
    static LogParam Seat(int32_t seat) { return LogParam(LogParamSeat, seat); }
    static LogParam Role(int32_t role) { return LogParam(LogParamRole, role); }
    static LogParam Number(int32_t n) { return LogParam(LogParamNumber, n); }
    static LogParam PlantationParam(int32_t type) { return LogParam(LogParamPlantation, type); }
    static LogParam BuildingParam(int32_t id) { return LogParam(LogParamBuilding, id); }
    static LogParam Good(int32_t good) { return LogParam(LogParamGood, good); }

    // Kind and value as DWORDs.
    void Serialize(CArchive& ar);

    int32_t kind;
    int32_t value;
};

class LogEntry
{
public:
    explicit LogEntry(int32_t command = 0) : command(command) {}
    ~LogEntry();
    LogEntry(const LogEntry&) = delete;
    LogEntry& operator=(const LogEntry&) = delete;

    void AddParam(int32_t kind, int32_t value);
    void AddParam(const LogParam& param) { AddParam(param.kind, param.value); }
    int32_t GetParamCount() const { return static_cast<int32_t>(params.GetCount()); }

    // Command, parameter count and the parameters; reading throws CArchiveException for more
    // than LOG_MAX_PARAMS parameters or an unknown kind.
    void Serialize(CArchive& ar);

    int32_t command;
    CList<LogParam*, LogParam*> params; // owned
};

class LogLine
{
public:
    explicit LogLine(const CString& text) : text(text) {}
    CString text;
};

// A plantation or building a seat has just received, for the island views to animate.
class PlantationEvent
{
public:
    PlantationEvent(int32_t seat = -1, int32_t building = -1, int32_t plantation = -1)
        : seat(seat), building(building), plantation(plantation)
    {
    }
    void Serialize(CArchive& ar);

    int32_t seat;
    // Index in the seat's building list, -1 for none.
    int32_t building;
    // Index in the seat's plantation list, -1 for none.
    int32_t plantation;
    // Set once the event went out in a game state, or when it came in one: every computer's views
    // show it, and sending it again would hand it back to its sender, who would show it twice and
    // send it on again.
    int32_t synced = 0;
};
