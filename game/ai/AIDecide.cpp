// The role choice, the settler's plantation and the craftsman's extra good.
#include <cfloat>
#include <vector>

#include "game/ai/AIDocument.h"
#include "game/ai/AIPlayer.h"
#include "game/rules/Game.h"

// Rates each role that can be chosen, collects those sharing the top rating and draws one of them
// at random. When ShouldPick says so, a draw from the whole scored list replaces that result.
void CAIBase::DecideRole()
{
    Game* const game = GetAIDocument()->GetGame();
    CScoredChoiceList list;
    std::vector<int> ties;
    float best = -FLT_MAX;
    tracer.Note(1);
    for (int role = 0; role < ROLE_COUNT; ++role)
    {
        if (!game->CanChooseRole(role))
        {
            continue;
        }
        tracer.Trace(AIText("%s [%d]", RoleNameTable[role], game->roleDoubloons[role]));
        const float rating = RateRole(role);
        // A strictly better rating empties the ties before the role is added; an equal one only
        // joins them. Ratings 0.3, 0.5, 0.5 leave the last two roles.
        if (rating > best)
        {
            ties.clear();
        }
        if (rating >= best)
        {
            ties.push_back(role);
            best = rating;
        }
        list.Add(rating, role, 0);
        tracer.Note(rating);
    }
    int chosen = -1;
    if (!ties.empty())
    {
        chosen = ties[ai::Rand() % static_cast<int>(ties.size())];
    }
    tracer.Reset();
    // Without a role to choose the list is empty, so leaving here also keeps DrawChoice from being
    // asked for an option.
    if (chosen < 0)
    {
        return;
    }
    if (ShouldPick())
    {
        chosen = DrawChoice(list, CScoredChoiceList::HighestFirst)->id;
    }
    if (game->CanChooseRole(chosen))
    {
        game->ChooseRole(chosen);
        game->StartPhase();
    }
    tracer.Reset();
}

// Settles the Hacienda's extra plantation first, then takes one from the offer. Either step may
// leave a forest choice pending, which is answered by comparing the forest's rating with that of
// the plantation.
void CAIBase::DecidePlantation()
{
    Game* const game = GetAIDocument()->GetGame();
    // The order of the conditions matters: the Hacienda is used only if allowed, and the pending
    // flag is read after that use. The drawn plantation is then expected at the tail of the seat's
    // list.
    if (game->CanUseHacienda() && game->UseHacienda() && game->forestChoicePending)
    {
        const Plantation* drawn = game->currentPlayer->plantations.GetTail();
        if (RatePlantation(drawn->type) < RatePlantation(PlantationForest))
        {
            game->UseForestHouse();
        }
    }

    CScoredChoiceList list;
    bool rated[PLANTATION_TYPE_COUNT] = {};
    float best = -FLT_MAX;
    int chosen = -1;
    tracer.Note(2);
    for (int slot = 0; slot < OFFER_SLOTS; ++slot)
    {
        const int type = game->plantationOffer[slot];
        // The test for a negative type comes first because the type indexes the array. Slots
        // showing an already rated type are skipped, so the first takeable slot stands for all of
        // that type.
        if (type < 0 || rated[type] || !game->CanTakePlantation(slot))
        {
            continue;
        }
        tracer.Trace(PlantationKeyTable[type]);
        const float rating = RatePlantation(type);
        if (rating >= best)
        {
            chosen = slot;
            best = rating;
        }
        rated[type] = true;
        list.Add(rating, slot, 0);
        tracer.Note(rating);
    }
    tracer.Reset();
    if (chosen < 0)
    {
        return;
    }
    if (ShouldPick())
    {
        chosen = DrawChoice(list, CScoredChoiceList::HighestFirst)->id;
    }
    GetAIDocument()->PlantAt(chosen, false);
    if (game->forestChoicePending && RatePlantation(PlantationForest) > best)
    {
        game->UseForestHouse();
    }
    tracer.Reset();
}

// Takes the best rated good among those allowed, with ties going to the later good. There is no
// early return when nothing can be taken, because the phase still has to be closed at the end.
void CAIBase::DecideExtraGood()
{
    Game* const game = GetAIDocument()->GetGame();
    CScoredChoiceList list;
    float best = -FLT_MAX;
    int chosen = -1;
    tracer.Note(5);
    for (int good = 0; good < GOOD_COUNT; ++good)
    {
        if (!game->CanTakeExtraGood(good))
        {
            continue;
        }
        tracer.Trace(GoodsNameTable[good]);
        const float rating = RateGood(good);
        if (rating >= best)
        {
            chosen = good;
            best = rating;
        }
        list.Add(rating, good, 0);
        tracer.Note(rating);
    }
    tracer.Reset();
    if (chosen >= 0 && ShouldPick())
    {
        chosen = DrawChoice(list, CScoredChoiceList::HighestFirst)->id;
    }
    if (chosen >= 0 && game->CanTakeExtraGood(chosen))
    {
        game->TakeExtraGood(chosen);
    }
    // The craftsman's choice closes the phase, whether or not a good was taken.
    if (game->phase == RoleCraftsman)
    {
        game->EndPhase();
    }
    tracer.Reset();
}
