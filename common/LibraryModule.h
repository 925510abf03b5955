// SPDX-License-Identifier: LGPL-2.1-or-later
// The values of the library's own module, set by the load sequence (api/LibraryMain.cpp) on the
// loading thread and only read afterwards. Any thread.
#pragma once

#include <windows.h>

// The platform id is VER_PLATFORM_WIN32_NT.
extern bool IsWinNT;

// The library's own module handle, set at process attach.
HINSTANCE LibraryInstance();
