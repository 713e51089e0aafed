// Everything of our Windows stand-in.
#pragma once

#include "win32/Win32Module.h"
#include "win32/Win32Sync.h"
#include "win32/Win32Text.h"
#include "win32/Win32Time.h"
#include "win32/Win32Types.h"
#include "win32/Win32Window.h"
