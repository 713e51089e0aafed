// Situation criteria: levels Lo, Med and Hi computed from the game for the current seat, and the
// operations that turn levels and scores into grades.
#include <algorithm>

#include "game/ai/AIPlayer.h"
#include "game/ai/AIDocument.h"
#include "game/rules/Game.h"

namespace
{
// A seat's means of building: doubloons, occupied quarries and half its forests.
int32_t BuildingPower(const Player* seat)
{
    // Integer division drops an odd forest: 5 doubloons, 2 occupied quarries and 3 forests give 5
    // + 2 + 1 = 8.
    return seat->doubloons + seat->CountOccupiedPlantations(PlantationQuarry) +
           seat->CountPlantations(PlantationForest) / 2;
}

// Adds up the plantations of the crop types. The loop relies on those types having consecutive
// values from PlantationCorn to PlantationCoffee, so a type inserted between them would be counted
// as a crop.
int32_t CountCrops(const Player* seat)
{
    int32_t crops = 0;
    for (int32_t type = PlantationCorn; type <= PlantationCoffee; ++type)
    {
        crops += seat->CountPlantations(type);
    }
    return crops;
}

// Owning any one of these makes AssessMoneyNeed keep its graded result instead of the plain test
// on building power.
const int32_t LargeBonusBuildings[] = {GuildHall, Residence, Fortress, CustomsHouse,
                                       CityHall,  Cloister,  Statue};

// Thresholds of the round count for the stage of the game.
constexpr int32_t LATE_STAGE_ROUND = 8;
// Both stage limits are compared with a strict greater-than: rounds up to 4 are Lo, 5 to 8 are
// Med, and 9 onwards are Hi.
constexpr int32_t MIDDLE_STAGE_ROUND = 4;
// Building power from which a seat without a large building no longer needs money.
constexpr int32_t AMPLE_BUILDING_POWER = 10;
} // namespace

