/*
 * Works out the end-of-game score of each seat, ranks the seats and logs the outcome.
 * ComputeFinalScores comes first: it stores the building points, the bonuses, the total, the
 * ranking key and the place in the players. LogResults and IsLeader only read those stored values,
 * so they show whatever the last computation left. Each bonus method changes nothing and gives 0
 * unless HasOccupied holds for its building.
 */
#include "game/rules/Game.h"

#include <algorithm>

namespace
{
// Plantation counts from which the Residence gives more than its base bonus.
constexpr int32_t RESIDENCE_BASE = 4;
constexpr int32_t RESIDENCE_BASE_PLANTATIONS = 9;
constexpr int32_t RESIDENCE_OFFSET = 5;
constexpr int32_t FORTRESS_COLONISTS_PER_VP = 3;
constexpr int32_t CUSTOMS_CHIPS_PER_VP = 4;
constexpr int32_t CLOISTER_SET_SIZE = 3;
// Puts victory points ahead of the tie-break in one number: 45 points with 8 goods and doubloons
// make 45008, which beats 44 points with 60, 44060. The order holds only while goods and doubloons
// together stay below 1000.
constexpr int32_t RANKING_VP_WEIGHT = 1000;
} // namespace

int32_t Game::ScoreGuildHall(const Player* player) const
{
    if (!player->HasOccupied(GuildHall))
    {
        return 0;
    }
    int32_t bonus = 0;
    for (ListIterator<Building> it(player->buildings); it.HasCurrent(); it.Next())
    {
        const int32_t id = it.Current()->id;
        // The two small plants count 1 and other production buildings 2, so a small indigo plant
        // and two larger ones give 1 + 2 + 2 = 5. Colonists on these buildings play no part.
        if (id == SmallIndigoPlant || id == SmallSugarMill)
        {
            bonus += 1;
        }
        else if (it.Current()->IsProduction())
        {
            bonus += 2;
        }
    }
    return bonus;
}

int32_t Game::ScoreResidence(const Player* player) const
{
    if (!player->HasOccupied(Residence))
    {
        return 0;
    }
    const int32_t plantations = player->GetPlantationCount();
    // Up to 9 plantations give 4; from there each further one adds 1, so 10 give 5 and 12 give 7.
    return plantations <= RESIDENCE_BASE_PLANTATIONS ? RESIDENCE_BASE
                                                     : plantations - RESIDENCE_OFFSET;
}

int32_t Game::ScoreFortress(const Player* player) const
{
    // Whole division drops the remainder: 11 colonists give 3.
    return player->HasOccupied(Fortress) ? player->CountColonists() / FORTRESS_COLONISTS_PER_VP : 0;
}

int32_t Game::ScoreCustomsHouse(const Player* player) const
{
    // Only chips count here, not the points of buildings: 23 chips give 5.
    return player->HasOccupied(CustomsHouse) ? player->vpChips / CUSTOMS_CHIPS_PER_VP : 0;
}

int32_t Game::ScoreCityHall(const Player* player) const
{
    if (!player->HasOccupied(CityHall))
    {
        return 0;
    }
    int32_t bonus = 0;
    for (ListIterator<Building> it(player->buildings); it.HasCurrent(); it.Next())
    {
        bonus += it.Current()->IsProduction() ? 0 : 1;
    }
    return bonus;
}

int32_t Game::ScoreCloister(const Player* player) const
{
    if (!player->HasOccupied(Cloister))
    {
        return 0;
    }
    int32_t sets = 0;
    for (int32_t type = 0; type < PLANTATION_TYPE_COUNT; ++type)
    {
        // Sets are counted within one type, and leftovers of different types never combine: 7 of
        // one type and 2 of another make 2 sets.
        sets += player->CountPlantations(type) / CLOISTER_SET_SIZE;
    }
    // The cap keeps the table index at CLOISTER_MAX_SETS or below.
    return CloisterBonusTable[std::min(sets, CLOISTER_MAX_SETS)];
}

