#include "crt/PTextMode.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

TEST(PTextMode, AppendWritesLineFeedsAsCarriageReturnLineFeed)
{
    const std::string path = TempPath("textmode");
    std::remove(path.c_str());
    ASSERT_TRUE(crt::AppendText(path.c_str(), "one\n"));
    ASSERT_TRUE(crt::AppendText(path.c_str(), "two\n\nthree"));
    EXPECT_EQ("one\r\ntwo\r\n\r\nthree", ReadBytes(path));
    std::remove(path.c_str());
}

TEST(PTextMode, AppendToAnUnopenableFileFails)
{
    EXPECT_FALSE(crt::AppendText("/nonexistent-folder/x.txt", "x"));
}

TEST(PTextMode, ReadingDropsOnlyCarriageReturnsBeforeLineFeeds)
{
    char text[] = "a\r\nb\rc\r\r\nd\r";
    const size_t length = crt::DropCarriageReturns(text, sizeof text - 1);
    EXPECT_EQ(std::string("a\nb\rc\r\nd\r"), std::string(text, length));
}
