// SPDX-License-Identifier: LGPL-2.1-or-later
// Playback rate: the forward range of the medium and rate changes through the session's rate
// control service.
#include "MfPlayerClass.h"
#include "SessionService.h"

#include <InternalFailure.h>
#include <mferror.h>

#include <cmath>

namespace {

// The platform's thinning flag: -1 for true.
constexpr BOOL kThin = -1;
constexpr BOOL kNoThin = 0;

}  // namespace

HRESULT TMfPlayer::QueryRateSupport() {
    ComPtr<IMFMediaSession> session = Session();
    if (!session) return E_POINTER;
    Exchange(FRateSupport, {});
    HRESULT hr = S_OK;
    ComPtr<IMFRateSupport> support =
        SessionService<IMFRateSupport>(session.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateSupport, &hr);
    Exchange(FRateSupport, support);
    if (SUCCEEDED(hr)) {
        Exchange(FRateControl, {});
        Exchange(FRateControl,
                 SessionService<IMFRateControl>(session.Get(), MF_RATE_CONTROL_SERVICE, IID_IMFRateControl, &hr));
    }
    if (FAILED(hr)) return hr;

    float rate = 0.0f;
    hr = support->GetSlowestRate(MFRATE_FORWARD, kThin, &rate);
    FSlowestRate = std::fabs(rate);
    if (SUCCEEDED(hr)) {
        hr = support->GetFastestRate(MFRATE_FORWARD, kThin, &rate);
        FFastestRate = std::fabs(rate);
    }
    return hr;
}

void TMfPlayer::ChangeRate(float rate) {
    float magnitude = std::fabs(rate);
    // FRequestedRate is 0.0 from the reset on: this drops a zero (or not-a-number) request.
    if (!(magnitude < FRequestedRate || magnitude > FRequestedRate)) return;
    ComPtr<IMFRateSupport> support = RateSupport();
    if (!support) return;
    BOOL thin = kNoThin;
    HRESULT hr = support->IsRateSupported(kNoThin, magnitude, nullptr);
    if (FAILED(hr)) {
        thin = kThin;
        hr = support->IsRateSupported(kThin, magnitude, nullptr);
    }
    if (SUCCEEDED(hr)) CommitRate(thin, magnitude);
}

HRESULT TMfPlayer::CommitRate(BOOL thin, float rate) {
    // Rate support without rate control: there is nothing to commit to, so nothing happens.
    ComPtr<IMFRateControl> control = RateControl();
    if (!control) return MF_E_INVALIDREQUEST;
    ComPtr<IMFMediaSession> pausedSession;
    if (rate > 0.0f && !(FCurrentRate > 0.0f) && GetState() == stPlaying) {
        ComPtr<IMFMediaSession> session = Session();
        ComPtr<IMFClock> clock;
        HRESULT hr = session ? session->GetClock(clock.ReleaseAndGetAddressOf()) : MF_E_INVALIDREQUEST;
        LONGLONG clockTime = 0;
        MFTIME systemTime = 0;
        if (SUCCEEDED(hr) && clock) clock->GetCorrelatedTime(0, &clockTime, &systemTime);
        Assert(SUCCEEDED(hr) && clock && systemTime != 0, "the session clock gave no time");
        // The first change while playing is made with the session paused; state and caption
        // still say playing.
        if (SUCCEEDED(session->Pause())) pausedSession = session;
    }
    HRESULT hr = control->SetRate(thin ? kThin : kNoThin, rate);
    FCurrentRate = rate;
    // The pause was the rate change's own: playback goes on at the new rate, as the state says,
    // rather than standing still until the host asks to play.
    if (pausedSession) {
        PROPVARIANT resume{};  // VT_EMPTY: on from where it paused
        pausedSession->Start(&GUID_NULL, &resume);
    }
    return hr;
}
