#include "game/rules/GameLog.h"

#include <cctype>

#include "game/rules/Game.h"

const char* const LogFormatKeys[LOG_COMMAND_COUNT] = {
    "StrLogSelectPhase",
    "StrLogSettler",
    "StrLogSettlerHospice",
    "StrLogSettlerConstrHut",
    "StrLogSettlerHacienda",
    "StrLogMayor",
    "StrLogBuilder",
    "StrLogBuilderUniversity",
    "StrLogCraftsman",
    "StrLogCraftsmanPrivilege",
    "StrLogCraftsmanFactory",
    "StrLogTrader",
    "StrLogTraderOffice",
    "StrLogTraderMarket",
    "StrLogCaptain",
    "StrLogCaptainWharf",
    "StrLogCaptainHarbor",
    "StrLogCaptainDiscard",
    "StrLogAqueductProduction",
    "StrLogChangeToForest",
    "StrLogBlackMarketGood",
    "StrLogBlackMarketVPChip",
    "StrLogBlackMarketColonist",
    "StrLogChurchBonus",
    "StrLogTradingPost",
    "StrLogSmallWharf",
    "StrLogLightHouse",
    "StrLogSpecialtyFactory",
    "StrLogUnionHall",
    "StrLogResultsVPChips",
    "StrLogResultsBuildingVPs",
    "StrLogResultsGuildHallBonus",
    "StrLogResultsResidenceBonus",
    "StrLogResultsFortressBonus",
    "StrLogResultsCustomsHouseBonus",
    "StrLogResultsCityHallBonus",
    "StrLogResultsCloisterBonus",
    "StrLogResultsTotalVPs",
    "StrLogResults1st",
    "StrLogResults2nd",
    "StrLogResults3rd",
    "StrLogResults4th",
    "StrLogResults5th",
    "StrLogLibrarySettler",
    "StrLogLibrarySettlerQuarry",
    "StrLogLibraryCraftsman",
    "StrLogCraftsman2",
    "StrLogCraftsman3",
    "StrLogCraftsman4",
    "StrLogCraftsman5",
    "StrLogAqueductProduction2",
    "StrLogAqueductProduction3",
    "StrLogAqueductProduction4",
    "StrLogAqueductProduction5",
    "StrLogShipEmptied",
    "StrLogTradingHouseEmptied",
    "StrLogCaptainPrivilege",
    "StrLogLibraryCaptain",
    "StrLogLastRoundColonists",
    "StrLogLastRoundVPChips",
    "StrLogLastRoundBuildings",
    "StrLogGovernor",
};

