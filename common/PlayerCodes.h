// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's state codes and play modes, as the exports give and take them and as the report
// reads them.
#pragma once

#include <cstdint>

enum TPlayerState : uint8_t {
    stEmpty = 0,
    stStopped = 1,
    stPlaying = 2,
    stPaused = 3,
    stOpening = 4,
    stReady = 6,
    stClosed = 7,
    stNoPlayer = 8,
};

enum TPlayMode : uint8_t {
    pmNone = 0,
    pmFile = 1,
    pmCaptureDevice = 2,
};
