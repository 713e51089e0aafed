#include "game/app/HighScores.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crt/PFileLock.h"
#include "crt/PFileName.h"
#include "game/app/AppHelpers.h"
#include "game/rules/ArchiveBuffer.h"
#include "game/rules/Game.h"
#include "mfc/MfcArchive.h"
#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"

namespace
{
GameOptions gOptions;

int32_t ClampTo(int32_t value, int32_t low, int32_t high)
{
    return std::min(std::max(value, low), high);
}

void Exchange(CArchive& ar, int32_t& value)
{
    if (ar.IsStoring())
    {
        ar << static_cast<LONG>(value);
        return;
    }
    LONG read = 0;
    ar >> read;
    value = read;
}

void Exchange(CArchive& ar, CString& value)
{
    if (ar.IsStoring())
    {
        ar << value;
    }
    else
    {
        ar >> value;
    }
}

// A seat's name as the running language shows it, or empty (the seat's default) when it cannot.
CString SeatName(const StoredName& stored)
{
    CString shown;
    return ConvertName(stored, RunningNameCodePage(), shown) ? shown : CString();
}

// Whether a result ranks above another: more points, or as many and a better final place (the
// game's tie-break already told the seats apart).
bool RanksAbove(const HighScoreEntry& a, const HighScoreEntry& b)
{
    return a.score > b.score || (a.score == b.score && a.extra < b.extra);
}

// Places the entry after every entry that ranks above it (and, with afterEqual, after those that
// rank alike) and keeps the best LIST_LENGTH.
void PlaceAmongBest(HighScoreList& list, HighScoreEntry* entry, bool afterEqual)
{
    POSITION pos = list.GetHeadPosition();
    while (pos != nullptr && (RanksAbove(*list.GetAt(pos), *entry) ||
                              (afterEqual && !RanksAbove(*entry, *list.GetAt(pos)))))
    {
        list.GetNext(pos);
    }
    if (pos != nullptr)
    {
        list.InsertBefore(pos, entry);
    }
    else
    {
        list.Append(entry);
    }
    while (list.GetCount() > HighScoreTable::LIST_LENGTH)
    {
        delete list.RemoveTail();
    }
}

// The list holds the same result of the same game: the game known, and the seat, the name, the
// points and the place alike.
bool HoldsSameResult(const HighScoreList& list, const HighScoreEntry& entry)
{
    if (!entry.game.IsKnown())
    {
        return false;
    }
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
    {
        const HighScoreEntry& held = *list.GetNext(pos);
        if (held.game == entry.game && held.seat == entry.seat && held.name == entry.name &&
            held.score == entry.score && held.extra == entry.extra)
        {
            return true;
        }
    }
    return false;
}

// A game played on this computer alone is known to no other: an identity drawn for it is its own.
GameIdentity DrawIdentity()
{
    static std::random_device device;
    GameIdentity identity;
    for (uint8_t& byte : identity.bytes)
    {
        byte = static_cast<uint8_t>(device());
    }
    return identity;
}
} // namespace

GameOptions* GetOptions()
{
    return &gOptions;
}

void HighScoreList::Remove(HighScoreEntry* entry)
{
    const POSITION pos = Find(entry);
    if (pos != nullptr)
    {
        RemoveAt(pos);
    }
}

void HighScoreList::DeleteAll()
{
    while (!IsEmpty())
    {
        delete RemoveHead();
    }
}

void GameOptions::Clamp()
{
    musicVolume = ClampTo(musicVolume, MUSIC_VOLUME_MIN, MUSIC_VOLUME_MAX);
    sfxVolume = ClampTo(sfxVolume, SFX_VOLUME_MIN, SFX_VOLUME_MAX);
    aiDelay = ClampTo(aiDelay, AI_DELAY_MIN, AI_DELAY_MAX);
    resolution = ClampTo(resolution, RESOLUTION_MIN, RESOLUTION_MAX);
    quality = ClampTo(quality, QUALITY_MIN, QUALITY_MAX);
}

void GameOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        Clamp();
    }
    Exchange(ar, serverAddress);
    Exchange(ar, musicVolume);
    Exchange(ar, sfxVolume);
    Exchange(ar, aiDelay);
    Exchange(ar, resolution);
    Exchange(ar, quality);
    Exchange(ar, requireGo);
    for (int seat = 0; seat < PLAYER_NAME_COUNT; ++seat)
    {
        StoredName& stored = storedNames[seat];
        // A name the player changed since it was shown is written as the running language has it.
        if (ar.IsStoring() && !(playerNames[seat] == SeatName(stored)))
        {
            stored = StoredName{playerNames[seat], RunningNameCodePage()};
        }
        Exchange(ar, stored.bytes);
        if (ar.IsLoading())
        {
            stored.codePage = NAME_CODE_PAGE_UNKNOWN;
            playerNames[seat] = stored.bytes;
        }
    }
    if (ar.IsLoading())
    {
        Clamp();
    }
}

void GameOptions::ShowNames()
{
    for (int seat = 0; seat < PLAYER_NAME_COUNT; ++seat)
    {
        playerNames[seat] = SeatName(storedNames[seat]);
    }
}

HighScoreList* HighScoreTable::GetList(int players, int edition)
{
    if (players < MIN_PLAYERS || players > MAX_PLAYERS || edition < 0 || edition >= EDITION_COUNT)
    {
        return nullptr;
    }
    return &m_lists[edition * (MAX_PLAYERS - MIN_PLAYERS + 1) + (players - MIN_PLAYERS)];
}

void HighScoreTable::Insert(const char* name, int score, int extra, int players, int edition,
                            uint32_t codePage)
{
    Add(Result{CString(name), score, extra, codePage, players, edition});
}

void HighScoreTable::InsertGame(const Game& game, const SeatCodePage& codePageOf)
{
    const GameIdentity identity = game.identity.IsKnown() ? game.identity : DrawIdentity();
    int32_t seat = 0;
    for (ListIterator<Player> it(game.players); it.HasCurrent(); it.Next(), ++seat)
    {
        const Player& player = *it.Current();
        const uint32_t codePage =
            codePageOf ? codePageOf(seat, player.name) : NAME_CODE_PAGE_UNKNOWN;
        Add(Result{player.name, player.totalVP, player.place, codePage, game.playerCount,
                   game.edition, identity, seat});
    }
}

void HighScoreTable::Add(Result result)
{
    if (GetList(result.players, result.edition) == nullptr)
    {
        return;
    }
    const uint32_t known = KnownNameCodePage(result.codePage);
    result.codePage = known != NAME_CODE_PAGE_UNKNOWN ? known : RunningNameCodePage();
    m_added.push_back(result);
    Place(result);
}

void HighScoreTable::Place(const Result& result)
{
    HighScoreList& list = *GetList(result.players, result.edition);
    const StoredName stored{result.name, result.codePage};
    auto entry = std::make_unique<HighScoreEntry>(
        HighScoreEntry{stored.bytes, result.score, result.extra, stored.codePage,
                       ShowName(stored, RunningNameCodePage()), result.game, result.seat});
    // Every computer of a network game enters all of its results, and each program of the player
    // adds its own to the file: one that another program already wrote stands once.
    if (HoldsSameResult(list, *entry))
    {
        return;
    }
    // A new result goes before the older ones of the same score and place.
    PlaceAmongBest(list, entry.release(), false);
}

HighScoreEntry* HighScoreTable::GetEntry(int index, int players, int edition)
{
    HighScoreList* const list = GetList(players, edition);
    if (list == nullptr)
    {
        return nullptr;
    }
    const POSITION pos = list->FindIndex(index);
    return pos != nullptr ? list->GetAt(pos) : nullptr;
}

const char* HighScoreTable::GetEntryName(int index, int players, int edition)
{
    const HighScoreEntry* const entry = GetEntry(index, players, edition);
    return entry != nullptr ? static_cast<const char*>(entry->shown) : nullptr;
}

int HighScoreTable::GetEntryScore(int index, int players, int edition)
{
    const HighScoreEntry* const entry = GetEntry(index, players, edition);
    return entry != nullptr ? entry->score : 0;
}

