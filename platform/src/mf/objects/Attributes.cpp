// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Attributes.h"

#include <mfapi.h>

// Makes an empty attribute store (the size is only a hint). Any thread; the caller owns the
// returned reference.
HRESULT WINAPI MFCreateAttributes(IMFAttributes** attributes, UINT32 initialSize) {
    if (!attributes) return E_POINTER;
    *attributes = nullptr;
    try {
        *attributes = MakeComObject<Attributes>().Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
