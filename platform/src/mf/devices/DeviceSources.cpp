// SPDX-License-Identifier: LGPL-2.1-or-later
// The capture-device functions of the framework.
#include "DeviceActivate.h"

#include <mfapi.h>

namespace {

// Video or audio from MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE: MF_E_ATTRIBUTENOTFOUND when the kind
// is missing, E_INVALIDARG when it is neither.
HRESULT KindFromAttributes(IMFAttributes* attributes, bool* video) {
    GUID kind = GUID_NULL;
    HRESULT hr = attributes->GetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, &kind);
    if (FAILED(hr)) return hr;
    if (kind == MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID)
        *video = true;
    else if (kind == MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID)
        *video = false;
    else
        return E_INVALIDARG;
    return S_OK;
}

}  // namespace

// Enumerates the capture devices of the kind the attributes name. The array is task memory
// (null when no device is found) and each object carries a reference for the caller. Host
// thread (any thread but a GStreamer streaming thread).
HRESULT WINAPI MFEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** devices, UINT32* count) {
    if (!attributes || !devices || !count) return E_POINTER;
    *devices = nullptr;
    *count = 0;
    bool video = false;
    HRESULT hr = KindFromAttributes(attributes, &video);
    if (FAILED(hr)) return hr;
    try {
        CaptureDeviceList list(video);
        const auto& found = list.Devices();
        if (found.empty()) return S_OK;
        auto** array = static_cast<IMFActivate**>(CoTaskMemAlloc(found.size() * sizeof(IMFActivate*)));
        if (!array) return E_OUTOFMEMORY;
        for (size_t i = 0; i < found.size(); ++i) array[i] = MakeComObject<DeviceActivate>(found[i], video).Detach();
        *devices = array;
        *count = static_cast<UINT32>(found.size());
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Makes the media source of the device whose symbolic link (video) or endpoint id (audio) the
// attributes give, from a fresh scan. MF_E_NOT_FOUND when no device has it. Host thread; the
// caller owns the returned reference.
HRESULT WINAPI MFCreateDeviceSource(IMFAttributes* attributes, IMFMediaSource** source) {
    if (!attributes || !source) return E_POINTER;
    *source = nullptr;
    bool video = false;
    HRESULT hr = KindFromAttributes(attributes, &video);
    if (FAILED(hr)) return hr;
    LPWSTR wide = nullptr;
    UINT32 length = 0;
    hr = attributes->GetAllocatedString(video ? MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK
                                              : MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_ENDPOINT_ID,
                                        &wide, &length);
    if (FAILED(hr)) return hr;
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(wide), length, nullptr, nullptr, nullptr);
    CoTaskMemFree(wide);
    std::string link = utf8 ? utf8 : "";
    g_free(utf8);
    try {
        CaptureDeviceList list(video);
        for (const CaptureDevice& d : list.Devices()) {
            if (d.link == link) {
                *source = CreateDeviceMediaSource(d.device).Detach();
                return S_OK;
            }
        }
        return MF_E_NOT_FOUND;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
