// SPDX-License-Identifier: LGPL-2.1-or-later
// libFuzzer target: each input is written to a file and read the way a load reads it: the
// platform's source resolver, the presentation descriptor, then the stream description table
// and the audio format of the media information. Crashes, leaks of our code and sanitizer
// reports are findings; a file that does not resolve is simply an input the platform rejects.
#include "api/Ole32Lookup.h"
#include "mediainfo/MfMethods.h"

#include <ComPtr.h>
#include <mfapi.h>
#include <mfidl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The loader's platform flag, which the ole32 look-up reads.
bool IsWinNT = true;

namespace {

std::string InputPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/tq-resolver-fuzz.XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        return std::string(pattern);
    }();
    return path;
}

void ReadThrough(const std::u16string& url) {
    ComPtr<IMFSourceResolver> resolver;
    if (FAILED(MFCreateSourceResolver(resolver.GetAddressOf()))) return;
    MF_OBJECT_TYPE type{};
    ComPtr<IUnknown> object;
    if (FAILED(resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                             object.GetAddressOf())))
        return;
    ComPtr<IMFMediaSource> source;
    if (FAILED(object.As(IID_IMFMediaSource, &source))) return;
    ComPtr<IMFPresentationDescriptor> descriptor;
    source->CreatePresentationDescriptor(descriptor.GetAddressOf());
    TStreamContentsArray streams;
    ReadStreamContents(descriptor.Get(), source.Get(), streams);
    GUID subtype = GUID_NULL;
    UINT32 tag = 0, channels = 0, rate = 0, bits = 0;
    std::u16string name;
    GetAudioFormat(source.Get(), subtype, tag, name, channels, rate, bits);
    source->Shutdown();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (FAILED(MFStartup(MF_VERSION, MFSTARTUP_FULL))) std::abort();
    // The platform is linked into this program rather than loaded as its library, so the module
    // look-up may not find "ole32.dll": the procedures are then the linked ones.
    LoadOle32Procs();
    if (!pCoTaskMemFree) pCoTaskMemFree = &CoTaskMemFree;
    if (!pIsEqualGUID) pIsEqualGUID = &IsEqualGUID;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ReadThrough(std::u16string(path.begin(), path.end()));
    return 0;
}
