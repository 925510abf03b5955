// SPDX-License-Identifier: LGPL-2.1-or-later
// Wine's audio renderer counts the channels of the sound server's sink, not those of the file:
// for a 5.1 file whose stream says 6 channels, IMFAudioStreamVolume::GetChannelCount says 2 on
// the stereo sink the tests play to (and 6 on a 5.1 sink). Backs the skip of the end-to-end case
// SixChannels.
//   RendererChannelCount.exe FIXTURES_FOLDER
#include "GapSession.h"

#include <cstdio>

using namespace gap;

namespace {

// The channels of the first stream's current media type; 0 when it says none.
UINT32 StreamChannels(IMFPresentationDescriptor* descriptor) {
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    ComPtr<IMFMediaTypeHandler> handler;
    ComPtr<IMFMediaType> type;
    UINT32 channels = 0;
    if (SUCCEEDED(descriptor->GetStreamDescriptorByIndex(0, &selected, stream.GetAddressOf())) &&
        SUCCEEDED(stream->GetMediaTypeHandler(handler.GetAddressOf())) &&
        SUCCEEDED(handler->GetCurrentMediaType(type.GetAddressOf())))
        type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels);
    return channels;
}

int Prove(TPlayback& playback) {
    const UINT32 fileChannels = StreamChannels(playback.Descriptor());
    std::printf("  the stream's media type: %u channels\n", fileChannels);
    if (fileChannels != 6) return SetUpFailed("the 5.1 file's stream does not say 6 channels", E_FAIL);
    ComPtr<IMFAudioStreamVolume> volume = playback.Service<IMFAudioStreamVolume>(MR_STREAM_VOLUME_SERVICE);
    if (!volume) return SetUpFailed("no IMFAudioStreamVolume", E_NOINTERFACE);
    UINT32 channels = 0;
    Report("GetChannelCount", volume->GetChannelCount(&channels));
    const std::string seen = "the renderer counts " + std::to_string(channels) + " channels of the file's 6";
    return channels == 6 ? GapClosed("SixChannels", seen) : GapPresent(seen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return ProveWhilePlaying(argc, argv, L"aac51.mp4", 0, Prove); }
