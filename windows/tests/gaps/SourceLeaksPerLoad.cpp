// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media framework keeps part of every medium played: a host that plays audio files one
// after the other, each to its start, then stops, closes the session, waits for MESessionClosed
// and shuts the source and the session down, grows by about 2 handles, a quarter of a thread and
// a quarter of a megabyte of commit charge per file. The peer that
// TarquenDllE2e.ManyLoadsLeaveNothingBehind measures the library's own growth against.
//   SourceLeaksPerLoad.exe FIXTURES_FOLDER [LOADS]
#include "GapSession.h"
#include "ProcessFigures.h"

#include <cstdio>
#include <cstdlib>

using namespace gap;

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return SetUpFailed("usage: SourceLeaksPerLoad.exe FIXTURES_FOLDER [LOADS]", E_INVALIDARG);
    const int loads = argc > 2 ? _wtoi(argv[2]) : 60;
    TProcess process;
    if (process.SetUpResult()) return process.SetUpResult();
    const wchar_t* fixtures[] = {L"pcm16.wav", L"audio_only.m4a", L"tone.mp3", L"tone.flac"};
    constexpr int kEarly = 20;
    TProcessFigures early, last;
    for (int load = 1; load <= loads; ++load) {
        {
            TPlayback playback;
            if (const int failed =
                    playback.OpenAndPlay(FixturePath(argv[1], fixtures[load % 4]), process.Window(), kSecond / 10))
                return failed;
            Report("Stop", playback.Session()->Stop());
            playback.WaitForEvent(MESessionStopped, 3000);
        }
        if (load == kEarly) early = ReadProcessFigures();
    }
    last = ReadProcessFigures();
    std::printf("%s\n%s\n", FiguresLine("load 20", early).c_str(),
                FiguresLine(("load " + std::to_string(loads)).c_str(), last).c_str());
    const std::string seen = std::to_string(last.threads - early.threads) + " threads and " +
                             std::to_string(last.handles - early.handles) + " handles more after " +
                             std::to_string(loads - kEarly) + " files";
    if (last.threads <= early.threads + 2 && last.handles <= early.handles + early.handles / 20)
        return GapClosed("ManyLoadsLeaveNothingBehind (bound its growth by none)", seen);
    return GapPresent(seen);
}
