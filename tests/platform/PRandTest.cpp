/*
 * Checks that crt::rand gives a fixed sequence for a seed, stays between 0 and RAND_MAX_VALUE, and
 * starts over when crt::srand gets the same seed again.
 */
#include "crt/PRand.h"

#include <gtest/gtest.h>

TEST(PRand, FollowsTheClassicSequence)
{
    // The first values of the classic generator after seeding with 1.
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (const int value : expected)
    {
        EXPECT_EQ(value, crt::rand());
    }
}

TEST(PRand, StaysInRangeAndRepeatsForTheSameSeed)
{
    crt::srand(12345);
    int first[100];
    for (int& value : first)
    {
        value = crt::rand();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, crt::RAND_MAX_VALUE);
    }
    crt::srand(12345);
    for (const int value : first)
    {
        EXPECT_EQ(value, crt::rand());
    }
}
