// What the checks of process-wide leftovers share: each watches the tests of its program from the
// moment the program loads, and fails the test that has just ended for what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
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

// Runs the tests the filter names in a process of this program's own, disabled ones included, one
// after the other in the brief form the test script reads, whatever shard this run is; its exit
// status (-1 when it did not exit) and what it printed.
inline std::pair<int, std::string> RunOwnTests(const std::string& filter)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
    {
        return {-1, "this program's path is unknown"};
    }
    const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS '" +
                                std::string(self, static_cast<size_t>(length)) +
                                "' --gtest_also_run_disabled_tests --gtest_brief=1 "
                                "--gtest_filter='" +
                                filter + "' 2>&1";
    std::FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return {-1, "cannot start " + command};
    }
    std::string output;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
