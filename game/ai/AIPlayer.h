// The computer player: one object plays every computer seat of the game, whatever its level. It
// keeps no game state: every operation reads the game afresh through the document and changes it
// only through the rule tests and doers the screens use. The decisions (CAIBase) enumerate the
// legal options and rate each with an evaluator (CAIPlayer); the levels differ only in how often
// they leave the best-rated option for another one (CScoredChoiceList::Pick).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/ai/AITracer.h"

class Game;
class Player;

// The evaluators' five-step scale; each grade stands for one of GradeValues.
enum EGrade : int
{
    VeryBad = 0,
    Bad = 1,
    Indifferent = 2,
    Good = 3,
    VeryGood = 4
};

// The three levels of a situation criterion.
enum ELevel : int
{
    Lo = 0,
    Med = 1,
    Hi = 2
};

extern const float GradeValues[5];

// Shipment targets beyond the three cargo ships.
inline constexpr int WHARF_TARGET = 3;
inline constexpr int SMALL_WHARF_TARGET = 4;

// The pick thresholds of each computer level, indexed by seat type (1 "AI.Beginner", 2
// "AI.Amateur", 3 "AI.Professional"; entry 0 is unused). With three or more options the Beginner
// takes the best one half of the time, the Amateur 70 %, the Professional always.
struct CPickParameters
{
    float p1, p2, p3;
};
inline constexpr CPickParameters LevelPickParameters[4] = {
    {0.0f, 0.0f, 0.0f}, {0.5f, 0.3f, 0.1f}, {0.3f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0f}};

// A printf-style text for the tracer (at most 255 characters).
CString AIText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The running mean of the grades an evaluator gave; its result is the rating.
struct CGradeAverage
{
    float sum = 0.0f;
    int32_t count = 0;

    void Add(int grade);
    // sum / count, or 0.0 while nothing was added.
    float Average() const;
};

// One rated option of a decision: the option (role card, offer slot, building, good, ...) and its
// qualifier (sale route, shipment target; 0 where the decision has none).
struct CScoredChoice
{
    float score;
    int32_t id;
    int32_t extra;
};

// Highest score first: -1 when a scores above b, +1 below, 0 when equal.
int CompareChoicesByScore(const CScoredChoice* a, const CScoredChoice* b);

class CScoredChoiceList
{
public:
    enum EOrder
    {
        HighestFirst,
        LowestFirst
    };

    CScoredChoiceList() = default;
    CScoredChoiceList(const CScoredChoiceList&) = delete;
    CScoredChoiceList& operator=(const CScoredChoiceList&) = delete;
    ~CScoredChoiceList();

    void Add(float score, int id, int extra);
    int GetCount() const { return static_cast<int>(m_choices.size()); }
    const CScoredChoice* GetAt(int i) const { return m_choices[i]; }
    void Sort(EOrder order);
    // One triple of the sorted, non-empty list, drawn with the level's thresholds; it stays owned
    // by the list. Every call reseeds the generator from the tick count.
    const CScoredChoice* Pick(float p1, float p2, float p3) const;

private:
    std::vector<CScoredChoice*> m_choices; // owned
};

// The generator the computer players draw from: the project's generator, reseeded from the tick
// count where the draw asks for it.
namespace ai
{
void Reseed();
int Rand();
} // namespace ai

namespace aitest
{
// Replaces the values of ai::Rand (reseeding then has no effect on them) until reset with an empty
// function, so that a test chooses every draw.
void SetRand(std::function<int()> rand);
} // namespace aitest

class CAIBase
{
public:
    CAIBase() = default;
    virtual ~CAIBase() = default;

    // One step of play for the game's current seat with the level's pick thresholds.
    virtual void TakeTurn(float p1, float p2, float p3);
    virtual void DecideRole();
    virtual void DecidePlantation();
    virtual void DecideColonists(int guestMode, float* placementAverage);
    virtual void DecideBuilding();
    virtual void DecideExtraGood();
    virtual void DecideSale();
    virtual void DecideShipment();
    virtual void DecideStorage();
    // Lets the current seat use its Guesthouse; 1 when this ended the seat's turn.
    virtual int DecidePending();

    virtual float RatePlantationSlot(int plantationType, int ordinal) = 0;
    virtual float RateBuildingSlot(int buildingId, int seatIndex) = 0;
    virtual float RateRole(int role) = 0;
    virtual float RateGood(int good) = 0;
    virtual float RateBuilding(int buildingId) = 0;
    virtual float RatePlantation(int plantationType) = 0;
    virtual float RateSale(int good, int viaTradingPost) = 0;
    virtual float RateShipment(Player* seat, int good, int target) = 0;
    virtual float RateStorage(int good) = 0;

    void ResetTracer() { tracer.Reset(); }

    float GetP1() const { return p1; }
    float GetP2() const { return p2; }
    float GetP3() const { return p3; }

protected:
    // The computer player moves colonists and ends turns only for computer seats; a look-ahead
    // makes every seat of its copy one, since it plays them all there.
    static bool IsComputerSeat(const Player* seat);
    // True when the stored thresholds ask for a draw rather than the best option.
    bool ShouldPick() const { return p1 != 0.0f || p2 != 0.0f || p3 != 0.0f; }
    // Sorts the list and draws one option with the stored thresholds.
    const CScoredChoice* DrawChoice(CScoredChoiceList& list, CScoredChoiceList::EOrder order) const;

    float p1 = 0.0f;
    float p2 = 0.0f;
    float p3 = 0.0f;
    CAITracer tracer;
};

class CAIPlayer : public CAIBase
{
public:
    float RatePlantationSlot(int plantationType, int ordinal) override;
    float RateBuildingSlot(int buildingId, int seatIndex) override;
    float RateRole(int role) override;
    float RateGood(int good) override;
    float RateBuilding(int buildingId) override;
    float RatePlantation(int plantationType) override;
    float RateSale(int good, int viaTradingPost) override;
    float RateShipment(Player* seat, int good, int target) override;
    float RateStorage(int good) override;

    // Situation criteria and the operations that turn measures into levels and grades.
    int AssessCriterion(const int& id, int argument);
    int CombineLevelsLow(const int& a, const int& b) const;
    int CombineLevelsSum(const int& a, const int& b) const;
    int AssessPairSum(const int& id1, const int& id2);
    int GradeFromScore(float x) const;
    int LevelFromRatio(float own, float othersTotal, int otherSeats) const;
    int AssessBuildingPower(Player* seat);
    int AssessMoneyNeed(Player* seat);
    int AssessTradingProspect(Player* seat, int withProduction);

    // Look-ahead on copies of the game.
    float ForecastPhaseScore();
    void ForecastPhaseGains(int* own, int* bestOther);
    int ForecastShippingGain(Player* seat, int withCraftsman);

    // Measures of the game shared by the evaluators.
    int CountProductionPairs(int& kinds, int* idle);
    void CountProducibleGoods(int& kinds, int& maxBarrels);
    int CountCropKinds();
    int HasProcessingBuilding(Player* seat, int crop);
    int PreviewShipmentVP(Player* seat, int good, int barrels, int target);
    int IsWinning(Player* seat);
    Player* GetPreviousSeat();
    int AssessShipFill(int ship);
};
