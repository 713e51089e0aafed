// The file the program keeps between runs, "hiscores.sff": the ten best results per edition and
// player count, and the player's options record. Both are one stream of the class library's
// archive, without header: the six lists, then the options, then what earlier versions do not
// read (the names' code pages, the results' games).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/app/StoredNames.h"
#include "game/rules/GameIdentity.h"
#include "mfc/MfcList.h"
#include "mfc/MfcString.h"

class CArchive;
class Game;

struct HighScoreEntry
{
    // As the file holds it, in codePage.
    CString name;
    int32_t score = 0;
    // The final place, 1 = winner.
    int32_t extra = 0;
    uint32_t codePage = NAME_CODE_PAGE_UNKNOWN;
    // The name as the running language shows it.
    CString shown{};
    // The game the result was reached in and the seat that reached it; no game where it is not
    // known (a result of a file an earlier version wrote).
    GameIdentity game{};
    int32_t seat = 0;
};

// Owned entries, best first.
class HighScoreList : public CList<HighScoreEntry*, HighScoreEntry*>
{
public:
    HighScoreList() : CList(10) {}
    ~HighScoreList() { DeleteAll(); }

    void Append(HighScoreEntry* entry) { AddTail(entry); }
    // Takes the entry out of the list without deleting it.
    void Remove(HighScoreEntry* entry);
    void DeleteAll();
};

// The player's settings. One process-wide record (GetOptions) that the screens read and write.
struct GameOptions
{
    int32_t resolution = 1;
    int32_t quality = 1;
    int32_t aiDelay = 750;
    int32_t musicVolume = -1000;
    int32_t sfxVolume = 200;
    CString serverAddress;
    // As the running language shows them: the screens read and write these.
    CString playerNames[5];
    // The names as the file holds them. One still shown as it was read is written back as it was,
    // so that a language that can show it finds it whole.
    StoredName storedNames[5];
    // After a computer seat's move that passes the turn, wait for the player's go-ahead.
    int32_t requireGo = 1;

    void Serialize(CArchive& ar);
    // Brings every ranged field into its range; the texts and the go-ahead switch stay.
    void Clamp();
    // The player names from the names the file holds, in the running language's code page; a name
    // that code page cannot show is left empty, so that its seat takes the language's own default.
    void ShowNames();
    bool operator==(const GameOptions&) const = default;

    static constexpr int32_t RESOLUTION_MIN = 0, RESOLUTION_MAX = 3;
    static constexpr int32_t QUALITY_MIN = 0, QUALITY_MAX = 1;
    static constexpr int32_t AI_DELAY_MIN = 1, AI_DELAY_MAX = 5000;
    static constexpr int32_t MUSIC_VOLUME_MIN = -1600, MUSIC_VOLUME_MAX = 1000;
    static constexpr int32_t SFX_VOLUME_MIN = -1600, SFX_VOLUME_MAX = 200;
    static constexpr int PLAYER_NAME_COUNT = 5;
};

GameOptions* GetOptions();

// What Load found.
enum HighScoreLoad
{
    HighScoresMissing,
    HighScoresRead,
    // The file was damaged or cut short: what was read before the damage is kept, the file is
    // renamed aside (DAMAGED_SUFFIX, DAMAGED_COPIES) for the player to look at and the next save
    // writes it anew.
    HighScoresDamaged
};

class HighScoreTable
{
public:
    HighScoreTable() = default;
    HighScoreTable(const HighScoreTable&) = delete;
    HighScoreTable& operator=(const HighScoreTable&) = delete;

    // Null unless 3 <= players <= 5 and 0 <= edition <= 1.
    HighScoreList* GetList(int players, int edition);
    // Inserts before the first entry with a lower score, or the same score and a place (extra)
    // not better, so ties list by place whatever order they arrive in; keeps the best ten. The
    // name is in codePage (unknown: the running language's), as a network game's seat may have
    // it. The result is kept as this program's own until a save has written it. It belongs to no
    // known game, so no other result is ever taken for it.
    void Insert(const char* name, int score, int extra, int players, int edition,
                uint32_t codePage = NAME_CODE_PAGE_UNKNOWN);
    // Inserts every seat's result of a finished game as Insert does, under the game's identity:
    // its network session's, which every computer of the game enters all the results under, or
    // one drawn now for a game played on this computer alone. A result of the same game and seat
    // (the same name, points and place) that the table already holds, or that the file holds
    // when a save adds it, stands there once. codePageOf gives the code page of a seat's name
    // (none: the running language's).
    using SeatCodePage = std::function<uint32_t(int32_t seat, const CString& name)>;
    void InsertGame(const Game& game, const SeatCodePage& codePageOf = {});
    // Null, or 0, when the list or the entry does not exist; index 0 is the best result.
    const char* GetEntryName(int index, int players, int edition);
    int GetEntryScore(int index, int players, int edition);
    int GetEntryExtra(int index, int players, int edition);
    // Forgets every result, the ones no save has written yet too.
    void Clear();
    // Results were inserted that no save has written yet.
    bool HasUnwrittenResults() const { return !m_added.empty(); }

