// The application's options are one object for the whole process: after each test this fails the
// test that left them changed from the defaults, and puts the defaults back, so that no later test
// runs with another's resolution, detail or delays.
#include <string>
#include <vector>

#include "game/app/HighScores.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcMemFile.h"
#include "support/program/LeftoverReport.h"

namespace
{
// The options as the options file stores them: every field, whatever fields come later.
std::string Stored(GameOptions options)
{
    CMemFile file;
    CArchive archive(&file, CArchive::store);
    options.Serialize(archive);
    archive.Close();
    std::string bytes(file.GetLength(), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

class OptionsLeftoverCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const testing::TestInfo& test) override
    {
        ReportLeftovers(test, TakeOptionsLeftovers());
    }
};

[[maybe_unused]] const bool watchingOptions = WatchTests(new OptionsLeftoverCheck);
} // namespace

std::vector<std::string> TakeOptionsLeftovers()
{
    if (Stored(*GetOptions()) == Stored(GameOptions()))
    {
        return {};
    }
    *GetOptions() = GameOptions();
    return {"the options changed"};
}
