// SPDX-License-Identifier: LGPL-2.1-or-later
// The video renderer: a sink bin for raw video that draws into the host's X window
// (IMFVideoDisplayControl).
//
// We draw ourselves (appsink, libyuv, XImage/XShm) instead of handing the window to
// xvimagesink/ximagesink through the video overlay interface: the display control must keep the
// native frame for GetCurrentImage and RepaintVideo, and must place the picture and its border
// bars per aspect-ratio mode exactly, which the overlay sinks do not let us control.
#pragma once

#include "VideoPresenter.h"
#include "mf/MfInternal.h"
#include "mf/objects/ComObject.h"

#include <evr.h>

#include <atomic>
#include <memory>

namespace tq::render {

// videoconvert ! appsink (a common YUV format or BGRx, kept as decoded). Frames are drawn on the
// streaming thread as they are rendered (and on preroll, so a paused pipeline shows its frame).
class VideoRenderer final : public ComObject<ITqRenderer, IMFVideoDisplayControl> {
public:
    // window: the X window id to draw into; 0 renders off-screen (frames are kept, nothing is
    // drawn). Throws RenderFailure when an element is missing.
    explicit VideoRenderer(HWND window);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    // ITqRenderer. Any thread.
    GstElement* SinkElement() override { return bin_; }
    // Stops drawing and lets the window go; frames are still kept.
    void Detach() override { presenter_->Detach(); }

    // IMFVideoDisplayControl. Any thread. Null out-arguments give E_POINTER.
    // Native size 0 x 0 until the first frame; the aspect ratio is the picture's (size x pixel
    // aspect ratio), reduced.
    HRESULT STDMETHODCALLTYPE GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) override;
    // Minimum 1 x 1, maximum the native size (0 x 0 before the first frame).
    HRESULT STDMETHODCALLTYPE GetIdealVideoSize(SIZE* minimum, SIZE* maximum) override;
    // A null source is the whole frame; a null destination keeps the current one (the client
    // area at first); both null E_POINTER; a source outside 0..1 or
    // inverted, or an inverted destination, E_INVALIDARG. Redraws the kept frame.
    HRESULT STDMETHODCALLTYPE SetVideoPosition(const MFVideoNormalizedRect* source, const LPRECT destination) override;
    // Before the first SetVideoPosition the destination is the window's client area (0 x 0
    // without a window).
    HRESULT STDMETHODCALLTYPE GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) override;
    // Modes 0, 1, 2 and 4 (4 stretches like 0); any other value E_INVALIDARG. Starts at 1.
    HRESULT STDMETHODCALLTYPE SetAspectRatioMode(DWORD mode) override;
    HRESULT STDMETHODCALLTYPE GetAspectRatioMode(DWORD* mode) override;
    // 0 turns drawing off (off-screen).
    HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND window) override;
    HRESULT STDMETHODCALLTYPE GetVideoWindow(HWND* window) override;
    // Redraws the kept frame: S_OK, also with no frame, window or display (nothing to draw);
    // E_HANDLE when the window is gone or X refused the drawing.
    HRESULT STDMETHODCALLTYPE RepaintVideo() override;
    // The kept frame as a packed bottom-up 32-bit DIB (blue, green, red, pad) in task memory
    // that the caller frees with CoTaskMemFree; header filled (size 40, positive height, BI_RGB,
    // image size 4 x width x height). MF_E_NO_VIDEO_SAMPLE_AVAILABLE before the first frame.
    // timeStamp (may be null): the frame's presentation time in 100-ns units.
    HRESULT STDMETHODCALLTYPE GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize,
                                              LONGLONG* timeStamp) override;
    // The colour of the bars around the picture (black at first).
    HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF color) override;
    HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF* color) override;
    // Kept and reported; they change nothing.
    HRESULT STDMETHODCALLTYPE SetRenderingPrefs(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetRenderingPrefs(DWORD* flags) override;
    HRESULT STDMETHODCALLTYPE SetFullscreen(BOOL fullscreen) override;
    HRESULT STDMETHODCALLTYPE GetFullscreen(BOOL* fullscreen) override;

private:
    ~VideoRenderer() override;

    // Immutable after construction.
    GstElement* bin_ = nullptr;                  // our reference
    std::shared_ptr<VideoPresenter> presenter_;  // also held by the appsink's callbacks
    // Plain stores, only read back.
    std::atomic<DWORD> prefs_{0};
    std::atomic<BOOL> fullscreen_{FALSE};
};

}  // namespace tq::render
