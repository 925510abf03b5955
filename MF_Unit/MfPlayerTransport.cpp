// SPDX-License-Identifier: LGPL-2.1-or-later
// Transport: play, pause, the host's state requests, seeking and the position.
#include "../text/DurationText.h"
#include "MfPlayerClass.h"

#include <mferror.h>

#include <algorithm>
#include <cstring>

namespace {

// An empty start value makes the session go on from where it paused, or from the beginning after a
// stop.
PROPVARIANT EmptyStart() {
    PROPVARIANT start{};
    start.vt = VT_EMPTY;
    return start;
}

// The position is in 100-nanosecond units, so 10,000,000 starts one second in.
PROPVARIANT PositionStart(UINT64 position) {
    PROPVARIANT start{};
    start.vt = VT_I8;
    start.hVal.QuadPart = static_cast<LONGLONG>(position);
    return start;
}

}  // namespace

// The state is written as soon as the session accepts the request; Start is asynchronous, so
// playback itself may begin later.
BOOL TMfPlayer::Play(TOnThread on) {
    TPlayerState state = GetState();
    if (state == stEmpty || state == stClosed) return FALSE;
    ComPtr<IMFMediaSession> session = Session();
    if (!session) return FALSE;
    PROPVARIANT start = EmptyStart();
    if (FAILED(session->Start(&GUID_NULL, &start))) return FALSE;
    SetStateAndCaption(stPlaying, on);
    return TRUE;
}

BOOL TMfPlayer::Pause() {
    if (GetState() != stPlaying) return FALSE;
    ComPtr<IMFMediaSession> session = Session();
    if (!session || FAILED(session->Pause())) return FALSE;
    SetStateAndCaption(stPaused);
    return TRUE;
}

// TRUE comes back even for a refused or unknown request; the outcome shows only in the state.
BOOL TMfPlayer::SetMediaState(uint8_t request) {
    const TEndWatch watch = WatchForEnd();
    BOOL written = FALSE;  // the request wrote its own state
    switch (request) {
        case stStopped: written = Stop(); break;
        case stPlaying: written = Play(); break;
        case stPaused: written = Pause(); break;
        case stClosed: Shutdown(); break;
        default: break;
    }
    if (written) KeepEnd(watch, static_cast<TPlayerState>(request));
    return TRUE;
}

HRESULT TMfPlayer::StartAt(UINT64 position) {
    ComPtr<IMFMediaSession> session = Session();
    if (!session) return MF_E_INVALIDREQUEST;
    PROPVARIANT start = PositionStart(position);
    HRESULT hr = session->Start(&GUID_NULL, &start);
    SetStateAndCaption(stPlaying);
    return hr;
}

BOOL TMfPlayer::SetPosition(UINT64 position) {
    const TEndWatch watch = WatchForEnd();
    Pause();
    // With a duration of 50,000,000, a request for 80,000,000 seeks to 50,000,000.
    if (position > FDuration) position = FDuration;
    StartAt(position);
    // The empty start keeps the position that StartAt has just given.
    Play();
    KeepEnd(watch, stPlaying);
    return TRUE;
}

// Must be taken before the request, so that KeepEnd can tell a close counted meanwhile from an
// earlier one.
TMfPlayer::TEndWatch TMfPlayer::WatchForEnd() const { return {Session(), FSessionCloses.load()}; }

void TMfPlayer::KeepEnd(const TEndWatch& watch, TPlayerState written) {
    // If the count went from 4 to 5 on the same session, the state just written hides that close;
    // on a replaced session it no longer matters.
    if (FSessionCloses.load() == watch.Closes || Session().Get() != watch.Session.Get()) return;
    TPlayerState expected = written;
    // Only the request's own state is put back to empty; one written since by another thread
    // stands.
    if (FState.compare_exchange_strong(expected, stEmpty)) SetStateAndCaption(stEmpty);
}

MFTIME TMfPlayer::GetPosition() {
    ComPtr<IMFPresentationClock> clock = Clock();  // a counted copy: an open or a free may replace it
    if (!clock) return 0;
    MFTIME time = 0;
    if (FAILED(clock->GetTime(&time))) return 0;
    return time;
}

// The text goes out with its length in the first byte and no terminating NUL, so the buffer needs
// up to 256 bytes. Other selectors leave it untouched.
void TMfPlayer::GetTimeText(INT32 selector, BYTE* buffer) {
    UINT64 ticks = 0;
    if (selector == 0)
        ticks = static_cast<UINT64>(GetPosition());
    else if (selector == 1)
        ticks = FDuration;
    else
        return;
    std::string text = TicksToTimeText(ticks, false);
    size_t length = std::min<size_t>(text.size(), 255);
    buffer[0] = static_cast<BYTE>(length);
    std::memcpy(buffer + 1, text.data(), length);
}
