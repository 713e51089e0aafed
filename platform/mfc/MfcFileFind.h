// The class library's file finder: lists the entries of one folder whose names match a pattern
// with the wildcards "*" (any run of characters) and "?" (one character), letter case ignored,
// as the original platform matched them; a pattern ending in ".*" also takes names without a
// dot, so "*.*" takes every entry, "." and ".." included. The folder part of the pattern (before
// the last "/") is found regardless of letter case. Entries come in byte order of their names as
// the program has them (crt::ProgramName: UTF-8 names in the language's code page); where two
// entries have one such name, only the one that name opens is listed.
//
//     CFileFind finder;
//     for (BOOL more = finder.FindFile("save/*.*"); more;)
//     {
//         more = finder.FindNextFile();
//         ... finder.GetFileName() ...
//     }
#pragma once

#include <string>
#include <vector>

#include "mfc/MfcString.h"
#include "win32/Win32Types.h"

class CFileFind
{
public:
    CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search; 0 when no entry matches (or the folder cannot be read). No entry is
    // current until FindNextFile.
    BOOL FindFile(const char* pattern = "*.*");
    // Makes the next entry current; returns 0 when that entry is the last one (it is still
    // current and can be asked for). Further calls return 0 and change nothing.
    BOOL FindNextFile();
    // The current entry's name, and its path: the folder as found, "/", the name.
    CString GetFileName() const;
    CString GetFilePath() const;
    BOOL IsDirectory() const;
    // The entry is "." or "..".
    BOOL IsDots() const;
    void Close();

    // Whether name matches pattern as described above.
    static bool MatchesPattern(const char* name, const char* pattern);

private:
    struct Entry
    {
        std::string name; // as the program has it (crt::ProgramName)
        std::string disk; // as the folder has it
        bool directory;
    };
    const Entry* Current() const;

    std::string m_folder;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};
