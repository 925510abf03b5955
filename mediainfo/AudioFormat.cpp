// Audio format identification: the subtype, name, tag and sample layout of the last audio media
// type that any stream of the source offers.
#include "MfMethods.h"

#include "../MF_Unit/InternalFailure.h"
#include "api/Ole32Procs.h"

namespace {

struct TAudioSubtypeRow {
    GUID Subtype;
    const char16_t* Name;
    UINT32 FormatTag;
};

// Compared in this order; the first equal row wins.
const TAudioSubtypeRow kAudioSubtypes[] = {
    {MFAudioFormat_PCM, u"Uncompressed PCM audio", 1},
    {MFAudioFormat_Float, u"Uncompressed IEEE floating-point audio", 3},
    {MFAudioFormat_DTS, u"Microsoft DTS", 8},
    {MFAudioFormat_Dolby_AC3_TrueHD, u"Dolby Digital (AC-3) True High Definition", 0},
    {MFAudioFormat_Dolby_AC3, u"Dolby Digital (AC-3)", 0},
    {MFAudioFormat_DVM_AC3, u"DVM AC-3 codec", 0x2000},
    {MFAudioFormat_Dolby_AC3_SPDIF, u"Dolby AC-3 audio(S/PDIF)", 0x92},
    {MFAudioFormat_Dolby_AC3_HDCP, u"Dolby AC-3. (HDCP)", 0},
    {MFAudioFormat_Dolby_DDPlus, u"Dolby Digital Plus", 0},
    {MFAudioFormat_DRM, u"Audio Digital Rights Management codec", 9},
    {MFAudioFormat_WMAudioV8, u"Windows Media Audio 8/9/9.1 codec", 0x161},
    {MFAudioFormat_WMAudioV9, u"Windows Media Audio 9/9.1 Professional codec", 0x162},
    {MFAudioFormat_WMAudio_Lossless, u"Windows Media Audio 9 Lossless/9.1 codec", 0x163},
    {MFAudioFormat_WMASPDIF, u"Windows Media Audio S/PDIF", 0x164},
    {MFAudioFormat_MSP1, u"Windows Media Audio 9 Voice codec", 10},
    {MFAudioFormat_MP3, u"MPEG Audio Layer-3 (MP3)", 0x55},
    {MFAudioFormat_MPEG, u"MPEG-1 audio payload", 0x50},
    {MFAudioFormat_AAC, u"Raw AAC or ADTS AAC", 0x1610},
    {MFAudioFormat_RAW_AAC1, u"Raw AAC", 0x1610},  // the AAC tag, not the subtype's own 0xFF
    {MFAudioFormat_ADTS, u"Mpeg ADTS (AAC)", 0x1600},
    {MFAudioFormat_AMR_NB, u"Adaptative Multi-Rate Wideband audio(NB)", 0x7361},
    {MFAudioFormat_AMR_WB, u"Adaptative Multi-Rate Wideband audio(WB)", 0x7362},
    {MFAudioFormat_AMR_WP, u"Adaptative Multi-Rate Wideband audio(WP)", 0x7363},
    {MFAudioFormat_FLAC, u"Free Lossless Audio Codec", 0xF1AC},
    {MFAudioFormat_ALAC, u"Apple Lossless Audio Codec", 0x6C61},
    {MFAudioFormat_Opus, u"Opus audio codec", 0x704F},
    {MFAudioFormat_Vorbis, u"Vorbis audio codec", 0x6700},
    {MFAudioFormat_Float_SpatialObjects, u"Uncompressed IEEE floating-point audio", 0},
    {MFAudioFormat_LPCM, u"LPCM audio", 0},
    {MFAudioFormat_PCM_HDCP, u"Uncompressed PCM audio(HDCP)", 1},
    {MFAudioFormat_AAC_HDCP, u"Raw AAC, HDCP AAC", 0},
    {MFAudioFormat_ADTS_HDCP, u"Advanced Audio Coding AAC(ADTS)", 0},
    {MFAudioFormat_Base_HDCP, u"Base HDCP", 0},
};

struct TAudioOutputs {
    GUID& Subtype;
    UINT32& FormatTag;
    std::u16string& FormatName;
    UINT32& Channels;
    UINT32& SamplesPerSec;
    UINT32& BitsPerSample;
};

UINT32 ReadUInt32Or(IMFAttributes* attributes, REFGUID key, UINT32 fallback) {
    UINT32 value = 0;
    return SUCCEEDED(attributes->GetUINT32(key, &value)) ? value : fallback;
}

// One media type of the scan. S_FALSE when it is not audio; a failure ends the scan.
HRESULT ReadAudioMediaType(IMFMediaType* type, TAudioOutputs& out) {
    GUID major = GUID_NULL;
    HRESULT hr = type->GetMajorType(&major);
    if (FAILED(hr)) return hr;
    if (!pIsEqualGUID(major, MFMediaType_Audio)) return S_FALSE;

    GUID subtype = GUID_NULL;
    hr = type->GetGUID(MF_MT_SUBTYPE, &subtype);
    if (FAILED(hr)) return hr;
    const char16_t* name = AudioSubtypeName(subtype, out.FormatTag);
    out.Subtype = subtype;
    out.FormatName = name;

    ComPtr<IMFAttributes> attributes;
    hr = type->QueryInterface(IID_IMFAttributes, reinterpret_cast<void**>(attributes.ReleaseAndGetAddressOf()));
    if (FAILED(hr) || !attributes) throw EInternalFailure("audio media type without attributes");
    out.Channels = ReadUInt32Or(attributes.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0);
    out.SamplesPerSec = ReadUInt32Or(attributes.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0);
    out.BitsPerSample = ReadUInt32Or(attributes.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (out.Channels == 0 || out.SamplesPerSec == 0) return MF_E_INVALIDTYPE;
    return S_OK;
}

HRESULT ScanStream(IMFPresentationDescriptor* descriptor, DWORD index, TAudioOutputs& out) {
    ComPtr<IMFStreamDescriptor> stream;
    ComPtr<IMFMediaTypeHandler> handler;
    BOOL selected = FALSE;
    DWORD count = 0;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(index, &selected, stream.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && !stream) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = stream->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && !handler) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = handler->GetMediaTypeCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
        ComPtr<IMFMediaType> type;
        hr = handler->GetMediaTypeByIndex(i, type.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr) && !type) hr = E_POINTER;
        if (SUCCEEDED(hr)) hr = ReadAudioMediaType(type.Get(), out);
    }
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace

const char16_t* AudioSubtypeName(REFGUID subtype, UINT32& formatTag) {
    for (const TAudioSubtypeRow& row : kAudioSubtypes) {
        if (pIsEqualGUID(subtype, row.Subtype)) {
            formatTag = row.FormatTag;
            return row.Name;
        }
    }
    formatTag = 0;
    return u"Unknown audio type";
}

HRESULT GetAudioFormat(IMFMediaSource* source, GUID& subtype, UINT32& formatTag, std::u16string& formatName,
                       UINT32& channels, UINT32& samplesPerSec, UINT32& bitsPerSample) {
    formatName.clear();
    subtype = GUID_NULL;
    channels = 0;
    samplesPerSec = 0;
    bitsPerSample = 0;
    if (!source) return E_POINTER;

    TAudioOutputs out{subtype, formatTag, formatName, channels, samplesPerSec, bitsPerSample};
    ComPtr<IMFPresentationDescriptor> descriptor;
    DWORD count = 0;
    HRESULT hr = source->CreatePresentationDescriptor(descriptor.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && !descriptor) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = descriptor->GetStreamDescriptorCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) hr = ScanStream(descriptor.Get(), i, out);
    return FAILED(hr) ? hr : S_OK;
}
