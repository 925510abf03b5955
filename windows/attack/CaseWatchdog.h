// SPDX-License-Identifier: LGPL-2.1-or-later
// Holds a case of the Windows attack suite to its bound: when the case's thread has not finished
// the case by then, the watchdog prints where that thread waits and ends the process as a failure,
// within the case's bound rather than at ctest's time-out. A fault on any thread of the process
// (the DLL's included) ends it at once the same way, rather than leaving it to a debugger.
// Made and destroyed on the case's thread.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

// TQ_WINE_GAPS=run: what Wine is known to lack is tried anyway (and fails), to see whether a newer
// Wine has it, rather than skipped.
bool WineGapsRun();

class TCaseWatchdog {
public:
    TCaseWatchdog(const std::string& caseName, std::chrono::seconds bound);
    // The case ended within its bound.
    ~TCaseWatchdog();
    TCaseWatchdog(const TCaseWatchdog&) = delete;
    TCaseWatchdog& operator=(const TCaseWatchdog&) = delete;

    // What the case's thread does from now on, for the report of an overrun ("the case" until
    // told otherwise). An overrun of a step that meets a known gap of Wine's is a named skip under
    // Wine, with the gap as its reason, unless the case failed already or TQ_WINE_GAPS=run.
    static void Doing(const char* what, const char* wineGap = nullptr);

private:
    HANDLE ended_ = nullptr;
    HANDLE caseThread_ = nullptr;
    std::thread watcher_;
};
