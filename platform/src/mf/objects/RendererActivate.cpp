// SPDX-License-Identifier: LGPL-2.1-or-later
#include "RendererActivate.h"

RendererActivate::RendererActivate(Factory factory) : factory_(std::move(factory)) {}

HRESULT RendererActivate::QueryInterface(REFIID riid, void** ppv) {
    return ComQueryInterface(
        riid, ppv,
        {{&IID_IMFActivate, static_cast<IMFActivate*>(this)}, {&IID_IMFAttributes, static_cast<IMFAttributes*>(this)}});
}

HRESULT RendererActivate::ActivateObject(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<ITqRenderer> renderer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!renderer_) {
            HRESULT hr = factory_(renderer_.ReleaseAndGetAddressOf());
            if (FAILED(hr)) return hr;
            if (!renderer_) return E_UNEXPECTED;
        }
        renderer = renderer_;
    }
    return renderer->QueryInterface(riid, ppv);
}

HRESULT RendererActivate::ShutdownObject() {
    ComPtr<ITqRenderer> renderer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        renderer.Swap(renderer_);
    }
    if (renderer) renderer->Detach();
    return S_OK;
}

HRESULT RendererActivate::DetachObject() {
    ComPtr<ITqRenderer> renderer;
    std::lock_guard<std::mutex> lock(mutex_);
    renderer.Swap(renderer_);
    return S_OK;
}

// Makes the activation object of an audio renderer (the system's audio output). Any thread;
// the caller owns the returned reference.
HRESULT WINAPI MFCreateAudioRendererActivate(IMFActivate** activate) {
    if (!activate) return E_POINTER;
    *activate = nullptr;
    try {
        *activate = MakeComObject<RendererActivate>([](ITqRenderer** r) { return TqCreateAudioRenderer(r); }).Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Makes the activation object of a video renderer drawing into video (an X11 window id; null
// renders off-screen). Any thread; the caller owns the returned reference.
HRESULT WINAPI MFCreateVideoRendererActivate(HWND video, IMFActivate** activate) {
    if (!activate) return E_POINTER;
    *activate = nullptr;
    try {
        *activate = MakeComObject<RendererActivate>([video](ITqRenderer** r) {
                        return TqCreateVideoRenderer(video, r);
                    }).Detach();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
