/*
 * Plays one turn for a computer seat and provides the tools for weighing its options. TakeTurn
 * stores three pick chances, plays open guest turns, calls the decision for the phase and then
 * ends the turn. DrawChoice sorts a list of scored choices and draws from it by those chances.
 * Random numbers come through ai::Rand, which a hook can replace.
 */
#include "game/ai/AIPlayer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "crt/PRand.h"
#include "game/ai/AIDocument.h"
#include "game/rules/Game.h"
#include "win32/Win32Time.h"

const float GradeValues[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};

CString AIText(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Text that does not fit is cut to 255 characters and the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return CString(text);
}

void CGradeAverage::Add(int grade)
{
    // The grade is used as an index and must be 0 to 4. Grades 4 and 2 add 1.0 and 0.0 and average
    // 0.5.
    sum += GradeValues[grade];
    ++count;
}

float CGradeAverage::Average() const
{
    return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

int CompareChoicesByScore(const CScoredChoice* a, const CScoredChoice* b)
{
    if (a->score > b->score)
    {
        return -1;
    }
    return a->score < b->score ? 1 : 0;
}

// The list owns its choices, so a pointer obtained from Pick is valid only while the list lives.
CScoredChoiceList::~CScoredChoiceList()
{
    for (CScoredChoice* choice : m_choices)
    {
        delete choice;
    }
}

void CScoredChoiceList::Add(float score, int id, int extra)
{
    m_choices.push_back(new CScoredChoice{score, id, extra});
}

void CScoredChoiceList::Sort(EOrder order)
{
    if (order == HighestFirst)
    {
        std::sort(m_choices.begin(), m_choices.end(),
                  [](const CScoredChoice* a, const CScoredChoice* b)
                  { return CompareChoicesByScore(a, b) < 0; });
    }
    else
    {
        std::sort(m_choices.begin(), m_choices.end(),
                  [](const CScoredChoice* a, const CScoredChoice* b)
                  { return CompareChoicesByScore(a, b) > 0; });
    }
}

// The list must hold at least one choice and be sorted already. One draw is held against all three
// chances, so they overlap: with p1 = 0.3, p2 = 0.1 and p3 = 0.05, about 5% take any choice, 5%
// the third, 20% the second and 70% the first. If there is no third choice, its share passes to
// the second.
const CScoredChoice* CScoredChoiceList::Pick(float p1, float p2, float p3) const
{
    const int n = GetCount();
    ai::Reseed();
    const float r = static_cast<float>(ai::Rand() / 32767.0);
    if (r < p3)
    {
        return m_choices[ai::Rand() % n];
    }
    if (r < p2 && n > 2)
    {
        return m_choices[2];
    }
    if (r < p1 && n > 1)
    {
        return m_choices[1];
    }
    return m_choices[0];
}

namespace
{
std::function<int()> gRandHook;
} // namespace

namespace ai
{
void Reseed()
{
    crt::srand(GetTickCount());
}

int Rand()
{
    // A hook has to return 0 to 32767, because Pick divides by 32767 and uses the remainder as an
    // index.
    return gRandHook ? gRandHook() : crt::rand();
}
} // namespace ai

namespace aitest
{
void SetRand(std::function<int()> rand)
{
    gRandHook = std::move(rand);
}
} // namespace aitest

void CAIBase::TakeTurn(float pick1, float pick2, float pick3)
{
    p1 = pick1;
    p2 = pick2;
    p3 = pick3;
    Game* const game = GetAIDocument()->GetGame();
    Player* const seat = game->currentPlayer;
    const int phase = game->phase;

    // Each pass ends one guest turn of a computer seat. A human guest moves his colonists himself,
    // so the round then waits for him and nothing else is decided or ended here.
    while (game->guesthouseRound)
    {
        if (DecidePending() == 0)
        {
            return;
        }
    }

    switch (phase)
    {
    case -1:
        DecideRole();
        break;
    case RoleSettler:
        DecidePlantation();
        break;
    case RoleMayor:
        DecideColonists(0, nullptr);
        break;
    case RoleBuilder:
        DecideBuilding();
        break;
    case RoleCraftsman:
        // The guest round above may have ended this seat's turn through DecidePending; the
        // decision must not then be made for the next seat.
        if (game->currentPlayer == seat)
        {
            DecideExtraGood();
        }
        break;
    case RoleTrader:
        if (game->currentPlayer == seat)
        {
            DecideSale();
        }
        break;
    case RoleCaptain:
        if (game->storageStep)
        {
            DecideStorage();
        }
        else
        {
            DecideShipment();
        }
        break;
    default:
        break;
    }

    int ended = 0;
    if (seat != nullptr && game->CanUseGuesthouse(seat))
    {
        ended = DecidePending();
    }
    // If DecidePending has ended the turn already, a second EndTurn would hit the following seat.
    // No turn is ended here after a role choice.
    if (!ended && phase != -1 && IsComputerSeat(game->currentPlayer))
    {
        game->EndTurn();
    }
}

int CAIBase::DecidePending()
{
    Game* const game = GetAIDocument()->GetGame();
    Player* const seat = game->currentPlayer;
    const int phase = game->phase;
    if (!IsComputerSeat(seat) || !game->CanUseGuesthouse(seat))
    {
        tracer.Reset();
        return 0;
    }
    DecideColonists(1, nullptr);
    int ended = 0;
    // Returns 1 only when it ended the turn itself, in the craftsman phase or when nothing can be
    // traded; otherwise TakeTurn still has to decide or end it.
    if (phase == RoleCraftsman || (phase == RoleTrader && !game->CanTrade()))
    {
        game->EndTurn();
        ended = 1;
    }
    tracer.Reset();
    return ended;
}

const CScoredChoice* CAIBase::DrawChoice(CScoredChoiceList& list,
                                         CScoredChoiceList::EOrder order) const
{
    list.Sort(order);
    return list.Pick(p1, p2, p3);
}

bool CAIBase::IsComputerSeat(const Player* seat)
{
    return seat != nullptr && IsAiPlayerType(seat->seatType);
}
