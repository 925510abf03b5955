// SPDX-License-Identifier: LGPL-2.1-or-later
// The gate between an open and the Play of the session's topology-set event: an open under way
// holds that Play back until it has written stOpening, so a fast session is never reported as
// opening once it plays. Each open has a ticket; only the latest open's end lets a held-back Play
// run (an open that another overtook ends with the newer one still under way).
//
// Threads: Begin and End on the host's thread, HoldPlay on the work-queue thread. Guarded by FLock:
// every field. No call is made while it is held.
#pragma once

#include <windows.h>

#include <mutex>

class TOpenGate {
public:
    // An open begins; its ticket.
    UINT64 Begin();
    // The open of that ticket ends: whether a Play was held back for it, which the caller runs.
    bool End(UINT64 ticket);
    // The topology-set event asks to Play: true when an open is under way and the Play is held.
    bool HoldPlay();

private:
    std::mutex FLock;
    UINT64 FTicket = 0;  // the latest open's
    bool FOpening = false;
    bool FPlayHeld = false;
};
