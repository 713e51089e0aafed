// The mayor's placement: every colonist place of the seat is rated, the places are sorted best
// first, the order is repaired so that crops and their processing buildings are manned in pairs,
// and colonists move so that the best-ranked places are occupied.
#include "game/ai/AIColonists.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

#include "game/ai/AIDocument.h"
#include "game/ai/AIPlayer.h"
#include "game/rules/Game.h"

namespace
{
// The building that processes each crop type, small and large (-1 where there is none).
bool ProcessesCrop(int32_t buildingId, int32_t crop)
{
    switch (crop)
    {
    case PlantationIndigo:
        return buildingId == SmallIndigoPlant || buildingId == LargeIndigoPlant;
    case PlantationSugar:
        return buildingId == SmallSugarMill || buildingId == LargeSugarMill;
    case PlantationTobacco:
        return buildingId == TobaccoStorage;
    case PlantationCoffee:
        return buildingId == CoffeeRoaster;
    default:
        // Other types, such as corn and quarry, have no processing building here, so they never
        // enter a pair.
        return false;
    }
}

Game* CurrentGame()
{
    return GetAIDocument()->GetGame();
}

using CandidateList = std::vector<std::unique_ptr<CAICandidate>>;

// Moving the unique_ptrs leaves the candidates themselves in place, so partner pointers survive
// every sort. std::sort is not stable: places with equal scores may come out in any order.
void SortCandidates(CandidateList& candidates)
{
    std::sort(candidates.begin(), candidates.end(),
              [](const std::unique_ptr<CAICandidate>& a, const std::unique_ptr<CAICandidate>& b)
              { return CompareCandidatesByScore(a.get(), b.get()); });
}

// Positions hold until the next sort, so they are looked up afresh instead of being stored.
int PositionOf(const CandidateList& candidates, const CAICandidate* candidate)
{
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if (candidates[i].get() == candidate)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Replaces a candidate's rating by a fixed grade, remembering the rating it had.
void ForceVeryBad(CAICandidate* candidate)
{
    // The rating is saved before it is overwritten. A second call on the same candidate would save
    // the forced rating, so Restore undoes the latest call alone.
    candidate->savedGradeText = candidate->gradeText;
    candidate->previousScore = candidate->score;
    candidate->gradeText = AIText("NukedSingle: VeryBad (was: %2.2f)", candidate->score);
    CGradeAverage average;
    average.Add(VeryBad);
    candidate->score = average.Average();
}

void Restore(CAICandidate* candidate)
{
    candidate->gradeText = candidate->savedGradeText;
    candidate->score = candidate->previousScore;
}

// Pairs every producer with the first unpaired place of the other kind that it matches.
void PairProducers(CandidateList& candidates)
{
    for (auto& candidate : candidates)
    {
        // Either side can start a pair, since plantations and buildings both count as producers;
        // the partner test skips one that was already taken.
        if (!candidate->IsProducer() || candidate->partner != nullptr)
        {
            continue;
        }
        for (auto& other : candidates)
        {
            if (other->partner == nullptr && candidate->Matches(*other))
            {
                // Both ends are linked. As the list is sorted best first, the best unpaired place
                // that matches is the one taken.
                candidate->partner = other.get();
                other->partner = candidate.get();
                break;
            }
        }
    }
}

// With fewer colonists (m) than places, keeps a pair from being split by the line between the
// manned places and the empty ones.
void RepairOrder(CandidateList& candidates, int m)
{
    // Reads candidates[m], the first place that stays empty, so there must be more places than
    // colonists; the caller checks this.
    PairProducers(candidates);
    for (;;)
    {
        const CAICandidate* edge = candidates[m].get();
        // The repair goes on while the place just below the line is a producer rated above -1
        // whose partner is manned above the line.
        if (!edge->IsProducer() || edge->score <= -1.0f || edge->partner == nullptr ||
            PositionOf(candidates, edge->partner) >= m)
        {
            break;
        }
        // Demotes all pairs split by the line, not just the one at the edge. With m = 5, a
        // plantation at position 2 whose building is at 7 sinks together with it. Nothing is
        // sorted inside this pass, so positions stay comparable.
        for (int i = 0; i < m; ++i)
        {
            CAICandidate* candidate = candidates[i].get();
            if (candidate->partner != nullptr && PositionOf(candidates, candidate->partner) >= m)
            {
                ForceVeryBad(candidate);
                ForceVeryBad(candidate->partner);
            }
        }
        SortCandidates(candidates);
    }

    CAICandidate* edge = candidates[m].get();
    // A split pair can still be at the edge here if the loop stopped because of its score of -1 or
    // less.
    if (edge->IsProducer() && edge->partner != nullptr && PositionOf(candidates, edge->partner) < m)
    {
        // Searches upward from the line for the worst-ranked manned place that is not a producer.
        // It is lowered to Bad and the pair gets back its saved ratings. If all manned places are
        // producers, nothing changes.
        for (int i = m - 1; i >= 0; --i)
        {
            CAICandidate* obstacle = candidates[i].get();
            if (obstacle->IsProducer())
            {
                continue;
            }
            obstacle->gradeText = AIText("NukedObstacle: Bad (was: %2.2f)", obstacle->score);
            obstacle->score = GradeValues[Bad];
            Restore(edge);
            Restore(edge->partner);
            break;
        }
    }
    SortCandidates(candidates);
}

// Occupies the best-ranked places, as many as the seat has colonists, moving colonists from
// worse-ranked places to better ones.
void Place(CandidateList& candidates, const Player* seat, int m)
{
    const int n = static_cast<int>(candidates.size());
    int last = n - 1;
    int remaining = m;
    for (int i = 0; remaining > 0 && i < n; ++i)
    {
        if (!candidates[i]->IsEmpty())
        {
            continue;
        }
        // Colonists in town are used first; manned places are broken up when the town is empty.
        if (seat->townColonists != 0)
        {
            --remaining;
        }
        else
        {
            // The index moves from the worst place upward and stops at i, so a colonist never
            // leaves a better place for a worse one. With places empty, manned, empty, manned and
            // nobody in town, the fourth moves to the first; for the third, the search passes i
            // and nothing moves.
            while (last >= i && candidates[last]->IsEmpty())
            {
                --last;
            }
            if (last >= i)
            {
                candidates[last]->Vacate();
            }
        }
        // Reads the count again because Vacate may have changed it; without a colonist in town the
        // place stays empty.
        if (seat->townColonists != 0)
        {
            candidates[i]->Occupy();
        }
    }
}

// Moves a guest to the candidate's place by the rules' guest move, the one the screens make too.
void TakeGuest(Game* game, CAICandidate& candidate)
{
    if (candidate.kind == CAICandidate::KindPlantation)
    {
        game->MoveGuestToPlantation(candidate.listIndex);
    }
    else if (game->MoveGuestToBuilding(candidate.listIndex))
    {
        // Marks the place as newly filled for the placement average, and just when the move
        // succeeded.
        candidate.placement = 2;
    }
}

// Guests leave the Guesthouse for the worst-ranked empty places rated at least as high as a
// guest seat, one place per guest.
void MoveGuests(CAIBase* ai, CandidateList& candidates, Game* game, const Player* seat)
{
    const Building* const guesthouse = seat->FindBuilding(Guesthouse);
    if (guesthouse == nullptr)
    {
        return;
    }
    const int guests = guesthouse->colonists;
    const float t1 = ai->RateBuildingSlot(Guesthouse, 0);
    // With more than one guest the first suitable place takes a guest and the search goes on. With
    // a single guest FLT_MAX keeps first false, so the first suitable place is also the last.
    float t2 = guests > 1 ? t1 : FLT_MAX;
    for (int j = static_cast<int>(candidates.size()) - 1; j >= 0; --j)
    {
        CAICandidate* candidate = candidates[j].get();
        if (!candidate->IsEmpty() || candidate->IsGuesthouse())
        {
            continue;
        }
        const bool first = candidate->score >= t2;
        if (!first && candidate->score < t1)
        {
            continue;
        }
        // Without a guest left nothing moves.
        TakeGuest(game, *candidate);
        if (!first)
        {
            return;
        }
        // Turns the next suitable place into the final one, so at most two guests move in a call.
        t2 = FLT_MAX;
    }
}
} // namespace

bool CompareCandidatesByScore(const CAICandidate* a, const CAICandidate* b)
{
    // A strict comparison, as std::sort demands; using >= would break its ordering rules.
    return a->score > b->score;
}

CPlantationCandidate::CPlantationCandidate(int32_t listIndex, Plantation* plantation,
                                           int32_t ordinal)
    : CAICandidate(KindPlantation, listIndex, ordinal, plantation)
{
}

void CPlantationCandidate::Rate(CAIBase* ai)
{
    // The ordinal counts plantations of the same type, so the second corn field is rated as number
    // 1 wherever it lies in the list.
    score = ai->RatePlantationSlot(GetPlantationType(), ordinal);
}

bool CPlantationCandidate::IsEmpty() const
{
    return static_cast<const Plantation*>(tile)->occupied == 0;
}

void CPlantationCandidate::Occupy()
{
    CurrentGame()->OccupyPlantation(listIndex);
}

void CPlantationCandidate::Vacate()
{
    CurrentGame()->VacatePlantation(listIndex);
}

bool CPlantationCandidate::IsProducer() const
{
    const int32_t type = GetPlantationType();
    // Relies on the crop types from indigo to coffee being consecutive and in step with the crops
    // that ProcessesCrop knows.
    return type >= PlantationIndigo && type <= PlantationCoffee;
}

bool CPlantationCandidate::Matches(const CAICandidate& other) const
{
    return other.kind == KindBuilding && ProcessesCrop(other.GetBuildingId(), GetPlantationType());
}

int32_t CPlantationCandidate::GetPlantationType() const
{
    return static_cast<const Plantation*>(tile)->type;
}

CBuildingCandidate::CBuildingCandidate(int32_t listIndex, Building* building, int32_t seatIndex)
    : CAICandidate(KindBuilding, listIndex, seatIndex, building)
{
}

void CBuildingCandidate::Rate(CAIBase* ai)
{
    score = ai->RateBuildingSlot(GetBuildingId(), ordinal);
}

bool CBuildingCandidate::IsEmpty() const
{
    // Colonists fill the places from 0 up: with two of them, places 0 and 1 are manned and place 2
    // is empty.
    return static_cast<const Building*>(tile)->colonists <= ordinal;
}

void CBuildingCandidate::Occupy()
{
    CurrentGame()->OccupyBuilding(listIndex);
    // The value 2 marks a place filled in this run, which the placement average looks for; Vacate
    // sets 1 and so takes the place out of it.
    placement = 2;
}

void CBuildingCandidate::Vacate()
{
    CurrentGame()->VacateBuilding(listIndex);
    placement = 1;
}

bool CBuildingCandidate::IsGuesthouse() const
{
    return GetBuildingId() == Guesthouse;
}

bool CBuildingCandidate::IsProducer() const
{
    return static_cast<const Building*>(tile)->IsProduction() != 0;
}

bool CBuildingCandidate::Matches(const CAICandidate& other) const
{
    // The mirror image of the plantation's test, so a pair matches from whichever side it is
    // tried.
    return other.kind == KindPlantation &&
           ProcessesCrop(GetBuildingId(), other.GetPlantationType());
}

int32_t CBuildingCandidate::GetBuildingId() const
{
    return static_cast<const Building*>(tile)->id;
}

CString CBuildingCandidate::Describe() const
{
    const Building* building = static_cast<const Building*>(tile);
    CString text(BuildingNameTable[building->id]);
    if (building->slots > 1)
    {
        text = text + AIText(" [%d]", ordinal);
    }
    return text + "(" + gradeText + ")";
}

// Collects the places, rates and sorts them, repairs the order, moves colonists or guests, then
// traces the result. The average is computed last because it reads the state after the moves.
void CAIBase::DecideColonists(int guestMode, float* placementAverage)
{
    Game* const game = GetAIDocument()->GetGame();
    Player* const seat = game->currentPlayer;
    // In guest mode this returns before placementAverage is written, so the caller must give it a
    // value beforehand.
    if (guestMode && (game->phase == RoleMayor || !game->CanUseGuesthouse(seat)))
    {
        return;
    }
    const int m = seat->CountColonists();

    CandidateList candidates;
    int ordinal[PLANTATION_TYPE_COUNT] = {};
    int index = 0;
    for (ListIterator<Plantation> it(seat->plantations); it.HasCurrent(); it.Next(), ++index)
    {
        Plantation* plantation = it.Current();
        if (plantation->type == PlantationForest)
        {
            // Forests take no colonist. The loop still advances index, which must match the
            // position in the seat's full list because Occupy and Vacate pass it to the game.
            continue;
        }
        candidates.push_back(
            std::make_unique<CPlantationCandidate>(index, plantation, ordinal[plantation->type]++));
    }
    index = 0;
    for (ListIterator<Building> it(seat->buildings); it.HasCurrent(); it.Next(), ++index)
    {
        for (int32_t place = 0; place < it.Current()->slots; ++place)
        {
            candidates.push_back(std::make_unique<CBuildingCandidate>(index, it.Current(), place));
        }
    }
    const int n = static_cast<int>(candidates.size());

    tracer.Note(3);
    for (auto& candidate : candidates)
    {
        // The item has to be opened before rating so that GetItemText returns the text of this
        // candidate.
        tracer.BeginItem();
        candidate->Rate(this);
        candidate->gradeText = tracer.GetItemText();
    }
    SortCandidates(candidates);
    // With enough colonists for all places there is no line to repair, and candidates[m] would not
    // exist.
    if (n > m)
    {
        RepairOrder(candidates, m);
    }
    // Guest mode has already left in the mayor phase, so at most one of the two moves runs. In
    // another phase without guest mode the places are just ranked and traced.
    if (game->phase == RoleMayor)
    {
        Place(candidates, seat, m);
    }
    if (guestMode)
    {
        MoveGuests(this, candidates, game, seat);
    }

    for (const auto& candidate : candidates)
    {
        const CString description = candidate->Describe();
        // The star marks places that are manned after the moves.
        tracer.Trace(candidate->IsEmpty() ? description : CString("*") + description);
        tracer.Note(candidate->score);
    }
    tracer.Reset();
    tracer.Reset();

    if (placementAverage != nullptr)
    {
        float sum = 0.0f;
        int count = 0;
        for (const auto& candidate : candidates)
        {
            // Counts places filled in this run, not those that were manned before it.
            if (!candidate->IsEmpty() && candidate->placement == 2)
            {
                sum += candidate->score;
                ++count;
            }
        }
        // Each colonist left in town counts as a place rated -1. Two new places with 1.0 and 0.5
        // and one colonist in town give (1.5 - 1) / 3, about 0.17.
        sum -= static_cast<float>(seat->townColonists);
        count += seat->townColonists;
        *placementAverage = count == 0 ? 0.0f : sum / static_cast<float>(count);
    }
}