const char* const LogFormatDefaults[LOG_COMMAND_COUNT] = {
    "%s selected a %s phase",
    "%s selected a %s",
    "%s received one colonist using a Hospice",
    "%s selected a Quarry using Construction Hut",
    "%s drew a %s using a Hacienda",
    "%s received %d colonist(s)",
    "%s built a(n) %s",
    "%s received one colonist from the University",
    "%s produced %d barrel(s) of %s",
    "%s took an extra %s as her/his Craftsman priviledge",
    "%s earned %d doubloon(s) using a Factory",
    "%s sold a barrel of %s for %d doubloon(s)",
    "%s sold a barrel of %s for %d doubloon(s) using an Office",
    "%s received %d doubloon(s) extra from a Small Market/Large Market",
    "%s shipped %d %s for %d Victory Point(s)",
    "%s shipped %d %s for %d Victory Point(s) using a Wharf",
    "%s received an extra Victory Point for a Harbor",
    "%s discarded %d barrel(s) of %s",
    "%s produced %d barrels of %s including an aqueduct bonus",
    "%s changed the received plantation to a forest",
    "%s traded a barell of %s using his/her black market",
    "%s traded a VP chip using his/her black market",
    "%s traded a colonist using his/her black market",
    "%s received %d extra VP chip(s) as a church bonus",
    "%s sold a barrel of %s for %d doubloon(s) using a trading post",
    "%s shipped goods for %d Victory Point(s) using a Small Wharf",
    "%s earned a doubloon for a Lighthouse",
    "%s earned %d doubloon(s) using a specialty factory",
    "%s received %d VP chips as a union hall bonus",
    "%s received %d VP Chips",
    "%s received %d Victory Points for buildings",
    "%s received %d Victory Points as a Guild Hall bonus",
    "%s received %d Victory Points as a Residence bonus",
    "%s received %d Victory Points as a Fortress bonus",
    "%s received %d Victory Points as a Customs House bonus",
    "%s received %d Victory Points as a City Hall bonus",
    "%s received %d Victory Points as a Cloister bonus",
    "%s received %d Victory Points total",
    "%s took the first place with %d Victory Points, %d doubloons and %d goods",
    "%s took the second place with %d Victory Points, %d doubloons and %d goods",
    "%s took the third place with %d Victory Points, %d doubloons and %d goods",
    "%s took the fourth place with %d Victory Points, %d doubloons and %d goods",
    "%s took the fifth place with %d Victory Points, %d doubloons and %d goods",
    "%s selected a %s using a Library",
    "%s selected a Quarry using Library and Construction Hut",
    "%s took an extra %s as a Library bonus",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

CString LogFormatTable[LOG_COMMAND_COUNT];
LogNames LogNameTable;

namespace
{
template <int32_t Count> void CopyNames(CString (&names)[Count], const char* const (&table)[Count])
{
    for (int32_t i = 0; i < Count; ++i)
    {
        names[i] = table[i];
    }
}
} // namespace

void ResetLogFormatTable()
{
    for (int32_t command = 0; command < LOG_COMMAND_COUNT; ++command)
    {
        LogFormatTable[command] = LogFormatDefaults[command];
    }
    CopyNames(LogNameTable.roles, RoleNameTable);
    CopyNames(LogNameTable.plantations, PlantationNameTable);
    CopyNames(LogNameTable.buildings, BuildingNameTable);
    CopyNames(LogNameTable.goods, GoodsNameTable);
}

namespace
{
const bool gLogFormatsFilled = (ResetLogFormatTable(), true);

const char* const UNDEFINED_COMMAND = "Undefined log command";
// A conversion's width or precision has at most this many digits, so a text from a language
// file can never ask for a line of unbounded length.
constexpr int MAX_WIDTH_DIGITS = 2;
const char* const PLAIN_LIST_SEPARATOR = ", ";

// One parameter ready for a format: a text for the named kinds, a number for numbers.
struct FormattedParam
{
    bool isNumber;
    int32_t number;
    const char* text;
};

template <int32_t Count> const char* NameFrom(const CString (&names)[Count], int32_t index)
{
    return index >= 0 && index < Count ? static_cast<const char*>(names[index]) : "";
}

// Skips up to MAX_WIDTH_DIGITS digits; false when there are more.
bool SkipDigits(const char*& p)
{
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
    {
        ++p;
        if (++digits > MAX_WIDTH_DIGITS)
        {
            return false;
        }
    }
    return true;
}

// Fills the format with the parameters when its conversions match them exactly in number and
// kind (%s for names, %d or %i for numbers, %% for a percent sign, with
// widths and precisions); false, leaving out alone,
// when they do not.
bool FormatChecked(const char* format, const FormattedParam* params, int count, CString& out)
{
    CString result;
    int used = 0;
    for (const char* p = format; *p != '\0';)
    {
        if (*p != '%')
        {
            result += *p++;
            continue;
        }
        const char* const start = p++;
        if (*p == '%')
        {
            result += '%';
            ++p;
            continue;
        }
        bool numericFlags = false;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '0')
        {
            numericFlags = numericFlags || *p != '-';
            ++p;
        }
        if (!SkipDigits(p))
        {
            return false;
        }
        if (*p == '.')
        {
            ++p;
            if (!SkipDigits(p))
            {
                return false;
            }
        }
        const char conversion = *p++;
        const bool number = conversion == 'd' || conversion == 'i';
        // Only the flags C defines for the conversion: a text is outside data.
        if ((!number && (conversion != 's' || numericFlags)) || used >= count ||
            params[used].isNumber != number)
        {
            return false;
        }
        // The checked conversion alone, so that printf sees exactly one argument of its kind.
        const CString conversionText(start, static_cast<int>(p - start));
        CString piece;
        if (number)
        {
            piece.Format(conversionText, params[used].number);
        }
        else
        {
            piece.Format(conversionText, params[used].text);
        }
        result += piece;
        ++used;
    }
    if (used != count)
    {
        return false;
    }
    out = result;
    return true;
}
} // namespace

LogEntry::~LogEntry()
{
    ListDeleteAll(params);
}

void LogEntry::AddParam(int32_t kind, int32_t value)
{
    params.AddTail(new LogParam(kind, value));
}

