/*
 * Checks that the code page for names follows the font character set: 204 selects the Cyrillic
 * page, 0 the Western one.
 */
#include "game/app/StoredNames.h"

#include <gtest/gtest.h>

#include "Core/PFont.h"

namespace
{
TEST(StoredNames, TheRunningCodePageFollowsTheFontsCharacterSet)
{
    // The setting is shared by the program, so its old value is put back at the end.
    const uint32_t old = PFontObjMgr::DefaultCharset;
    PFontObjMgr::DefaultCharset = 204;
    EXPECT_EQ(RunningNameCodePage(), NAME_CODE_PAGE_CYRILLIC);
    PFontObjMgr::DefaultCharset = 0;
    EXPECT_EQ(RunningNameCodePage(), NAME_CODE_PAGE_WESTERN);
    PFontObjMgr::DefaultCharset = old;
}
} // namespace