// Computes one criterion for the current seat. The argument is a plantation type, a role, a good
// or a with-production flag, depending on the id, and the other criteria ignore it. An unknown id
// gives Med. The comparisons measure currentPlayer but leave the actingPlayer index out of the
// others, so they hold only while both mean the same seat.
int CAIPlayer::AssessCriterion(const int& id, int argument)
{
    const Game* const game = GetAIDocument()->GetGame();
    Player* const seat = game->currentPlayer;
    const int32_t seats = game->playerCount;
    const int32_t own = game->actingPlayer;

    switch (id)
    {
    case 0: // Stage
        if (game->round > LATE_STAGE_ROUND)
        {
            return Hi;
        }
        return game->round > MIDDLE_STAGE_ROUND ? Med : Lo;
    case 1: // FinancialCondition
        return AssessBuildingPower(seat);
    case 2: // MoneyNeed
        return AssessMoneyNeed(seat);
    case 3: // QuarryDeficit
    {
        // Scarcity raises the level: one quarry or none left gives Hi, two or three give Med, four
        // or more give Lo.
        const int32_t left = game->plantationPile[PlantationQuarry];
        if (left <= 1)
        {
            return Hi;
        }
        return left <= 3 ? Med : Lo;
    }
    case 4: // PlantationPrevalence
    {
        int32_t others = 0;
        for (int32_t i = 0; i < seats; ++i)
        {
            if (i != own)
            {
                others += CountCrops(ListElementAt(game->players, i));
            }
        }
        // The other seats' total goes in unaveraged, because LevelFromRatio divides it by the
        // number of other seats itself.
        return LevelFromRatio(static_cast<float>(CountCrops(seat)), static_cast<float>(others),
                              seats - 1);
    }
    case 5: // PlantationTypeNeed
    {
        const int32_t count = seat->CountPlantations(argument);
        if (count == 0)
        {
            return Hi;
        }
        return count == 1 ? Med : Lo;
    }
    case 6: // PlantationTypeLead
    {
        const int32_t mine = seat->CountPlantations(argument);
        int32_t others = 0;
        for (int32_t i = 0; i < seats; ++i)
        {
            if (i != own)
            {
                others += ListElementAt(game->players, i)->CountPlantations(argument);
            }
        }
        if (mine > others)
        {
            return Hi;
        }
        // The allowance is half of the seat's own count, rounded down. With 2 against 3 the test
        // is 2 >= 3 - 1, so Med; with 1 against 2 it is 1 >= 2 - 0, so Lo. Nobody owning the type
        // also gives Med.
        return mine >= others - mine / 2 ? Med : Lo;
    }
    case 7: // RoleBonus
    {
        const int32_t doubloons = game->roleDoubloons[argument];
        if (doubloons == 0)
        {
            return Lo;
        }
        return doubloons == 1 ? Med : Hi;
    }
    case 8: // ShipImbalance
    {
        const int32_t chooserExtra = game->actingPlayer == game->roleChooser ? 1 : 0;
        int32_t mine = 0;
        int32_t others = 0;
        for (int32_t i = 0; i < seats; ++i)
        {
            const int32_t share = game->colonistShip / seats + chooserExtra +
                                  (game->colonistShip % seats > i ? 1 : 0);
            (i == own ? mine : others) += share;
        }
        return LevelFromRatio(static_cast<float>(mine), static_cast<float>(others), seats - 1);
    }
    case 9: // ProductionSupply
    {
        // Goods the supply cannot hand out do not count: a production of 4 with 1 barrel left in
        // the supply is 1, which gives Med.
        const int32_t barrels =
            std::min(seat->GetProduction(argument), game->goodsSupply[argument]);
        if (barrels == 0)
        {
            return Lo;
        }
        return barrels <= 2 ? Med : Hi;
    }
    case 10: // TradingPrognosis
        return AssessTradingProspect(seat, argument);
    case 11: // ShippingPrognosis
        return ForecastShippingGain(seat, argument);
    case 12: // IsAboutToEnd
    {
        int32_t maxUsed = 0;
        for (int32_t i = 0; i < seats; ++i)
        {
            maxUsed = std::max(maxUsed, ListElementAt(game->players, i)->GetUsedCitySpaces());
        }
        const float vp = static_cast<float>(game->vpChipSupply);
        // Colonists waiting on the ship still count as available, so filling the ship from the
        // supply does not by itself bring the end closer here.
        const float colonists = static_cast<float>(game->colonistSupply + game->colonistShip);
        const float initialVP = static_cast<float>(VPChipsBySeats[seats]);
        const float initialColonists = static_cast<float>(ColonistsBySeats[seats]);
        // Any one of the three measures is enough for Hi: victory point chips below a tenth of the
        // starting number, colonists below a tenth, or a city with fewer than two free spaces. The
        // Med test below relies on this one having run first and uses a fifth, or exactly two free
        // spaces.
        if (vp < 0.1f * initialVP || colonists < 0.1f * initialColonists ||
            maxUsed > CITY_SPACES - 2)
        {
            return Hi;
        }
        if (vp < 0.2f * initialVP || colonists < 0.2f * initialColonists ||
            maxUsed == CITY_SPACES - 2)
        {
            return Med;
        }
        return Lo;
    }
    case 13: // GoodsPrevalence
    {
        int32_t count[GOOD_COUNT] = {};
        int32_t weighted = 0;
        for (int32_t i = 0; i < seats; ++i)
        {
            if (i == own)
            {
                continue;
            }
            const Player* other = ListElementAt(game->players, i);
            for (int32_t good = 0; good < GOOD_COUNT; ++good)
            {
                count[good] += other->goods[good];
                // Each barrel weighs its good's position plus one, so goods later in the
                // enumeration count for more. The own side is weighted the same way further down.
                weighted += (good + 1) * other->goods[good];
            }
        }
        // Turns the total into an average per other seat, rounded down: 8 among three others
        // becomes 2. The per-good counts stay totals, since they are only tested for zero.
        weighted /= seats - 1;
        // Being the only holder of a good settles the level before amounts are compared. Tobacco
        // and coffee give Hi, and sugar gives Med, so sugar has to be tested after both of them.
        if (seat->goods[GoodTobacco] > 0 && count[GoodTobacco] == 0)
        {
            return Hi;
        }
        if (seat->goods[GoodCoffee] > 0 && count[GoodCoffee] == 0)
        {
            return Hi;
        }
        if (seat->goods[GoodSugar] > 0 && count[GoodSugar] == 0)
        {
            return Med;
        }
        int32_t mine = 0;
        for (int32_t good = 0; good < GOOD_COUNT; ++good)
        {
            mine += (good + 1) * seat->goods[good];
        }
        // A tie with the rounded average is still Lo.
        return mine > weighted ? Med : Lo;
    }
    default:
        return Med;
    }
}

