#pragma once

#include "Core/PBaseItem.h"

class PMesh : public PBaseItem
{
};
