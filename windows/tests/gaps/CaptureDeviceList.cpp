// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's MFEnumDeviceSources lists no capture device: no video capture device, and no audio
// capture device either where Wine's own audio endpoints (IMMDeviceEnumerator) list some. Backs
// the skip of the end-to-end case CaptureDevicePlays. (The build machine has no camera, so the
// video list alone would not tell Wine from the machine.)
//   CaptureDeviceList.exe [FIXTURES_FOLDER, not read]
#include "GapSession.h"

#include <mmdeviceapi.h>

#include <cstdio>

using namespace gap;

namespace {

// The count MFEnumDeviceSources gives for a source type; -1 when it fails.
int DeviceSources(const GUID& sourceType, const char* name) {
    ComPtr<IMFAttributes> attributes;
    IMFActivate** devices = nullptr;
    UINT32 count = 0;
    HRESULT hr = MFCreateAttributes(attributes.GetAddressOf(), 1);
    if (SUCCEEDED(hr)) hr = attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, sourceType);
    if (SUCCEEDED(hr)) hr = MFEnumDeviceSources(attributes.Get(), &devices, &count);
    for (UINT32 i = 0; SUCCEEDED(hr) && i < count; ++i) devices[i]->Release();
    CoTaskMemFree(devices);
    std::printf("  MFEnumDeviceSources, %s: %s, %u\n", name, Hex(hr).c_str(), static_cast<unsigned>(count));
    return SUCCEEDED(hr) ? static_cast<int>(count) : -1;
}

// The active audio capture endpoints; -1 when they cannot be listed.
int CaptureEndpoints() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    ComPtr<IMMDeviceCollection> endpoints;
    UINT count = 0;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator));
    if (SUCCEEDED(hr)) hr = enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, endpoints.GetAddressOf());
    if (SUCCEEDED(hr)) hr = endpoints->GetCount(&count);
    std::printf("  audio capture endpoints: %s, %u\n", Hex(hr).c_str(), count);
    return SUCCEEDED(hr) ? static_cast<int>(count) : -1;
}

}  // namespace

int wmain() {
    TProcess process;
    if (process.SetUpResult()) return process.SetUpResult();
    const int cameras = DeviceSources(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID, "video capture");
    const int microphones = DeviceSources(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID, "audio capture");
    const int endpoints = CaptureEndpoints();
    if (cameras < 0 || microphones < 0) return SetUpFailed("MFEnumDeviceSources fails", E_FAIL);
    if (endpoints <= 0) return SetUpFailed("no audio capture endpoint to compare with", E_FAIL);
    if (cameras > 0) return GapClosed("CaptureDevicePlays", "a video capture device is listed");
    if (microphones > 0)
        return GapClosed("CaptureDevicePlays (on a machine with a camera)", "audio capture devices are listed");
    return GapPresent("no capture device is listed, where the audio endpoints list " + std::to_string(endpoints));
}
