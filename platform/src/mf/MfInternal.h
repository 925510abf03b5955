// SPDX-License-Identifier: LGPL-2.1-or-later
// Private to the media framework: how its pieces find each other. The source side (resolver,
// sources, descriptors, device sources) and the session side (pipeline, renderers, services)
// meet only here.
#pragma once

#include <ComPtr.h>
#include <gst/gst.h>
#include <mfapi.h>

#include <string>

// What a media source made by the resolver or by a device tells the session.
// Obtained with QueryInterface(IID_ITqMediaSourceInternal).
TQ_DEFINE_GUID(IID_ITqMediaSourceInternal, 0x6b1f3a10, 0x52c4, 0x4d7e, 0x9a, 0x61, 0x0c, 0x3e, 0x5d, 0x27, 0x8f, 0x01);
struct ITqMediaSourceInternal : IUnknown {
    // The URI the source reads ("file:///..."); empty for a device source.
    virtual std::string Uri() = 0;
    // A new element producing the device's stream (a floating reference); null for URI sources.
    virtual GstElement* CreateDeviceElement() = 0;
    virtual bool IsLive() = 0;
    virtual bool IsSeekable() = 0;
    // Duration in 100-ns units, 0 when unknown.
    virtual UINT64 Duration() = 0;
    // MF_E_SHUTDOWN after IMFMediaSource::Shutdown.
    virtual bool IsShutDown() = 0;
};

// What a stream descriptor made by a source tells the session.
// Obtained with QueryInterface(IID_ITqStreamInternal).
TQ_DEFINE_GUID(IID_ITqStreamInternal, 0x6b1f3a11, 0x52c4, 0x4d7e, 0x9a, 0x61, 0x0c, 0x3e, 0x5d, 0x27, 0x8f, 0x01);
struct ITqStreamInternal : IUnknown {
    virtual GUID MajorType() = 0;
    // Position of the stream among the source's streams of the same major type, from 0 (what
    // playbin's current-audio / current-video select).
    virtual int IndexWithinType() = 0;
    // GStreamer's stream id as discovery reported it.
    virtual std::string GstStreamId() = 0;
};

// A renderer the session puts into its pipeline, made by activating the objects of
// MFCreateAudioRendererActivate / MFCreateVideoRendererActivate with IID_ITqRenderer.
// The renderer answers QueryInterface for IMFAudioStreamVolume (audio) or
// IMFVideoDisplayControl (video).
TQ_DEFINE_GUID(IID_ITqRenderer, 0x6b1f3a12, 0x52c4, 0x4d7e, 0x9a, 0x61, 0x0c, 0x3e, 0x5d, 0x27, 0x8f, 0x01);
struct ITqRenderer : IUnknown {
    // The sink bin (one "sink" pad taking raw audio or raw video); the renderer keeps its own
    // reference and the session adds it to its pipeline.
    virtual GstElement* SinkElement() = 0;
    // The pipeline this renderer is in has stopped for good (close or shutdown of the session).
    virtual void Detach() = 0;
};

// Implemented by the renderers; called by the activation objects.
HRESULT TqCreateAudioRenderer(ITqRenderer** renderer);
HRESULT TqCreateVideoRenderer(HWND window, ITqRenderer** renderer);

// Starts GStreamer once per process; the framework's start count. True when started.
bool TqMediaFrameworkStarted();
