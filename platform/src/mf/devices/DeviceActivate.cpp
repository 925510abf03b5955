// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DeviceActivate.h"

#include "mf/objects/MediaTypeHandler.h"
#include "mf/objects/StreamDescriptor.h"
#include "mf/sources/CapsToMediaType.h"
#include "mf/sources/MediaSource.h"

// Wraps a capture device in an activation object that builds a media source on demand.
// CreateDeviceMediaSource derives one media type from the device's caps and packs it through
// handler, stream descriptor and presentation descriptor into the source. ActivateObject caches
// that source in source_ under mutex_, and ShutdownObject and DetachObject empty the cache, so the
// next activation builds a new source.
ComPtr<IMFMediaSource> CreateDeviceMediaSource(GstDevice* device) {
    GstCaps* caps = gst_device_get_caps(device);
    // With null or empty caps, first stays null, and MediaTypeFromCaps is called with null.
    GstCaps* first = caps && !gst_caps_is_empty(caps) ? gst_caps_copy_nth(caps, 0) : nullptr;
    // gst_caps_fixate takes ownership of its argument, so only the returned caps are released
    // below.
    if (first) first = gst_caps_fixate(first);
    ComPtr<IMFMediaType> type = MediaTypeFromCaps(first);
    if (first) gst_caps_unref(first);
    if (caps) gst_caps_unref(caps);
    auto handler = MakeComObject<MediaTypeHandler>(std::vector<ComPtr<IMFMediaType>>{type});
    auto stream = MakeComObject<StreamDescriptor>(1, ComPtr<IMFMediaTypeHandler>(handler.Get()));
    auto descriptor = MakeComObject<PresentationDescriptor>(
        std::vector<ComPtr<IMFStreamDescriptor>>{ComPtr<IMFStreamDescriptor>(stream.Get())});
    descriptor->SelectDefaultStreams();
    MediaSourceFacts facts;
    // The source's facts get a reference of their own, since the caller keeps the one it passed
    // in.
    facts.device = static_cast<GstDevice*>(gst_object_ref(device));
    facts.live = true;
    auto source = MakeComObject<MediaSource>(std::move(descriptor), std::move(facts));
    return ComPtr<IMFMediaSource>(source.Get());
}

DeviceActivate::DeviceActivate(const CaptureDevice& device, bool video)
    : device_(static_cast<GstDevice*>(gst_object_ref(device.device))) {
    AttributeStore& a = Attributes();
    a.SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE,
              video ? MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID : MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID);
    a.SetUtf8String(MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, device.name);
    a.SetUtf8String(video ? MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK
                          : MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_ENDPOINT_ID,
                    device.link);
}

DeviceActivate::~DeviceActivate() { gst_object_unref(device_); }

HRESULT DeviceActivate::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(
        riid, ppv,
        {{&IID_IMFActivate, static_cast<IMFActivate*>(this)}, {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT DeviceActivate::ActivateObject(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IMFMediaSource> source;
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock is held while the source is built, so two simultaneous activations get the same
        // one.
        if (!source_) source_ = CreateDeviceMediaSource(device_);
        source = source_;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // The local reference keeps the source alive here even if another thread empties source_ after
    // the lock is dropped.
    return source->QueryInterface(riid, ppv);
}

HRESULT DeviceActivate::ShutdownObject() {
    ComPtr<IMFMediaSource> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap clears source_ under the lock, and Shutdown then runs outside it, so a slow
        // shutdown does not block other calls on this object.
        source.Swap(source_);
    }
    if (source) source->Shutdown();
    return S_OK;
}

HRESULT DeviceActivate::DetachObject() {
    // Declared before the lock, so it is destroyed after the unlock and the source's reference is
    // released outside mutex_.
    ComPtr<IMFMediaSource> source;
    std::lock_guard<std::mutex> lock(mutex_);
    source.Swap(source_);
    return S_OK;
}
