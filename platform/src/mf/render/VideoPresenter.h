// SPDX-License-Identifier: LGPL-2.1-or-later
// The state behind the video renderer's display control, shared with the appsink's callbacks so
// that a frame arriving on a streaming thread never finds it gone.
#pragma once

#include "VideoFrameStore.h"
#include "XImagePainter.h"

#include <evr.h>
#include <gst/gst.h>

#include <mutex>

namespace tq::render {

// Lock order: mutex_, then the frame store's lock, then DisplayLock (inside the painter).
class VideoPresenter {
public:
    explicit VideoPresenter(Window window) : window_(window) {}

    // Draws the sample's frame ahead of its time (converted and scaled into the painter's
    // image), so that OnFrame, at that time, only puts it on screen. Streaming thread, before the
    // sink waits for the frame's time; never waits for the host.
    void Prepare(GstSample* sample);
    // Keeps the sample's frame and shows it: what Prepare drew of it, else drawn now. Streaming
    // thread; never waits for the host.
    void OnFrame(GstSample* sample);

    // The display control's operations (results as IMFVideoDisplayControl documents them in
    // VideoRenderer.h). Any thread.
    HRESULT NativeSize(SIZE* video, SIZE* aspectRatio);
    HRESULT SetPosition(const MFVideoNormalizedRect* source, const RECT* destination);
    HRESULT GetPosition(MFVideoNormalizedRect* source, RECT* destination);
    HRESULT SetAspectMode(DWORD mode);
    DWORD AspectMode();
    void SetWindow(Window window);
    Window CurrentWindow();
    HRESULT Repaint();
    HRESULT CurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize, LONGLONG* timeStamp);
    void SetBorder(COLORREF color);
    COLORREF Border();
    // No more drawing; the window is let go (its X resources freed).
    void Detach();

private:
    // Draws the kept frame with the current settings; S_OK when there is nothing to draw.
    HRESULT PaintLocked();

    // Guarded by mutex_.
    std::mutex mutex_;
    Window window_ = 0;
    bool detached_ = false;
    MFVideoNormalizedRect source_{0.0f, 0.0f, 1.0f, 1.0f};
    bool destinationSet_ = false;  // until set, the destination is the window's client area
    RECT destination_{0, 0, 0, 0};
    DWORD mode_ = MFVideoARMode_PreservePicture;
    COLORREF border_ = 0;  // black
    XImagePainter painter_;
    // The buffer whose frame Prepare drew last (for identity only, never dereferenced) and its
    // time; the painter tells whether anything was drawn since.
    const GstBuffer* prepared_ = nullptr;
    GstClockTime preparedPts_ = GST_CLOCK_TIME_NONE;

    VideoFrameStore frames_;  // its own lock
};

}  // namespace tq::render
