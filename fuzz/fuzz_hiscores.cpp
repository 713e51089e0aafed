// The high-score and options file, fed from memory: whatever it holds, what was read must be a
// valid table (each list at most ten entries, best first) and options within their ranges, and
// the table must write again into a file that reads back with the same names shown.
#include <cstdint>
#include <cstdlib>

#include "game/app/HighScores.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcMemFile.h"

namespace
{
// Aborts on a value outside its range; both bounds are allowed. It only reads the options, so it
// can run after the load and again after the store.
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

// Each pair of edition and player count has its own list, walked until GetEntryName gives null.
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
                // Equal neighbours pass: scores 50, 50, 40 are in order, while 40, 50 aborts at
                // index 1.
                if (index > 0 && table.GetEntryScore(index, players, edition) >
                                     table.GetEntryScore(index - 1, players, edition))
                {
                    std::abort();
                }
            }
            // The loop leaves index at the number of entries, so a full list ends at LIST_LENGTH
            // and passes.
            if (index > HighScoreTable::LIST_LENGTH)
            {
                std::abort();
            }
        }
    }
}
// Reads the bytes as the program does, its names then shown in the running language.
void Read(HighScoreTable& table, CMemFile& file)
{
    try
    {
        CArchive ar(&file, CArchive::load);
        table.Serialize(ar);
    }
    catch (const CException&)
    {
        // The exception cuts Serialize short, so the options are clamped here before CheckOptions
        // judges them.
        GetOptions()->Clamp();
    }
    table.ShowNames();
}

void CheckSameNames(HighScoreTable& a, HighScoreTable& b)
{
    for (int edition = 0; edition < HighScoreTable::EDITION_COUNT; ++edition)
    {
        for (int players = HighScoreTable::MIN_PLAYERS; players <= HighScoreTable::MAX_PLAYERS;
             ++players)
        {
            // Goes one index past a full list, where both tables must give null.
            for (int index = 0; index <= HighScoreTable::LIST_LENGTH; ++index)
            {
                const char* const first = a.GetEntryName(index, players, edition);
                const char* const second = b.GetEntryName(index, players, edition);
                // Null on one side only means lists of different lengths; CString compares the
                // text, not the addresses.
                if ((first == nullptr) != (second == nullptr) ||
                    (first != nullptr && CString(first) != CString(second)))
                {
                    std::abort();
                }
            }
        }
    }
}
} // namespace

// The options outlive each call, so they start from defaults here; otherwise a result could depend
// on earlier inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    *GetOptions() = GameOptions();
    HighScoreTable table;
    CMemFile file(data, static_cast<UINT>(size));
    Read(table, file);
    CheckOptions(*GetOptions());
    CheckLists(table);

    CMemFile out;
    CArchive store(&out, CArchive::store);
    table.Serialize(store);
    // Closing flushes the archive's buffer into the file, which must be complete before it is read
    // back.
    store.Close();
    CheckOptions(*GetOptions());

    // The second Read loads into the same options object, so the first result is copied for the
    // comparison below.
    GameOptions written = *GetOptions();
    HighScoreTable again;
    // Storing left the position at the end of the data.
    out.SeekToBegin();
    Read(again, out);
    CheckSameNames(table, again);
    for (int seat = 0; seat < GameOptions::PLAYER_NAME_COUNT; ++seat)
    {
        if (GetOptions()->playerNames[seat] != written.playerNames[seat])
        {
            std::abort();
        }
    }
    return 0;
}
