// Tables of calls and the result each must answer, for the interfaces that report every misuse
// by its own error code.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "win32/Win32Com.h"

struct CallAnswer
{
    const char* call;
    std::function<HRESULT()> make;
    HRESULT result;
};

inline void ExpectAnswers(const std::vector<CallAnswer>& calls)
{
    for (const CallAnswer& answer : calls)
    {
        EXPECT_EQ(answer.make(), answer.result) << answer.call;
    }
}
