/*
 * Lists a folder in one go and then walks the result. FindFile reads, filters, sorts and thins the
 * entries and looks up which are folders; FindNextFile only moves m_next through that list, and
 * the getters look at the entry just before it. Changes to the folder after FindFile therefore do
 * not show until the next search.
 */
#include "mfc/MfcFileFind.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "crt/PFileName.h"
#include "mfc/MfcHelpers.h"

namespace
{
// Walks both strings at once and, on a mismatch, returns to the last star and lets it take one
// more character. For "aab" against "*ab" the star first takes nothing, "b" then fails on the
// second "a", the star takes one "a", and "ab" fits.
bool Match(const char* name, const char* pattern)
{
    // Where the last "*" stood, and the name position it has taken up to, for backtracking.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0')
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern != '\0' &&
                 (*pattern == '?' || mfc::LowerAscii(*pattern) == mfc::LowerAscii(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star != nullptr)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    while (*pattern == '*')
    {
        ++pattern;
    }
    return *pattern == '\0';
}
} // namespace

bool CFileFind::MatchesPattern(const char* name, const char* pattern)
{
    if (Match(name, pattern))
    {
        return true;
    }
    const size_t length = std::strlen(pattern);
    // "README" has no dot for "*.*" to meet, so it is tried again as "README.", where the last
    // star takes nothing.
    return length >= 2 && std::strcmp(pattern + length - 2, ".*") == 0 &&
           std::strchr(name, '.') == nullptr && Match((std::string(name) + ".").c_str(), pattern);
}

BOOL CFileFind::FindFile(const char* pattern)
{
    Close();
    const std::string full(pattern != nullptr ? pattern : "*.*");
    const size_t slash = full.rfind('/');
    const std::string namePattern = slash == std::string::npos ? full : full.substr(slash + 1);
    // Without a slash m_folder stays empty, which stands for the current folder and keeps
    // GetFilePath from adding a prefix.
    if (slash != std::string::npos)
    {
        m_folder = slash == 0 ? "/" : crt::ResolveFileName(full.substr(0, slash).c_str());
    }
    DIR* dir = ::opendir(m_folder.empty() ? "." : m_folder.c_str());
    if (dir == nullptr)
    {
        return 0;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        std::string name = crt::ProgramName(entry->d_name);
        if (MatchesPattern(name.c_str(), namePattern.c_str()))
        {
            m_entries.push_back({std::move(name), entry->d_name, false});
        }
    }
    ::closedir(dir);
    // Of two entries with one name in the program, the one named in UTF-8 (which that name
    // opens) sorts first and stays.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) {
                  return a.name != b.name ? a.name < b.name
                                          : (a.disk != a.name) > (b.disk != b.name);
              });
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Entry& a, const Entry& b) { return a.name == b.name; }),
                    m_entries.end());
    for (Entry& entry : m_entries)
    {
        struct stat info;
        const std::string path = m_folder.empty() ? entry.disk : m_folder + "/" + entry.disk;
        // stat follows links, so a link to a folder counts as a folder; an entry for which stat
        // fails does not.
        entry.directory = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return m_entries.empty() ? 0 : 1;
}

BOOL CFileFind::FindNextFile()
{
    if (m_next < m_entries.size())
    {
        ++m_next;
    }
    // m_next counts the entries handed out. With three entries the calls return 1, 1 and 0, and
    // the third entry is current after that 0.
    return m_next < m_entries.size() ? 1 : 0;
}

const CFileFind::Entry* CFileFind::Current() const
{
    return m_next > 0 && m_next <= m_entries.size() ? &m_entries[m_next - 1] : nullptr;
}

CString CFileFind::GetFileName() const
{
    const Entry* const entry = Current();
    return entry != nullptr ? CString(entry->name.c_str()) : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* const entry = Current();
    if (entry == nullptr)
    {
        return CString();
    }
    // The root already ends in a slash, so adding another would turn "/a.dat" into "//a.dat".
    const std::string path =
        m_folder.empty() ? entry->name : (m_folder == "/" ? "/" : m_folder + "/") + entry->name;
    return CString(path.c_str());
}

BOOL CFileFind::IsDirectory() const
{
    const Entry* const entry = Current();
    return entry != nullptr && entry->directory ? 1 : 0;
}

BOOL CFileFind::IsDots() const
{
    const Entry* const entry = Current();
    return entry != nullptr && (entry->name == "." || entry->name == "..") ? 1 : 0;
}

void CFileFind::Close()
{
    m_folder.clear();
    m_entries.clear();
    m_next = 0;
}
