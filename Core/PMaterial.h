// The material list. Only its life cycle exists so far; materials come with the rendering code.
#pragma once

class PMaterialMgr
{
public:
    PMaterialMgr() = default;
    PMaterialMgr(const PMaterialMgr&) = delete;
    PMaterialMgr& operator=(const PMaterialMgr&) = delete;
    virtual ~PMaterialMgr() = default;
};
