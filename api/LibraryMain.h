// SPDX-License-Identifier: LGPL-2.1-or-later
// The library's load and unload sequences, run from its entry point (DllMain, LoaderEntry.h), and
// the values they set.
#pragma once

#include <windows.h>
#include <LoaderEntry.h>

// The step of the load sequence that the loader lock holds back: on the loading thread, once,
// its COM apartment. Called by Tarquen_Init; nothing elsewhere or afterwards.
void CompleteLoadOnLoadingThread();

// Process-wide values written during load and only read afterwards (IsWinNT and the module's
// instance: common/LibraryModule.h).
extern UINT_PTR TrimTimerId;    // what SetTimer gave for the trimming timer; 0 if it failed
extern volatile bool TrimBusy;  // a trim is under way on the loading thread

// Ticks of the trimming timer, dispatched on the loading thread: gives the process's free pages
// back to the system. Arguments are ignored.
void CALLBACK TrimTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);
