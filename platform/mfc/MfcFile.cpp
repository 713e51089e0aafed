/*
 * Reads a file straight from its descriptor, but collects a file being written in memory and puts
 * it on disk only when closed. Open sets either m_fd or m_staged, never both, and the other
 * methods choose their path by which one is set; with neither set the object is closed. Close
 * passes the collected bytes to crt::ReplaceFile, while Abort drops them, and both Open and the
 * destructor go through Abort.
 */
#include "mfc/MfcFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crt/PFileName.h"
#include "mfc/MfcMemFile.h"

namespace
{
// Growth step of the memory that holds a file being created.
constexpr UINT STAGING_GROW_BYTES = 4096;

// "save/a.dat" gives "save", "/a.dat" gives "/" and a bare "a.dat" gives ".", so the result is
// never empty and can go to stat as it is.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// 0 when a file can be created in folder, else the system error that says why not.
int FolderError(const std::string& folder)
{
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0)
    {
        return errno;
    }
    if (!S_ISDIR(info.st_mode))
    {
        return ENOTDIR;
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
} // namespace

CFile::CFile() = default;

CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
    {
        throw error;
    }
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    Abort();
    int cause = CFileException::none;
    // modeRead is 0, so no bit test can find it; the flags are compared whole, and modeWrite alone
    // falls through to genericException.
    if (openFlags == modeRead)
    {
        m_fileName = crt::ResolveFileName(fileName);
        if (crt::IsSpecialFile(m_fileName))
        {
            cause = CFileException::accessDenied;
        }
        else if ((m_fd = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
        {
            cause = CFileException::OsErrorToException(errno);
        }
    }
    else if (openFlags == (modeCreate | modeWrite))
    {
        // Close writes through the name as given, which finds this same file again.
        m_fileName = fileName;
        // The folder is tested now, so a missing or read-only one is reported by Open and not
        // after the caller has written everything.
        const std::string target = crt::NewFileName(fileName);
        if (crt::IsSpecialFile(target))
        {
            cause = CFileException::accessDenied;
        }
        else if (const int folderError = FolderError(FolderOf(target)); folderError != 0)
        {
            cause = CFileException::OsErrorToException(folderError);
        }
        else
        {
            m_staged = std::make_unique<CMemFile>(STAGING_GROW_BYTES);
        }
    }
    else
    {
        cause = CFileException::genericException;
    }
    if (IsOpen())
    {
        return 1;
    }
    if (error != nullptr)
    {
        *error = CFileException(cause, fileName);
    }
    m_fileName.clear();
    return 0;
}

void CFile::Fail(int cause) const
{
    throw CFileException(cause, m_fileName.c_str());
}

void CFile::FailUnlessReading() const
{
    if (m_fd < 0)
    {
        Fail(IsOpen() ? CFileException::accessDenied : CFileException::genericException);
    }
}

UINT CFile::Read(void* buffer, UINT count)
{
    FailUnlessReading();
    UINT done = 0;
    while (done < count)
    {
        // One read may deliver less than asked, so the loop goes on until count is reached or a
        // read gives 0. With 60 bytes left and 100 asked, the first may give 60, the next 0, and
        // the result is 60.
        const ssize_t n = ::read(m_fd, static_cast<BYTE*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            Fail(CFileException::OsErrorToException(errno));
        }
        if (n == 0)
        {
            break;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_staged == nullptr)
    {
        Fail(IsOpen() ? CFileException::accessDenied : CFileException::genericException);
    }
    m_staged->Write(buffer, count);
}

LONG CFile::Seek(LONG offset, UINT from)
{
    if (m_staged != nullptr)
    {
        return m_staged->Seek(offset, from);
    }
    FailUnlessReading();
    const int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    const off_t position = ::lseek(m_fd, offset, whence);
    if (position < 0 || position > INT32_MAX)
    {
        Fail(CFileException::badSeek);
    }
    return static_cast<LONG>(position);
}

DWORD CFile::GetLength() const
{
    if (m_staged != nullptr)
    {
        return m_staged->GetLength();
    }
    FailUnlessReading();
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
    {
        Fail(CFileException::OsErrorToException(errno));
    }
    return info.st_size > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(info.st_size);
}

DWORD CFile::GetPosition() const
{
    if (m_staged != nullptr)
    {
        return m_staged->GetPosition();
    }
    FailUnlessReading();
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
    {
        Fail(CFileException::OsErrorToException(errno));
    }
    return position > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(position);
}

void CFile::Flush()
{
    // Written bytes stay in memory until Close, so there is nothing to push out here; only a
    // closed object is refused.
    if (!IsOpen())
    {
        Fail(CFileException::genericException);
    }
}

void CFile::Close()
{
    if (!IsOpen())
    {
        return;
    }
    if (m_staged != nullptr)
    {
        // Taking the block out of m_staged first leaves the object closed even if Fail throws
        // below; a second Close then returns at once and does not try again.
        const std::unique_ptr<CMemFile> staged = std::move(m_staged);
        // Clears any older error, so that a failure that sets none is read as 0, becomes none and
        // ends as genericException.
        errno = 0;
        if (!crt::ReplaceFile(m_fileName.c_str(), reinterpret_cast<const char*>(staged->Data()),
                              staged->GetLength()))
        {
            const int cause = CFileException::OsErrorToException(errno);
            // Fail needs m_fileName, which Abort clears, so it has to come before the Abort below.
            Fail(cause == CFileException::none ? CFileException::genericException : cause);
        }
    }
    Abort();
}

void CFile::Abort()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        // Marks the number as given up; a second Abort would otherwise close a descriptor that may
        // by then belong to another file.
        m_fd = -1;
    }
    m_staged.reset();
    m_fileName.clear();
}

void CFile::Remove(const char* fileName)
{
    const std::string resolved = crt::ResolveFileName(fileName);
    if (crt::IsSpecialFile(resolved))
    {
        throw CFileException(CFileException::accessDenied, fileName);
    }
    if (::unlink(resolved.c_str()) != 0)
    {
        throw CFileException(CFileException::OsErrorToException(errno), fileName);
    }
}
