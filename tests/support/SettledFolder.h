// Moves a folder's last change an hour back. Folder listings are kept only for folders that have
// not changed for a moment, so a test of a kept listing settles its folder first.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include <gtest/gtest.h>

inline testing::AssertionResult SettleFolder(const std::string& folder)
{
    constexpr time_t HOUR = 3600;
    const timespec past{std::time(nullptr) - HOUR, 0};
    const timespec times[2] = {past, past};
    if (::utimensat(AT_FDCWD, folder.c_str(), times, 0) != 0)
    {
        return testing::AssertionFailure() << "cannot set the times of " << folder;
    }
    return testing::AssertionSuccess();
}
