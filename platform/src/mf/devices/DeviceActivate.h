// SPDX-License-Identifier: LGPL-2.1-or-later
// The activation object of a capture device: its attributes (source type, friendly name,
// symbolic link or endpoint id) and the device's media source, made on first activation and
// handed out again afterwards. ShutdownObject shuts the source down and forgets it;
// DetachObject only forgets it.
//
// Thread safety: the source is guarded by mutex_; the device is fixed at construction.
#pragma once

#include "CaptureDeviceList.h"
#include "mf/objects/AttributesImpl.h"
#include "mf/objects/ComObject.h"

#include <mfidl.h>

#include <mutex>

class DeviceActivate final : public ComObject<AttributesImpl<IMFActivate>> {
public:
    DeviceActivate(const CaptureDevice& device, bool video);
    ~DeviceActivate() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE ActivateObject(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE ShutdownObject() override;
    HRESULT STDMETHODCALLTYPE DetachObject() override;

private:
    // Immutable after construction.
    GstDevice* const device_;  // owned reference
    // Guarded by mutex_.
    std::mutex mutex_;
    ComPtr<IMFMediaSource> source_;
};

// A new media source for a device: live, not seekable, one selected stream whose media type
// comes from the device's first caps structure (fixated).
ComPtr<IMFMediaSource> CreateDeviceMediaSource(GstDevice* device);
