// SPDX-License-Identifier: LGPL-2.1-or-later
// The ole32 procedures the library looks up by name when it loads (api/Ole32Lookup.h). Set once
// on the loading thread and only read afterwards, so any thread may call through them. Each stays
// null when ole32.dll is not loaded or does not export it.
#pragma once

#include <windows.h>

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
extern TOleInitializeProc pOleInitialize;      // looked up, not called
extern TOleUninitializeProc pOleUninitialize;  // looked up, not called
extern TIsEqualGUIDProc pIsEqualGUID;
extern TCoTaskMemFreeProc pCoTaskMemFree;
extern TCoTaskMemAllocProc pCoTaskMemAlloc;  // looked up, not called
