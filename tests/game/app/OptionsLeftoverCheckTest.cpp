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

// Run only by the next test, in a process of their own: the first leaves the options changed, the
// second sees whether the defaults were put back.
TEST(OptionsLeftoverCheck, DISABLED_ChangesTheOptions)
{
    GetOptions()->resolution = GameOptions().resolution + 1;
}

TEST(OptionsLeftoverCheck, DISABLED_RunsWithTheDefaults)
{
    EXPECT_EQ(GetOptions()->resolution, GameOptions().resolution);
}

TEST(OptionsLeftoverCheck, ThisProgramFailsTheTestThatChangedTheOptionsAndTheNextStartsClean)
{
    const auto [status, output] = RunOwnTests("OptionsLeftoverCheck.DISABLED_*");
    EXPECT_EQ(status, 1) << output;
    const std::string changer = "OptionsLeftoverCheck.DISABLED_ChangesTheOptions";
    EXPECT_NE(output.find(changer + " left the options changed"), std::string::npos) << output;
    EXPECT_NE(output.find("[  FAILED  ] " + changer + "\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("[  FAILED  ] OptionsLeftoverCheck.DISABLED_RunsWithTheDefaults"),
              std::string::npos)
        << output;
}
} // namespace
