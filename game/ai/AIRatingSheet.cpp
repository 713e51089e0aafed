/*
 * Keeps the average, the trace and the optional record of a rating in step, and gives the
 * evaluators short access to the rated game and its current seat.
 */
#include "game/ai/AIRatingSheet.h"

#include "game/ai/AIDocument.h"
#include "game/rules/Game.h"

void AIRatingSheet::Count(int grade)
{
    m_average.Add(grade);
    if (m_record != nullptr)
    {
        m_record->push_back({std::string(), grade, true});
    }
}

void AIRatingSheet::Emit(int grade, const Text& text, bool counted)
{
    m_tracer.TraceGrade(text.chars, grade);
    if (counted)
    {
        m_average.Add(grade);
    }
    if (m_record != nullptr)
    {
        m_record->push_back({text.chars, grade, counted});
    }
}

const char* LevelName(int level)
{
    static const char* const names[] = {"Lo", "Med", "Hi"};
    // Any level outside Lo to Hi yields an empty string, so a %s in a criterion text still gets a
    // valid pointer.
    return level >= Lo && level <= Hi ? names[level] : "";
}

Game& RatedGame()
{
    return *GetAIDocument()->GetGame();
}

Player& RatedSeat()
{
    return *RatedGame().currentPlayer;
}

bool InTradingHouse(const Game& game, int good)
{
    for (int place = 0; place < TRADING_HOUSE_PLACES; ++place)
    {
        if (game.tradingHouse[place] == good)
        {
            return true;
        }
    }
    return false;
}
