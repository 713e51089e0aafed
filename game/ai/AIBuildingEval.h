// The building evaluator: how good buying one building type (or nothing) would be for the current
// seat now. Every type has its own list of criteria, applied in order; the rating is the mean of
// the grades of the criteria that apply. The lists of the 37 types live in AIBuildingRatings.cpp;
// this file holds the frame, the quantities the criteria read and the criteria several types share.
#pragma once

#include "game/ai/AIRatingSheet.h"

class CAIPlayer;

// What the criteria read, of the current seat unless another seat is named.
struct BuildingFacts
{
    BuildingFacts(CAIPlayer& ai, int id);

    bool Owns(int building) const;
    // The seat's building of that type holds a colonist.
    bool Staffed(int building) const;
    // Copies of the type left in the building supply.
    bool Available(int building) const;
    int Plantations(int type) const;
    int Occupied(int type) const;
    int Production(int good) const;
    int BuildingCount() const;
    int UsedSpaces() const;
    int Players() const;
    bool LastRound() const;
    // The level of a situation criterion for the current seat.
    int Level(int criterion, int argument = 0) const;

    CAIPlayer& ai;
    Game& game;
    Player& seat;
    // The rated building type.
    int id;
    // Situation criterion Stage, worked out once per rating.
    int stage;
    // Goods with a production above 0, the largest and the summed production of them.
    int producedTypes;
    int largestProduction;
    int totalProduction;
};

// One criterion as its list applies it: its rule reads the facts and votes with the row's text.
class BuildingVote
{
public:
    BuildingVote(const BuildingFacts& facts, AIRatingSheet& sheet) : f(facts), m_sheet(sheet) {}

    void Begin(const char* text) { m_text = text; }
    template <class... Args> void Grade(int grade, Args... args)
    {
        m_sheet.Vote(grade, m_text, args...);
    }
    // A grade without a trace text.
    void Silent(int grade) { m_sheet.Count(grade); }
    // The criterion ends the rating: no later criterion of the list is looked at.
    void End() { m_ended = true; }
    bool Ended() const { return m_ended; }
    float AverageSoFar() const { return m_sheet.Average(); }

    const BuildingFacts& f;

private:
    AIRatingSheet& m_sheet;
    const char* m_text = "";
    bool m_ended = false;
};

// A row of a building's list: the criterion's text, which names it, and its rule.
struct BuildingCriterion
{
    const char* text;
    void (*rule)(BuildingVote& vote);
};

struct BuildingCriteria
{
    const BuildingCriterion* rows;
    int count;
};

// The list of a building type 0 to 36; an empty list for any other id.
BuildingCriteria GetBuildingTypeCriteria(int id);

// Rates buying the building (or nothing, -1) for the current seat into the sheet.
float RateBuildingOn(CAIPlayer& ai, int id, AIRatingSheet& sheet);

// Criteria shared by several lists; the rows name them by these texts.

// The stage criterion with the type's grades at stage Lo, Med and Hi.
template <int LoGrade, int MedGrade, int HiGrade> void StageRule(BuildingVote& v)
{
    static constexpr int grades[] = {LoGrade, MedGrade, HiGrade};
    v.Grade(grades[v.f.stage], LevelName(v.f.stage));
}
// "Buildings(bq=%d)": fewer than 3 buildings VeryBad, 3 or 4 Bad, from 5 on no grade.
void BuildingsRule(BuildingVote& v);
// "PlayaQty(pq=%d)": Bad with 3 players, Indifferent with 4, Good with 5.
void PlayaQtyRule(BuildingVote& v);
// "LateStage" at stage Hi.
template <int Grade> void LateStageRule(BuildingVote& v)
{
    if (v.f.stage == Hi)
    {
        v.Grade(Grade);
    }
}
// "IsAboutToEnd" when the end of the game is close (situation level Hi): VeryBad.
void IsAboutToEndRule(BuildingVote& v);
// "CornPlantations(q=%d)": more than one corn plantation, VeryGood.
void CornPlantationsRule(BuildingVote& v);
// "Wharf/UnionHall(Wf%c,SWf%c,UH%c)": owns one of them, VeryGood.
void WharfUnionHallRule(BuildingVote& v);
// "Warehouse(SW%c,LW%c,SH%c)" for the wharves: VeryGood when the seat owns a storage building,
// else Good.
void WarehouseForWharfRule(BuildingVote& v);
// "Production(barrels=%d)" by the summed production.
void ProductionBarrelsRule(BuildingVote& v);
// The constant pair "Bad" and "Indifferent".
void ConstantBadRule(BuildingVote& v);
void ConstantIndifferentRule(BuildingVote& v);
