// SPDX-License-Identifier: LGPL-2.1-or-later
// A service of the media session as the player keeps it: the interface, or null when the
// session does not offer it.
#pragma once

#include <ComPtr.h>
#include <mfidl.h>

// `result`, when given, receives MFGetService's answer.
template <class T>
ComPtr<T> SessionService(IMFMediaSession* session, REFGUID service, REFIID iid, HRESULT* result = nullptr) {
    ComPtr<T> found;
    HRESULT hr = MFGetService(session, service, iid, reinterpret_cast<void**>(found.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) found.Reset();
    if (result) *result = hr;
    return found;
}
