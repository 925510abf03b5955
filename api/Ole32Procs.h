// The ole32 procedures the library looks up by name when it loads. Set once by LoadOle32Procs on
// the loading thread and only read afterwards, so any thread may call through them. Each stays
// null when ole32.dll is not loaded or does not export it.
#pragma once

#include <TqWide.h>
#include <windows.h>

#include <string>

typedef HRESULT(WINAPI* TCoInitializeExProc)(LPVOID reserved, DWORD coinit);
typedef void(WINAPI* TCoUninitializeProc)();
typedef HRESULT(WINAPI* TOleInitializeProc)(LPVOID reserved);
typedef void(WINAPI* TOleUninitializeProc)();
typedef BOOL(WINAPI* TIsEqualGUIDProc)(REFGUID a, REFGUID b);
typedef void(WINAPI* TCoTaskMemFreeProc)(LPVOID pv);
typedef LPVOID(WINAPI* TCoTaskMemAllocProc)(SIZE_T cb);

extern HMODULE Ole32Module;
extern TCoInitializeExProc pCoInitializeEx;
extern TCoUninitializeProc pCoUninitialize;
extern TOleInitializeProc pOleInitialize;    // looked up, not called
extern TOleUninitializeProc pOleUninitialize;  // looked up, not called
extern TIsEqualGUIDProc pIsEqualGUID;
extern TCoTaskMemFreeProc pCoTaskMemFree;
extern TCoTaskMemAllocProc pCoTaskMemAlloc;  // looked up, not called

// The handle of a module already loaded in the process, or null; loads nothing. Uses the wide
// look-up on the NT platform (IsWinNT), else the name converted to the ANSI code page.
HMODULE GetModuleByName(const TqWideString& name);

// Finds ole32.dll among the loaded modules and looks up the seven procedures. Step 2 of the load
// sequence; tests that run the system's objects without the loader call it themselves.
void LoadOle32Procs();
