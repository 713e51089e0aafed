// Look-ahead on copies of the game and the small measures of the game the evaluators share.
#include "game/ai/AILookAhead.h"

#include <algorithm>

#include "game/ai/AIDocument.h"
#include "game/ai/AIPlayer.h"
#include "game/rules/Game.h"

namespace
{
// Shipping gains from which the forecast reports Med and Hi.
constexpr int32_t SOME_SHIPPING_GAIN = 2;
constexpr int32_t HIGH_SHIPPING_GAIN = 5;

// The bonuses are read as stored, so ForecastPhaseGains runs ComputeFinalScores before each of its
// two readings.
int32_t LargeBonusPoints(const Player* seat)
{
    return seat->guildHallBonus + seat->residenceBonus + seat->fortressBonus +
           seat->customsHouseBonus + seat->cityHallBonus + seat->cloisterBonus;
}

// Starts the role on the game when the rules allow it; the immediate effect runs only when asked.
void ChooseRoleIfAllowed(Game* game, int role, bool startPhase)
{
    if (!game->CanChooseRole(role))
    {
        return;
    }
    game->ChooseRole(role);
    if (startPhase)
    {
        game->StartPhase();
    }
}

// Plays the phase to its end with the best options, one step at a time. A step that changes
// nothing would repeat forever, so it ends the play; so does a phase that has not ended after
// more steps than any phase takes.
void PlayPhase(CAIBase* ai, Game* game, int phase)
{
    // The phase is tested before each step because a turn can move the game on; if the role was
    // refused and the game is in another phase, nothing is played.
    for (int step = 0; step < MAX_LOOK_AHEAD_STEPS && game->phase == phase; ++step)
    {
        const uint32_t before = game->changeCounter;
        // TakeTurn fetches its game from the document, so the copy must be installed first, or the
        // turns would go to another game. Zero chances make Pick return the front choice.
        ai->TakeTurn(0.0f, 0.0f, 0.0f);
        if (game->changeCounter == before)
        {
            return;
        }
    }
}
} // namespace

// Needs a registered document that holds a game. m_live is declared before m_copy and so is set
// before the clone reads it. The document still points at the live game until Install is called.
CGameCopy::CGameCopy() : m_live(GetAIDocument()->GetGame()), m_copy(m_live->Clone())
{
    for (ListIterator<Player> it(m_copy->players); it.HasCurrent(); it.Next())
    {
        // TakeTurn ends turns for computer seats only, so a seat left human would hold up the play
        // on the copy.
        it.Current()->SetSeatType(SeatAiProfessional);
    }
}

CGameCopy::~CGameCopy()
{
    // The old game goes back before the copy is deleted, so the document never points at freed
    // memory. Copies can nest: an inner one returns the outer copy, as long as they are destroyed
    // in reverse order.
    GetAIDocument()->SetGame(m_live);
    delete m_copy;
}

void CGameCopy::Install()
{
    GetAIDocument()->SetGame(m_copy);
}

// Scores are kept by position in the player list, not by pointer, so the list must keep its order
// and the game must outlive the keeper.
CScoreKeeper::CScoreKeeper(Game* game) : m_game(game)
{
    for (ListIterator<Player> it(game->players); it.HasCurrent(); it.Next())
    {
        const Player* p = it.Current();
        m_scores.push_back({p->totalVP, p->buildingVP, p->guildHallBonus, p->residenceBonus,
                            p->fortressBonus, p->customsHouseBonus, p->cityHallBonus,
                            p->cloisterBonus, p->goodsTotal, p->place, p->rankingKey});
    }
}

CScoreKeeper::~CScoreKeeper()
{
    size_t i = 0;
    for (ListIterator<Player> it(m_game->players); it.HasCurrent() && i < m_scores.size();
         it.Next(), ++i)
    {
        Player* p = it.Current();
        const Scores& s = m_scores[i];
        p->totalVP = s.totalVP;
        p->buildingVP = s.buildingVP;
        p->guildHallBonus = s.guildHallBonus;
        p->residenceBonus = s.residenceBonus;
        p->fortressBonus = s.fortressBonus;
        p->customsHouseBonus = s.customsHouseBonus;
        p->cityHallBonus = s.cityHallBonus;
        p->cloisterBonus = s.cloisterBonus;
        p->goodsTotal = s.goodsTotal;
        p->place = s.place;
        p->rankingKey = s.rankingKey;
    }
}

// Rates the colonist placement after a mayor choice on a copy. If the role is refused,
// DecideColonists still runs, on the copy as it stands. The inner block destroys the copy, so the
// live game is back in the document before the second tracer note.
float CAIPlayer::ForecastPhaseScore()
{
    tracer.Note(0);
    float average = 0.0f;
    {
        CGameCopy copy;
        copy.Install();
        ChooseRoleIfAllowed(copy.GetCopy(), RoleMayor, true);
        DecideColonists(0, &average);
    }
    tracer.Note(1);
    return average;
}

