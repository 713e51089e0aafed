/*
 * Turns cause numbers into text and system error numbers into cause numbers. The descriptions are
 * string literals, so what() allocates nothing and the pointer it returns stays valid after the
 * exception object is gone.
 */
#include "mfc/MfcException.h"

#include <cerrno>

const char* CFileException::what() const noexcept
{
    switch (m_cause)
    {
    case fileNotFound:
        return "file not found";
    case badPath:
        return "bad path";
    case tooManyOpenFiles:
        return "too many open files";
    case accessDenied:
        return "access denied";
    case badSeek:
        return "bad seek";
    case hardIO:
        return "input/output error";
    case diskFull:
        return "disk full";
    default:
        return "file error";
    }
}

int CFileException::OsErrorToException(int osError)
{
    // Several system errors share one cause, so the mapping cannot be reversed: EACCES and EROFS
    // both give accessDenied. 0 maps to none, which CFile::Close uses to notice a failure that set
    // no error number.
    switch (osError)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EINVAL:
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

const char* CArchiveException::what() const noexcept
{
    switch (m_cause)
    {
    case readOnly:
        return "archive: writing to a loading archive";
    case endOfFile:
        return "archive: unexpected end of data";
    case writeOnly:
        return "archive: reading from a storing archive";
    default:
        return "archive error";
    }
}
