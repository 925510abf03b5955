// SPDX-License-Identifier: LGPL-2.1-or-later
// The load sequence's look-up of the ole32 procedures (their pointers: common/Ole32Procs.h).
#pragma once

#include <Ole32Procs.h>
#include <TqWide.h>

// The handle of a module already loaded in the process, or null; loads nothing. Uses the wide
// look-up on the NT platform (IsWinNT), else the name converted to the ANSI code page.
HMODULE GetModuleByName(const TqWideString& name);

// Finds ole32.dll among the loaded modules and looks up the seven procedures. Step 2 of the load
// sequence; tests that run the system's objects without the loader call it themselves.
void LoadOle32Procs();
