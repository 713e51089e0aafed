// The name of a parameterised case in the test list: the case's own name, every character that
// a test name may not hold replaced by an underscore.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char ch : std::string(info.param.name))
    {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}
