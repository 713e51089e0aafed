/*
 * Checks that PException keeps its own copies of message and file, turns null texts into empty
 * ones, and records the place of a PTHROW.
 */
#include "Core/PException.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PException, NullTextsGiveEmptyMessageAndFile)
{
    const PException e(0, nullptr, 12, nullptr);
    EXPECT_STREQ("", e.GetMessage());
    EXPECT_STREQ("", e.GetFile());
    EXPECT_EQ(12u, e.GetLine());
}

TEST(PException, CopiesOwnTheirTextsAndSurviveTheOriginal)
{
    auto original = std::make_unique<PException>(7, "Couldn't create window", 40, "Core/PX.cpp");
    const PException copy(*original);
    PException assigned(0, "other", 1, "other.cpp");
    assigned = *original;
    // Frees the original before the copies are read, so a copy that only kept its pointers would
    // be caught.
    original.reset();
    for (const PException* e : {&copy, static_cast<const PException*>(&assigned)})
    {
        EXPECT_EQ(7u, e->GetCode());
        EXPECT_STREQ("Couldn't create window", e->GetMessage());
        EXPECT_EQ(40u, e->GetLine());
        EXPECT_STREQ("Core/PX.cpp", e->GetFile());
    }
}

TEST(PException, ThrowMacroGivesCodeZeroAndTheThrowSite)
{
    // PTHROW stands three lines below this one; adding or removing a line between them breaks the
    // expected number.
    const int line = __LINE__ + 3;
    try
    {
        PTHROW("Failed here");
    }
    catch (const PException& e)
    {
        EXPECT_EQ(0u, e.GetCode());
        EXPECT_STREQ("Failed here", e.GetMessage());
        EXPECT_EQ(static_cast<uint32_t>(line), e.GetLine());
        EXPECT_STREQ("tests/Core/PExceptionTest.cpp", e.GetFile());
    }
}
