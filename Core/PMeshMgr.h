// The list of meshes; it owns them. Finding and loading come with the scene code.
#pragma once

#include "Core/PArraySTL.h"
#include "Core/PMesh.h"

class PMeshMgr : public PArraySTL<PMesh*>
{
public:
    PMeshMgr() = default;
    PMeshMgr(const PMeshMgr&) = delete;
    PMeshMgr& operator=(const PMeshMgr&) = delete;
    ~PMeshMgr() override;
};
