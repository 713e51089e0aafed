// The builder's purchase and the Black Market sales that pay a debt it leaves.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "game/ai/AIPlayer.h"
#include "game/ai/AIDocument.h"
#include "game/rules/Game.h"

namespace
{
// A building rated above this while out of reach makes the seat save up when nothing it can buy
// rates above 0.
constexpr float SAVE_UP_RATING = 0.5f;
// Victory points of a building that count fully in the last round's list.
constexpr int32_t LAST_ROUND_FULL_VP = 4;

// A linear search of the board layout. It keeps buildings that are not laid out in this game from
// counting as something to save for.
bool IsOnBoard(const Game* game, int id)
{
    return std::find(std::begin(game->boardLayout), std::end(game->boardLayout), id) !=
           std::end(game->boardLayout);
}
} // namespace

// Rates the buildings within reach against buying nothing, or goes by victory points in the last
// round, then builds and pays off any debt. The random tie draw applies only outside the last
// round.
void CAIBase::DecideBuilding()
{
    Game* const game = GetAIDocument()->GetGame();
    CScoredChoiceList list;
    tracer.Note(4);
    tracer.Trace("BuildingNone");
    // Buying nothing is rated as id -1 and sets the mark a building has to reach. A building that
    // equals it is bought. This option is not added to the list, so a random pick lands on a
    // building.
    const float none = RateBuilding(-1);
    float best = none;
    float bestMissing = -1.0f;
    int chosen = -1;
    tracer.Note(none);

    if (!game->lastRound)
    {
        std::vector<int> ties;
        for (int id = 0; id < BUILDING_COUNT; ++id)
        {
            if (game->CanBuild(id))
            {
                tracer.Trace(BuildingNameTable[id]);
                const float rating = RateBuilding(id);
                if (rating > best)
                {
                    ties.clear();
                }
                if (rating >= best)
                {
                    ties.push_back(id);
                    best = rating;
                }
                list.Add(rating, id, 0);
                // Reached by buildings that are laid out and in supply but cannot be built now.
                // Their best rating matters only for the decision to save up.
                tracer.Note(rating);
            }
            else if (game->buildingSupply[id] > 0 && IsOnBoard(game, id))
            {
                tracer.BeginItem();
                const float rating = RateBuilding(id);
                tracer.GetItemText();
                bestMissing = std::max(bestMissing, rating);
            }
        }
        if (!ties.empty())
        {
            chosen = ties[ai::Rand() % static_cast<int>(ties.size())];
        }
    }
    else
    {
        // The game ends with this round: the most victory points, the cheaper of equals.
        for (int id = BUILDING_COUNT - 1; id >= 0; --id)
        {
            if (!game->CanBuild(id))
            {
                continue;
            }
            const Building& def = BuildingDefinitionTable[id];
            // Ids run downwards and the comparisons are strict, so with equal points and equal
            // cost the higher id stays chosen.
            if (chosen < 0 || def.vp > BuildingDefinitionTable[chosen].vp ||
                (def.vp == BuildingDefinitionTable[chosen].vp &&
                 def.cost < BuildingDefinitionTable[chosen].cost))
            {
                chosen = id;
            }
            // The list uses capped points while the choice above uses the full ones: 2 points
            // enter as 0.5, and both 4 and 6 points enter as 1.0.
            list.Add(static_cast<float>(std::min(def.vp, LAST_ROUND_FULL_VP)) /
                         static_cast<float>(LAST_ROUND_FULL_VP),
                     id, 0);
        }
    }

    // With a best rating of -0.1 and an unreachable building at 0.7, nothing is bought. In the
    // last round bestMissing is still -1, so this cannot cancel that purchase.
    if (best < 0.0f && bestMissing > SAVE_UP_RATING)
    {
        chosen = -1;
    }
    if (chosen >= 0 && ShouldPick())
    {
        chosen = DrawChoice(list, CScoredChoiceList::HighestFirst)->id;
    }
    tracer.Reset();
    // All ways of not buying meet here: nothing can be built, no building reached the rating of
    // buying nothing, or the seat saves up.
    if (chosen < 0 || !game->CanBuild(chosen))
    {
        game->skipGoAhead = 1;
        return;
    }

    game->Build(chosen);
    Player* const seat = game->currentPlayer;
    // A negative balance after building is the debt. The sales follow in fixed order: a free
    // colonist, a good, a victory point, then a placed colonist. Each step checks the balance
    // again and sells at most once, so later steps are skipped once the debt is gone.
    if (seat->doubloons < 0 && game->CanSellFreeColonist())
    {
        game->SellFreeColonist();
    }
    if (seat->doubloons < 0)
    {
        int lowestGood = -1;
        float lowest = 0.0f;
        for (int good = 0; good < GOOD_COUNT; ++good)
        {
            if (!game->CanSellGoodBlackMarket(good))
            {
                continue;
            }
            const float rating = RateGood(good);
            // The first sellable good is accepted whatever its rating, so the starting value of
            // lowest has no effect. Equal ratings keep the earlier good.
            if (lowestGood < 0 || rating < lowest)
            {
                lowestGood = good;
                lowest = rating;
            }
        }
        if (lowestGood >= 0)
        {
            game->SellGoodBlackMarket(lowestGood);
        }
    }
    if (seat->doubloons < 0 && game->CanSellVPBlackMarket())
    {
        game->SellVPBlackMarket();
    }
    if (seat->doubloons < 0)
    {
        // Plantations are looked at first, so a plantation wins a tie with a building.
        int plantation = -1;
        int building = -1;
        float lowest = 0.0f;
        int ordinal[PLANTATION_TYPE_COUNT] = {};
        int i = 0;
        for (ListIterator<Plantation> it(seat->plantations); it.HasCurrent(); it.Next(), ++i)
        {
            const int type = it.Current()->type;
            // The rank is counted before the check for a sale, so plantations that cannot be sold
            // still take a number. Corn, indigo, corn get the ranks 0, 0, 1.
            const int rank = ordinal[type]++;
            if (!game->CanSellPlantationColonist(i))
            {
                continue;
            }
            const float rating = RatePlantationSlot(type, rank);
            if (plantation < 0 || rating < lowest)
            {
                plantation = i;
                lowest = rating;
            }
        }
        i = 0;
        for (ListIterator<Building> it(seat->buildings); it.HasCurrent(); it.Next(), ++i)
        {
            if (!game->CanSellBuildingColonist(i))
            {
                continue;
            }
            const float rating = RateBuildingSlot(it.Current()->id, it.Current()->colonists);
            // Taking a building clears the plantation, so at most one of the two indexes is set
            // when the sale is made. With no plantation found, the first sellable building is
            // accepted whatever its rating.
            if ((plantation < 0 && building < 0) || rating < lowest)
            {
                plantation = -1;
                building = i;
                lowest = rating;
            }
        }
        if (plantation >= 0)
        {
            game->SellPlantationColonist(plantation);
        }
        else if (building >= 0)
        {
            game->SellBuildingColonist(building);
        }
    }
    tracer.Reset();
}
