// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaSource.h"

// Answers calls about a medium that is already resolved, from a descriptor and a set of facts
// fixed at construction plus one atomic flag that Shutdown sets and nothing here clears. GetEvent,
// GetCharacteristics and CreatePresentationDescriptor test their out pointer before that flag, so
// a null one gives E_POINTER even after shutdown, while Start tests the flag first.
MediaSource::MediaSource(ComPtr<PresentationDescriptor> descriptor, MediaSourceFacts facts)
    : descriptor_(std::move(descriptor)), facts_(std::move(facts)) {}

MediaSource::~MediaSource() {
    // Held until destruction rather than dropped by Shutdown, so a CreateDeviceElement that passed
    // its flag check just before another thread shut the source down still uses a live device.
    if (facts_.device) gst_object_unref(facts_.device);
}

HRESULT MediaSource::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFMediaSource, static_cast<IMFMediaSource*>(this)},
                              {&IID_IMFMediaEventGenerator, static_cast<IMFMediaEventGenerator*>(this)},
                              {&IID_ITqMediaSourceInternal, static_cast<ITqMediaSourceInternal*>(this)}});
}

HRESULT MediaSource::GetEvent(DWORD flags, IMFMediaEvent** event) {
    if (!event) return E_POINTER;
    *event = nullptr;
    return IsShutDown() ? MF_E_SHUTDOWN : MF_E_NO_EVENTS_AVAILABLE;
}

HRESULT MediaSource::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
    return IsShutDown() ? MF_E_SHUTDOWN : E_NOTIMPL;
}

HRESULT MediaSource::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    if (event) *event = nullptr;
    return IsShutDown() ? MF_E_SHUTDOWN : E_NOTIMPL;
}

HRESULT MediaSource::QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value) {
    return IsShutDown() ? MF_E_SHUTDOWN : E_NOTIMPL;
}

HRESULT MediaSource::GetCharacteristics(DWORD* characteristics) {
    if (!characteristics) return E_POINTER;
    if (IsShutDown()) return MF_E_SHUTDOWN;
    // Live wins over seekable: a live source reports neither pause nor seek, whatever
    // facts_.seekable says.
    if (facts_.live)
        *characteristics = MFMEDIASOURCE_IS_LIVE;
    else
        *characteristics = MFMEDIASOURCE_CAN_PAUSE | (facts_.seekable ? MFMEDIASOURCE_CAN_SEEK : 0u);
    return S_OK;
}

// A clone each call, so a caller's selection changes stay its own.
HRESULT MediaSource::CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) {
    if (!descriptor) return E_POINTER;
    *descriptor = nullptr;
    if (IsShutDown()) return MF_E_SHUTDOWN;
    return descriptor_->Clone(descriptor);
}

HRESULT MediaSource::Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                           const PROPVARIANT* startPosition) {
    if (IsShutDown()) return MF_E_SHUTDOWN;
    return descriptor ? S_OK : E_INVALIDARG;
}

HRESULT MediaSource::Stop() { return IsShutDown() ? MF_E_SHUTDOWN : S_OK; }
HRESULT MediaSource::Pause() { return IsShutDown() ? MF_E_SHUTDOWN : S_OK; }

// The exchange sets and tests the flag in one step, so of two racing calls exactly one gets S_OK.
HRESULT MediaSource::Shutdown() { return shutDown_.exchange(true) ? MF_E_SHUTDOWN : S_OK; }

GstElement* MediaSource::CreateDeviceElement() {
    // A source made from a URI has no device, so null is its normal answer here.
    if (!facts_.device || IsShutDown()) return nullptr;
    return gst_device_create_element(facts_.device, nullptr);
}
