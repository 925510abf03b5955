// SPDX-License-Identifier: LGPL-2.1-or-later
// The session's presentation clock: the pipeline's position in 100-ns units, read from the
// session's published state. It stays valid after the session is shut down (it then reads 0).
//
// Thread safety: any thread; the state it reads has its own lock.
#pragma once

#include "SessionShared.h"
#include "mf/objects/ComObject.h"

#include <memory>

class PresentationClock final : public ComObject<IMFPresentationClock> {
public:
    explicit PresentationClock(std::shared_ptr<SessionShared> shared);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetClockCharacteristics(DWORD* characteristics) override;
    // The clock time and the monotonic system time (100-ns units), read one right after the other.
    HRESULT STDMETHODCALLTYPE GetCorrelatedTime(DWORD reserved, LONGLONG* clockTime, MFTIME* systemTime) override;
    HRESULT STDMETHODCALLTYPE GetContinuityKey(DWORD* key) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD reserved, MFCLOCK_STATE* state) override;
    // 0 before preroll and while stopped; held while paused.
    HRESULT STDMETHODCALLTYPE GetTime(MFTIME* time) override;

private:
    // Immutable after construction.
    const std::shared_ptr<SessionShared> shared_;
};
