#include "crt/PFileLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/TestFiles.h"

namespace
{
// Long enough to tell a wait from none, short enough for a test.
constexpr std::chrono::milliseconds SHORT_WAIT{50};

// The descriptors this process has open on the file at path.
size_t CountDescriptorsOn(const std::filesystem::path& path)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error) == path ? 1 : 0;
    }
    return count;
}
} // namespace

TEST(PFileLock, TheLockFileStandsBesideTheFileUnderItsOwnPrefix)
{
    const struct
    {
        const char* file;
        const char* lock;
    } cases[] = {
        {"/home/ann/.local/share/selvan/hiscores.sff",
         "/home/ann/.local/share/selvan/.lock-hiscores.sff"},
        {"hiscores.sff", ".lock-hiscores.sff"},
        {"save/game.sav", "save/.lock-game.sav"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(crt::FileLock::LockFileName(c.file), c.lock);
    }
}

TEST(PFileLock, OneHolderAtATimeAndTheNextOnceItIsReleased)
{
    const TempFolder folder;
    const std::string file = folder / "hiscores.sff";
    {
        const crt::FileLock first(file.c_str(), SHORT_WAIT);
        ASSERT_EQ(first.GetState(), crt::FileLock::Held);
        struct stat info;
        ASSERT_EQ(::lstat((folder / ".lock-hiscores.sff").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(std::filesystem::exists(file)) << "the lock makes no file of the player";

        const auto start = std::chrono::steady_clock::now();
        int64_t tries = 0;
        auto second = std::make_unique<crt::FileLock>(file.c_str(), SHORT_WAIT, [&] { ++tries; });
        EXPECT_EQ(second->GetState(), crt::FileLock::Busy);
        EXPECT_GE(std::chrono::steady_clock::now() - start, SHORT_WAIT) << "it waited first";
        // Waiting keeps no core busy: it rests between its tries, fewer than one a millisecond.
        EXPECT_LE(tries, SHORT_WAIT.count()) << "it rests between its tries";

        // A lock that gave up keeps no descriptor: the file the program opens next, which the
        // system gives the number the lock let go of, stays open when the lock goes.
        const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(opened, 0);
        second.reset();
        EXPECT_NE(::fcntl(opened, F_GETFD), -1) << "the lock closed a descriptor not its own";
        ::close(opened);
        EXPECT_EQ(CountDescriptorsOn(folder / ".lock-hiscores.sff"), 1u)
            << "the lock that gave up kept its file open beside the holder's";
    }
    const crt::FileLock again(file.c_str(), SHORT_WAIT);
    EXPECT_EQ(again.GetState(), crt::FileLock::Held) << "the lock file stays and locks again";
}

// A program keeps its window drawn while it waits: the waiter is called between the tries as
// long as another holds the lock, and not at all when the lock is free.
TEST(PFileLock, TheWaiterIsCalledBetweenTheTriesWhileAnotherHoldsTheLock)
{
    // Only tells a hang from an answer: the holder lets go after the third call.
    constexpr std::chrono::seconds LIMIT{60};
    constexpr int CALLS = 3;
    const TempFolder folder;
    const std::string file = folder / "hiscores.sff";
    auto holder = std::make_unique<crt::FileLock>(file.c_str(), SHORT_WAIT);
    ASSERT_EQ(holder->GetState(), crt::FileLock::Held);
    int calls = 0;
    const crt::FileLock waiter(file.c_str(), LIMIT,
                               [&]
                               {
                                   if (++calls == CALLS)
                                   {
                                       holder.reset();
                                   }
                               });
    EXPECT_EQ(waiter.GetState(), crt::FileLock::Held);
    EXPECT_EQ(calls, CALLS);

    const std::string other = folder / "other.sff";
    int callsWhenFree = 0;
    const crt::FileLock free(other.c_str(), LIMIT, [&] { ++callsWhenFree; });
    EXPECT_EQ(free.GetState(), crt::FileLock::Held);
    EXPECT_EQ(callsWhenFree, 0);
}

TEST(PFileLock, WhatIsNoPlainFileUnderTheLockNameIsNeitherFollowedNorLocked)
{
    const TempFolder folder;
    const std::string file = folder / "hiscores.sff";
    const std::string lock = folder / ".lock-hiscores.sff";
    const struct
    {
        const char* what;
        std::function<void()> make;
        // What the link's target holds afterwards: nothing was made or written through it.
        const char* target;
    } cases[] = {
        {"a link to a file that is not there",
         [&] { std::filesystem::create_symlink(folder / "target", lock); }, "(none)"},
        {"a link to a file",
         [&]
         {
             WriteBytes(folder / "target", "kept");
             std::filesystem::create_symlink(folder / "target", lock);
         },
         "kept"},
        {"a folder", [&] { std::filesystem::create_directory(lock); }, "(none)"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, "(none)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(lock);
        std::filesystem::remove(folder / "target");
        c.make();
        const crt::FileLock taken(file.c_str(), SHORT_WAIT);
        EXPECT_EQ(taken.GetState(), crt::FileLock::Unavailable);
        EXPECT_EQ(std::filesystem::exists(folder / "target") ? ReadBytes(folder / "target")
                                                             : std::string("(none)"),
                  c.target);
    }
    const crt::FileLock nowhere((folder / "missing/hiscores.sff").c_str(), SHORT_WAIT);
    EXPECT_EQ(nowhere.GetState(), crt::FileLock::Unavailable);
}
