// Whole results a test compares with a text kept beside it in the source tree: every line a screen
// drew, every control it shows or a whole game's course. A difference is reported at its first
// line. A developer who changed such a result on purpose runs the test with
// QEL_WRITE_STORED_TEXTS=1, which writes the new text over the kept one, and reads the difference
// before committing it. The test program defines QEL_STORED_TEXTS, the folder of its texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline void ExpectStoredText(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(QEL_STORED_TEXTS) + "/" + name + ".txt";
    if (std::getenv("QEL_WRITE_STORED_TEXTS") != nullptr)
    {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path << " is missing";
    std::ostringstream kept;
    kept << file.rdbuf();
    const std::string expected = kept.str();
    if (expected == actual)
    {
        return;
    }
    std::istringstream wanted(expected);
    std::istringstream got(actual);
    std::string wantedLine;
    std::string gotLine;
    for (int line = 1;; ++line)
    {
        const bool more = static_cast<bool>(std::getline(wanted, wantedLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        if (!more && !moreGot)
        {
            break;
        }
        if (!more || !moreGot || wantedLine != gotLine)
        {
            ADD_FAILURE() << name << " differs from line " << line
                          << ":\n  kept: " << (more ? wantedLine : "(end)")
                          << "\n  now:  " << (moreGot ? gotLine : "(end)");
            return;
        }
    }
    ADD_FAILURE() << name << " differs in its line ends";
}
