// SPDX-License-Identifier: LGPL-2.1-or-later
// How each platform's loader runs the library's entry point (DllMain).
#pragma once

#include <windows.h>

// Windows runs DllMain under its loader lock, where a thread must not enter or leave a COM
// apartment (either may load or free modules and wait on other threads) nor wait on the
// framework's threads. The Linux loader glue runs it from a static object's constructor and
// destructor, where the platform library asks nothing of the kind.
#ifdef _WIN32
inline constexpr bool kEntryUnderLoaderLock = true;
#else
inline constexpr bool kEntryUnderLoaderLock = false;
#endif

// The library's entry point, defined by the system (api/LibraryMain.cpp) and run by the platform's
// loader (Windows) or by the loader glue (seam/linux/DllEntry.cpp). Process attach runs the load
// sequence, process detach the unload sequence, both on the thread that loads or unloads the
// library. Thread attach and detach do nothing. Always TRUE. Where the loader runs it under its
// lock, the loading thread enters its COM apartment later, at the first Tarquen_Init; a detach
// because the process ends (reserved not null) leaves COM and the framework alone: their threads
// are gone with the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Keeps the library loaded until the process ends, the unload sequence then running at exit: once
// a player exists, the framework's threads call back into it at any time, also after the host
// unloads it with the player left behind. Defined by the seam of each platform. Any thread.
void KeepLibraryLoaded();

// Marks an object of namespace scope to be constructed ahead of the default-priority initialisers:
// on Linux the loader glue runs the load sequence from one of those, and the order among them
// follows the link order. Windows runs DllMain after every initialiser of the module.
#if defined(__GNUC__) && !defined(_WIN32)
#define TQ_BEFORE_LOADER_GLUE __attribute__((init_priority(1000)))
#else
#define TQ_BEFORE_LOADER_GLUE
#endif
