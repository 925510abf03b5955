// SPDX-License-Identifier: LGPL-2.1-or-later
// The activation object of a renderer: attributes, and the renderer made on first activation
// (by the renderer side of the framework) and handed out again afterwards. ShutdownObject
// detaches the renderer from its pipeline and forgets it; DetachObject only forgets it.
//
// Thread safety: the renderer is guarded by mutex_; the factory runs with it held, so two
// threads activating at once get the same renderer.
#pragma once

#include "AttributesImpl.h"
#include "ComObject.h"
#include "mf/MfInternal.h"

#include <functional>
#include <mutex>

class RendererActivate final : public ComObject<AttributesImpl<IMFActivate>> {
public:
    using Factory = std::function<HRESULT(ITqRenderer**)>;
    explicit RendererActivate(Factory factory);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // IID_ITqRenderer gives the renderer itself; other identifiers go to its QueryInterface.
    HRESULT STDMETHODCALLTYPE ActivateObject(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE ShutdownObject() override;
    HRESULT STDMETHODCALLTYPE DetachObject() override;

private:
    // Immutable after construction.
    const Factory factory_;
    // Guarded by mutex_.
    std::mutex mutex_;
    ComPtr<ITqRenderer> renderer_;
};
