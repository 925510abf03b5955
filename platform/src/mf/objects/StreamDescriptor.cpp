// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StreamDescriptor.h"

#include "MediaTypeHandler.h"

#include <vector>

// Holds what identifies one stream and answers from it without a lock, since the fields are const.
// The public factory wraps the caller's media types in a MediaTypeHandler and passes that to the
// descriptor, leaving indexWithinType_ at 0 and gstStreamId_ empty. MajorType asks the handler on
// each call rather than keeping a copy.
StreamDescriptor::StreamDescriptor(DWORD identifier, ComPtr<IMFMediaTypeHandler> handler, int indexWithinType,
                                   std::string gstStreamId)
    : identifier_(identifier),
      handler_(std::move(handler)),
      indexWithinType_(indexWithinType),
      gstStreamId_(std::move(gstStreamId)) {}

HRESULT StreamDescriptor::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFStreamDescriptor, static_cast<IMFStreamDescriptor*>(this)},
                              {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)},
                              {&IID_ITqStreamInternal, static_cast<ITqStreamInternal*>(this)}});
}

HRESULT StreamDescriptor::GetStreamIdentifier(DWORD* identifier) {
    if (!identifier) return E_POINTER;
    *identifier = identifier_;
    return S_OK;
}

HRESULT StreamDescriptor::GetMediaTypeHandler(IMFMediaTypeHandler** handler) { return ComReturn(handler_, handler); }

GUID StreamDescriptor::MajorType() {
    // Preset because the handler's result is ignored: a handler that fails without writing leaves
    // GUID_NULL for the caller.
    GUID major = GUID_NULL;
    handler_->GetMajorType(&major);
    return major;
}

// Makes a stream descriptor offering the given types (the first is current). Any thread; the
// caller owns the returned reference.
HRESULT WINAPI MFCreateStreamDescriptor(DWORD streamIdentifier, DWORD mediaTypeCount, IMFMediaType** mediaTypes,
                                        IMFStreamDescriptor** descriptor) {
    if (!descriptor) return E_POINTER;
    *descriptor = nullptr;
    // Tested before the array, so a count of 0 with a null array gives E_INVALIDARG, not
    // E_POINTER.
    if (mediaTypeCount == 0) return E_INVALIDARG;
    if (!mediaTypes) return E_POINTER;
    try {
        std::vector<ComPtr<IMFMediaType>> types;
        for (DWORD i = 0; i < mediaTypeCount; ++i) {
            // Returning here leaves descriptor null; the types gathered so far go with the local
            // vector.
            if (!mediaTypes[i]) return E_POINTER;
            types.emplace_back(mediaTypes[i]);
        }
        auto handler = MakeComObject<MediaTypeHandler>(std::move(types));
        *descriptor =
            MakeComObject<StreamDescriptor>(streamIdentifier, ComPtr<IMFMediaTypeHandler>(handler.Get())).Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
