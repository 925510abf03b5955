// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's media source offers its streams decoded, where a file's stream offers its own one type:
// a 16-bit PCM WAV offers float after its PCM, an AAC stream only PCM (float, then 16-bit), an
// H.264 stream only raw video types, none with a pixel aspect ratio. A report slot read from the
// last type offered (format, format tag, bits per sample, compressed) or from the video's current
// type (aspect ratio) then tells of the decoded type. Backs the skips of those report slots in
// the end-to-end cases ReportOfAPcmFile and ReportOfAnH264AacFile.
//   DecodedStreamTypes.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

// What a file's streams offer: the last type of its audio stream and its video's current type.
struct TOffered {
    ComPtr<IMFMediaType> lastAudio, currentVideo;
};

void ReadStream(IMFStreamDescriptor* stream, TOffered& offered) {
    ComPtr<IMFMediaTypeHandler> handler;
    GUID major = GUID_NULL;
    DWORD count = 0;
    if (FAILED(stream->GetMediaTypeHandler(handler.GetAddressOf())) || FAILED(handler->GetMajorType(&major))) return;
    handler->GetMediaTypeCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IMFMediaType> type;
        if (FAILED(handler->GetMediaTypeByIndex(i, type.GetAddressOf()))) continue;
        std::printf("    offers %s\n", DescribeMediaType(type.Get()).c_str());
        if (major == MFMediaType_Audio) offered.lastAudio = type;
    }
    if (major == MFMediaType_Video) handler->GetCurrentMediaType(offered.currentVideo.GetAddressOf());
}

// The types of each stream of the fixture, printed; false when the file cannot be read.
bool ReadOffered(const wchar_t* folder, const wchar_t* name, TOffered& offered) {
    ComPtr<IMFMediaSource> source;
    ComPtr<IMFPresentationDescriptor> descriptor;
    DWORD count = 0;
    HRESULT hr = CreateSource(FixturePath(folder, name), source, descriptor);
    if (SUCCEEDED(hr)) hr = descriptor->GetStreamDescriptorCount(&count);
    std::printf("  %ls: %s, %lu streams\n", name, Hex(hr).c_str(), static_cast<unsigned long>(count));
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
        BOOL selected = FALSE;
        ComPtr<IMFStreamDescriptor> stream;
        if (SUCCEEDED(descriptor->GetStreamDescriptorByIndex(i, &selected, stream.GetAddressOf())))
            ReadStream(stream.Get(), offered);
    }
    if (source) source->Shutdown();
    return SUCCEEDED(hr) && offered.lastAudio;
}

GUID Subtype(IMFMediaType* type) {
    GUID subtype = GUID_NULL;
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    return subtype;
}

bool Compressed(IMFMediaType* type) {
    BOOL compressed = FALSE;
    return SUCCEEDED(type->IsCompressedFormat(&compressed)) && compressed;
}

// One claim: while it holds the gap is there; otherwise the slots it names are to be un-skipped.
struct TClaim {
    bool holds;
    const char* what;
    const char* slots;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return SetUpFailed("usage: DecodedStreamTypes.exe FIXTURES_FOLDER", E_INVALIDARG);
    TProcess process;
    if (process.SetUpResult()) return process.SetUpResult();
    TOffered pcm, mp4;
    if (!ReadOffered(argv[1], L"pcm16.wav", pcm) || !ReadOffered(argv[1], L"h264_aac.mp4", mp4) || !mp4.currentVideo)
        return SetUpFailed("the fixtures' streams cannot be read", E_FAIL);
    UINT32 pcmBits = 0;
    pcm.lastAudio->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &pcmBits);
    const bool pcm16 = Subtype(pcm.lastAudio.Get()) == MFAudioFormat_PCM && pcmBits == 16;
    const TClaim claims[] = {
        {!pcm16, "the WAV's last audio type is not its 16-bit PCM", "slots 3, 5 and 8 of ReportOfAPcmFile"},
        {Subtype(mp4.lastAudio.Get()) != MFAudioFormat_AAC, "the MP4's last audio type is not AAC",
         "slots 3 and 5 of ReportOfAnH264AacFile"},
        {!Compressed(mp4.lastAudio.Get()), "the MP4's last audio type is not compressed",
         "slot 13 of ReportOfAnH264AacFile"},
        {FAILED(mp4.currentVideo->GetItem(MF_MT_PIXEL_ASPECT_RATIO, nullptr)),
         "the MP4's current video type has no pixel aspect ratio", "slot 9 of ReportOfAnH264AacFile"},
    };
    int verdict = 0;
    for (const TClaim& claim : claims) {
        if (claim.holds)
            GapPresent(claim.what);
        else
            verdict = GapClosed(claim.slots, std::string("no longer: ") + claim.what);
    }
    return verdict;
}