// Merges two levels into one through a symmetric table: positions adding up to 0 or 1 give Lo, 2
// gives Med, and 3 or 4 give Hi. Lo with Hi is therefore Med. Both arguments index the table
// unchecked, so they must be plain levels and not sums.
int CAIPlayer::CombineLevelsLow(const int& a, const int& b) const
{
    static const int Table[3][3] = {{Lo, Lo, Med}, {Lo, Med, Hi}, {Med, Hi, Hi}};
    return Table[a][b];
}

// The result is a sum and not a level. It can exceed Hi, so it must not be passed on to
// CombineLevelsLow.
int CAIPlayer::CombineLevelsSum(const int& a, const int& b) const
{
    return a + b;
}

// Both criteria are assessed with argument 0, so an id that needs an argument is answered for
// type, role or good 0, or without production.
int CAIPlayer::AssessPairSum(const int& id1, const int& id2)
{
    return CombineLevelsSum(AssessCriterion(id1, 0), AssessCriterion(id2, 0));
}

// Maps a score to one of five grades. Each bound belongs to the lower grade: exactly 0.6 is Good,
// 0.2 is Indifferent, -0.2 is Bad and -0.6 is VeryBad.
int CAIPlayer::GradeFromScore(float x) const
{
    if (x > 0.6f)
    {
        return VeryGood;
    }
    if (x > 0.2f)
    {
        return Good;
    }
    if (x > -0.2f)
    {
        return Indifferent;
    }
    return x > -0.6f ? Bad : VeryBad;
}

// Compares the own amount with the mean of the other seats. An amount of 4 against a total of 6
// over three seats is 4 / 2 = 2.0, which is Med because Hi needs more than double.
int CAIPlayer::LevelFromRatio(float own, float othersTotal, int otherSeats) const
{
    const float mean = othersTotal / static_cast<float>(otherSeats);
    // With floating-point division a zero mean does not stop the calculation: a positive own
    // amount gives infinity and so Hi, while zero against zero is not a number, fails both tests
    // and ends as Lo.
    const float ratio = own / mean;
    if (ratio > 2.0f)
    {
        return Hi;
    }
    return ratio >= 1.34f ? Med : Lo;
}

// Grades the seat's building power against the mean of the others, with a quarter of that mean as
// tolerance on either side. For a mean of 8, below 6 is Lo, 6 to 10 is Med and above 10 is Hi.
int CAIPlayer::AssessBuildingPower(Player* seat)
{
    const Game* const game = GetAIDocument()->GetGame();
    const int32_t own = BuildingPower(seat);
    int32_t others = 0;
    for (int32_t i = 0; i < game->playerCount; ++i)
    {
        const Player* other = ListElementAt(game->players, i);
        // Seats are told apart by pointer, so this works for whichever seat is passed in, provided
        // it is one of the game's own player objects.
        if (other != seat)
        {
            others += BuildingPower(other);
        }
    }
    const float mean = static_cast<float>(others) / static_cast<float>(game->playerCount - 1);
    const float mine = static_cast<float>(own);
    if (mine < mean - mean / 4.0f)
    {
        return Lo;
    }
    return mine <= mean + mean / 4.0f ? Med : Hi;
}