// Measures how a mayor phase changes the large building bonuses. bestOther is only raised, never
// reset, so the caller must set it first: starting from 0, gains of 2 and 3 leave 3, and losses
// leave 0.
void CAIPlayer::ForecastPhaseGains(int* own, int* bestOther)
{
    tracer.Note(0);
    {
        CGameCopy copy;
        Game* const game = copy.GetCopy();
        // Scoring the copy leaves the live score fields alone, so no CScoreKeeper is needed here.
        game->ComputeFinalScores();
        std::vector<int32_t> before;
        for (ListIterator<Player> it(game->players); it.HasCurrent(); it.Next())
        {
            before.push_back(LargeBonusPoints(it.Current()));
        }
        copy.Install();
        ChooseRoleIfAllowed(game, RoleMayor, true);
        game->ComputeFinalScores();
        int32_t i = 0;
        for (ListIterator<Player> it(game->players); it.HasCurrent(); it.Next(), ++i)
        {
            const int32_t gain = LargeBonusPoints(it.Current()) - before[i];
            if (i == game->actingPlayer)
            {
                *own = gain;
            }
            else if (gain > *bestOther)
            {
                *bestOther = gain;
            }
        }
    }
    tracer.Note(1);
}

int CAIPlayer::ForecastShippingGain(Player* seat, int withCraftsman)
{
    tracer.Note(0);
    int level = Lo;
    {
        CGameCopy copy;
        // The copy has its own Player objects, so the seat is found again by its list position;
        // its pointer would still lead to the live game.
        const int32_t k = ListIndexOf(copy.GetLive()->players, seat);
        Game* const game = copy.GetCopy();
        copy.Install();
        if (withCraftsman)
        {
            // Passing false leaves out StartPhase; the phase is then played turn by turn.
            ChooseRoleIfAllowed(game, RoleCraftsman, false);
            PlayPhase(this, game, RoleCraftsman);
        }
        Player* const shipper = ListElementAt(game->players, k);
        // Lo stays the answer when the seat has no counterpart in the copy or the captain cannot
        // be chosen.
        if (shipper != nullptr && game->CanChooseRole(RoleCaptain))
        {
            // Read after the craftsman phase, so only chips won by shipping count. From 6 chips,
            // ending at 11 gains 5 and gives Hi, 8 gives Med and 7 gives Lo.
            const int32_t vp = shipper->vpChips;
            game->ChooseRole(RoleCaptain);
            PlayPhase(this, game, RoleCaptain);
            const int32_t gain = shipper->vpChips - vp;
            if (gain >= HIGH_SHIPPING_GAIN)
            {
                level = Hi;
            }
            else if (gain >= SOME_SHIPPING_GAIN)
            {
                level = Med;
            }
        }
    }
    tracer.Note(1);
    return level;
}

// A pair is one plantation matched with room for one barrel in its processing buildings, whether
// colonists work there or not. The result is the number of pairs, kinds the number of crops with
// at least one, and idle, when asked for, estimates the pairs standing unstaffed.
int CAIPlayer::CountProductionPairs(int& kinds, int* idle)
{
    const Player* const seat = GetAIDocument()->GetGame()->currentPlayer;
    kinds = 0;
    if (idle != nullptr)
    {
        *idle = 0;
    }
    struct Processing
    {
        int32_t crop, small, smallCapacity, large, largeCapacity;
    };
    // Each crop's processing buildings and the barrels they can take, owned or not occupied.
    static const Processing Crops[] = {{PlantationIndigo, SmallIndigoPlant, 1, LargeIndigoPlant, 3},
                                       {PlantationSugar, SmallSugarMill, 1, LargeSugarMill, 3},
                                       {PlantationTobacco, -1, 0, TobaccoStorage, 3},
                                       {PlantationCoffee, -1, 0, CoffeeRoaster, 2}};
    int total = 0;
    for (const Processing& p : Crops)
    {
        int32_t capacity = 0;
        int32_t workers = 0;
        // Crops without a small building carry -1, which must not reach FindBuilding.
        if (p.small >= 0 && seat->FindBuilding(p.small) != nullptr)
        {
            capacity += p.smallCapacity;
            workers += seat->GetBuildingColonists(p.small);
        }
        if (seat->FindBuilding(p.large) != nullptr)
        {
            capacity += p.largeCapacity;
            workers += seat->GetBuildingColonists(p.large);
        }
        // The scarcer side limits the pairs: three indigo plantations with only the small plant
        // give min(3, 1) = 1.
        const int32_t pairs = std::min(seat->CountPlantations(p.crop), capacity);
        total += pairs;
        kinds += pairs >= 1 ? 1 : 0;
        // Staffed pairs are limited the same way. Four sugar plantations with both mills make 4
        // pairs; with 2 plantations occupied and 3 colonists in the mills, 2 pairs run and 2 are
        // idle.
        if (idle != nullptr)
        {
            *idle += pairs - std::min(seat->CountOccupiedPlantations(p.crop), workers);
        }
    }
    // Corn needs no building and so enters neither the total nor kinds. Two unoccupied corn
    // plantations count as one idle pair, rounded down: three add 1.
    if (idle != nullptr)
    {
        *idle += (seat->CountPlantations(PlantationCorn) -
                  seat->CountOccupiedPlantations(PlantationCorn)) /
                 2;
    }
    return total;
}

