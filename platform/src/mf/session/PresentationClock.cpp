// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PresentationClock.h"

#include <utility>

namespace {
// The clock counts in 100-ns units (a 10 MHz frequency).
constexpr DWORD kClockFrequency10MHz = 0x2;
}  // namespace

PresentationClock::PresentationClock(std::shared_ptr<SessionShared> shared) : shared_(std::move(shared)) {}

HRESULT PresentationClock::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFPresentationClock, static_cast<IMFPresentationClock*>(this)},
                              {&IID_IMFClock, static_cast<IMFClock*>(this)}});
}

HRESULT PresentationClock::GetClockCharacteristics(DWORD* characteristics) {
    if (!characteristics) return E_POINTER;
    *characteristics = kClockFrequency10MHz;
    return S_OK;
}

// Null pointers are refused before a nonzero reserved value, and neither output is written on
// failure. GLib's monotonic time is in microseconds, so it is multiplied by 10: 1,500 microseconds
// become 15,000 units of 100 ns.
HRESULT PresentationClock::GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) {
    if (!clockTime || !systemTime) return E_POINTER;
    if (reserved != 0) return E_INVALIDARG;
    *clockTime = shared_->Position();
    *systemTime = g_get_monotonic_time() * 10;
    return S_OK;
}

// The key is the same for the clock's whole life, so a caller comparing keys sees no change across
// a seek or a stop.
HRESULT PresentationClock::GetContinuityKey(DWORD* key) {
    if (!key) return E_POINTER;
    *key = 0;
    return S_OK;
}

// The reserved argument is ignored here, where GetCorrelatedTime refuses a nonzero one.
HRESULT PresentationClock::GetState(DWORD, MFCLOCK_STATE* state) {
    if (!state) return E_POINTER;
    *state = shared_->ClockState();
    return S_OK;
}

HRESULT PresentationClock::GetTime(MFTIME* time) {
    if (!time) return E_POINTER;
    *time = shared_->Position();
    return S_OK;
}
