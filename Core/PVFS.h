#pragma once

class PVFSMgr
{
public:
    virtual ~PVFSMgr() = default;
};
