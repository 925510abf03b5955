// SPDX-License-Identifier: LGPL-2.1-or-later
// Channel volume: the levels of the audio renderer, mirrored in FChannelVolumes.
#include "MfPlayerClass.h"

#include <algorithm>

// The renderer is read first and the count and levels are replaced in one step under the lock: a
// set that lands during the refresh finds the previous levels, never an empty array, and reaches
// the renderer (and these levels, when it lands before they are read).
void TMfPlayer::RefreshChannelVolumes() {
    if (!Session()) return;
    UINT32 count = 0;
    TFloatArray levels;
    if (ComPtr<IMFAudioStreamVolume> volume = AudioVolume()) {
        // A count that cannot be read counts as no channels.
        if (FAILED(volume->GetChannelCount(&count))) count = 0;
        levels.assign(count, 0.0f);
        volume->GetAllVolumes(count, levels.data());
    }
    std::lock_guard<std::mutex> guard(FServiceLock);
    FChannelVolumes.swap(levels);
    FChannelCount = count;
}

void TMfPlayer::SetVolumeChannels(INT32 percent) {
    if (!FMediaLoaded) return;
    if (percent < 0) percent = 0;
    float level = static_cast<float>(percent * 0.01);
    {
        std::lock_guard<std::mutex> guard(FServiceLock);
        UINT32 count = FChannelCount;
        if (count == 1 || count == 2 || count == 6) {
            size_t n = std::min<size_t>(count, FChannelVolumes.size());
            std::fill_n(FChannelVolumes.begin(), n, level);
        }
    }
    ApplyChannelVolumes(FChannelVolumes);
}

// levels is FChannelVolumes itself: it is limited in place under the lock and a copy goes to the
// renderer. When the renderer reports more channels than the array holds (a set before the first
// start), only the levels the array holds are handed over; none when it is empty.
void TMfPlayer::ApplyChannelVolumes(TFloatArray& levels) {
    TFloatArray sent;
    {
        std::lock_guard<std::mutex> guard(FServiceLock);
        for (float& level : levels) {
            if (level > 1.0f) level = 1.0f;
            if (!(level >= 0.0f)) level = 0.0f;
        }
        sent = levels;
    }
    ComPtr<IMFAudioStreamVolume> volume = AudioVolume();
    if (!volume) return;
    UINT32 count = 0;
    if (FAILED(volume->GetChannelCount(&count))) return;
    UINT32 handed = static_cast<UINT32>(std::min<size_t>(count, sent.size()));
    if (handed > 0) volume->SetAllVolumes(handed, sent.data());
    FChannelCount = count;
}
