// The high-score and options file, fed from memory: whatever it holds, what was read must be a
// valid table (each list at most ten entries, best first) and options within their ranges, and
// the table must write again.
#include <cstdint>
#include <cstdlib>

#include "game/app/HighScores.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"

namespace
{
void CheckOptions(const GameOptions& options)
{
    if (options.musicVolume < GameOptions::MUSIC_VOLUME_MIN ||
        options.musicVolume > GameOptions::MUSIC_VOLUME_MAX ||
        options.sfxVolume < GameOptions::SFX_VOLUME_MIN ||
        options.sfxVolume > GameOptions::SFX_VOLUME_MAX ||
        options.aiDelay < GameOptions::AI_DELAY_MIN ||
        options.aiDelay > GameOptions::AI_DELAY_MAX ||
        options.resolution < GameOptions::RESOLUTION_MIN ||
        options.resolution > GameOptions::RESOLUTION_MAX ||
        options.quality < GameOptions::QUALITY_MIN || options.quality > GameOptions::QUALITY_MAX)
    {
        std::abort();
    }
}

void CheckLists(HighScoreTable& table)
{
    for (int edition = 0; edition < HighScoreTable::EDITION_COUNT; ++edition)
    {
        for (int players = HighScoreTable::MIN_PLAYERS; players <= HighScoreTable::MAX_PLAYERS;
             ++players)
        {
            int index = 0;
            for (; table.GetEntryName(index, players, edition) != nullptr; ++index)
            {
                if (index > 0 && table.GetEntryScore(index, players, edition) >
                                     table.GetEntryScore(index - 1, players, edition))
                {
                    std::abort();
                }
            }
            if (index > HighScoreTable::LIST_LENGTH)
            {
                std::abort();
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    *GetOptions() = GameOptions();
    HighScoreTable table;
    CMemFile file(data, static_cast<UINT>(size));
    try
    {
        CArchive ar(&file, CArchive::load);
        table.Serialize(ar);
    }
    catch (const CException&)
    {
        GetOptions()->Clamp();
    }
    CheckOptions(*GetOptions());
    CheckLists(table);

    CMemFile out;
    CArchive store(&out, CArchive::store);
    table.Serialize(store);
    store.Close();
    CheckOptions(*GetOptions());
    return 0;
}