int HighScoreTable::GetEntryExtra(int index, int players, int edition)
{
    const HighScoreEntry* const entry = GetEntry(index, players, edition);
    return entry != nullptr ? entry->extra : 0;
}

void HighScoreTable::Clear()
{
    for (HighScoreList& list : m_lists)
    {
        list.DeleteAll();
    }
    m_added.clear();
}

void HighScoreTable::Serialize(CArchive& ar)
{
    Serialize(ar, *GetOptions());
}

void HighScoreTable::Serialize(CArchive& ar, GameOptions& options)
{
    if (ar.IsStoring())
    {
        for (HighScoreList& list : m_lists)
        {
            ar << static_cast<DWORD>(list.GetCount());
            for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
            {
                const HighScoreEntry* const entry = list.GetNext(pos);
                ar << entry->name << static_cast<LONG>(entry->score)
                   << static_cast<LONG>(entry->extra);
            }
        }
        options.Serialize(ar);
        SerializeCodePages(ar, options);
        SerializeGames(ar);
        return;
    }
    // The lists stay in the file's order until the code pages, which follow that order, are on
    // their names; what was read before damage is ranked all the same.
    try
    {
        for (HighScoreList& list : m_lists)
        {
            DWORD count = 0;
            ar >> count;
            if (count > MAX_READ_ENTRIES)
            {
                throw CArchiveException(CArchiveException::genericException);
            }
            for (DWORD i = 0; i < count; ++i)
            {
                // An entry joins the list only once all of it was read: one cut short inside
                // would otherwise come back as a nameless or scoreless result at the next save.
                CString name;
                LONG score = 0;
                LONG extra = 0;
                ar >> name >> score >> extra;
                list.Append(new HighScoreEntry{name, score, extra});
            }
        }
        options.Serialize(ar);
        if (SerializeCodePages(ar, options))
        {
            SerializeGames(ar);
        }
    }
    catch (const CException&)
    {
        RankLists();
        throw;
    }
    RankLists();
}

void HighScoreTable::RankLists()
{
    for (HighScoreList& list : m_lists)
    {
        std::vector<HighScoreEntry*> read;
        while (!list.IsEmpty())
        {
            read.push_back(list.RemoveHead());
        }
        // A file we wrote comes back in its order; a longer list, or one out of order, keeps its
        // best results in the order Insert gives them, not its first ones or its worst.
        for (HighScoreEntry* const entry : read)
        {
            PlaceAmongBest(list, entry, true);
        }
    }
}

namespace
{
// "NCP1": the code pages of the names follow.
constexpr DWORD CODE_PAGE_TAG = 0x3150434E;
// "GID1": the games of the results follow.
constexpr DWORD GAME_TAG = 0x31444947;

// Little-endian, as the archive writes its numbers; false when the file ends first.
bool ReadOptional(CArchive& ar, uint32_t& value, UINT bytes)
{
    BYTE read[4] = {};
    if (ar.Read(read, bytes) != bytes)
    {
        return false;
    }
    value = 0;
    for (UINT i = bytes; i > 0; --i)
    {
        value = value << 8 | read[i - 1];
    }
    return true;
}

// The code page a name is written with: an unknown one is the running language's, as a version
// that did not record it took it to be.
WORD WrittenCodePage(uint32_t codePage)
{
    const uint32_t known = KnownNameCodePage(codePage);
    return static_cast<WORD>(known != NAME_CODE_PAGE_UNKNOWN ? known : RunningNameCodePage());
}
} // namespace

