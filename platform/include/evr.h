// SPDX-License-Identifier: LGPL-2.1-or-later
// Tarquen platform: the video renderer's display control.
#pragma once

#include <mfidl.h>

struct MFVideoNormalizedRect {
    float left;
    float top;
    float right;
    float bottom;
};

enum MFVideoAspectRatioMode {
    MFVideoARMode_None = 0x00000000,
    MFVideoARMode_PreservePicture = 0x00000001,
    MFVideoARMode_PreservePixel = 0x00000002,
    MFVideoARMode_NonLinearStretch = 0x00000004,
    MFVideoARMode_Mask = 0x00000007,
};

// The service of the video renderer that offers its display control.
TQ_DEFINE_GUID(MR_VIDEO_RENDER_SERVICE, 0x1092a86c, 0xab1a, 0x459a, 0xa3, 0x36, 0x83, 0x1f, 0xbc, 0x4d, 0x11, 0xff);

TQ_DEFINE_GUID(IID_IMFVideoDisplayControl, 0xa490b1e4, 0xab84, 0x4d31, 0xa1, 0xb2, 0x18, 0x1e, 0x03, 0xb1, 0x07, 0x7a);
struct IMFVideoDisplayControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIdealVideoSize(SIZE* minimum, SIZE* maximum) = 0;
    // source null: the whole frame; destination in the window's client coordinates.
    virtual HRESULT STDMETHODCALLTYPE SetVideoPosition(const MFVideoNormalizedRect* source,
                                                       const LPRECT destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspectRatioMode(DWORD mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAspectRatioMode(DWORD* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoWindow(HWND window) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVideoWindow(HWND* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE RepaintVideo() = 0;
    // The frame on screen as a packed, bottom-up 32-bit DIB in task memory (the caller frees it).
    virtual HRESULT STDMETHODCALLTYPE GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize,
                                                      LONGLONG* timeStamp) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF color) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRenderingPrefs(DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderingPrefs(DWORD* flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFullscreen(BOOL fullscreen) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullscreen(BOOL* fullscreen) = 0;
};
