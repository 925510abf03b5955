// SPDX-License-Identifier: LGPL-2.1-or-later
// TMfPlayer::GetMediaInfo: the report of the opened file, from the player's table, file name and
// duration. Host thread only; changes nothing but the slots.
#include "../mediainfo/MediaInfoReport.h"
#include "MfPlayerClass.h"

void TMfPlayer::GetMediaInfo(BSTR* slots) {
    TMediaInfoInput input;
    input.PlayMode = FPlayMode;
    input.State = FState.load();
    input.Streams = &FStreams;
    input.FileName = FFileName;
    input.Duration = FDuration;
    WriteMediaInfoSlots(input, slots);
}