// After the options a file of ours ends with the code page of every name it holds: the tag, the
// number of names (DWORD), then each name's code page (WORD) in the order the names stand in the
// file. The lists are read in the file's order and ranked only after it, so the code pages fall on
// the names they were written with even where an earlier version wrote ties in another order.
// Earlier versions stop reading before it and leave it out; a file without it, or with one of
// another number of names, keeps its names' code page unknown, as those versions had it.
bool HighScoreTable::SerializeCodePages(CArchive& ar, GameOptions& options)
{
    std::vector<uint32_t*> slots;
    for (HighScoreEntry* const entry : Entries())
    {
        slots.push_back(&entry->codePage);
    }
    for (StoredName& name : options.storedNames)
    {
        slots.push_back(&name.codePage);
    }
    if (ar.IsStoring())
    {
        ar << CODE_PAGE_TAG << static_cast<DWORD>(slots.size());
        for (const uint32_t* slot : slots)
        {
            ar << WrittenCodePage(*slot);
        }
        return true;
    }
    uint32_t tag = 0;
    uint32_t count = 0;
    if (!ReadOptional(ar, tag, sizeof(DWORD)) || tag != CODE_PAGE_TAG ||
        !ReadOptional(ar, count, sizeof(DWORD)) || count != slots.size())
    {
        return false;
    }
    std::vector<uint32_t> codePages(slots.size());
    for (uint32_t& codePage : codePages)
    {
        if (!ReadOptional(ar, codePage, sizeof(WORD)))
        {
            return false;
        }
    }
    for (size_t i = 0; i < slots.size(); ++i)
    {
        *slots[i] = KnownNameCodePage(codePages[i]);
    }
    return true;
}

// After the code pages a file of ours ends with the game of every result it holds: the tag, the
// number of results (DWORD), then each result's game identity (GameIdentity::BYTES bytes, all
// zero for a result of no known game) and seat (BYTE), in the order the results stand in the file.
// Earlier versions stop reading before it and leave it out; a file without it, or with one that
// does not fit its results, keeps them as results of no known game, which no other result is ever
// taken for, as those versions had them.
void HighScoreTable::SerializeGames(CArchive& ar)
{
    const std::vector<HighScoreEntry*> entries = Entries();
    if (ar.IsStoring())
    {
        ar << GAME_TAG << static_cast<DWORD>(entries.size());
        for (const HighScoreEntry* entry : entries)
        {
            ar.Write(entry->game.bytes, GameIdentity::BYTES);
            ar << static_cast<BYTE>(entry->seat);
        }
        return;
    }
    uint32_t tag = 0;
    uint32_t count = 0;
    if (!ReadOptional(ar, tag, sizeof(DWORD)) || tag != GAME_TAG ||
        !ReadOptional(ar, count, sizeof(DWORD)) || count != entries.size())
    {
        return;
    }
    struct Written
    {
        GameIdentity game;
        uint32_t seat = 0;
    };
    std::vector<Written> written(entries.size());
    for (Written& result : written)
    {
        if (ar.Read(result.game.bytes, GameIdentity::BYTES) != GameIdentity::BYTES ||
            !ReadOptional(ar, result.seat, sizeof(BYTE)) ||
            result.seat >= static_cast<uint32_t>(MAX_PLAYERS))
        {
            return;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i]->game = written[i].game;
        entries[i]->seat = static_cast<int32_t>(written[i].seat);
    }
}

std::vector<HighScoreEntry*> HighScoreTable::Entries()
{
    std::vector<HighScoreEntry*> entries;
    for (HighScoreList& list : m_lists)
    {
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        {
            entries.push_back(list.GetNext(pos));
        }
    }
    return entries;
}

void HighScoreTable::ShowNames()
{
    ShowEntryNames();
    GetOptions()->ShowNames();
}

void HighScoreTable::ShowEntryNames()
{
    const uint32_t codePage = RunningNameCodePage();
    for (HighScoreList& list : m_lists)
    {
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        {
            HighScoreEntry& entry = *list.GetNext(pos);
            entry.shown = ShowName(StoredName{entry.name, entry.codePage}, codePage);
        }
    }
}

