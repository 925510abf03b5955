// SPDX-License-Identifier: LGPL-2.1-or-later
// Media information: the stream description table and audio format identification.
#pragma once

#include <ComPtr.h>
#include <TqWide.h>
#include <mfidl.h>

#include <string>
#include <vector>

// Major-type code of a stream, in the order GetMediaTypeCode compares them.
enum TMediaTypeCode : uint32_t {
    mtDefault = 0,
    mtAudio = 1,
    mtVideo = 2,
    mtProtected = 3,
    mtSAMI = 4,
    mtScript = 5,
    mtImage = 6,
    mtHTML = 7,
    mtBinary = 8,
    mtFileTransfer = 9,
    mtStream = 10,
    mtMultiplexedFrames = 11,
    mtSubtitle = 12,
    mtPerception = 13,
    mtUnknown = 14,
};

// One stream description. A value-initialised record is the all-zero state.
struct _StreamContents {
    UINT32 StreamIndex = 0;
    UINT32 StreamId = 0;
    BOOL Selected = FALSE;
    TMediaTypeCode MediaTypeCode = mtDefault;
    GUID MajorType = GUID_NULL;
    GUID SubType = GUID_NULL;
    BOOL Compressed = FALSE;
    UINT32 FrameRateNumerator = 0;
    UINT32 FrameRateDenominator = 0;
    UINT32 PixelAspectNumerator = 0;
    UINT32 PixelAspectDenominator = 0;
    UINT32 Height = 0;
    UINT32 Width = 0;
    TqWideString StreamName;
    TqWideString Language;
    TqWideString FormatName;  // held as a COM string where it crosses to the report
    UINT32 Channels = 0;
    UINT32 SamplesPerSec = 0;
    UINT32 BitsPerSample = 0;
    UINT32 FormatTag = 0;
};

using TStreamContentsArray = std::vector<_StreamContents>;

HRESULT ReadStreamContents(IMFPresentationDescriptor* descriptor, IMFMediaSource* source,
                           TStreamContentsArray& streams);
void InitStreamContents(_StreamContents& record);
HRESULT GetStreamMajorType(IMFStreamDescriptor* stream, GUID& majorType, BOOL& compressed);
HRESULT GetMediaTypeCode(REFGUID majorType, TMediaTypeCode& code);
HRESULT ReadFrameRate(IMFMediaType* type, UINT32& numerator, UINT32& denominator);
HRESULT ReadPixelAspectRatio(IMFMediaType* type, UINT32& numerator, UINT32& denominator);
HRESULT ReadFrameSize(IMFMediaType* type, UINT32& width, UINT32& height);

// Scans every media type of every stream of the source; the last audio media type gives the outputs.
// formatTag is written only when an audio media type is reached.
HRESULT GetAudioFormat(IMFMediaSource* source, GUID& subtype, UINT32& formatTag, TqWideString& formatName,
                       UINT32& channels, UINT32& samplesPerSec, UINT32& bitsPerSample);

// The name and wave format tag of an audio subtype: the first matching row of the known subtypes,
// else "Unknown audio type" and 0. The name is static text.
const TqWideChar* AudioSubtypeName(REFGUID subtype, UINT32& formatTag);

// The text that stands for a stream name or language the descriptor does not carry.
inline constexpr TqWideChar kNotAvailableText[] = TQ_WIDE("Not available");
