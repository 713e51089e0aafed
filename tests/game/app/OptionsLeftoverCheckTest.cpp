// The application's test program fails a test that leaves the process-wide options changed, and
// puts the defaults back, so that no later test runs with another's settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/HighScores.h"
#include "support/program/LeftoverReport.h"

namespace
{
TEST(OptionsLeftoverCheck, ChangedOptionsAreNamedAndTheDefaultsPutBack)
{
    EXPECT_EQ(TakeOptionsLeftovers(), std::vector<std::string>{}) << "the defaults left";

    // A number and a text: every field the options file stores is compared.
    GetOptions()->aiDelay = 10;
    EXPECT_EQ(TakeOptionsLeftovers(), std::vector<std::string>{"the options changed"});
    EXPECT_EQ(GetOptions()->aiDelay, GameOptions().aiDelay) << "the defaults were not put back";

    GetOptions()->playerNames[4] = "Zoe";
    EXPECT_EQ(TakeOptionsLeftovers(), std::vector<std::string>{"the options changed"});
    EXPECT_EQ(GetOptions()->playerNames[4], GameOptions().playerNames[4]);
    EXPECT_EQ(TakeOptionsLeftovers(), std::vector<std::string>{});
}
} // namespace
