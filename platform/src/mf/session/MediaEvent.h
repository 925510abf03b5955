// SPDX-License-Identifier: LGPL-2.1-or-later
// A framework event: its type, extended type, status and value, plus attributes of its own
// (MF_EVENT_TOPOLOGY_STATUS, MF_EVENT_SESSIONCAPS, ...).
//
// Thread safety: type, extended type, status and value are fixed at construction; the
// attributes have their store's own lock.
#pragma once

#include "mf/objects/AttributesImpl.h"
#include "mf/objects/ComObject.h"

class MediaEvent final : public ComObject<AttributesImpl<IMFMediaEvent>> {
public:
    // value may be null (VT_EMPTY); it is copied.
    MediaEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value);
    ~MediaEvent() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetType(MediaEventType* type) override;
    HRESULT STDMETHODCALLTYPE GetExtendedType(GUID* extendedType) override;
    HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) override;
    // A copy of the value; the caller clears it with PropVariantClear.
    HRESULT STDMETHODCALLTYPE GetValue(PROPVARIANT* value) override;

private:
    // Immutable after construction.
    const MediaEventType type_;
    const GUID extendedType_;
    const HRESULT status_;
    PROPVARIANT value_;
};

// A new event holding a copy of value (null: VT_EMPTY). Throws std::bad_alloc.
ComPtr<MediaEvent> MakeMediaEvent(MediaEventType type, HRESULT status, const PROPVARIANT* value = nullptr);
