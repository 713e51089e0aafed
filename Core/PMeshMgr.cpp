#include "Core/PMeshMgr.h"

PMeshMgr::~PMeshMgr()
{
    DeleteAll();
}
