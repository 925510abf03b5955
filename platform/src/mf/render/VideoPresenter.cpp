// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoPresenter.h"

#include <mferror.h>

#include <numeric>

namespace tq::render {

namespace {

// Holds the display settings, the last frame and the painter, and decides when the picture is
// drawn. On the streaming thread Prepare draws a frame into the painter's image, and OnFrame later
// stores the frame and puts that image on screen, or paints again if it no longer matches. Setters
// change a setting under mutex_ and then redraw the stored frame through PaintLocked. Queries
// about the frame itself go to the frame store, which has its own lock.
bool ValidSource(const MFVideoNormalizedRect& r) {
    return r.left >= 0.0f && r.top >= 0.0f && r.right <= 1.0f && r.bottom <= 1.0f && r.left < r.right &&
           r.top < r.bottom;
}

}  // namespace

void VideoPresenter::Prepare(GstSample* sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared first, so that each early return below leaves OnFrame to paint the frame itself.
    prepared_ = nullptr;
    VideoFrame frame;
    if (detached_ || !window_ || !ReadFrame(sample, &frame)) return;
    // S_FALSE, the painter's answer without a display, also counts as not prepared.
    if (painter_.Prepare(window_, frame, &source_, destinationSet_ ? &destination_ : nullptr, mode_, border_) != S_OK)
        return;
    prepared_ = frame.Buffer();
    preparedPts_ = GST_BUFFER_PTS(frame.Buffer());
}

void VideoPresenter::OnFrame(GstSample* sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A sample that cannot be read leaves the previous frame both stored and on screen.
    if (!frames_.Keep(sample)) return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // The address alone is not enough, since a pooled buffer can come back at the same address
    // with another frame; the timestamp tells them apart.
    const bool drawn = buffer == prepared_ && GST_BUFFER_PTS(buffer) == preparedPts_;
    prepared_ = nullptr;
    // PutPrepared gives S_FALSE when a repaint or a change of window has used or dropped the image
    // since Prepare, and the frame is then painted with the current settings.
    if (drawn && !detached_ && window_ && painter_.PutPrepared() == S_OK) return;
    PaintLocked();  // a failed draw (window gone) is not the stream's failure
}

// The caller must hold mutex_. Without a stored frame the lambda never runs and hr stays S_OK.
HRESULT VideoPresenter::PaintLocked() {
    if (detached_ || !window_) return S_OK;
    HRESULT hr = S_OK;
    frames_.With([&](const VideoFrame& frame) {
        hr = painter_.Paint(window_, frame, &source_, destinationSet_ ? &destination_ : nullptr, mode_, border_);
    });
    return hr == S_FALSE ? S_OK : hr;
}

HRESULT VideoPresenter::NativeSize(SIZE* video, SIZE* aspectRatio) {
    if (!video && !aspectRatio) return E_POINTER;
    SIZE size{0, 0}, aspect{0, 0};
    frames_.With([&](const VideoFrame& frame) {
        size = SIZE{frame.width, frame.height};
        // The store passes only frames with positive sizes, and ReadFrame makes the ratio
        // positive, so the divisor is at least 1. For 720x576 at 16:15, 11520:8640 divided by 2880
        // gives 4:3.
        long long n = 1LL * frame.width * frame.parN, d = 1LL * frame.height * frame.parD;
        long long g = std::gcd(n, d);
        aspect = SIZE{static_cast<LONG>(n / g), static_cast<LONG>(d / g)};
    });
    if (video) *video = size;
    if (aspectRatio) *aspectRatio = aspect;
    return S_OK;
}

HRESULT VideoPresenter::SetPosition(const MFVideoNormalizedRect* source, const RECT* destination) {
    if (!source && !destination) return E_POINTER;
    if (source && !ValidSource(*source)) return E_INVALIDARG;
    if (destination && (destination->right < destination->left || destination->bottom < destination->top))
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    // No source rectangle is the whole frame; no destination keeps the current one.
    source_ = source ? *source : MFVideoNormalizedRect{0.0f, 0.0f, 1.0f, 1.0f};
    if (destination) {
        destination_ = *destination;
        destinationSet_ = true;
    }
    // The result is dropped: the new position stands even if the drawing fails.
    PaintLocked();
    return S_OK;
}

HRESULT VideoPresenter::GetPosition(MFVideoNormalizedRect* source, RECT* destination) {
    if (!source && !destination) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex_);
    if (source) *source = source_;
    if (destination) {
        *destination = destination_;
        // The window is asked only while no destination has been set; if it cannot answer, the
        // result is an empty rectangle.
        if (!destinationSet_ && !(window_ && !detached_ && XImagePainter::ClientRect(window_, destination)))
            *destination = RECT{0, 0, 0, 0};
    }
    return S_OK;
}

HRESULT VideoPresenter::SetAspectMode(DWORD mode) {
    if (!IsSupportedAspectMode(mode)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
    PaintLocked();
    return S_OK;
}

DWORD VideoPresenter::AspectMode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_;
}

void VideoPresenter::SetWindow(Window window) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window == window_) return;
    // Must come before window_ changes: it frees the old window's resources and drops a prepared
    // image, so that image is never put into the new window.
    painter_.Release();
    window_ = window;
    PaintLocked();
}

Window VideoPresenter::CurrentWindow() {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

HRESULT VideoPresenter::Repaint() {
    std::lock_guard<std::mutex> lock(mutex_);
    return PaintLocked();
}

HRESULT VideoPresenter::CurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize, LONGLONG* timeStamp) {
    if (!header || !dib || !dibSize) return E_POINTER;
    *dib = nullptr;
    *dibSize = 0;
    // This stays the result when the store is empty, because the lambda is then not called.
    HRESULT hr = MF_E_NO_VIDEO_SAMPLE_AVAILABLE;
    frames_.With([&](const VideoFrame& frame) {
        // A 1920x1080 frame takes 8,294,400 bytes.
        const size_t bytes = static_cast<size_t>(frame.width) * 4 * frame.height;
        BYTE* copy = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
        if (!copy) {
            hr = E_OUTOFMEMORY;
            return;
        }
        // Only here is the native frame turned into BGRx at full size.
        if (!FrameToDib(frame, copy)) {
            // The outputs are still null and zero here, so the caller has nothing to free.
            CoTaskMemFree(copy);
            hr = E_FAIL;
            return;
        }
        *header = BITMAPINFOHEADER{};
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = frame.width;
        header->biHeight = frame.height;  // positive: bottom row first
        header->biPlanes = 1;
        header->biBitCount = 32;
        header->biCompression = BI_RGB;
        header->biSizeImage = static_cast<DWORD>(bytes);
        *dib = copy;
        *dibSize = static_cast<DWORD>(bytes);
        if (timeStamp) *timeStamp = frame.timestamp;
        hr = S_OK;
    });
    return hr;
}

void VideoPresenter::SetBorder(COLORREF color) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops the top byte, so Border returns a plain 0x00BBGGRR value.
    border_ = color & 0x00FFFFFF;
    PaintLocked();
}

COLORREF VideoPresenter::Border() {
    std::lock_guard<std::mutex> lock(mutex_);
    return border_;
}

void VideoPresenter::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing resets this flag, so a later SetWindow stores its window but draws nothing.
    detached_ = true;
    window_ = 0;
    painter_.Release();
}

}  // namespace tq::render
