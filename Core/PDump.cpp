#include "Core/PDump.h"

void PDumpMsg(const char* /*format*/, ...)
{
}
