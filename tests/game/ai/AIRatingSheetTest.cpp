// The rating sheet: votes are formatted, recorded and averaged; texts traced only do not count.
#include <string>

#include <gtest/gtest.h>

#include "game/ai/AIRatingSheet.h"
#include "tests/support/game/AIRatingCases.h"

namespace
{
// The average divides by the number of votes, and an empty sheet gives 0. For the fourth row that
// is (0 - 0.5 + 1) / 3 = 1/6.
TEST(RatingSheet, AveragesTheGradesItCounts)
{
    struct Case
    {
        std::vector<int> grades;
        float average;
    };
    const Case cases[] = {
        {{}, 0.0f},
        {{VeryGood, Bad}, 0.25f},
        {{VeryBad}, -1.0f},
        {{Indifferent, Bad, VeryGood}, 1.0f / 6.0f},
        {{Good, Good, VeryGood, VeryGood}, 0.75f},
    };
    for (const Case& c : cases)
    {
        CAITracer tracer;
        AIRatingSheet sheet(tracer);
        for (int grade : c.grades)
        {
            sheet.Vote(grade, "Criterion");
        }
        EXPECT_FLOAT_EQ(sheet.Average(), c.average) << c.grades.size();
    }
}

// Count leaves an entry without text that enters the average, while TraceOnly leaves one with text
// that does not. Five entries are recorded but four are averaged: (0.5 - 1 - 0.5 + 0) / 4 = -0.25.
TEST(RatingSheet, RecordsFormattedTextsAndWhatCounted)
{
    CAITracer tracer;
    std::vector<AIVote> votes;
    AIRatingSheet sheet(tracer, &votes);
    sheet.Vote(Good, "Production(pq=%d,%s,%c)", 3, "HasLarge", Flag(true));
    sheet.Count(VeryBad);
    sheet.TraceOnly(VeryGood, "EqualToBldg");
    sheet.Vote(Bad, "Share(%2.2f)", 0.755);
    // A lone percent sign at the end of a text without arguments must come through unchanged.
    sheet.Vote(Indifferent, "100%");
    ASSERT_EQ(votes.size(), 5u);
    EXPECT_EQ(votes[0].text, "Production(pq=3,HasLarge,+)");
    EXPECT_EQ(votes[1].text, "");
    EXPECT_TRUE(votes[1].counted);
    EXPECT_EQ(votes[2].text, "EqualToBldg");
    EXPECT_FALSE(votes[2].counted);
    EXPECT_EQ(votes[3].text, "Share(0.76)");
    EXPECT_EQ(votes[4].text, "100%");
    EXPECT_FLOAT_EQ(sheet.Average(), (0.5f - 1.0f - 0.5f + 0.0f) / 4.0f);
}

TEST(RatingSheet, CutsATextLongerThanItsBuffer)
{
    CAITracer tracer;
    std::vector<AIVote> votes;
    AIRatingSheet sheet(tracer, &votes);
    const std::string longName(400, 'x');
    sheet.Vote(Good, "Name(%s)", longName.c_str());
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_LT(votes[0].text.size(), 200u);
    // rfind with position 0 matches at the very start only, so this checks that the cut keeps the
    // beginning of the text.
    EXPECT_EQ(votes[0].text.rfind("Name(xxx", 0), 0u);
}

// Grades outside the scale go to its nearer end. A level past Hi gets an empty name, not a null
// pointer.
TEST(RatingSheet, GradesStayOnTheScaleAndLevelsHaveNames)
{
    const int clamped[][2] = {{-3, VeryBad}, {-1, VeryBad}, {0, VeryBad}, {2, Indifferent},
                              {4, VeryGood}, {5, VeryGood}, {9, VeryGood}};
    for (const auto& c : clamped)
    {
        EXPECT_EQ(ClampGrade(c[0]), c[1]) << c[0];
    }
    EXPECT_STREQ(LevelName(Lo), "Lo");
    EXPECT_STREQ(LevelName(Med), "Med");
    EXPECT_STREQ(LevelName(Hi), "Hi");
    EXPECT_STREQ(LevelName(3), "");
}

TEST(RatingSheet, FindsAGoodInTheTradingHouse)
{
    RatingGame t;
    EXPECT_FALSE(InTradingHouse(t.Get(), GoodCorn));
    // Place 3 is filled while the places before it are empty, so the search must not stop at the
    // first empty one.
    t.Get().tradingHouse[3] = GoodCorn;
    EXPECT_TRUE(InTradingHouse(t.Get(), GoodCorn));
    EXPECT_FALSE(InTradingHouse(t.Get(), GoodSugar));
}
} // namespace
