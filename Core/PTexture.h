#pragma once

#include "Core/PBaseItem.h"

class PTextureMgr : public PItemMgr
{
};