// Both results build on what the caller passes in, unlike kinds in CountProductionPairs, so they
// must be set beforehand.
void CAIPlayer::CountProducibleGoods(int& kinds, int& maxBarrels)
{
    const Player* const seat = GetAIDocument()->GetGame()->currentPlayer;
    for (int32_t good = GoodCorn; good <= GoodCoffee; ++good)
    {
        const int32_t barrels = seat->GetProduction(good);
        maxBarrels = std::max(maxBarrels, barrels);
        kinds += barrels > 0 ? 1 : 0;
    }
}

int CAIPlayer::CountCropKinds()
{
    const Player* const seat = GetAIDocument()->GetGame()->currentPlayer;
    int kinds = 0;
    // The range stops at coffee, which leaves quarries and forests out.
    for (int32_t type = PlantationCorn; type <= PlantationCoffee; ++type)
    {
        kinds += seat->CountPlantations(type) > 0 ? 1 : 0;
    }
    return kinds;
}

// Ownership alone counts, staffed or not. Corn ends in the default case and gives 0.
int CAIPlayer::HasProcessingBuilding(Player* seat, int crop)
{
    switch (crop)
    {
    case PlantationIndigo:
        return seat->FindBuilding(SmallIndigoPlant) || seat->FindBuilding(LargeIndigoPlant);
    case PlantationSugar:
        return seat->FindBuilding(SmallSugarMill) || seat->FindBuilding(LargeSugarMill);
    case PlantationTobacco:
        return seat->FindBuilding(TobaccoStorage) != nullptr;
    case PlantationCoffee:
        return seat->FindBuilding(CoffeeRoaster) != nullptr;
    default:
        return 0;
    }
}

// Works out the points of a shipment without changing the game. Ownership of a wharf is not tested
// here, so the caller has to know that the seat has one.
int CAIPlayer::PreviewShipmentVP(Player* seat, int good, int barrels, int target)
{
    Game* const game = GetAIDocument()->GetGame();
    if (target == SMALL_WHARF_TARGET)
    {
        return game->GetShippingVP(barrels);
    }
    if (target == WHARF_TARGET)
    {
        return seat->wharfBarrels != 0 ? 0 : game->GetShippingVP(barrels);
    }
    if (target < 0 || target >= SHIP_COUNT)
    {
        return 0;
    }
    const Ship& ship = game->ships[target];
    // An empty ship takes any good; a ship with cargo takes only more of the same, while it has
    // room.
    if (ship.good != -1 && (ship.good != good || ship.GetFreeSpace() <= 0))
    {
        return 0;
    }
    // A good may travel on one ship only, so another ship carrying it rules out this target even
    // when the target is empty.
    for (int32_t s = 0; s < SHIP_COUNT; ++s)
    {
        if (s != target && game->ships[s].good == good)
        {
            return 0;
        }
    }
    // Barrels beyond the free space earn nothing: five barrels for three spaces count as three.
    return game->GetShippingVP(std::min(barrels, ship.GetFreeSpace()));
}

int CAIPlayer::IsWinning(Player* seat)
{
    Game* const game = GetAIDocument()->GetGame();
    // Must stand before the scoring. Its destructor runs after the return value is worked out, so
    // the result uses the fresh place while the game gets its old fields back.
    const CScoreKeeper keep(game);
    game->ComputeFinalScores();
    return seat->place == 1 ? 1 : 0;
}

Player* CAIPlayer::GetPreviousSeat()
{
    const Game* const game = GetAIDocument()->GetGame();
    // Seats form a ring: with four players, seat 0 is preceded by seat 3.
    const int32_t previous =
        game->actingPlayer == 0 ? game->playerCount - 1 : game->actingPlayer - 1;
    return ListElementAt(game->players, previous);
}

// Returns -1 for an index that is no ship, 2 for an empty ship, 1 when the players together hold
// more of its good than still fits, and 0 when everything fits.
int CAIPlayer::AssessShipFill(int ship)
{
    const Game* const game = GetAIDocument()->GetGame();
    if (ship < 0 || ship >= SHIP_COUNT)
    {
        return -1;
    }
    const Ship& s = game->ships[ship];
    if (s.good == -1)
    {
        return 2;
    }
    int32_t held = 0;
    for (ListIterator<Player> it(game->players); it.HasCurrent(); it.Next())
    {
        held += it.Current()->goods[s.good];
    }
    // Exactly filling the ship is not enough for 1: with four spaces left, four barrels held give
    // 0 and five give 1.
    return s.GetFreeSpace() < held ? 1 : 0;
}
