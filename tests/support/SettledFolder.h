// Moves a folder's last change to one moment long past, the same every time. Folder listings are
// kept only for folders that have not changed for a moment, so a test of a kept listing settles
// its folder first; a folder changed and settled again keeps its time, as on a file system whose
// times are coarse.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include <gtest/gtest.h>

inline testing::AssertionResult SettleFolder(const std::string& folder)
{
    // September 2001.
    const timespec past{1000000000, 0};
    const timespec times[2] = {past, past};
    if (::utimensat(AT_FDCWD, folder.c_str(), times, 0) != 0)
    {
        return testing::AssertionFailure() << "cannot set the times of " << folder;
    }
    return testing::AssertionSuccess();
}
