// The places a seat can put a colonist on, as the mayor's placement rates and moves them.
#pragma once

#include <cstdint>

#include "mfc/MfcString.h"

class CAIBase;
class Tile;
class Plantation;
class Building;

class CAICandidate
{
public:
    enum EKind
    {
        KindNone = -1,
        KindBuilding = 0,
        KindPlantation = 1
    };

    CAICandidate(int32_t kind, int32_t listIndex, int32_t ordinal, Tile* tile)
        : kind(kind), listIndex(listIndex), ordinal(ordinal), tile(tile)
    {
    }
    virtual ~CAICandidate() = default;

    virtual void Rate(CAIBase* ai) = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Occupy() = 0;
    virtual void Vacate() = 0;
    virtual bool IsGuesthouse() const = 0;
    virtual bool IsProducer() const = 0;
    // The other is the matching place of the other kind: a crop and its processing building.
    virtual bool Matches(const CAICandidate& other) const = 0;
    virtual int32_t GetPlantationType() const { return -1; }
    virtual int32_t GetBuildingId() const { return -1; }
    virtual CString Describe() const { return CString(); }

    int32_t kind;
    int32_t listIndex;
    // A plantation's rank among the seat's plantations of its type; a building seat's index.
    int32_t ordinal;
    float score = 0.0f;
    // The score before a forced grade replaced it.
    float previousScore = 0.0f;
    CString gradeText;
    CString savedGradeText;
    CAICandidate* partner = nullptr;
    // Building seats: 2 occupied by this placement, 1 vacated by it, 0 untouched.
    int32_t placement = 0;
    Tile* tile;
};

class CPlantationCandidate : public CAICandidate
{
public:
    CPlantationCandidate(int32_t listIndex, Plantation* plantation, int32_t ordinal);

    void Rate(CAIBase* ai) override;
    bool IsEmpty() const override;
    void Occupy() override;
    void Vacate() override;
    bool IsGuesthouse() const override { return false; }
    bool IsProducer() const override;
    bool Matches(const CAICandidate& other) const override;
    int32_t GetPlantationType() const override;
};

class CBuildingCandidate : public CAICandidate
{
public:
    CBuildingCandidate(int32_t listIndex, Building* building, int32_t seatIndex);

    void Rate(CAIBase* ai) override;
    bool IsEmpty() const override;
    void Occupy() override;
    void Vacate() override;
    bool IsGuesthouse() const override;
    bool IsProducer() const override;
    bool Matches(const CAICandidate& other) const override;
    int32_t GetBuildingId() const override;
    CString Describe() const override;
};

// Best score first: true when a scores above b. Equal scores keep any order.
bool CompareCandidatesByScore(const CAICandidate* a, const CAICandidate* b);
