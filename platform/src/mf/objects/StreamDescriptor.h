// SPDX-License-Identifier: LGPL-2.1-or-later
// One stream of a source: its identifier, its media type handler and its attributes
// (MF_SD_LANGUAGE, MF_SD_STREAM_NAME when the container tags them).
//
// Identifiers are 1-based positions in container order; IndexWithinType is the position among
// the source's streams of the same major type (what playbin's current-audio / current-video
// select). Everything is fixed at construction apart from the attributes (locked by their store).
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"
#include "mf/MfInternal.h"

#include <string>

class StreamDescriptor final : public ComObject<AttributesImpl<IMFStreamDescriptor>, ITqStreamInternal> {
public:
    StreamDescriptor(DWORD identifier, ComPtr<IMFMediaTypeHandler> handler, int indexWithinType = 0,
                     std::string gstStreamId = {});

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetStreamIdentifier(DWORD* identifier) override;
    HRESULT STDMETHODCALLTYPE GetMediaTypeHandler(IMFMediaTypeHandler** handler) override;

    GUID MajorType() override;
    int IndexWithinType() override { return indexWithinType_; }
    std::string GstStreamId() override { return gstStreamId_; }

private:
    const DWORD identifier_;
    const ComPtr<IMFMediaTypeHandler> handler_;
    const int indexWithinType_;
    const std::string gstStreamId_;
};
