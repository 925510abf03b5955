// SPDX-License-Identifier: LGPL-2.1-or-later
// The stream description table: one record per stream of the presentation descriptor, filled
// from the stream descriptor, its media types and, for audio, the source's audio format.
#include "MfMethods.h"

#include <MfIdentifiers.h>
#include <TaskMemory.h>
#include <mferror.h>

#include <new>

namespace {

// Major types in the order of their codes (0 .. 13); no match is mtUnknown.
const GUID* const kMajorTypes[] = {
    &MFMediaType_Default,  &MFMediaType_Audio,        &MFMediaType_Video,  &MFMediaType_Protected,
    &MFMediaType_SAMI,     &MFMediaType_Script,       &MFMediaType_Image,  &MFMediaType_HTML,
    &MFMediaType_Binary,   &MFMediaType_FileTransfer, &MFMediaType_Stream, &MFMediaType_MultiplexedFrames,
    &MFMediaType_Subtitle, &MFMediaType_Perception,
};

// A text attribute of the stream descriptor, or "Not available" when it cannot be read.
TqWideString ReadDescriptorText(IMFStreamDescriptor* stream, REFGUID key) {
    LPWSTR text = nullptr;
    UINT32 length = 0;
    HRESULT hr = stream->GetAllocatedString(key, &text, &length);
    // Takes ownership before the result is checked, so the text is freed on each return and also
    // if building the string throws.
    TTaskMemPtr<WCHAR> owned(text);
    if (FAILED(hr) || !text) return kNotAvailableText;
    return TqWideString(text, length);
}

// The three results are ignored on purpose of the flow: a missing attribute leaves its pair at the
// zeros set by InitStreamContents, and the other pairs are still read.
void ReadVideoProperties(IMFMediaType* type, _StreamContents& record) {
    ReadFrameRate(type, record.FrameRateNumerator, record.FrameRateDenominator);
    ReadPixelAspectRatio(type, record.PixelAspectNumerator, record.PixelAspectDenominator);
    ReadFrameSize(type, record.Width, record.Height);
}

// Fills record i. False when the walk must end at this record.
bool ReadOneStream(IMFPresentationDescriptor* descriptor, IMFMediaSource* source, DWORD index, _StreamContents& record,
                   HRESULT& hr) {
    InitStreamContents(record);
    record.StreamIndex = index;

    ComPtr<IMFStreamDescriptor> stream;
    BOOL selected = FALSE;
    hr = descriptor->GetStreamDescriptorByIndex(index, &selected, stream.ReleaseAndGetAddressOf());
    if (FAILED(hr) || !stream) return false;
    record.Selected = selected;

    DWORD id = 0;
    hr = stream->GetStreamIdentifier(&id);
    if (SUCCEEDED(hr)) record.StreamId = id;

    hr = GetStreamMajorType(stream.Get(), record.MajorType, record.Compressed);
    if (SUCCEEDED(hr)) hr = GetMediaTypeCode(record.MajorType, record.MediaTypeCode);

    if (record.MediaTypeCode == mtAudio) {
        record.FormatName.clear();
        GetAudioFormat(source, record.SubType, record.FormatTag, record.FormatName, record.Channels,
                       record.SamplesPerSec, record.BitsPerSample);
        record.Language = ReadDescriptorText(stream.Get(), MF_SD_LANGUAGE);
    }
    record.StreamName = ReadDescriptorText(stream.Get(), MF_SD_STREAM_NAME);

    if (record.MediaTypeCode == mtVideo) {
        ComPtr<IMFMediaTypeHandler> handler;
        ComPtr<IMFMediaType> current;
        hr = stream->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr) && handler) hr = handler->GetCurrentMediaType(current.ReleaseAndGetAddressOf());
        if (FAILED(hr) || !current) return false;
        ReadVideoProperties(current.Get(), record);
    }
    return true;
}

}  // namespace

// Returns the hr left by the last stream visited, so an earlier stream's failure can be replaced
// by a later success. A null descriptor gives an empty table and S_OK.
HRESULT ReadStreamContents(IMFPresentationDescriptor* descriptor, IMFMediaSource* source,
                           TStreamContentsArray& streams) {
    HRESULT hr = S_OK;
    try {
        streams.clear();
        if (!descriptor) return hr;
        DWORD count = 0;
        hr = descriptor->GetStreamDescriptorCount(&count);
        if (FAILED(hr)) count = 0;
        // The table gets its full size before the walk, so a record's position equals its stream
        // index. If the walk stops early, the records after that point stay all-zero with code
        // mtDefault, whereas visited ones start from mtUnknown.
        streams.assign(count, _StreamContents{});
        for (DWORD i = 0; i < count; ++i) {
            if (!ReadOneStream(descriptor, source, i, streams[i], hr)) break;
        }
    } catch (...) {
        // Whatever unwound (exhausted memory, a media type without attributes) ends the walk here;
        // the records filled so far stay.
        return E_POINTER;
    }
    return hr;
}

