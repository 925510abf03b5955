// The library's entry point: the load and unload sequences, run by the loader glue.
#pragma once

#include <windows.h>

// Process attach runs the load sequence, process detach the unload sequence, both on the thread
// that loads or unloads the library. Thread attach and detach do nothing. Always TRUE.
// Where the loader runs it under its lock (LoaderEntry.h), the loading thread enters its COM
// apartment later, at CompleteLoadOnLoadingThread; a detach because the process ends (reserved
// not null) leaves COM and the framework alone: their threads are gone with the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The step of the load sequence that the loader lock holds back: on the loading thread, once,
// its COM apartment. Called by Tarquen_Init; nothing elsewhere or afterwards.
void CompleteLoadOnLoadingThread();

// The library's own module handle, set at process attach.
HINSTANCE LibraryInstance();

// Keeps the library loaded until the process ends, the unload sequence then running at exit: once
// a player exists, the framework's threads call back into it at any time, also after the host
// unloads it with the player left behind. Any thread.
void KeepLibraryLoaded();

// Process-wide values written during load and only read afterwards.
extern bool IsWinNT;            // the platform id is VER_PLATFORM_WIN32_NT
extern UINT_PTR TrimTimerId;    // what SetTimer gave for the trimming timer; 0 if it failed
extern volatile bool TrimBusy;  // a trim is under way on the loading thread

// Ticks of the trimming timer, dispatched on the loading thread: gives the process's free pages
// back to the system. Arguments are ignored.
void CALLBACK TrimTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);
