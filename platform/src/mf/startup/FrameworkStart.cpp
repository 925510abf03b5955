// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameworkStart.h"

#include "BufferMemory.h"
#include "DecoderPreload.h"
#include "mf/MfInternal.h"

#include <atomic>
#include <mutex>

namespace {

// MFStartup with a version of another SDK.
constexpr HRESULT kBadStartupVersion = MF_E_BAD_STARTUP_VERSION;

std::atomic<int> g_startCount{0};

}  // namespace

bool EnsureGStreamer() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (error) g_error_free(error);
        if (!ready) return;
        MapLargeBufferMemory();
        PreloadDecoders();
    });
    return ready;
}

// True while MFStartup calls outnumber MFShutdown calls (GStreamer is then initialised). Objects
// made earlier keep working after the count drops to 0; this only gates making new ones.
bool TqMediaFrameworkStarted() { return g_startCount.load() > 0 && EnsureGStreamer(); }

// Counts one start of the framework, initialising GStreamer the first time. A version of
// another SDK than ours is refused. Any thread.
HRESULT WINAPI MFStartup(ULONG version, DWORD flags) {
    if ((version >> 16) != MF_SDK_VERSION) return kBadStartupVersion;
    if (!EnsureGStreamer()) return E_FAIL;
    ++g_startCount;
    return S_OK;
}

// Counts one stop. Without a matching start it changes nothing and answers
// MF_E_NOT_INITIALIZED, so a second shutdown is harmless. GStreamer stays initialised; the last
// stop waits for the decoders' load begun at the first start. Any thread.
HRESULT WINAPI MFShutdown() {
    int count = g_startCount.load();
    while (count > 0) {
        if (g_startCount.compare_exchange_weak(count, count - 1)) {
            if (count == 1) AwaitDecoderPreload();
            return S_OK;
        }
    }
    return MF_E_NOT_INITIALIZED;
}
