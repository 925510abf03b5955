// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TarquenLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

// Opens the player library with dlopen and turns its exports into a table of typed function
// pointers. The first call of Tarquen() runs Open, which asks LibraryPath for the file and lets
// Bind look up one name after another; later calls return the same table. TQ_LIBRARY therefore has
// to be set before that first call. A library or name that cannot be found throws, so no caller
// sees a half-filled table.
std::string LibraryPath() {
    const char* path = std::getenv("TQ_LIBRARY");
    return path ? path : "libtarquen.so";
}

namespace {

template <class F>
void Bind(void* library, const char* name, F& slot) {
    // F is deduced from the field, so the field's declared type alone decides the cast. dlsym
    // knows names, not signatures.
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot) throw std::runtime_error(std::string("missing export ") + name);
}

TarquenLibrary Open() {
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // and not a later call. The handle is never closed, which keeps the pointers valid.
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
    TarquenLibrary t{};
    Bind(library, "Tarquen_Init", t.Init);
    Bind(library, "Tarquen_Free", t.Free);
    Bind(library, "Tarquen_MediaLoad", t.MediaLoad);
    Bind(library, "Tarquen_MediaState", t.MediaState);
    Bind(library, "Tarquen_SetVideoWindowResize", t.SetVideoWindowResize);
    Bind(library, "Tarquen_SetVideoAspectRatioMode", t.SetVideoAspectRatioMode);
    Bind(library, "Tarquen_SetVolumeChannels", t.SetVolumeChannels);
    Bind(library, "Tarquen_SetPosition", t.SetPosition);
    Bind(library, "Tarquen_SetRate", t.SetRate);
    Bind(library, "Tarquen_RepaintVideo", t.RepaintVideo);
    Bind(library, "Tarquen_SetPlayMode", t.SetPlayMode);
    Bind(library, "Tarquen_GetState", t.GetState);
    Bind(library, "Tarquen_GetPos", t.GetPos);
    Bind(library, "Tarquen_GetLength", t.GetLength);
    Bind(library, "Tarquen_GetTime", t.GetTime);
    Bind(library, "Tarquen_GetSoundChannels", t.GetSoundChannels);
    Bind(library, "Tarquen_GetCurrentFrame", t.GetCurrentFrame);
    Bind(library, "Tarquen_GetEnumerateCaptureDevices", t.GetEnumerateCaptureDevices);
    Bind(library, "Tarquen_GetMaxPlayRate", t.GetMaxPlayRate);
    Bind(library, "Tarquen_GetMinPlayRate", t.GetMinPlayRate);
    Bind(library, "Tarquen_ShowAboutBox", t.ShowAboutBox);
    Bind(library, "Tarquen_SetVideoWindow", t.SetVideoWindow);
    Bind(library, "Tarquen_GetMediaInfo", t.GetMediaInfo);
    Bind(library, "Tarquen_SetMsgBoxTextLang", t.SetMsgBoxTextLang);
    return t;
}

}  // namespace

const TarquenLibrary& Tarquen() {
    // Initialised once, on first use; if Open throws, the next call tries again.
    static const TarquenLibrary library = Open();
    return library;
}
