// The class library's exceptions. Every one derives from CException, so one handler catches them
// all. They are thrown by value and caught by reference:
//
//     try { ... } catch (const CException& e) { ... }
//
// Nothing is allocated for them and nothing has to be deleted. what() gives a short English
// description.
#pragma once

#include <exception>

#include "mfc/MfcString.h"

class CException : public std::exception
{
public:
    const char* what() const noexcept override { return "class library exception"; }
};

// Memory could not be had: a memory file could not grow (a fixed block is full, or the system
// refused more).
class CMemoryException : public CException
{
public:
    const char* what() const noexcept override { return "out of memory"; }
};

// A file could not be opened, read, written, positioned, replaced or removed.
class CFileException : public CException
{
public:
    enum Cause : int
    {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        badSeek,
        hardIO,
        diskFull
    };

    explicit CFileException(int cause = none, const char* fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName)
    {
    }
    const char* what() const noexcept override;

    // The cause that matches a system error number.
    static int OsErrorToException(int osError);

    int m_cause;
    CString m_strFileName;
};

// An archive was used the wrong way round, or its data ended before a value was complete.
class CArchiveException : public CException
{
public:
    enum Cause : int
    {
        none = 0,
        genericException,
        readOnly,
        endOfFile,
        writeOnly
    };

    explicit CArchiveException(int cause = none) : m_cause(cause) {}
    const char* what() const noexcept override;

    int m_cause;
};
