// SPDX-License-Identifier: LGPL-2.1-or-later
// Video display: fitting the video to its window, aspect-ratio mode, repaint and the window size
// presets.
#include "MfPlayerClass.h"

namespace {

constexpr int kBaseWidth = 640;
constexpr int kBaseHeight = 480;

}  // namespace

HRESULT TMfPlayer::ResizeVideo() {
    ComPtr<IMFVideoDisplayControl> display = VideoDisplay();
    if (!display) return 0;
    // A client area that cannot be read (no window, a destroyed one) leaves the video where it is.
    RECT client{};
    if (!GetClientRect(FVideoWindow, &client)) return 0;
    display->SetVideoPosition(nullptr, &client);
    return 0;
}

HRESULT TMfPlayer::SetVideoAspectRatioMode(DWORD mode) {
    ComPtr<IMFVideoDisplayControl> display = VideoDisplay();
    if (display && FVideoWindow.load()) display->SetAspectRatioMode(mode);
    return 0;
}

HRESULT TMfPlayer::Repaint() {
    ComPtr<IMFVideoDisplayControl> display = VideoDisplay();
    if (!display) return 0;
    return display->RepaintVideo();
}

LONG TMfPlayer::SetWindowSizePreset(HWND window, INT32 preset) {
    switch (preset) {
        case 100: SizeWindowToRatio(window, 1, 2); break;
        case 101: SizeWindowToRatio(window, 3, 4); break;
        case 102: SizeWindowToRatio(window, 1, 1); break;
        case 103: SizeWindowToRatio(window, 2, 1); break;
        default: break;
    }
    return -1;
}

void TMfPlayer::SizeWindowToRatio(HWND window, INT32 numerator, INT32 denominator) {
    if (GetState() != stPlaying) return;
    int clientWidth = kBaseWidth * numerator / denominator;
    int clientHeight = kBaseHeight * numerator / denominator;
    int width = clientWidth + 2 * GetSystemMetrics(SM_CXBORDER);
    int height = clientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYBORDER);
    SetWindowPos(window, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_NOOWNERZORDER);
    ResizeVideo();
}