SeatNameShower ShowSeatNameHook = nullptr;

CString ShownPlayerName(const Game& game, int32_t seat)
{
    const Player* const player = game.GetPlayer(seat);
    if (player == nullptr)
    {
        return CString();
    }
    return ShowSeatNameHook != nullptr ? ShowSeatNameHook(seat, player->name) : player->name;
}

CString ShownPlayerName(const Game& game, const Player& player)
{
    int32_t seat = 0;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++seat)
    {
        if (it.Current() == &player)
        {
            return ShownPlayerName(game, seat);
        }
    }
    return player.name;
}

void Game::Log(int32_t command, std::initializer_list<LogParam> params)
{
    LogEntry* const entry = new LogEntry(command);
    for (const LogParam& param : params)
    {
        entry->AddParam(param);
    }
    AddLogEntry(entry);
}

void Game::AddLogEntry(LogEntry* entry)
{
    logHistory.AddTail(entry);
    pendingEntries.AddTail(entry);
    AddLogLine(FormatLogEntry(*entry));
    BoundLog();
}

void Game::BoundLog()
{
    while (logHistory.GetCount() > MAX_LOG_IN_PLAY)
    {
        LogEntry* const oldest = logHistory.RemoveHead();
        // The entries waiting to be sent are the newest of the history.
        if (!pendingEntries.IsEmpty() && pendingEntries.GetHead() == oldest)
        {
            pendingEntries.RemoveHead();
        }
        delete oldest;
    }
    while (logLines.GetCount() > MAX_LOG_IN_PLAY)
    {
        delete logLines.RemoveHead();
    }
}

void Game::AddLogLine(const CString& text)
{
    AppendLogLine(text);
    MarkChanged();
}

void Game::AppendLogLine(const CString& text)
{
    logLines.AddTail(new LogLine(text));
}

CString Game::FormatLogEntry(const LogEntry& entry) const
{
    const int32_t command = entry.command;
    if (command < 0 || command >= LOG_COMMAND_COUNT || command == LogTraderMarket)
    {
        return CString(UNDEFINED_COMMAND);
    }
    if (entry.params.IsEmpty())
    {
        return LogFormatTable[command];
    }
    FormattedParam values[LOG_MAX_PARAMS];
    // The seats' names as this computer shows them, which the values point into.
    CString seatNames[LOG_MAX_PARAMS];
    CString plainList;
    int count = 0;
    for (ListIterator<LogParam> it(entry.params); it.HasCurrent() && count < LOG_MAX_PARAMS;
         it.Next())
    {
        const LogParam& param = *it.Current();
        FormattedParam& value = values[count++];
        value = {param.kind == LogParamNumber, param.value, ""};
        switch (param.kind)
        {
        case LogParamSeat:
            seatNames[count - 1] = ShownPlayerName(*this, param.value);
            value.text = seatNames[count - 1];
            break;
        case LogParamRole:
            value.text = NameFrom(LogNameTable.roles, param.value);
            break;
        case LogParamPlantation:
            value.text = NameFrom(LogNameTable.plantations, param.value);
            break;
        case LogParamBuilding:
            value.text = NameFrom(LogNameTable.buildings, param.value);
            break;
        case LogParamGood:
            value.text = NameFrom(LogNameTable.goods, param.value);
            break;
        default:
            break;
        }
        if (count > 1)
        {
            plainList += PLAIN_LIST_SEPARATOR;
        }
        if (value.isNumber)
        {
            CString number;
            number.Format("%d", value.number);
            plainList += number;
        }
        else
        {
            plainList += value.text;
        }
    }
    CString line;
    if (FormatChecked(LogFormatTable[command], values, count, line) ||
        FormatChecked(LogFormatDefaults[command], values, count, line))
    {
        return line;
    }
    return plainList;
}

CString Game::GetLogText(int32_t first, int32_t count) const
{
    CString text;
    int32_t index = 0;
    for (ListIterator<LogLine> it(logLines); it.HasCurrent(); it.Next(), ++index)
    {
        if (index >= first && index - first < count)
        {
            text += it.Current()->text;
            text += '\n';
        }
    }
    return text;
}

void Game::AddPlantationEvent(int32_t seat, int32_t building, int32_t plantation)
{
    plantationEvents.AddTail(new PlantationEvent(seat, building, plantation));
}

void Game::ClearPlantationEvents()
{
    ListDeleteAll(plantationEvents);
}
