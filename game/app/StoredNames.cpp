/*
 * Maps the fonts' default character set to a code page, afresh each call.
 */
#include "game/app/StoredNames.h"

#include "Core/PFont.h"

uint32_t RunningNameCodePage()
{
    return PFontObjMgr::DefaultCharset == CHARSET_CYRILLIC ? NAME_CODE_PAGE_CYRILLIC
                                                           : NAME_CODE_PAGE_WESTERN;
}
