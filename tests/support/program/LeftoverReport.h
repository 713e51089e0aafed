// What the checks of process-wide leftovers share: each watches the tests of its program from the
// moment the program loads, and fails the test that has just ended for what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// What the test that has just ended left of the engine's languages and of the working folder it
// started in (folderAtStart), each put back as it is found.
std::vector<std::string> TakeProcessLeftovers(const std::string& folderAtStart);
// The working folder; empty when it has been removed.
std::string WorkingFolder();
// Whether the application's options differ from the defaults; the defaults are put back.
// (app_tests alone, which owns the options.)
std::vector<std::string> TakeOptionsLeftovers();

// Fails the test, once for each thing it left behind.
inline void ReportLeftovers(const testing::TestInfo& test, const std::vector<std::string>& left)
{
    if (left.empty())
    {
        return;
    }
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    for (const std::string& what : left)
    {
        ADD_FAILURE() << name << " left " << what;
    }
    // The brief printer, installed after the checks, has passed the test by already: the line it
    // prints for a failed test is printed here, where the failures are listed from.
    if (GTEST_FLAG_GET(brief))
    {
        std::printf("[  FAILED  ] %s\n", name.c_str());
        std::fflush(stdout);
    }
}

// Registers a check as the program loads, before the test framework's own main runs the tests;
// the framework owns and deletes it.
inline bool WatchTests(testing::TestEventListener* check)
{
    testing::UnitTest::GetInstance()->listeners().Append(check);
    return true;
}