void Game::ComputeFinalScores()
{
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        Player* const player = it.Current();
        // Starts from zero because the sum below adds to the field; TakeRecord may compute the
        // scores of a finished game again.
        player->buildingVP = 0;
        for (ListIterator<Building> b(player->buildings); b.HasCurrent(); b.Next())
        {
            player->buildingVP += b.Current()->vp;
        }
        player->guildHallBonus = ScoreGuildHall(player);
        player->residenceBonus = ScoreResidence(player);
        player->fortressBonus = ScoreFortress(player);
        player->customsHouseBonus = ScoreCustomsHouse(player);
        player->cityHallBonus = ScoreCityHall(player);
        player->cloisterBonus = ScoreCloister(player);
        player->totalVP = player->vpChips + player->buildingVP + player->guildHallBonus +
                          player->residenceBonus + player->fortressBonus +
                          player->customsHouseBonus + player->cityHallBonus + player->cloisterBonus;
        // Must be set before the ranking key, which adds it.
        player->goodsTotal = player->CountGoods();
        player->rankingKey =
            player->totalVP * RANKING_VP_WEIGHT + player->goodsTotal + player->doubloons;
    }

    bool ranked[MAX_PLAYERS] = {};
    int32_t place = 0;
    int32_t previousKey = 0;
    // Each pass picks the highest key among the seats not yet ranked.
    for (int32_t n = 0; n < playerCount; ++n)
    {
        Player* best = nullptr;
        int32_t bestSeat = -1;
        for (int32_t seat = 0; seat < playerCount; ++seat)
        {
            Player* const player = GetPlayer(seat);
            if (!ranked[seat] && (best == nullptr || player->rankingKey > best->rankingKey))
            {
                best = player;
                bestSeat = seat;
            }
        }
        // Keys only fall from pass to pass, so once the best one left is zero or less, no
        // remaining seat is given a place.
        if (best == nullptr || best->rankingKey <= 0)
        {
            break;
        }
        // Equal keys share a place and the next lower key takes the following number: 45008, 45008
        // and 44060 get places 1, 1 and 2.
        if (n == 0 || best->rankingKey < previousKey)
        {
            ++place;
        }
        best->place = place;
        previousKey = best->rankingKey;
        ranked[bestSeat] = true;
    }
}

void Game::LogAllResults()
{
    for (int32_t seat = 0; seat < playerCount; ++seat)
    {
        LogResults(seat);
    }
}

void Game::LogResults(int32_t seat)
{
    const Player* const player = GetPlayer(seat);
    if (player == nullptr)
    {
        return;
    }
    const struct
    {
        int32_t command;
        int32_t value;
    } lines[] = {
        {LogResultsVPChips, player->vpChips},
        {LogResultsBuildingVPs, player->buildingVP},
        {LogResultsGuildHallBonus, player->guildHallBonus},
        {LogResultsResidenceBonus, player->residenceBonus},
        {LogResultsFortressBonus, player->fortressBonus},
        {LogResultsCustomsHouseBonus, player->customsHouseBonus},
        {LogResultsCityHallBonus, player->cityHallBonus},
        {LogResultsCloisterBonus, player->cloisterBonus},
        {LogResultsTotalVPs, player->totalVP},
    };
    for (const auto& line : lines)
    {
        // Scores of zero get no line, so bonuses a seat did not earn stay out of the log.
        if (line.value != 0)
        {
            Log(line.command, {LogParam::Seat(seat), LogParam::Number(line.value)});
        }
    }
    if (player->place >= 1 && player->place <= playerCount)
    {
        // The place picks the command by offset, so the commands for the places must follow
        // LogResults1st without gaps.
        Log(LogResults1st + player->place - 1,
            {LogParam::Seat(seat), LogParam::Number(player->totalVP),
             LogParam::Number(player->doubloons), LogParam::Number(player->goodsTotal)});
    }
}

// Gives 1 to every seat that shares the best result, and 0 while the game is not over or when the
// seat has no player.
int Game::IsLeader(int32_t seat) const
{
    const Player* const player = GetPlayer(seat);
    if (gameOver == 0 || player == nullptr)
    {
        return 0;
    }
    const Player* leader = nullptr;
    for (ListIterator<Player> it(players); it.HasCurrent(); it.Next())
    {
        const Player* const other = it.Current();
        // Compares the total first and then doubloons plus goods, without going through the
        // ranking key.
        if (leader == nullptr || other->totalVP > leader->totalVP ||
            (other->totalVP == leader->totalVP &&
             other->doubloons + other->goodsTotal > leader->doubloons + leader->goodsTotal))
        {
            leader = other;
        }
    }
    // The "at least" comparison lets a seat tied with the leader found above count as leader too.
    return player->totalVP > leader->totalVP || (player->totalVP == leader->totalVP &&
                                                 player->doubloons + player->goodsTotal >=
                                                     leader->doubloons + leader->goodsTotal)
               ? 1
               : 0;
}
