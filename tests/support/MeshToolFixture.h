// What the mesh tool's tests share: a fresh engine core and a scratch folder for each test, and
// the message a description fails with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Core/PCore.h"
#include "meshtool/MeshTool.h"
#include "support/TestFiles.h"

namespace meshtooltest
{
class Fixture : public testing::Test
{
protected:
    void SetUp() override { PCore::Shutdown(); }
    void TearDown() override { PCore::Shutdown(); }

    TempFolder folder;
};

// The error a description's text gives, "<no error>" when it parses.
inline std::string ErrorOf(const std::string& text)
{
    try
    {
        meshtool::Description description;
        description.Parse(text, "t.txt");
    }
    catch (const meshtool::DescriptionError& e)
    {
        return e.what();
    }
    return "<no error>";
}
} // namespace meshtooltest
