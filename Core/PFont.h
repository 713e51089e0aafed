// The font manager: the fonts made by the render system and the current one. Only its life cycle
// exists so far; fonts come with the rendering code.
#pragma once

class PFontObjMgr
{
public:
    PFontObjMgr() = default;
    PFontObjMgr(const PFontObjMgr&) = delete;
    PFontObjMgr& operator=(const PFontObjMgr&) = delete;
    virtual ~PFontObjMgr() = default;
};
