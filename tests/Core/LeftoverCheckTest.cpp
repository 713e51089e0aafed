// The check every test program runs after each test: what a test leaves of the process-wide
// state is named and put back, so that no later test sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/PControl.h"
#include "Core/PLang.h"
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
} // namespace
