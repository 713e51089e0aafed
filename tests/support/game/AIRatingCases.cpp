/*
 * Prepares known game states and checks an evaluator's ratings against a table row. CaseHolds
 * drives a case: it builds a fresh game, applies the set-up, rates the option into a sheet that
 * records votes, and has VotesMatch compare them with the expected ones. Only then does it check
 * the rating itself, first against the votes and then against the public operation on the same
 * game.
 */
#include "tests/support/game/AIRatingCases.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

// The base class starts a real match, so what it dealt to the seats and the offer is removed here;
// -1 marks an empty slot.
RatingGame::RatingGame(int seats) : AITestGame(seats)
{
    for (int seat = 0; seat < seats; ++seat)
    {
        ClearSeat(seat);
    }
    for (int slot = 0; slot < OFFER_SLOTS; ++slot)
    {
        game->plantationOffer[slot] = -1;
    }
    game->round = 1;
    Act(0);
}

void Nothing(RatingGame&) {}

void Rich(RatingGame& t)
{
    t.Seat(0)->doubloons = 10;
}

void MiddleNeed(RatingGame& t)
{
    t.Build(0, GuildHall);
    t.Get().round = 5;
}

// Act(2) makes seat 2 its own chooser, while Act(2, 0) has it act in a role chosen by seat 0. The
// phase stays as it was.
void RatingGame::Act(int seat, int chooser)
{
    game->actingPlayer = seat;
    game->roleChooser = chooser < 0 ? seat : chooser;
    game->currentPlayer = game->GetPlayer(seat);
}

void RatingGame::Plant(int seat, int type, int count, bool occupied)
{
    for (int i = 0; i < count; ++i)
    {
        // A forest is left unoccupied even when occupied is asked for.
        GivePlantation(seat, type, occupied && type != PlantationForest);
    }
}

// The good's number also serves as the plantation type. Four barrels of indigo give four occupied
// plantations, a large plant with 3 colonists and a small one with 1. Goods without a case here
// get plantations only.
void RatingGame::Produce(int seat, int good, int barrels)
{
    Plant(seat, good, barrels, true);
    switch (good)
    {
    case GoodIndigo:
    case GoodSugar:
        Build(seat, good == GoodIndigo ? LargeIndigoPlant : LargeSugarMill, std::min(barrels, 3));
        if (barrels > 3)
        {
            Build(seat, good == GoodIndigo ? SmallIndigoPlant : SmallSugarMill, 1);
        }
        break;
    case GoodTobacco:
        Build(seat, TobaccoStorage, std::min(barrels, 3));
        break;
    case GoodCoffee:
        Build(seat, CoffeeRoaster, std::min(barrels, 2));
        break;
    default:
        break;
    }
}

namespace
{
std::string Describe(const std::vector<AIVote>& votes)
{
    std::string out;
    for (const AIVote& vote : votes)
    {
        out += "  \"" + vote.text + "\" " + std::to_string(vote.grade) +
               (vote.counted ? "" : " (traced only)") + "\n";
    }
    return out;
}
} // namespace

void PrintTo(const RatingCase& c, std::ostream* os)
{
    *os << c.what;
}

// The search only moves forward, so other votes may stand between the expected ones: A, C matches
// A, B, C, but C, A does not. A missing vote ends the check at once, while wrong grades and absent
// criteria that voted are gathered into one report.
testing::AssertionResult VotesMatch(const RatingCase& c, const std::vector<AIVote>& got)
{
    std::string failures;
    size_t next = 0;
    for (const AIVote& want : c.votes)
    {
        while (next < got.size() && got[next].text != want.text)
        {
            ++next;
        }
        if (next == got.size())
        {
            return testing::AssertionFailure()
                   << c.what << ": no vote \"" << want.text << "\" in order among\n"
                   << Describe(got);
        }
        // The first later vote with the text decides; another of the same text further on is not
        // tried in its place.
        if (got[next].grade != want.grade || got[next].counted != want.counted)
        {
            failures += c.what + std::string(": \"") + want.text + "\" has grade " +
                        std::to_string(got[next].grade) +
                        (got[next].counted ? "" : " (traced only)") + ", wanted " +
                        std::to_string(want.grade) + (want.counted ? "" : " (traced only)") + "\n";
        }
        ++next;
    }
    for (const std::string& prefix : c.absent)
    {
        for (const AIVote& vote : got)
        {
            // An empty prefix would match the start of every text, so it is compared as a whole
            // text instead.
            const bool match = prefix.empty() ? vote.text.empty() : vote.text.rfind(prefix, 0) == 0;
            if (match)
            {
                failures += c.what + std::string(": \"") + prefix + "\" voted\n";
            }
        }
    }
    if (!failures.empty())
    {
        return testing::AssertionFailure() << failures << "votes:\n" << Describe(got);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult CaseHolds(const RatingCase& c, const SheetRater& rateOn,
                                   const PublicRater& rate, int seats, RatedBy ratedBy)
{
    RatingGame t(seats);
    c.setup(t);
    std::vector<AIVote> votes;
    CAITracer tracer;
    AIRatingSheet sheet(tracer, &votes);
    const float rating = rateOn(t, c.option, sheet);
    testing::AssertionResult result = VotesMatch(c, votes);
    // Votes are checked first, since a wrong vote would usually explain a wrong rating too.
    if (!result)
    {
        return result;
    }
    // The rating is the mean of the counted votes, each grade standing for its value on the scale.
    const float scale[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    // Grades index the scale, so they must lie in 0 to 4. Counted grades 4, 3 and 0 give (1 + 0.5
    // - 1) / 3, about 0.167; votes that are only traced affect neither the sum nor the count.
    float sum = 0.0f;
    int counted = 0;
    for (const AIVote& vote : votes)
    {
        if (vote.counted)
        {
            sum += scale[vote.grade];
            ++counted;
        }
    }
    // Without counted votes the expected rating is 0, which also avoids dividing by zero.
    const float mean = counted == 0 ? 0.0f : sum / static_cast<float>(counted);
    if (ratedBy == RatedBy::MeanOfVotes && std::abs(rating - mean) > 1e-6f)
    {
        return testing::AssertionFailure()
               << c.what << ": rated " << rating << ", the mean of its votes is " << mean << "\n"
               << Describe(votes);
    }
    // This rates the same game again and compares exactly, without the tolerance used for the
    // mean, so a first rating that changed the state may show up here as a difference.
    const float publicRating = rate(t, c.option);
    if (publicRating != rating)
    {
        return testing::AssertionFailure() << c.what << ": the public rating " << publicRating
                                           << " differs from the sheet's " << rating;
    }
    return testing::AssertionSuccess();
}
