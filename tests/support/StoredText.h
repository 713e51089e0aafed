// Whole results a test compares with a text kept beside it in the source tree (the program's
// QEL_STORED_TEXTS folder): every line a screen drew, every control it shows, every call a layer
// made to the recording render system. A difference is reported at its first line. A developer
// who changed a result on purpose runs the test with QEL_WRITE_STORED_TEXTS=1, which writes the
// new text over the kept one, and reads the difference before committing it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/PTexture.h"
#include "support/RecordingRenderSystem.h"

// True when the test writes its result as the new kept text instead of comparing.
inline bool WritingStoredTexts()
{
    return std::getenv("QEL_WRITE_STORED_TEXTS") != nullptr;
}

// The kept text of that name, or a failure when it is missing.
inline std::string KeptText(const std::string& name)
{
    const std::string path = std::string(QEL_STORED_TEXTS) + "/" + name + ".txt";
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path << " is missing";
    std::ostringstream kept;
    kept << file.rdbuf();
    return kept.str();
}

inline void WriteStoredText(const std::string& name, const std::string& text)
{
    std::ofstream(std::string(QEL_STORED_TEXTS) + "/" + name + ".txt", std::ios::binary) << text;
}

// The number of the first line at which the texts differ (from 1), 0 when they are equal; the
// two lines go to wantedLine and gotLine, "(end)" past a text's end.
inline int FirstDifferentLine(const std::string& expected, const std::string& actual,
                              std::string& wantedLine, std::string& gotLine)
{
    std::istringstream wanted(expected);
    std::istringstream got(actual);
    for (int line = 1;; ++line)
    {
        const bool more = static_cast<bool>(std::getline(wanted, wantedLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        if (!more && !moreGot)
        {
            // Equal lines, but the texts differ in their line ends.
            return expected == actual ? 0 : line;
        }
        if (!more || !moreGot || wantedLine != gotLine)
        {
            wantedLine = more ? wantedLine : "(end)";
            gotLine = moreGot ? gotLine : "(end)";
            return line;
        }
    }
}

// A long record may keep one digest line a step: its test passes the step's whole result for a
// differing line, which the failure then shows.
inline void ExpectStoredText(const std::string& name, const std::string& actual,
                             const std::function<std::string(int line)>& whole = nullptr)
{
    if (WritingStoredTexts())
    {
        WriteStoredText(name, actual);
        return;
    }
    std::string wantedLine;
    std::string gotLine;
    const int line = FirstDifferentLine(KeptText(name), actual, wantedLine, gotLine);
    if (line != 0)
    {
        ADD_FAILURE() << name << " differs from line " << line << ":\n  kept: " << wantedLine
                      << "\n  now:  " << gotLine
                      << (whole ? "\nwhole now:\n" + whole(line) : std::string());
    }
}

// 64-bit FNV-1a, as sixteen hexadecimal digits.
inline std::string Digest(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
    {
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    char out[20];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

// A long run of steps: each step's whole text is kept as one line, its label with the count of
// its lines and their digest. At the first step that differs, the step is printed whole.
inline void ExpectStoredSteps(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& steps)
{
    std::string lines;
    for (const auto& [label, text] : steps)
    {
        const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        lines += label + ": " + std::to_string(count) + " lines " + Digest(text) + "\n";
    }
    if (WritingStoredTexts())
    {
        WriteStoredText(name, lines);
        // The steps whole, for the developer to read before committing their digests.
        std::ofstream whole(std::filesystem::temp_directory_path() / (name + ".whole.txt"),
                            std::ios::binary);
        for (const auto& [label, text] : steps)
        {
            whole << "== " << label << "\n" << text;
        }
        return;
    }
    std::string wantedLine;
    std::string gotLine;
    const int line = FirstDifferentLine(KeptText(name), lines, wantedLine, gotLine);
    if (line == 0)
    {
        return;
    }
    const size_t step = static_cast<size_t>(line - 1);
    ADD_FAILURE() << name << " differs from step " << line << ":\n  kept: " << wantedLine
                  << "\n  now:  " << gotLine << "\n"
                  << (step < steps.size() ? steps[step].second : std::string());
}

// A number as the whole texts keep it: five significant digits and nothing below 1e-4, so that
// the last bits of a float's arithmetic do not show, and never "-0".
inline std::string KeptNumber(double value)
{
    constexpr double NOISE = 1e-4;
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", std::fabs(value) < NOISE ? 0.0 : value);
    return text;
}

// The vertices of a batch, one a field group: position (and rhw), normal, colour, texture.
inline std::string BatchText(const RecordedBatch& batch)
{
    std::string out;
    for (const RecordedVertex& v : batch.vertices)
    {
        char colour[12];
        std::snprintf(colour, sizeof colour, "%08x", v.colour);
        out += " [" + KeptNumber(v.position.x) + " " + KeptNumber(v.position.y) + " " +
               KeptNumber(v.position.z) + (v.rhw != 0.0f ? " w" + KeptNumber(v.rhw) : "") + " n" +
               KeptNumber(v.normal.x) + " " + KeptNumber(v.normal.y) + " " +
               KeptNumber(v.normal.z) + " c" + colour + " t" + KeptNumber(v.u) + " " +
               KeptNumber(v.v) + "]";
    }
    return out;
}

// A batch of a few vertices whole; a longer one as its count and digest with its first four.
inline std::string ShortBatchText(const RecordedBatch& batch)
{
    constexpr size_t WHOLE = 8;
    if (batch.vertices.size() <= WHOLE)
    {
        return BatchText(batch);
    }
    RecordedBatch first = batch;
    first.vertices.resize(4);
    return " #" + Digest(BatchText(batch)) + BatchText(first) + " ...";
}

// Every call made to the render system since its record was last cleared, one a line, with what
// the log leaves out: each matrix set, each sprite's texture, and the vertices of each drawing.
inline std::string WholeCalls(const RecordingRenderSystem& rs)
{
    std::string out;
    size_t transform = 0;
    size_t sprite = 0;
    size_t im = 0;
    size_t primitive = 0;
    for (const std::string& call : rs.log.calls)
    {
        out += call;
        const std::string name = call.substr(0, call.find('('));
        if (name == "SetTransform" && transform < rs.transformsSet.size())
        {
            const PMatrix4& m = rs.transformsSet[transform++];
            for (const float value : m.m)
            {
                out += " " + KeptNumber(value);
            }
        }
        else if (name == "DrawSprite" && sprite < rs.sprites.size())
        {
            const PTexture* const texture = rs.sprites[sprite++].texture;
            out += texture != nullptr ? " " + std::string(texture->GetName().Str()) : " -";
        }
        else if (name == "IM.Draw" && im < rs.imDraws.size())
        {
            out += ShortBatchText(rs.imDraws[im++]);
        }
        else if (name == "DrawPrimitive" && call.find("buffer") != std::string::npos &&
                 primitive < rs.primitiveDraws.size())
        {
            out += ShortBatchText(rs.primitiveDraws[primitive++]);
        }
        out += "\n";
    }
    return out;
}

// Empties the call log and every typed record beside it.
inline void ClearRecord(RecordingRenderSystem& rs)
{
    rs.log.Clear();
    rs.sprites.clear();
    rs.texts.clear();
    rs.imDraws.clear();
    rs.transformsSet.clear();
    rs.primitiveDraws.clear();
}
