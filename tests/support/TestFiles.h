// Small file helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testfiles
{
// The whole file as bytes; empty when it cannot be opened.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A path in the test's temporary folder, unique to this process.
inline std::string TempPath(const std::string& name)
{
    return testing::TempDir() + name + "_" + std::to_string(getpid());
}
} // namespace testfiles
