// The frame every export shares: the library's single player, and the one place where failures
// of the player stop. Nothing unwinds past these into the host.
#pragma once

#include "../MF_Unit/MfPlayerClass.h"

#include <mutex>

// The single player of the process: set by Tarquen_Init, cleared by Tarquen_Free. Host's thread.
extern TMfPlayer* MfPlayer;
// The owner window of the last successful Tarquen_Init; 0 before. Tarquen_Free leaves it.
extern HWND OwnerWindow;

// Serialises the exports that work on the player. The player's host-side fields (the stream
// table, the file name, the source, the clock) belong to one host thread at a time; a host that
// calls from several threads would otherwise tear them apart under each other. Recursive: a host
// callback made during an export may call exports again. The session's events never take it.
std::recursive_mutex& ExportLock();

// Runs body, turning any failure (EInternalFailure, std::bad_alloc, anything) into failure.
template <class R, class F>
R RunGuarded(R failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The frame of an export that works on the player: withoutPlayer when there is none, else the
// body's result, or failure when the body ends in a failure.
template <class R, class F>
R OnPlayer(R withoutPlayer, R failure, F&& body) noexcept {
    std::lock_guard<std::recursive_mutex> serialised(ExportLock());
    TMfPlayer* player = MfPlayer;
    if (!player) return withoutPlayer;
    return RunGuarded(failure, [&]() -> R { return body(*player); });
}
