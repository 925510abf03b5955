// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame every export shares: the library's single player, and the one place where failures
// of the player stop. Nothing unwinds past these into the host.
//
// Locking hierarchy of the system, outermost first; a lock is only taken below those above it:
//   1. The host-call lock (MF_Unit/HostCallLock.h): every export but the readers of single values,
//      for the whole call; recursive (a host callback may call again); let go of while an open
//      resolves its source; waited for answering sent messages.
//   2. Leaves, each held for a few statements with no call out and never two at once: the player
//      pointer's lock (Exports.cpp), the player's FServiceLock (MfPlayerClass.h), its open gate
//      (OpenGate.h), the retirement's queue (SessionRetirement.h), the callback captions' queue
//      (seam/windows/CallbackCaption.cpp), a resolution's outcome (SourceResolution.cpp).
// The framework's threads take no lock of the host's calls: the player's callback takes leaves
// only, so no callback waits for a host's call.
#pragma once

#include "../MF_Unit/HostCallLock.h"
#include "../MF_Unit/MfPlayerClass.h"

#include <mutex>
#include <utility>

// The single player of the process: set by Tarquen_Init, cleared by Tarquen_Free, both under the
// host-call lock. Other threads reach it through CurrentPlayer.
extern TMfPlayer* MfPlayer;
// The owner window of the last successful Tarquen_Init; 0 before. Tarquen_Free leaves it.
extern HWND OwnerWindow;

// A counted reference of the current player (none without one): the player lives while the
// caller holds it, whatever Tarquen_Free does meanwhile. Any thread.
ComPtr<TMfPlayer> CurrentPlayer() noexcept;

// Runs body, turning any failure (EInternalFailure, std::bad_alloc, anything) into failure.
template <class R, class F>
R RunGuarded(R failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The frame of an export that reads a single value the player keeps for any thread: withoutPlayer
// when there is no player, else the body's result, or failure when the body ends in a failure.
// It takes no lock across the body, so it answers at once whatever another thread's call does.
template <class R, class F>
R ReadPlayer(R withoutPlayer, R failure, F&& body) noexcept {
    ComPtr<TMfPlayer> player = CurrentPlayer();
    if (!player) return withoutPlayer;
    return RunGuarded(failure, [&]() -> R { return body(*player.Get()); });
}

// The frame of an export that works on the player: the same, serialised with the other host
// calls. The player stays alive to the end, also when the body frees it (a host callback may).
template <class R, class F>
R OnPlayer(R withoutPlayer, R failure, F&& body) noexcept {
    std::lock_guard<THostCallLock> serialised(HostCallLock());
    return ReadPlayer(withoutPlayer, failure, std::forward<F>(body));
}
