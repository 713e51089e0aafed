// The movies the movie tests share, written once per test program into a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/movie/MovieMaker.h"

namespace movie
{
// Four frames a tenth of a second apart; each half of each frame has its own colour, chosen to
// survive 16-bit colour and chroma subsampling.
inline const std::vector<FrameColours>& FourFrameColours()
{
    static const std::vector<FrameColours> colours = {
        {0xFF0000, 0x0000FF}, {0x00FF00, 0xFFFF00}, {0xFFFFFF, 0x000000}, {0x00FFFF, 0xFF00FF}};
    return colours;
}

inline MoviePlan FourFrames()
{
    MoviePlan plan;
    plan.frames = FourFrameColours();
    return plan;
}

// Removes the movies it lists when the test program ends.
struct MadeMovies
{
    ~MadeMovies()
    {
        for (const std::string& path : paths)
        {
            std::remove(path.c_str());
        }
    }
    std::vector<std::string> paths;
};

// Writes the movie under name in the test program's scratch folder once and answers its path
// (empty, with a test failure, when it cannot be written).
inline std::string MadeMovie(const std::string& name, const MoviePlan& plan)
{
    const std::string path =
        testing::TempDir() + "qel_movie_" + std::to_string(getpid()) + "_" + name;
    if (access(path.c_str(), R_OK) == 0)
    {
        return path;
    }
    const std::string failure = WriteMovie(path, plan);
    if (!failure.empty())
    {
        ADD_FAILURE() << "cannot make " << name << ": " << failure;
        return "";
    }
    static MadeMovies made;
    made.paths.push_back(path);
    return path;
}
} // namespace movie
