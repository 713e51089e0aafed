// States and cases for the evaluators' tests: a started game whose seats own only what a test gives
// them (no plantation, building, doubloon or good), with an empty offer and seat 0 choosing a role
// in round 1 (stage Lo, but not the first round), so that every rating sees a known state; and a
// table row of an evaluator's case.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/ai/AIRatingSheet.h"
#include "tests/support/game/AITestGame.h"

class RatingGame : public AITestGame
{
public:
    explicit RatingGame(int seats = 3);

    Game& Get() { return *game; }
    CAIPlayer& Ai() { return doc.ai; }

    // The seat acts and is the current player; the role chooser is `chooser`, or the seat itself.
    void Act(int seat, int chooser = -1);
    // Gives the seat `count` plantations of a type, each occupied when asked.
    void Plant(int seat, int type, int count = 1, bool occupied = false);
    // Gives the seat a building with that many colonists.
    Building* Build(int seat, int id, int colonists = 0)
    {
        return GiveBuilding(seat, id, colonists);
    }
    // Makes the seat produce that many barrels of a good (at most what one set of its production
    // buildings works): occupied plantations and, for the goods that need them, staffed buildings.
    void Produce(int seat, int good, int barrels);
};

// Set-ups the evaluators' cases share. The default state, unchanged.
void Nothing(RatingGame& t);
// Money need Lo: building power of 10 without a large building.
void Rich(RatingGame& t);
// Money need Med: a large building in the middle stage.
void MiddleNeed(RatingGame& t);

// A test case of an evaluator: a state made from the default one, the option rated, the votes
// expected in this order among the sheet's votes, and criteria (text prefixes) that must not vote.
struct RatingCase
{
    const char* what;
    int option;
    void (*setup)(RatingGame& t);
    std::vector<AIVote> votes;
    std::vector<std::string> absent = {};
};

// Test names show the case's description.
void PrintTo(const RatingCase& c, std::ostream* os);

// Whether a sheet's votes are the case's, in order, with none of its absent ones; an empty text
// among the absent ones stands for the votes that carry no text.
testing::AssertionResult VotesMatch(const RatingCase& c, const std::vector<AIVote>& got);

// Rates a case's option into a recording sheet through an evaluator's sheet form, and through its
// public operation, for a case's state.
using SheetRater = std::function<float(RatingGame& t, int option, AIRatingSheet& sheet)>;
using PublicRater = std::function<float(RatingGame& t, int option)>;

// How an evaluator's rating follows from its sheet: the mean of the counted votes' values, or a
// rating taken whole from another evaluation.
enum class RatedBy
{
    MeanOfVotes,
    OtherRating
};

// Builds the case's state in a game of that many seats; holds when the sheet form votes as the
// case says, rates as ratedBy says, and the public operation rates the same.
testing::AssertionResult CaseHolds(const RatingCase& c, const SheetRater& rateOn,
                                   const PublicRater& rate, int seats = 3,
                                   RatedBy ratedBy = RatedBy::MeanOfVotes);
