// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media session, with an audio stream, answers 1.0 as both the slowest and the fastest
// forward rate (IMFRateSupport of MF_RATE_CONTROL_SERVICE), although it takes rate 2 and plays at
// it (printed for comparison). Backs the skip of the end-to-end case RateRange.
//   RateRangeWithAudio.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>
#include <initializer_list>

using namespace gap;

namespace {

// The fastest forward rate, thinned or not, and 0 when it cannot be read.
float FastestRate(IMFRateSupport* support) {
    float fastest = 0;
    for (BOOL thin : {FALSE, TRUE}) {
        float slowestRate = 0, fastestRate = 0;
        const HRESULT slowestResult = support->GetSlowestRate(MFRATE_FORWARD, thin, &slowestRate);
        const HRESULT fastestResult = support->GetFastestRate(MFRATE_FORWARD, thin, &fastestRate);
        std::printf("  %s: slowest %s %g, fastest %s %g\n", thin ? "thinned" : "not thinned",
                    Hex(slowestResult).c_str(), slowestRate, Hex(fastestResult).c_str(), fastestRate);
        if (SUCCEEDED(fastestResult) && fastestRate > fastest) fastest = fastestRate;
    }
    return fastest;
}

void PlayAtRateTwo(TPlayback& playback) {
    ComPtr<IMFRateControl> control = playback.Service<IMFRateControl>(MF_RATE_CONTROL_SERVICE);
    if (!control) return;
    Report("for comparison, SetRate(2)", control->SetRate(FALSE, 2.0f));
    playback.WaitForEvent(MESessionRateChanged, 2000);
    const LONGLONG from = playback.Position();
    const DWORD start = GetTickCount();
    playback.PumpUntil([] { return false; }, 1000);
    std::printf("  the position moved %s in %lu ms\n", Ms(playback.Position() - from).c_str(),
                static_cast<unsigned long>(GetTickCount() - start));
}

int Prove(TPlayback& playback) {
    ComPtr<IMFRateSupport> support = playback.Service<IMFRateSupport>(MF_RATE_CONTROL_SERVICE);
    if (!support) return SetUpFailed("no IMFRateSupport", E_NOINTERFACE);
    const float fastest = FastestRate(support.Get());
    if (fastest > 1.0f) return GapClosed("RateRange", "the fastest rate is " + std::to_string(fastest));
    PlayAtRateTwo(playback);
    return GapPresent("with audio, the fastest forward rate is " + std::to_string(fastest));
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"h264_aac.mp4", 0, Prove); }
