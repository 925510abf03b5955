// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoRenderer.h"

#include "BgrxScaler.h"
#include "RenderBin.h"

#include <gst/app/gstappsink.h>
#include <mferror.h>

#include <string>

namespace tq::render {

namespace {

using PresenterRef = std::shared_ptr<VideoPresenter>;

// Appsink callbacks, on the streaming thread; nothing may escape into GStreamer.
GstFlowReturn Deliver(GstSample* sample, gpointer data) {
    // The pull calls return null when the sink has stopped or reached end of stream.
    if (!sample) return GST_FLOW_OK;
    try {
        (*static_cast<PresenterRef*>(data))->OnFrame(sample);
    } catch (...) {
    }
    // The pull handed us this reference; the frame store has taken its own if it kept the sample.
    gst_sample_unref(sample);
    // Also returned after an exception, so a drawing failure does not stop the stream.
    return GST_FLOW_OK;
}

// A buffer probe of the appsink's pad: the frame is drawn before the sink waits for its time, so
// that at that time only the put is left. Drawing after the wait put the conversion's time (0.2
// to 1 ms, more on a busy machine) between the clock and the screen, a jitter of every frame.
GstPadProbeReturn PrepareFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps* caps = buffer ? gst_pad_get_current_caps(pad) : nullptr;
    // Without caps the format is unknown. The buffer still passes, and OnFrame paints it later.
    if (!caps) return GST_PAD_PROBE_OK;
    // The sample takes its own references to the buffer and caps. It wraps the very buffer that
    // the appsink will deliver, which is how OnFrame recognises the prepared frame.
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    try {
        (*static_cast<PresenterRef*>(data))->Prepare(sample);
    } catch (...) {
    }
    gst_sample_unref(sample);
    return GST_PAD_PROBE_OK;
}

// The preroll frame is delivered again through OnSample when playback starts; by then OnFrame has
// cleared the prepared mark, so it is painted afresh.
GstFlowReturn OnPreroll(GstAppSink* sink, gpointer data) { return Deliver(gst_app_sink_pull_preroll(sink), data); }
GstFlowReturn OnSample(GstAppSink* sink, gpointer data) { return Deliver(gst_app_sink_pull_sample(sink), data); }
// Frees the heap copy of the shared pointer; the presenter itself goes with its last holder.
void DropPresenterRef(gpointer data) { delete static_cast<PresenterRef*>(data); }

// The handle's numeric value is the X window id, so this is a plain conversion without a lookup.
Window ToWindow(HWND window) { return static_cast<Window>(reinterpret_cast<uintptr_t>(window)); }

}  // namespace

// Builds the presenter first, because both the callbacks and the probe below take a share of it.
VideoRenderer::VideoRenderer(HWND window) : presenter_(std::make_shared<VideoPresenter>(ToWindow(window))) {
    GstElement* sink = MakeElement("appsink");
    if (sink) {
        // The decoders' usual formats pass videoconvert untouched: the painter converts them at
        // the size drawn. videoconvert turns any other into one of them.
        GstCaps* caps = gst_caps_from_string((std::string("video/x-raw,format=") + kDrawnFormats).c_str());
        // With sync on, the sink holds each frame until its clock time, the wait that PrepareFrame
        // runs ahead of. One queued buffer at most and no last sample keep few decoder buffers
        // tied up, and qos reports lateness upstream.
        g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 1u, "enable-last-sample", FALSE, "qos", TRUE,
                     nullptr);
        // The property holds its own reference to the caps.
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_preroll = OnPreroll;
        callbacks.new_sample = OnSample;
        // Each registration gets its own heap copy, freed by its own DropPresenterRef call. A
        // single copy given to both would be deleted twice.
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new PresenterRef(presenter_), DropPresenterRef);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, PrepareFrame, new PresenterRef(presenter_), DropPresenterRef);
        // gst_element_get_static_pad returned a new reference; the probe stays on the pad without
        // it.
        gst_object_unref(pad);
    }
    bin_ = MakeChainBin("tq-video-renderer", {MakeElement("videoconvert"), sink});
}

