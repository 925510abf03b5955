// SPDX-License-Identifier: LGPL-2.1-or-later
// A media source of the framework: a URI the resolver discovered, or a capture device. It
// describes the medium (presentation descriptor, characteristics) and tells the session how to
// build its pipeline (ITqMediaSourceInternal); the session drives the pipeline, so Start, Stop
// and Pause only check that the source is still open.
//
// The event generator is minimal: the source queues no events (GetEvent answers
// MF_E_NO_EVENTS_AVAILABLE, the asynchronous forms E_NOTIMPL). After Shutdown every call answers
// MF_E_SHUTDOWN.
//
// Thread safety: everything is fixed at construction except the shut-down flag (atomic).
#pragma once

#include "mf/MfInternal.h"
#include "mf/objects/ComObject.h"
#include "mf/objects/PresentationDescriptor.h"

#include <atomic>
#include <string>

struct MediaSourceFacts {
    std::string uri;              // empty for a device
    GstDevice* device = nullptr;  // a reference the source takes over; null for a URI
    bool live = false;
    bool seekable = false;
    UINT64 duration = 0;
};

class MediaSource final : public ComObject<IMFMediaSource, ITqMediaSourceInternal> {
public:
    MediaSource(ComPtr<PresentationDescriptor> descriptor, MediaSourceFacts facts);
    ~MediaSource() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override;
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                                    const PROPVARIANT* startPosition) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;

    std::string Uri() override { return facts_.uri; }
    GstElement* CreateDeviceElement() override;
    bool IsLive() override { return facts_.live; }
    bool IsSeekable() override { return facts_.seekable; }
    UINT64 Duration() override { return facts_.duration; }
    bool IsShutDown() override { return shutDown_.load(); }

private:
    // Immutable after construction.
    const ComPtr<PresentationDescriptor> descriptor_;
    const MediaSourceFacts facts_;
    // Any thread.
    std::atomic<bool> shutDown_{false};
};