    // Reads the file; each list keeps its LIST_LENGTH best entries in the order Insert keeps.
    // Loading and saving also remove the stale copies that writes cut short left beside the file.
    HighScoreLoad Load(const char* fileName);
    // Writes the file as it stands now, which another program of the player may have written since
    // this one read it, with this program's results that no save has written yet and this
    // program's options; the table then holds what was written. A file that is missing or damaged
    // (set aside as on loading) is written from this table. Programs that share the file take
    // turns (a lock beside it, waited for lockWait at most, whileWaiting called between the
    // tries). 1 when the whole file was written; 0 leaves the previous file and this table as they
    // were.
    int Save(const char* fileName, std::chrono::milliseconds lockWait = LOCK_WAIT,
             const std::function<void()>& whileWaiting = {});
    // The six lists, then the process-wide options, then the names' code pages, then the
    // results' games. A list is read in the file's order and then put in the order Insert keeps,
    // so the code pages and games fall on the results they were written with.
    void Serialize(CArchive& ar);
    // Shows every name the file holds in the running language's code page (Load does it; the
    // program again once it has chosen its language). A result's name the code page cannot show
    // is written with letters it has.
    void ShowNames();

    static constexpr int LIST_COUNT = 6;
    static constexpr int MIN_PLAYERS = 3;
    static constexpr int MAX_PLAYERS = 5;
    static constexpr int EDITION_COUNT = 2;
    static constexpr int LIST_LENGTH = 10;
    // More entries than any list of ours ever holds: a larger count is damage, not an allocation.
    static constexpr uint32_t MAX_READ_ENTRIES = 1000;
    // A damaged file goes aside as "hiscores.sff.bad", a later one as ".bad.1", ".bad.2" and so on:
    // this many copies at most, the last one taking the newest damage once all are taken.
    static constexpr const char* DAMAGED_SUFFIX = ".bad";
    static constexpr int DAMAGED_COPIES = 4;
    // Another program holds the lock for a read and a write of this small file; one that keeps it
    // longer is stuck, and the save fails (the results stay for the next save).
    static constexpr std::chrono::milliseconds LOCK_WAIT{5000};

private:
    // A result as Insert was given it.
    struct Result
    {
        CString name;
        int32_t score = 0;
        int32_t extra = 0;
        uint32_t codePage = NAME_CODE_PAGE_UNKNOWN;
        int players = 0;
        int edition = 0;
        GameIdentity game{};
        int32_t seat = 0;
    };

    HighScoreEntry* GetEntry(int index, int players, int edition);
    // Keeps the result as this program's own and places it.
    void Add(Result result);
    void Place(const Result& result);
    void Serialize(CArchive& ar, GameOptions& options);
    // The code pages of the names, after the options: see HighScores.cpp. On loading, false
    // when the file holds none that fit its names, and so nothing after them is read.
    bool SerializeCodePages(CArchive& ar, GameOptions& options);
    // The games of the results, after the code pages: see HighScores.cpp.
    void SerializeGames(CArchive& ar);
    // Every entry, list by list, each list in its order.
    std::vector<HighScoreEntry*> Entries();
    // Puts each list, read in the file's order, in the order Insert keeps, its best ten.
    void RankLists();
    void ShowEntryNames();
    // Reads the file into this table and options; the caller holds the lock.
    HighScoreLoad Read(const char* fileName, GameOptions& options);
    int Write(const char* fileName);
    // The lists of other, which is left empty, in place of this table's.
    void TakeLists(HighScoreTable& other);

    HighScoreList m_lists[LIST_COUNT];
    // This program's results that no save has written yet, in the order they were inserted.
    std::vector<Result> m_added;
};
