// SPDX-License-Identifier: LGPL-2.1-or-later
// TMfPlayer capture devices: the enumeration that reports the first device of a kind to the host,
// and the live open of the first video device. Host thread only.
//
// The device number of a capture open: the record has a single activation slot, number 0. Any
// other number is refused like a failed open (the player reset, an internal failure raised).
#include "MfPlayerClass.h"

#include <InternalFailure.h>
#include <Ole32Procs.h>
#include <mfapi.h>

#include <utility>

namespace {

// Gives up every activation object of an enumeration and frees the array. shutdown: also shut
// down the objects an open activated, whose sources are not used further.
void ReleaseActivations(IMFActivate**& array, UINT32 count, bool shutdown) {
    if (!array) return;
    for (UINT32 i = 0; i < count; ++i) {
        if (!array[i]) continue;
        if (shutdown) array[i]->ShutdownObject();
        array[i]->Release();
    }
    pCoTaskMemFree(array);
    array = nullptr;
}

void FreeText(LPWSTR& text) {
    if (text) pCoTaskMemFree(text);
    text = nullptr;
}

void ClearCaptureDevices(TCaptureDevices& devices) {
    ReleaseActivations(devices.Activations, devices.DeviceCount, false);
    FreeText(devices.VideoSymbolicLink);
    FreeText(devices.VideoFriendlyName);
    FreeText(devices.AudioFriendlyName);
    devices.DeviceCount = 0;
}

// A failed read leaves the member empty.
void ReadDeviceText(IMFActivate* device, REFGUID key, LPWSTR& text) {
    UINT32 length = 0;
    if (FAILED(device->GetAllocatedString(key, &text, &length))) FreeText(text);
}

LPCWSTR NullWhenEmpty(LPCWSTR text) { return (text && text[0]) ? text : nullptr; }

HRESULT SetSourceType(IMFAttributes* attributes, INT32 kind) {
    if (kind == 0)
        return attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID);
    if (kind == 1)
        return attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
    return S_OK;
}

// The open's own enumeration of the video devices, each of them activated in turn into source; the
// sources are not used further (the one that plays is made from the stored link), so the array
// and the activated objects are given up here.
HRESULT ActivateEachVideoDevice(TCaptureDevices& d, ComPtr<IMFMediaSource>& source) {
    ComPtr<IMFAttributes> attributes;
    HRESULT hr = MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1);
    if (SUCCEEDED(hr)) hr = SetSourceType(attributes.Get(), 1);
    if (SUCCEEDED(hr)) hr = MFEnumDeviceSources(attributes.Get(), &d.Activations, &d.DeviceCount);
    if (FAILED(hr)) d.DeviceCount = 0;
    for (UINT32 i = 0; SUCCEEDED(hr) && d.Activations && i < d.DeviceCount; ++i) {
        source.Reset();
        hr = d.Activations[i]->ActivateObject(IID_IMFMediaSource,
                                              reinterpret_cast<void**>(source.ReleaseAndGetAddressOf()));
    }
    source.Reset();
    ReleaseActivations(d.Activations, d.DeviceCount, true);
    return hr;
}

}  // namespace

HRESULT TMfPlayer::EnumerateCaptureDevices(INT32 kind, TCaptureDeviceCallback callback) {
    // The callback may free the player (Tarquen_Free): it lives on until the enumeration has ended.
    const ComPtr<TMfPlayer> alive(this);
    TCaptureDevices& d = FCaptureDevices;
    ClearCaptureDevices(d);
    ComPtr<IMFAttributes> attributes;
    HRESULT hr = MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1);
    if (SUCCEEDED(hr)) hr = SetSourceType(attributes.Get(), kind);
    if (SUCCEEDED(hr)) hr = MFEnumDeviceSources(attributes.Get(), &d.Activations, &d.DeviceCount);
    if (FAILED(hr)) d.DeviceCount = 0;
    // The array leaves the record before the host is called: a call from the callback (another
    // enumeration, a capture open) fills the record's slot with an array of its own.
    IMFActivate** activations = std::exchange(d.Activations, nullptr);
    const UINT32 count = d.DeviceCount;
    if (SUCCEEDED(hr) && count > 0 && activations) {
        IMFActivate* first = activations[0];
        if (kind == 0) {
            ReadDeviceText(first, MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, d.AudioFriendlyName);
        } else if (kind == 1) {
            ReadDeviceText(first, MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, d.VideoFriendlyName);
            ReadDeviceText(first, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, d.VideoSymbolicLink);
        }
        if (callback) callback(kind, NullWhenEmpty(d.AudioFriendlyName), NullWhenEmpty(d.VideoFriendlyName), this);
    }
    // The array is not used after the enumeration, also when it reported no device.
    ReleaseActivations(activations, count, false);
    return hr;
}

HRESULT TMfPlayer::OpenCaptureDevice(HWND videoWindow, INT32 deviceNumber) {
    // The session's topology-set event holds its Play back until this open has written its state.
    const TOpenScope scope(this);
    FVideoWindow = videoWindow;
    Reset();
    if (deviceNumber != 0) throw EInternalFailure("no capture device of that number");

    // The chain runs in its own scope so that its local objects are released before a reset.
    auto open = [this]() -> HRESULT {
        TCaptureDevices& d = FCaptureDevices;
        ComPtr<IMFPresentationDescriptor> descriptor;
        ComPtr<IMFTopology> topology;
        ComPtr<IMFMediaSession> session;
        HRESULT hr = CreateSession();
        if (SUCCEEDED(hr)) hr = ActivateEachVideoDevice(d, FSource);
        if (SUCCEEDED(hr)) hr = CreateCaptureSource(d.VideoSymbolicLink, FSource);
        if (SUCCEEDED(hr)) hr = FSource->CreatePresentationDescriptor(descriptor.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr)) {
            session = Session();
            hr = session ? session->ClearTopologies() : E_POINTER;
        }
        if (SUCCEEDED(hr)) hr = CreatePlaybackTopology(FSource.Get(), descriptor.Get(), FVideoWindow, topology);
        if (SUCCEEDED(hr)) hr = session->SetTopology(MFSESSION_SETTOPOLOGY_IMMEDIATE, topology.Get());
        if (SUCCEEDED(hr)) {
            DWORD caps = 0;
            hr = session->GetSessionCapabilities(&caps);
            FSessionCaps = SUCCEEDED(hr) ? caps : MFSESSIONCAP_START;
        }
        return hr;
    };

    HRESULT hr = open();
    if (FAILED(hr)) {
        Reset();
        throw EInternalFailure("the capture device cannot be opened");
    }
    SetStateAndCaption(stOpening);
    return hr;
}

HRESULT TMfPlayer::CreateCaptureSource(LPCWSTR symbolicLink, ComPtr<IMFMediaSource>& source) {
    source.Reset();
    // Without a link (no video enumeration before) there is no device to create.
    if (!symbolicLink || !symbolicLink[0]) return E_INVALIDARG;
    ComPtr<IMFAttributes> attributes;
    HRESULT hr = MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1);
    if (SUCCEEDED(hr))
        hr = attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
    if (SUCCEEDED(hr))
        hr = attributes->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, symbolicLink);
    if (SUCCEEDED(hr)) hr = MFCreateDeviceSource(attributes.Get(), source.ReleaseAndGetAddressOf());
    return hr;
}
