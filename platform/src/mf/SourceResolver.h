// Turns a URL or a local path into a media source by discovering it with GStreamer.
#pragma once

#include "ComObject.h"
#include "MediaDiscovery.h"
#include "PresentationDescriptor.h"

#include <mfidl.h>

class SourceResolver final : public ComObject<IMFSourceResolver> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // Only MF_RESOLUTION_MEDIASOURCE is offered; the property store is not read. Blocks while
    // discovery runs (a few seconds at most).
    HRESULT STDMETHODCALLTYPE CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                  MF_OBJECT_TYPE* objectType, IUnknown** object) override;
};

// The presentation of discovered streams: one stream descriptor per stream in container order
// (identifiers from 1), language and title tags as MF_SD_LANGUAGE / MF_SD_STREAM_NAME, the
// first audio and first video stream selected, MF_PD_DURATION when known.
ComPtr<PresentationDescriptor> PresentationFromDiscovery(const DiscoveredMedia& media);
