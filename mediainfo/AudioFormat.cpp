// SPDX-License-Identifier: LGPL-2.1-or-later
// Audio format identification: the subtype, name, tag and sample layout of the last audio media
// type that any stream of the source offers.
#include "MfMethods.h"

#include <InternalFailure.h>
#include <MfIdentifiers.h>
#include <Ole32Procs.h>
#include <mferror.h>

namespace {

// Walks a source's streams and, within each, its media types, and describes the audio it meets.
// GetAudioFormat resets the caller's variables and binds them into a TAudioOutputs, ScanStream
// steps through one stream's types, and ReadAudioMediaType writes what it reads straight through
// those references. Nothing is collected or compared, so a later audio type simply overwrites an
// earlier one. The first failure stops the whole walk, and the outputs then keep whatever had been
// written by that point.
struct TAudioSubtypeRow {
    GUID Subtype;
    const TqWideChar* Name;
    // 0 marks a row without a tag; an unknown subtype gives 0 as well, so only the name tells the
    // two apart.
    UINT32 FormatTag;
};

// Compared in this order; the first equal row wins.
const TAudioSubtypeRow kAudioSubtypes[] = {
    {MFAudioFormat_PCM, TQ_WIDE("Uncompressed PCM audio"), 1},
    {MFAudioFormat_Float, TQ_WIDE("Uncompressed IEEE floating-point audio"), 3},
    {MFAudioFormat_DTS, TQ_WIDE("Microsoft DTS"), 8},
    {MFAudioFormat_Dolby_AC3_TrueHD, TQ_WIDE("Dolby Digital (AC-3) True High Definition"), 0},
    {MFAudioFormat_Dolby_AC3, TQ_WIDE("Dolby Digital (AC-3)"), 0},
    {MFAudioFormat_DVM, TQ_WIDE("DVM AC-3 codec"), 0x2000},
    {MFAudioFormat_Dolby_AC3_SPDIF, TQ_WIDE("Dolby AC-3 audio(S/PDIF)"), 0x92},
    {MFAudioFormat_Dolby_AC3_HDCP, TQ_WIDE("Dolby AC-3. (HDCP)"), 0},
    {MFAudioFormat_Dolby_DDPlus, TQ_WIDE("Dolby Digital Plus"), 0},
    {MFAudioFormat_DRM, TQ_WIDE("Audio Digital Rights Management codec"), 9},
    {MFAudioFormat_WMAudioV8, TQ_WIDE("Windows Media Audio 8/9/9.1 codec"), 0x161},
    {MFAudioFormat_WMAudioV9, TQ_WIDE("Windows Media Audio 9/9.1 Professional codec"), 0x162},
    {MFAudioFormat_WMAudio_Lossless, TQ_WIDE("Windows Media Audio 9 Lossless/9.1 codec"), 0x163},
    {MFAudioFormat_WMASPDIF, TQ_WIDE("Windows Media Audio S/PDIF"), 0x164},
    {MFAudioFormat_MSP1, TQ_WIDE("Windows Media Audio 9 Voice codec"), 10},
    {MFAudioFormat_MP3, TQ_WIDE("MPEG Audio Layer-3 (MP3)"), 0x55},
    {MFAudioFormat_MPEG, TQ_WIDE("MPEG-1 audio payload"), 0x50},
    {MFAudioFormat_AAC, TQ_WIDE("Raw AAC or ADTS AAC"), 0x1610},
    {MFAudioFormat_RAW_AAC1, TQ_WIDE("Raw AAC"), 0x1610},  // the AAC tag, not the subtype's own 0xFF
    {MFAudioFormat_ADTS, TQ_WIDE("Mpeg ADTS (AAC)"), 0x1600},
    {MFAudioFormat_AMR_NB, TQ_WIDE("Adaptative Multi-Rate Wideband audio(NB)"), 0x7361},
    {MFAudioFormat_AMR_WB, TQ_WIDE("Adaptative Multi-Rate Wideband audio(WB)"), 0x7362},
    {MFAudioFormat_AMR_WP, TQ_WIDE("Adaptative Multi-Rate Wideband audio(WP)"), 0x7363},
    {MFAudioFormat_FLAC, TQ_WIDE("Free Lossless Audio Codec"), 0xF1AC},
    {MFAudioFormat_ALAC, TQ_WIDE("Apple Lossless Audio Codec"), 0x6C61},
    {MFAudioFormat_Opus, TQ_WIDE("Opus audio codec"), 0x704F},
    {MFAudioFormat_Vorbis, TQ_WIDE("Vorbis audio codec"), 0x6700},
    {MFAudioFormat_Float_SpatialObjects, TQ_WIDE("Uncompressed IEEE floating-point audio"), 0},
    {MFAudioFormat_LPCM, TQ_WIDE("LPCM audio"), 0},
    {MFAudioFormat_PCM_HDCP, TQ_WIDE("Uncompressed PCM audio(HDCP)"), 1},
    {MFAudioFormat_AAC_HDCP, TQ_WIDE("Raw AAC, HDCP AAC"), 0},
    {MFAudioFormat_ADTS_HDCP, TQ_WIDE("Advanced Audio Coding AAC(ADTS)"), 0},
    {MFAudioFormat_Base_HDCP, TQ_WIDE("Base HDCP"), 0},
};

// References to the caller's own variables: each write reaches the caller at once, even if a later
// step fails.
struct TAudioOutputs {
    GUID& Subtype;
    UINT32& FormatTag;
    TqWideString& FormatName;
    UINT32& Channels;
    UINT32& SamplesPerSec;
    UINT32& BitsPerSample;
};

// An absent key and a value of another type both make GetUINT32 fail and give the fallback; a
// stored 0 is returned as 0.
UINT32 ReadUInt32Or(IMFAttributes* attributes, REFGUID key, UINT32 fallback) {
    UINT32 value = 0;
    return SUCCEEDED(attributes->GetUINT32(key, &value)) ? value : fallback;
}

// One media type of the scan. S_FALSE when it is not audio; a failure ends the scan.
HRESULT ReadAudioMediaType(IMFMediaType* type, TAudioOutputs& out) {
    GUID major = GUID_NULL;
    HRESULT hr = type->GetMajorType(&major);
    if (FAILED(hr)) return hr;
    // S_FALSE passes SUCCEEDED, so the scan moves on to the next type with the outputs untouched.
    if (!pIsEqualGUID(major, MFMediaType_Audio)) return S_FALSE;

    GUID subtype = GUID_NULL;
    // Read into a local first: a type without a subtype ends the scan but leaves an earlier type's
    // values whole.
    hr = type->GetGUID(MF_MT_SUBTYPE, &subtype);
    if (FAILED(hr)) return hr;
    const TqWideChar* name = AudioSubtypeName(subtype, out.FormatTag);
    out.Subtype = subtype;
    out.FormatName = name;

    ComPtr<IMFAttributes> attributes;
    hr = type->QueryInterface(IID_IMFAttributes, reinterpret_cast<void**>(attributes.ReleaseAndGetAddressOf()));
    // Thrown, not returned: it passes through ScanStream and GetAudioFormat, which do not catch
    // it, while the ComPtr objects release what they hold.
    if (FAILED(hr) || !attributes) throw EInternalFailure("audio media type without attributes");
    out.Channels = ReadUInt32Or(attributes.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0);
    out.SamplesPerSec = ReadUInt32Or(attributes.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0);
    // A type that stores no bit depth reports 16, whereas a missing channel count or sample rate
    // reads 0 and is rejected below.
    out.BitsPerSample = ReadUInt32Or(attributes.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    // The subtype, name and tag of the rejected type are already in the outputs when this failure
    // ends the scan.
    if (out.Channels == 0 || out.SamplesPerSec == 0) return MF_E_INVALIDTYPE;
    return S_OK;
}

HRESULT ScanStream(IMFPresentationDescriptor* descriptor, DWORD index, TAudioOutputs& out) {
    ComPtr<IMFStreamDescriptor> stream;
    ComPtr<IMFMediaTypeHandler> handler;
    // Filled because the call requires it, but not consulted: deselected streams are scanned too.
    BOOL selected = FALSE;
    DWORD count = 0;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(index, &selected, stream.ReleaseAndGetAddressOf());
    // A success that delivers no object becomes a failure here, so the next step cannot
    // dereference null.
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
    // Folds the S_FALSE of a trailing non-audio type into S_OK.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace

// Writes formatTag on both paths; MFAudioFormat_MP3, for instance, gives 0x55.
const TqWideChar* AudioSubtypeName(REFGUID subtype, UINT32& formatTag) {
    for (const TAudioSubtypeRow& row : kAudioSubtypes) {
        if (pIsEqualGUID(subtype, row.Subtype)) {
            formatTag = row.FormatTag;
            return row.Name;
        }
    }
    formatTag = 0;
    return TQ_WIDE("Unknown audio type");
}

HRESULT GetAudioFormat(IMFMediaSource* source, GUID& subtype, UINT32& formatTag, TqWideString& formatName,
                       UINT32& channels, UINT32& samplesPerSec, UINT32& bitsPerSample) {
    // Reset before the null check, so that a null source also leaves these empty; formatTag is
    // left as the caller had it.
    formatName.clear();
    subtype = GUID_NULL;
    channels = 0;
    samplesPerSec = 0;
    bitsPerSample = 0;
    if (!source) return E_POINTER;

    // Initialised by position: the last three are all UINT32 references, so a changed member order
    // would still compile and swap values.
    TAudioOutputs out{subtype, formatTag, formatName, channels, samplesPerSec, bitsPerSample};
    ComPtr<IMFPresentationDescriptor> descriptor;
    DWORD count = 0;
    HRESULT hr = source->CreatePresentationDescriptor(descriptor.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && !descriptor) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = descriptor->GetStreamDescriptorCount(&count);
    for (DWORD i = 0; SUCCEEDED(hr) && i < count; ++i) hr = ScanStream(descriptor.Get(), i, out);
    // A source without audio also returns S_OK, recognisable by the GUID_NULL subtype and zero
    // channels.
    return FAILED(hr) ? hr : S_OK;
}
