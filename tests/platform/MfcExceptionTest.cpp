/*
 * Checks the exception classes: that each can be caught as CException, that system error numbers
 * turn into the right file causes, and that a cause yields a fixed text. The checks are tables of
 * cases, and the texts are read through what(), the same call a handler of the base class uses.
 */
#include "mfc/MfcException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(MfcException, EveryKindIsCaughtAsTheBase)
{
    const struct
    {
        // The thrown types differ, so each row holds a function that throws its own type instead
        // of holding an exception object.
        void (*raise)();
        const char* text;
    } cases[] = {
        {[] { throw CMemoryException(); }, "out of memory"},
        {[] { throw CFileException(CFileException::diskFull, "a.sav"); }, "disk full"},
        {[] { throw CArchiveException(CArchiveException::endOfFile); },
         "archive: unexpected end of data"},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.raise();
            // Reached only when raise returns normally; without it a row that throws nothing would
            // pass unnoticed.
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const CException& e)
        {
            // Only the base type is known here, so the text has to come from the derived object.
            // For the diskFull row it is just "disk full": the file name is not part of it.
            EXPECT_STREQ(c.text, e.what());
        }
    }
    const CFileException file(CFileException::accessDenied, "save/a.sav");
    // The cause and the name stay readable as separate members, with the name exactly as it was
    // given.
    EXPECT_EQ(CFileException::accessDenied, file.m_cause);
    EXPECT_EQ("save/a.sav", file.m_strFileName);
}

TEST(MfcException, SystemErrorsMapToFileCauses)
{
    const struct
    {
        int osError;
        // Several system errors share one cause: EACCES, EISDIR, EROFS and EPERM all become
        // accessDenied. EBUSY falls back to genericException, while 0, meaning no error, gives
        // none.
        int cause;
    } cases[] = {
        {0, CFileException::none},
        {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles},
        {EACCES, CFileException::accessDenied},
        {EISDIR, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied},
        {ESPIPE, CFileException::badSeek},
        {EIO, CFileException::hardIO},
        {ENOSPC, CFileException::diskFull},
        {ENAMETOOLONG, CFileException::badPath},
        {ELOOP, CFileException::badPath},
        {ENFILE, CFileException::tooManyOpenFiles},
        {EPERM, CFileException::accessDenied},
        {EINVAL, CFileException::badSeek},
        {EDQUOT, CFileException::diskFull},
        {EFBIG, CFileException::diskFull},
        {EBUSY, CFileException::genericException},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.cause, CFileException::OsErrorToException(c.osError)) << c.osError;
    }
}

// The text a handler that catches the exception by its base writes to the log.
TEST(MfcException, EveryCauseHasItsOwnText)
{
    const struct
    {
        int cause;
        // none and genericException share a text, and so does diskFull + 1, which shows that a
        // cause without a text of its own still yields a usable message.
        const char* text;
    } files[] = {
        {CFileException::none, "file error"},
        {CFileException::genericException, "file error"},
        {CFileException::fileNotFound, "file not found"},
        {CFileException::badPath, "bad path"},
        {CFileException::tooManyOpenFiles, "too many open files"},
        {CFileException::accessDenied, "access denied"},
        {CFileException::badSeek, "bad seek"},
        {CFileException::hardIO, "input/output error"},
        {CFileException::diskFull, "disk full"},
        {CFileException::diskFull + 1, "file error"},
    };
    for (const auto& c : files)
    {
        // The file name may be left out. The temporary exception lives until the end of the whole
        // statement, so the pointer from what() is still valid during the comparison.
        EXPECT_STREQ(c.text, CFileException(c.cause).what()) << c.cause;
    }
    const struct
    {
        int cause;
        const char* text;
    } archives[] = {
        {CArchiveException::none, "archive error"},
        {CArchiveException::genericException, "archive error"},
        {CArchiveException::readOnly, "archive: writing to a loading archive"},
        {CArchiveException::endOfFile, "archive: unexpected end of data"},
        {CArchiveException::writeOnly, "archive: reading from a storing archive"},
        {CArchiveException::writeOnly + 1, "archive error"},
    };
    // Archive texts start with "archive", so they can be told from file errors in a log; the value
    // above writeOnly gets the general text.
    for (const auto& c : archives)
    {
        EXPECT_STREQ(c.text, CArchiveException(c.cause).what()) << c.cause;
    }
}
