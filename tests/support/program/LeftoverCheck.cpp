// Every test program runs many tests in one process, in an order shuffled per run: a test that
// leaves process-wide state behind makes a later one pass or fail by the order alone. After each
// test this fails the test that left the engine's languages loaded or the working folder moved,
// and puts both back, so that the fault is reported where it is made and goes no further.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Core/PControl.h"
#include "Core/PLang.h"

namespace
{
std::string WorkingFolder()
{
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? std::string(folder) : std::string();
}

class LeftoverCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override { m_folder = WorkingFolder(); }

    void OnTestEnd(const testing::TestInfo& test) override
    {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        bool left = false;
        if (PControl::mLangMgr.GetSize() != 0)
        {
            ADD_FAILURE() << name << " left " << PControl::mLangMgr.GetSize()
                          << " language(s) in the language manager";
            PControl::mLangMgr.Destroy();
            left = true;
        }
        if (WorkingFolder() != m_folder)
        {
            ADD_FAILURE() << name << " left the working folder at " << WorkingFolder();
            left = true;
            if (chdir(m_folder.c_str()) != 0)
            {
                ADD_FAILURE() << "cannot go back to " << m_folder;
            }
        }
        // The brief printer, installed after this check, has passed the test by already: the
        // line it prints for a failed test is printed here, where the failures are listed from.
        if (left && GTEST_FLAG_GET(brief))
        {
            std::printf("[  FAILED  ] %s\n", name.c_str());
            std::fflush(stdout);
        }
    }

private:
    std::string m_folder;
};

// Registered as the program loads, before the test framework's own main runs the tests; the
// framework owns and deletes it.
[[maybe_unused]] const bool registered = []
{
    testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
    return true;
}();
} // namespace
