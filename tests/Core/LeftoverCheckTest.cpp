// The check every test program runs after each test: what a test leaves of the process-wide
// state is named and put back, so that no later test sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/PControl.h"
#include "Core/PLang.h"
#include "support/GuiFixture.h"
#include "support/TestFiles.h"
#include "support/program/LeftoverReport.h"

namespace
{
void LoadTestLanguage()
{
    const std::string text = "<Language> <Test>\n<CodePage> <1252>\n<Key> <Text>\n";
    const uint32_t id = PControl::mLangMgr.AddLangFileFromBuffer(
        reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    PControl::mLangMgr.SetCurrentLang(id);
}

TEST(LeftoverCheck, WhatATestLeftIsNamedAndPutBack)
{
    const std::string start = WorkingFolder();
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(TakeProcessLeftovers(start), std::vector<std::string>{}) << "nothing left";

    LoadTestLanguage();
    LoadTestLanguage();
    EXPECT_EQ(TakeProcessLeftovers(start),
              std::vector<std::string>{"2 language(s) in the language manager"});
    EXPECT_EQ(PControl::mLangMgr.GetSize(), 0u) << "the languages were not unloaded";

    TempFolder moved;
    const std::string movedTo = std::filesystem::canonical(moved.Path()).string();
    ASSERT_EQ(chdir(movedTo.c_str()), 0);
    EXPECT_EQ(TakeProcessLeftovers(start),
              std::vector<std::string>{"the working folder at " + movedTo});
    EXPECT_EQ(WorkingFolder(), start) << "the working folder was not put back";

    // A test that removed the folder it moved into leaves no name to report.
    {
        TempFolder removed;
        ASSERT_EQ(chdir(removed.Path().c_str()), 0);
    }
    LoadTestLanguage();
    EXPECT_EQ(TakeProcessLeftovers(start),
              (std::vector<std::string>{"1 language(s) in the language manager",
                                        "the working folder in a folder since removed"}));
    EXPECT_EQ(WorkingFolder(), start);
    EXPECT_EQ(PControl::mLangMgr.GetSize(), 0u);
}

// Run only by the next test, in a process of their own: the first leaves what the check looks
// for, the second sees whether it was put back.
TEST(LeftoverCheck, DISABLED_LeavesALanguageAndTheWorkingFolder)
{
    LoadTestLanguage();
    ASSERT_EQ(chdir("/"), 0);
}

TEST(LeftoverCheck, DISABLED_FindsNothingLeft)
{
    EXPECT_EQ(PControl::mLangMgr.GetSize(), 0u);
    EXPECT_NE(WorkingFolder(), "/");
}

TEST(LeftoverCheck, ThisProgramFailsTheTestThatLeftStateBehindAndTheNextStartsClean)
{
    ASSERT_NE(WorkingFolder(), "/") << "the folder the first test moves to";
    const auto [status, output] = RunOwnTests("LeftoverCheck.DISABLED_*");
    EXPECT_EQ(status, 1) << output;
    const std::string leaver = "LeftoverCheck.DISABLED_LeavesALanguageAndTheWorkingFolder";
    EXPECT_NE(output.find(leaver + " left 1 language(s) in the language manager"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(leaver + " left the working folder at /\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[  FAILED  ] " + leaver + "\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("[  FAILED  ] LeftoverCheck.DISABLED_FindsNothingLeft"),
              std::string::npos)
        << output;
}

// The board and screen tests make their own language current; their fixture unloads it.
TEST(LeftoverCheck, TheGuiFixtureUnloadsTheLanguagesItsTestLoaded)
{
    struct Probe : GuiFixture
    {
        void TestBody() override {}
        void Run()
        {
            SetUp();
            LoadTestLanguage();
            TearDown();
        }
    };
    Probe probe;
    probe.Run();
    EXPECT_EQ(PControl::mLangMgr.GetSize(), 0u);
}
} // namespace