VideoRenderer::~VideoRenderer() {
    // Callbacks still running keep the presenter alive through their own copies, even if this
    // object goes first.
    if (bin_) gst_object_unref(bin_);
}

HRESULT VideoRenderer::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_ITqRenderer, static_cast<ITqRenderer*>(this)},
                              {&IID_IMFVideoDisplayControl, static_cast<IMFVideoDisplayControl*>(this)}});
}

HRESULT VideoRenderer::GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) {
    // The null checks and locking are in the presenter, here and in the other plain forwards.
    return presenter_->NativeSize(video, aspectRatio);
}

HRESULT VideoRenderer::GetIdealVideoSize(SIZE* minimum, SIZE* maximum) {
    // Either pointer may be null, but not both. With only a minimum asked for, the presenter is
    // not consulted.
    if (!minimum && !maximum) return E_POINTER;
    if (minimum) *minimum = SIZE{1, 1};
    return maximum ? presenter_->NativeSize(maximum, nullptr) : S_OK;
}

HRESULT VideoRenderer::SetVideoPosition(const MFVideoNormalizedRect* source, const LPRECT destination) {
    return presenter_->SetPosition(source, destination);
}

HRESULT VideoRenderer::GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) {
    return presenter_->GetPosition(source, destination);
}

HRESULT VideoRenderer::SetAspectRatioMode(DWORD mode) { return presenter_->SetAspectMode(mode); }

HRESULT VideoRenderer::GetAspectRatioMode(DWORD* mode) {
    if (!mode) return E_POINTER;
    *mode = presenter_->AspectMode();
    return S_OK;
}

HRESULT VideoRenderer::SetVideoWindow(HWND window) {
    // A zero handle becomes window 0, with which the presenter keeps frames but does not draw.
    presenter_->SetWindow(ToWindow(window));
    return S_OK;
}

HRESULT VideoRenderer::GetVideoWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = reinterpret_cast<HWND>(static_cast<uintptr_t>(presenter_->CurrentWindow()));
    return S_OK;
}

HRESULT VideoRenderer::RepaintVideo() { return presenter_->Repaint(); }

HRESULT VideoRenderer::GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize, LONGLONG* timeStamp) {
    return presenter_->CurrentImage(header, dib, dibSize, timeStamp);
}

HRESULT VideoRenderer::SetBorderColor(COLORREF color) {
    presenter_->SetBorder(color);
    return S_OK;
}

HRESULT VideoRenderer::GetBorderColor(COLORREF* color) {
    if (!color) return E_POINTER;
    *color = presenter_->Border();
    return S_OK;
}

HRESULT VideoRenderer::SetRenderingPrefs(DWORD flags) {
    // Atomic, so it needs no lock and does not wait for a paint in progress.
    prefs_.store(flags);
    return S_OK;
}

HRESULT VideoRenderer::GetRenderingPrefs(DWORD* flags) {
    if (!flags) return E_POINTER;
    *flags = prefs_.load();
    return S_OK;
}

HRESULT VideoRenderer::SetFullscreen(BOOL fullscreen) {
    // No window is resized or redrawn; GetFullscreen just reads the value back.
    fullscreen_.store(fullscreen);
    return S_OK;
}

HRESULT VideoRenderer::GetFullscreen(BOOL* fullscreen) {
    if (!fullscreen) return E_POINTER;
    *fullscreen = fullscreen_.load();
    return S_OK;
}

}  // namespace tq::render

// Made by the video renderer's activation object. Any thread; the caller owns the reference.
HRESULT TqCreateVideoRenderer(HWND window, ITqRenderer** renderer) {
    if (!renderer) return E_POINTER;
    *renderer = nullptr;
    // Exceptions stop here and become result codes, since callers expect an HRESULT. The output is
    // already null, so it stays null on failure.
    try {
        // Detach passes the reference to the caller without releasing it.
        ComPtr<tq::render::VideoRenderer> made = MakeComObject<tq::render::VideoRenderer>(window);
        *renderer = made.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        // Covers any failure other than lack of memory, such as a GStreamer element that could not
        // be made.
        return MF_E_TOPO_CODEC_NOT_FOUND;
    }
}
