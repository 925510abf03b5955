// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's video renderer gives the image of a presented frame once: IMFVideoDisplayControl::
// GetCurrentImage answers MF_E_INVALIDREQUEST until the next frame is presented, so a paused
// video's frame is given at most once (and not at all when it was taken while playing). Backs the
// skip of the end-to-end case SnapshotWhilePaused.
//   PausedFrameImage.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <evr.h>

#include <cstdio>

using namespace gap;

namespace {

// The image's result, and its time stamp.
HRESULT TakeImage(IMFVideoDisplayControl* display, LONGLONG& timeStamp) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    BYTE* image = nullptr;
    DWORD bytes = 0;
    timeStamp = -1;
    const HRESULT hr = display->GetCurrentImage(&header, &image, &bytes, &timeStamp);
    CoTaskMemFree(image);
    std::printf("  GetCurrentImage: %s, %ld x %ld, %lu bytes, frame time %s\n", Hex(hr).c_str(), header.biWidth,
                header.biHeight, static_cast<unsigned long>(bytes), Ms(timeStamp).c_str());
    return hr;
}

int Prove(TPlayback& playback) {
    ComPtr<IMFVideoDisplayControl> display = playback.Service<IMFVideoDisplayControl>(MR_VIDEO_RENDER_SERVICE);
    if (!display) return SetUpFailed("no IMFVideoDisplayControl", E_NOINTERFACE);
    Report("Pause", playback.Session()->Pause());
    if (!playback.WaitForEvent(MESessionPaused, 3000)) return SetUpFailed("no MESessionPaused", E_FAIL);
    LONGLONG first = 0, second = 0;
    const HRESULT firstResult = TakeImage(display.Get(), first);
    playback.PumpUntil([] { return false; }, 200);
    const HRESULT secondResult = TakeImage(display.Get(), second);
    if (SUCCEEDED(firstResult) && SUCCEEDED(secondResult) && first == second)
        return GapClosed("SnapshotWhilePaused", "both images of the paused frame were given");
    return GapPresent("paused, GetCurrentImage gave " + Hex(firstResult) + " then " + Hex(secondResult));
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"frames.mp4", kSecond, Prove); }
