// The library's entry point: the load and unload sequences, run by the loader glue.
#pragma once

#include <windows.h>

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The library's own module handle, set at process attach.
HINSTANCE LibraryInstance();
