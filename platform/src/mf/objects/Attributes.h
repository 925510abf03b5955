// SPDX-License-Identifier: LGPL-2.1-or-later
// A bare attribute store as an object: what MFCreateAttributes makes.
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"

class Attributes final : public ComObject<AttributesImpl<IMFAttributes>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return ComQueryInterface(riid, ppv, {{&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
    }
};
