#include "mfc/MfcException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(MfcException, EveryKindIsCaughtAsTheBase)
{
    const struct
    {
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
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const CException& e)
        {
            EXPECT_STREQ(c.text, e.what());
        }
    }
    const CFileException file(CFileException::accessDenied, "save/a.sav");
    EXPECT_EQ(CFileException::accessDenied, file.m_cause);
    EXPECT_EQ("save/a.sav", file.m_strFileName);
}

TEST(MfcException, SystemErrorsMapToFileCauses)
{
    const struct
    {
        int osError;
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
        {EBUSY, CFileException::genericException},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.cause, CFileException::OsErrorToException(c.osError)) << c.osError;
    }
}
