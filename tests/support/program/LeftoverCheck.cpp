// Every test program runs many tests in one process, in an order shuffled per run: a test that
// leaves process-wide state behind makes a later one pass or fail by the order alone. After each
// test this fails the test that left the engine's languages loaded or the working folder moved,
// and puts both back, so that the fault is reported where it is made and goes no further.
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/PControl.h"
#include "Core/PLang.h"
#include "support/program/LeftoverReport.h"

std::string WorkingFolder()
{
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? std::string(folder) : std::string();
}

std::vector<std::string> TakeProcessLeftovers(const std::string& folderAtStart)
{
    std::vector<std::string> left;
    if (PControl::mLangMgr.GetSize() != 0)
    {
        left.push_back(std::to_string(PControl::mLangMgr.GetSize()) +
                       " language(s) in the language manager");
        PControl::mLangMgr.Destroy();
    }
    const std::string now = WorkingFolder();
    if (now != folderAtStart)
    {
        left.push_back("the working folder " +
                       (now.empty() ? std::string("in a folder since removed") : "at " + now));
        if (chdir(folderAtStart.c_str()) != 0)
        {
            left.push_back("a working folder it cannot go back from to " + folderAtStart);
        }
    }
    return left;
}

namespace
{
class LeftoverCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override { m_folder = WorkingFolder(); }

    void OnTestEnd(const testing::TestInfo& test) override
    {
        ReportLeftovers(test, TakeProcessLeftovers(m_folder));
    }

private:
    std::string m_folder;
};

[[maybe_unused]] const bool watchingLanguages = WatchTests(new LeftoverCheck);
} // namespace