// Unlike a value-initialised record, whose code is mtDefault, this one starts as mtUnknown.
void InitStreamContents(_StreamContents& record) {
    record.StreamIndex = 0;
    record.StreamId = 0;
    record.Selected = FALSE;
    record.MediaTypeCode = mtUnknown;
    record.MajorType = GUID_NULL;
    record.SubType = GUID_NULL;
    record.Compressed = FALSE;
    record.FrameRateNumerator = 0;
    record.FrameRateDenominator = 0;
    record.PixelAspectNumerator = 0;
    record.PixelAspectDenominator = 0;
    record.Height = 0;
    record.Width = 0;
    record.Language.clear();
    record.FormatName.clear();
    record.Channels = 0;
    record.SamplesPerSec = 0;
    record.BitsPerSample = 0;
    record.FormatTag = 0;
}

// The major type is cleared first, while compressed is written only after a successful query, so
// the caller must initialise it. A handler with no media types returns success with GUID_NULL.
HRESULT GetStreamMajorType(IMFStreamDescriptor* stream, GUID& majorType, BOOL& compressed) {
    majorType = GUID_NULL;
    ComPtr<IMFMediaTypeHandler> handler;
    DWORD count = 0;
    HRESULT hr = stream->GetMediaTypeHandler(handler.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && !handler) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = handler->GetMediaTypeCount(&count);
    if (FAILED(hr)) return hr;
    // Every media type is read; the last one's major type and flag remain.
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IMFMediaType> type;
        // Failing to fetch a type ends the scan with that error. A failed query on a fetched type
        // does not: the values of the type before it stay, and the next round replaces hr.
        hr = handler->GetMediaTypeByIndex(i, type.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr) && !type) hr = E_POINTER;
        if (FAILED(hr)) return hr;
        GUID major = GUID_NULL;
        hr = type->GetMajorType(&major);
        if (SUCCEEDED(hr)) {
            majorType = major;
            BOOL flag = FALSE;
            hr = type->IsCompressedFormat(&flag);
            if (SUCCEEDED(hr)) compressed = flag;
        }
    }
    return hr;
}

// The index of the match is the code itself, so kMajorTypes and TMediaTypeCode must keep the same
// order: a match at index 2 gives mtVideo. Without a match the code is still written, as
// mtUnknown, beside the error.
HRESULT GetMediaTypeCode(REFGUID majorType, TMediaTypeCode& code) {
    for (uint32_t i = 0; i < sizeof(kMajorTypes) / sizeof(kMajorTypes[0]); ++i) {
        if (pIsEqualGUID(majorType, *kMajorTypes[i])) {
            code = static_cast<TMediaTypeCode>(i);
            return S_OK;
        }
    }
    code = mtUnknown;
    return MF_E_INVALIDMEDIATYPE;
}

namespace {

// Splits one 64-bit attribute into its two 32-bit halves. A frame size of 0x0000078000000438 gives
// high 0x780 = 1920 and low 0x438 = 1080. On failure both outputs keep what the caller put there.
HRESULT ReadPair(IMFMediaType* type, REFGUID key, UINT32& high, UINT32& low) {
    UINT64 value = 0;
    HRESULT hr = type->GetUINT64(key, &value);
    if (SUCCEEDED(hr)) {
        high = static_cast<UINT32>(value >> 32);
        low = static_cast<UINT32>(value & 0xFFFFFFFFu);
    }
    return hr;
}

}  // namespace

HRESULT ReadFrameRate(IMFMediaType* type, UINT32& numerator, UINT32& denominator) {
    return ReadPair(type, MF_MT_FRAME_RATE, numerator, denominator);
}

HRESULT ReadPixelAspectRatio(IMFMediaType* type, UINT32& numerator, UINT32& denominator) {
    return ReadPair(type, MF_MT_PIXEL_ASPECT_RATIO, numerator, denominator);
}

// Width is the high half and height the low one; _StreamContents declares them the other way
// round, so take care with the argument order.
HRESULT ReadFrameSize(IMFMediaType* type, UINT32& width, UINT32& height) {
    return ReadPair(type, MF_MT_FRAME_SIZE, width, height);
}
