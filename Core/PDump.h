// The engine's trace function. It discards every message: no log output exists.
#pragma once

void PDumpMsg(const char* format, ...);