namespace
{
bool Exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// The name of the damaged file's copy number index: ".bad", then ".bad.1", ".bad.2", ...
std::string DamagedName(const std::string& fileName, int index)
{
    std::string name = fileName + HighScoreTable::DAMAGED_SUFFIX;
    if (index > 0)
    {
        name += "." + std::to_string(index);
    }
    return name;
}

// Moves the damaged file aside into the first free copy, so the earlier ones stay for the player;
// once all are taken, the newest damage replaces the last copy.
HighScoreLoad SetAside(const std::string& fileName)
{
    std::string aside = DamagedName(fileName, HighScoreTable::DAMAGED_COPIES - 1);
    for (int index = 0; index < HighScoreTable::DAMAGED_COPIES; ++index)
    {
        const std::string name = DamagedName(fileName, index);
        if (!Exists(name))
        {
            aside = name;
            break;
        }
    }
    std::remove(aside.c_str());
    std::rename(fileName.c_str(), aside.c_str());
    return HighScoresDamaged;
}

// A write cut short by the end of the program leaves its staged copy beside the file: the stale
// ones go.
void RemoveStagedCopies(const std::string& path)
{
    const std::filesystem::path file(path);
    RemoveStaleStagedFiles(file.has_parent_path() ? file.parent_path().c_str() : ".");
}
} // namespace

HighScoreLoad HighScoreTable::Load(const char* fileName)
{
    RemoveStagedCopies(crt::ResolveFileName(fileName));
    // Reading needs no turn of its own (a file is replaced whole), but setting a damaged one aside
    // must not take the name from a good one another program has just written.
    const crt::FileLock lock(fileName, LOCK_WAIT);
    return Read(fileName, *GetOptions());
}

HighScoreLoad HighScoreTable::Read(const char* fileName, GameOptions& options)
{
    Clear();
    // A folder, pipe or device under the file's name is never read, and would make every later
    // save fail: it is damage like any other and goes aside.
    const std::string resolved = crt::ResolveFileName(fileName);
    if (crt::IsSpecialFile(resolved))
    {
        return SetAside(resolved);
    }
    CFile file;
    if (!file.Open(fileName, CFile::modeRead))
    {
        return HighScoresMissing;
    }
    try
    {
        CArchive ar(&file, CArchive::load, ARCHIVE_BUFFER_BYTES);
        Serialize(ar, options);
        ar.Close();
        ShowEntryNames();
        options.ShowNames();
        return HighScoresRead;
    }
    catch (const CException&)
    {
        // The options keep what was read and come into range.
        options.Clamp();
    }
    ShowEntryNames();
    options.ShowNames();
    file.Close();
    return SetAside(resolved);
}

int HighScoreTable::Save(const char* fileName, std::chrono::milliseconds lockWait,
                         const std::function<void()>& whileWaiting)
{
    const std::string resolved = crt::ResolveFileName(fileName);
    RemoveStagedCopies(resolved);
    // A folder, pipe or device under the file's name is not written over (loading sets it aside).
    if (crt::IsSpecialFile(resolved))
    {
        return 0;
    }
    const crt::FileLock lock(fileName, lockWait, whileWaiting);
    if (lock.GetState() == crt::FileLock::Busy)
    {
        return 0;
    }
    // The options the file holds are another program's older ones: this program changed its own.
    HighScoreTable onDisk;
    GameOptions olderOptions;
    const bool merged = onDisk.Read(fileName, olderOptions) == HighScoresRead;
    if (merged)
    {
        for (const Result& result : m_added)
        {
            onDisk.Place(result);
        }
    }
    if ((merged ? onDisk : *this).Write(fileName) == 0)
    {
        return 0;
    }
    if (merged)
    {
        TakeLists(onDisk);
    }
    m_added.clear();
    return 1;
}

int HighScoreTable::Write(const char* fileName)
{
    try
    {
        CFile file(fileName, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store, ARCHIVE_BUFFER_BYTES);
        Serialize(ar, *GetOptions());
        ar.Close();
        file.Close();
        return 1;
    }
    catch (const CException&)
    {
        return 0;
    }
}

void HighScoreTable::TakeLists(HighScoreTable& other)
{
    for (int index = 0; index < LIST_COUNT; ++index)
    {
        m_lists[index].DeleteAll();
        while (!other.m_lists[index].IsEmpty())
        {
            m_lists[index].Append(other.m_lists[index].RemoveHead());
        }
    }
}
