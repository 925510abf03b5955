// SPDX-License-Identifier: LGPL-2.1-or-later
// The real libtarquen.so, opened with dlopen from TQ_LIBRARY, and its 24 exports with the types
// of include/tarquen.h. The library keeps one player per process, so it is loaded once.
#pragma once

#include <cstdint>
#include <string>

struct TarquenLibrary {
    int32_t (*Init)(uintptr_t, int32_t);
    int32_t (*Free)();
    int32_t (*MediaLoad)(uintptr_t, const char16_t*, int32_t);
    int32_t (*MediaState)(int32_t);
    int32_t (*SetVideoWindowResize)();
    int32_t (*SetVideoAspectRatioMode)(int32_t);
    int32_t (*SetVolumeChannels)(int32_t);
    int32_t (*SetPosition)(uint64_t);
    int32_t (*SetRate)(float);
    int32_t (*RepaintVideo)();
    int32_t (*SetPlayMode)(int32_t);
    uint8_t (*GetState)();
    int64_t (*GetPos)();
    uint64_t (*GetLength)();
    void (*GetTime)(uint8_t*, int32_t);
    uint32_t (*GetSoundChannels)();
    int32_t (*GetCurrentFrame)(char16_t*);
    int32_t (*GetEnumerateCaptureDevices)(int32_t, void (*)(int32_t, const char16_t*, const char16_t*, void*));
    float (*GetMaxPlayRate)();
    float (*GetMinPlayRate)();
    int32_t (*ShowAboutBox)();
    int32_t (*SetVideoWindow)(uintptr_t, int32_t);
    int32_t (*GetMediaInfo)(char16_t**);
    void (*SetMsgBoxTextLang)(int32_t);
};

// The exports; throws std::runtime_error when the library or one of its names is missing.
const TarquenLibrary& Tarquen();
// Where it is loaded from: TQ_LIBRARY, or the loader's search for libtarquen.so.
std::string LibraryPath();
