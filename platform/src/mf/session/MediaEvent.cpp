// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MediaEvent.h"

// Carries one event's fixed fields and its own copy of the value, which GetValue copies again for
// each caller, so nobody shares the event's PROPVARIANT.
MediaEvent::MediaEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value)
    : type_(type), extendedType_(extendedType), status_(status) {
    PropVariantInit(&value_);
    // A failed copy leaves the event with VT_EMPTY instead of failing construction, so the
    // destructor still has a valid value to clear.
    if (value && FAILED(PropVariantCopy(&value_, value))) PropVariantInit(&value_);
}

MediaEvent::~MediaEvent() { PropVariantClear(&value_); }

HRESULT MediaEvent::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(riid, ppv,
                             {{&IID_IMFMediaEvent, static_cast<IMFMediaEvent*>(this)},
                              {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT MediaEvent::GetType(MediaEventType* type) {
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
}

HRESULT MediaEvent::GetExtendedType(GUID* extendedType) {
    if (!extendedType) return E_POINTER;
    *extendedType = extendedType_;
    return S_OK;
}

HRESULT MediaEvent::GetStatus(HRESULT* status) {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
}

HRESULT MediaEvent::GetValue(PROPVARIANT* value) {
    if (!value) return E_POINTER;
    // The caller's storage may be uninitialised, so whatever it held is overwritten and not freed.
    PropVariantInit(value);
    return PropVariantCopy(value, &value_);
}

ComPtr<MediaEvent> MakeMediaEvent(MediaEventType type, HRESULT status, const PROPVARIANT* value) {
    return MakeComObject<MediaEvent>(type, GUID_NULL, status, value);
}
