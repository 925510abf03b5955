// SPDX-License-Identifier: LGPL-2.1-or-later
#include "OpenGate.h"

#include <utility>

UINT64 TOpenGate::Begin() {
    std::lock_guard<std::mutex> guard(FLock);
    FOpening = true;
    FPlayHeld = false;
    return ++FTicket;
}

bool TOpenGate::End(UINT64 ticket) {
    std::lock_guard<std::mutex> guard(FLock);
    if (ticket != FTicket) return false;  // an overtaken open: the newer one is still under way
    FOpening = false;
    return std::exchange(FPlayHeld, false);
}

bool TOpenGate::HoldPlay() {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FOpening) return false;
    FPlayHeld = true;
    return true;
}
