/*
 * Lists, checks, writes, reads and deletes the files in the player's save folder. Callers pass
 * bare names; SavePath merely puts the folder in front, so each function that goes to a file by
 * name first has the name tested by IsValidSaveName. The listing applies the same test as
 * ReadSave, so a name it returns is one that ReadSave will try to load. Failures come back as
 * false, and telling the player is left to the caller.
 */
#include "game/screens/menus/SavedGames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "crt/PFileName.h"
#include "game/app/AppHelpers.h"
#include "mfc/MfcFile.h"
#include "mfc/MfcFileFind.h"
#include "win32/Win32Shell.h"

namespace
{
const char* const DEVICE_NAMES[] = {"CON", "PRN", "AUX", "NUL"};
const char* const NUMBERED_DEVICES[] = {"COM", "LPT"};

// Folds ASCII letters only; bytes from 0x80 up keep their value.
int FoldCase(unsigned char c)
{
    return c < 0x80 ? std::tolower(c) : c;
}

// "con.txt" is cut to "con" and matches CON; "COM1 .sav" is cut to "COM1". COM0 and COM10 are not
// matched.
bool IsDeviceName(const char* name)
{
    // The device is named by the part before the first dot, trailing spaces ignored.
    std::string base(name, std::strcspn(name, "."));
    while (!base.empty() && base.back() == ' ')
    {
        base.pop_back();
    }
    for (char& c : base)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* device : DEVICE_NAMES)
    {
        if (base == device)
        {
            return true;
        }
    }
    for (const char* device : NUMBERED_DEVICES)
    {
        if (base.size() == 4 && base.compare(0, 3, device) == 0 && base[3] >= '1' && base[3] <= '9')
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool SaveNameLess(const char* a, const char* b)
{
    for (size_t i = 0;; ++i)
    {
        const int fa = FoldCase(static_cast<unsigned char>(a[i]));
        const int fb = FoldCase(static_cast<unsigned char>(b[i]));
        if (fa != fb)
        {
            return fa < fb;
        }
        if (a[i] == '\0')
        {
            // Names that differ only in case are ordered by their bytes, "Game" before "game", so
            // the sorted order is always the same.
            return std::strcmp(a, b) < 0;
        }
    }
}

int ListSavedGames(TextLineList& names)
{
    const CString folder = UserFilePath(SAVE_FOLDER, true);
    CreateDirectoryA(folder, nullptr);
    // Done before the search so that leftovers are not listed as saves.
    RemoveStaleStagedFiles(folder);
    std::vector<CString> found;
    CFileFind finder;
    const CString pattern = folder + "*.*";
    for (BOOL more = finder.FindFile(pattern); more;)
    {
        // CFileFind needs this call before the name can be read, and it returns zero on the last
        // file while that file's data is still good. The name is therefore handled before the loop
        // ends.
        more = finder.FindNextFile();
        const CString name = finder.GetFileName();
        // Also drops subfolders and the "." and ".." entries.
        if (IsReadableSave(name))
        {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const CString& a, const CString& b) { return SaveNameLess(a, b); });
    for (const CString& name : found)
    {
        // The list holds pointers, so it gets its own copy of each name.
        names.AddTail(new CString(name));
    }
    return static_cast<int>(found.size());
}

bool IsValidSaveName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '.')
    {
        return false;
    }
    const size_t length = std::strlen(name);
    // A name of exactly the maximum length passes; two dots in a row are refused anywhere, as in
    // "a..b".
    if (length > MAX_SAVE_NAME_LENGTH || std::strstr(name, "..") != nullptr)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
        {
            return false;
        }
    }
    return !IsDeviceName(name);
}

CString SavePath(const char* name)
{
    return CString(SAVE_FOLDER) + name;
}

bool SaveExists(const char* name)
{
    return IsValidSaveName(name) && FileExists(UserFilePath(SavePath(name), false));
}

// Does not ask before overwriting; the caller has to check SaveExists first.
bool WriteSave(Doc& doc, const char* name)
{
    if (!IsValidSaveName(name))
    {
        return false;
    }
    RemoveStaleStagedFiles(UserFilePath(SAVE_FOLDER, true));
    return doc.SaveGame(SavePath(name)) != 0;
}

bool IsReadableSave(const char* name)
{
    if (!IsValidSaveName(name))
    {
        return false;
    }
    std::error_code ignored;
    // With an error code passed, a failed lookup gives false instead of throwing. Only the kind of
    // file is tested; its contents are judged by LoadGame.
    return std::filesystem::is_regular_file(
        crt::ResolveFileName(UserFilePath(SavePath(name), false)), ignored);
}

bool ReadSave(Doc& doc, const char* name)
{
    return IsReadableSave(name) && doc.LoadGame(SavePath(name)) != 0;
}

// CFile::Remove reports failure by throwing, for instance when the file is gone; that becomes
// false here.
bool DeleteSave(const char* name)
{
    if (!IsValidSaveName(name))
    {
        return false;
    }
    try
    {
        CFile::Remove(UserFilePath(SavePath(name), false));
        return true;
    }
    catch (const CFileException&)
    {
        return false;
    }
}
