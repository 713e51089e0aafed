// The working sheet of one rating: every criterion that applies hands its text and grade to the
// computer player's tracer and adds the grade to a running average, which is the rating. A test
// can hand the sheet a record and see which criteria voted and how.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/ai/AIPlayer.h"

class Game;
class Player;

// One criterion as the sheet saw it; counted is false for a text that was only traced.
struct AIVote
{
    std::string text;
    int grade;
    bool counted = true;
};

class AIRatingSheet
{
public:
    explicit AIRatingSheet(CAITracer& tracer, std::vector<AIVote>* record = nullptr)
        : m_tracer(tracer), m_record(record)
    {
    }

    // Traces the criterion's text, formatted printf-style from the arguments, and adds the grade.
    template <class... Args> void Vote(int grade, const char* text, Args... args)
    {
        Emit(grade, Format(text, args...), true);
    }
    // Adds a grade that has no text: nothing is traced.
    void Count(int grade);
    // Traces a text with its grade without adding it (a result taken directly).
    template <class... Args> void TraceOnly(int grade, const char* text, Args... args)
    {
        Emit(grade, Format(text, args...), false);
    }

    float Average() const { return m_average.Average(); }
    CAITracer& GetTracer() { return m_tracer; }

private:
    // Criterion texts are short; a longer one is cut.
    static constexpr int TEXT_SIZE = 160;
    struct Text
    {
        char chars[TEXT_SIZE];
    };

    static Text Format(const char* text)
    {
        Text out;
        std::snprintf(out.chars, sizeof out.chars, "%s", text);
        return out;
    }
    template <class... Args> static Text Format(const char* text, Args... args)
    {
        Text out;
        std::snprintf(out.chars, sizeof out.chars, text, args...);
        return out;
    }
    void Emit(int grade, const Text& text, bool counted);

    CAITracer& m_tracer;
    CGradeAverage m_average;
    std::vector<AIVote>* m_record;
};

// A grade moved or computed by a number, kept on the five-step scale.
inline int ClampGrade(int grade)
{
    return grade < VeryBad ? VeryBad : (grade > VeryGood ? VeryGood : grade);
}

// "Lo", "Med" or "Hi".
const char* LevelName(int level);

// '+' when the condition holds, '-' when not: the flags of the criterion texts.
inline char Flag(bool condition)
{
    return condition ? '+' : '-';
}

// The situation criteria of CAIPlayer::AssessCriterion, by the names the evaluators give them.
namespace aicrit
{
enum : int
{
    Stage = 0,
    FinancialCondition = 1,
    MoneyNeed = 2,
    QuarryDeficit = 3,
    PlantationPrevalence = 4,
    PlantationTypeNeed = 5,
    PlantationTypeLead = 6,
    RoleBonus = 7,
    ShipImbalance = 8,
    ProductionSupply = 9,
    TradingPrognosis = 10,
    ShippingPrognosis = 11,
    IsAboutToEnd = 12,
    GoodsPrevalence = 13
};
} // namespace aicrit

// The game the document holds now (a copy during a look-ahead) and its current seat.
Game& RatedGame();
Player& RatedSeat();
// One of the trading house's places holds the good.
bool InTradingHouse(const Game& game, int good);
