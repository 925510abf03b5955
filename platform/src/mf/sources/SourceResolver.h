// SPDX-License-Identifier: LGPL-2.1-or-later
// Turns a URL or a local path into a media source by discovering it with GStreamer.
#pragma once

#include "MediaDiscovery.h"
#include "mf/objects/ComObject.h"
#include "mf/objects/PresentationDescriptor.h"

#include <mfidl.h>

class SourceResolver final : public ComObject<IMFSourceResolver> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // Only MF_RESOLUTION_MEDIASOURCE is offered; the property store is not read. Blocks while
    // discovery runs (a few seconds at most).
    HRESULT STDMETHODCALLTYPE CreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                  MF_OBJECT_TYPE* objectType, IUnknown** object) override;
    // The same resolution on a thread of its own; the callback runs on the work queue with a result
    // whose EndCreateObjectFromURL gives the object. The cancel cookie makes a resolution that is
    // still under way end with MF_E_OPERATION_CANCELLED (the callback is still invoked, once), its
    // source shut down.
    HRESULT STDMETHODCALLTYPE BeginCreateObjectFromURL(LPCWSTR url, DWORD flags, IPropertyStore* props,
                                                       IUnknown** cancelCookie, IMFAsyncCallback* callback,
                                                       IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndCreateObjectFromURL(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                                     IUnknown** object) override;
    HRESULT STDMETHODCALLTYPE CancelObjectCreation(IUnknown* cancelCookie) override;
    // Byte streams are not offered: E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE CreateObjectFromByteStream(IMFByteStream*, LPCWSTR, DWORD, IPropertyStore*,
                                                         MF_OBJECT_TYPE*, IUnknown**) override;
    HRESULT STDMETHODCALLTYPE BeginCreateObjectFromByteStream(IMFByteStream*, LPCWSTR, DWORD, IPropertyStore*,
                                                              IUnknown**, IMFAsyncCallback*, IUnknown*) override;
    HRESULT STDMETHODCALLTYPE EndCreateObjectFromByteStream(IMFAsyncResult*, MF_OBJECT_TYPE*, IUnknown**) override;
};

// The presentation of discovered streams: one stream descriptor per stream in container order
// (identifiers from 1), language and title tags as MF_SD_LANGUAGE / MF_SD_STREAM_NAME, the
// first audio and first video stream selected, MF_PD_DURATION when known.
ComPtr<PresentationDescriptor> PresentationFromDiscovery(const DiscoveredMedia& media);