// Derives the need from wealth, stage and the approaching end. It asks only for criteria 0 and 12,
// neither of which leads back here, so the calls cannot loop.
int CAIPlayer::AssessMoneyNeed(Player* seat)
{
    const int financial = AssessBuildingPower(seat);
    const int stage = AssessCriterion(0, 0);
    const int end = AssessCriterion(12, 0);
    // Subtracting from Hi turns both levels round, so little wealth and an early stage raise the
    // need. Lo wealth at stage Lo combines Hi with Hi into Hi; Med wealth at stage Hi combines Med
    // with Lo into Lo.
    int need = CombineLevelsLow(Hi - financial, Hi - stage);
    const bool ownsLarge =
        std::any_of(std::begin(LargeBonusBuildings), std::end(LargeBonusBuildings),
                    [seat](int32_t id) { return seat->FindBuilding(id) != nullptr; });
    if (!ownsLarge)
    {
        // Without a large building the graded need is replaced by a yes or no: a power of 10 gives
        // Lo, 9 gives Hi.
        need = BuildingPower(seat) >= AMPLE_BUILDING_POWER ? Lo : Hi;
    }
    // Applied last so that it also caps the Hi set just above for a seat without a large building.
    if (end == Hi && need == Hi)
    {
        need = Med;
    }
    return need;
}

// Finds the best level among the goods the seat holds or, with the flag set, can produce. The
// level is only ever raised, so the order of the goods does not affect the result. Corn alone
// leaves it at Lo.
int CAIPlayer::AssessTradingProspect(Player* seat, int withProduction)
{
    Game* const game = GetAIDocument()->GetGame();
    int level = Lo;
    for (int32_t good = GoodCoffee; good >= GoodCorn; --good)
    {
        if (seat->goods[good] == 0 && !(withProduction && seat->GetProduction(good) > 0))
        {
            continue;
        }
        const bool tradingPost = seat->HasOccupied(TradingPost);
        const bool office = seat->HasOccupied(Office);
        const bool room = game->HasTradingHouseRoom();
        // An occupied Trading Post needs no room in the trading house, and an occupied Office
        // needs room but may repeat a good. Without either, the good must also be absent from the
        // house, which is tested below.
        bool sellable = tradingPost || (office && room);

        bool crowded = false;
        if (withProduction && !tradingPost && !office)
        {
            int32_t others = 0;
            for (int32_t i = 0; i < game->playerCount; ++i)
            {
                const Player* other = ListElementAt(game->players, i);
                if (other != seat)
                {
                    others += other->goods[good] + other->GetProduction(good);
                }
            }
            // Another seat holding or producing the good counts as competition only when no
            // occupied warehouse or Storehouse lets the seat wait. It costs one level: sugar drops
            // from Med to Lo, coffee from Hi to Med.
            crowded = others > 0 && !seat->HasOccupied(SmallWarehouse) &&
                      !seat->HasOccupied(LargeWarehouse) && !seat->HasOccupied(Storehouse);
        }
        if (!sellable && room)
        {
            sellable = std::find(std::begin(game->tradingHouse), std::end(game->tradingHouse),
                                 good) == std::end(game->tradingHouse);
        }
        if (!sellable)
        {
            continue;
        }
        if (good == GoodTobacco || good == GoodCoffee)
        {
            level = std::max(level, Hi - (crowded ? 1 : 0));
        }
        else if (good == GoodIndigo || good == GoodSugar)
        {
            level = std::max(level, Med - (crowded ? 1 : 0));
        }
        if (good != GoodCorn)
        {
            bool othersProduce = false;
            for (int32_t i = 0; i < game->playerCount; ++i)
            {
                const Player* other = ListElementAt(game->players, i);
                othersProduce = othersProduce || (other != seat && other->GetProduction(good) > 0);
            }
            // A sellable good that no other seat produces is worth Hi, even if crowding lowered it
            // just above. Corn is exempt.
            if (!othersProduce)
            {
                level = Hi;
            }
        }
    }
    return level;
}
