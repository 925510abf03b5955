// SPDX-License-Identifier: LGPL-2.1-or-later
// COM apartments of the calling thread. There is no marshalling here: an apartment is only the
// bookkeeping the callers rely on (which kind, how many initialisations to balance).
#include <windows.h>

namespace {

struct Apartment {
    unsigned count = 0;  // CoInitializeEx successes not yet balanced by CoUninitialize
    bool singleThreaded = false;
    unsigned oleCount = 0;  // OleInitialize successes not yet balanced
};

thread_local Apartment apartment;

}  // namespace

// Joins the calling thread to an apartment: single-threaded with COINIT_APARTMENTTHREADED, else
// multithreaded. S_OK the first time, S_FALSE when the thread already is in one of the same
// kind (that call must be balanced too), RPC_E_CHANGED_MODE for the other kind (nothing to
// balance), E_INVALIDARG for a non-null reserved pointer. Any thread; per thread.
TQ_PLATFORM_API HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coinit) {
    if (reserved) return E_INVALIDARG;
    const bool singleThreaded = (coinit & COINIT_APARTMENTTHREADED) != 0;
    if (apartment.count == 0) {
        apartment.count = 1;
        apartment.singleThreaded = singleThreaded;
        return S_OK;
    }
    if (apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
}

// Balances one successful CoInitializeEx; the last one leaves the apartment. Without an open
// initialisation it does nothing. Any thread; per thread.
TQ_PLATFORM_API void WINAPI CoUninitialize() {
    if (apartment.count > 0) --apartment.count;
}

// CoInitializeEx with COINIT_APARTMENTTHREADED, counted apart so that OleUninitialize only
// balances what OleInitialize opened. Results as CoInitializeEx. Any thread; per thread.
TQ_PLATFORM_API HRESULT WINAPI OleInitialize(LPVOID reserved) {
    const HRESULT hr = CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr)) ++apartment.oleCount;
    return hr;
}

// Balances one successful OleInitialize. Any thread; per thread.
TQ_PLATFORM_API void WINAPI OleUninitialize() {
    if (apartment.oleCount == 0) return;
    --apartment.oleCount;
    CoUninitialize();
}
