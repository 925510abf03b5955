// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CapsToMediaType.h"

#include "mf/objects/MediaType.h"
#include "mf/startup/FrameworkStart.h"

#include <gst/audio/audio.h>
#include <gst/video/video.h>
#include <tq_testing.h>

#include <cstring>

namespace {

// Classifies a stream by the name of its first caps structure and writes the result as attributes
// of a new media type. MediaTypeFromCaps makes the type and hands its attribute store to
// FillFromStructure, which picks a branch by name: raw formats first, then the two lookup tables,
// then name prefixes, and last the catch-all type. Each branch sets the major type and compression
// through SetKind, and the branches for audio and video go on to the Fill helpers for channels,
// rate, depth, frame size and ratios. A helper that finds no usable value leaves its attribute
// unset. The tables are constant and there is no other shared state.
enum class Kind { Audio, Video, Subtitle };

// One row: caps of this name (and, when field is set, with that integer field equal to value)
// are of this kind and subtype. Rows are tried in order; raw formats are handled apart.
struct CapsRow {
    const char* name;
    // Null makes the row match on the name alone. A set field is compared as an integer only, so a
    // format told apart by a string cannot be a row here.
    const char* field;
    int value;
    Kind kind;
    GUID subtype;
};

// Within one name, rows with a field must stand before the row without one, since that row ends
// the search. For audio/mpeg with mpegversion 1 and layer 2, both AAC rows and the rows for layers
// 3 and 1 fail, and the layer 2 row gives MPEG; with no layer the last audio/mpeg row gives MP3. A
// name whose keyed rows all fail, such as audio/x-wma with wmaversion 1, goes on to the prefix
// branches of FillFromStructure.
const CapsRow kRows[] = {
    {"audio/mpeg", "mpegversion", 2, Kind::Audio, MFAudioFormat_AAC},
    {"audio/mpeg", "mpegversion", 4, Kind::Audio, MFAudioFormat_AAC},
    {"audio/mpeg", "layer", 3, Kind::Audio, MFAudioFormat_MP3},
    {"audio/mpeg", "layer", 1, Kind::Audio, MFAudioFormat_MPEG},
    {"audio/mpeg", "layer", 2, Kind::Audio, MFAudioFormat_MPEG},
    {"audio/mpeg", nullptr, 0, Kind::Audio, MFAudioFormat_MP3},  // MPEG-1 without a layer
    {"audio/x-ac3", nullptr, 0, Kind::Audio, MFAudioFormat_Dolby_AC3},
    {"audio/ac3", nullptr, 0, Kind::Audio, MFAudioFormat_Dolby_AC3},
    {"audio/x-eac3", nullptr, 0, Kind::Audio, MFAudioFormat_Dolby_DDPlus},
    {"audio/x-true-hd", nullptr, 0, Kind::Audio, MFAudioFormat_Dolby_AC3_TrueHD},
    {"audio/x-dts", nullptr, 0, Kind::Audio, MFAudioFormat_DTS},
    {"audio/x-flac", nullptr, 0, Kind::Audio, MFAudioFormat_FLAC},
    {"audio/x-alac", nullptr, 0, Kind::Audio, MFAudioFormat_ALAC},
    {"audio/x-opus", nullptr, 0, Kind::Audio, MFAudioFormat_Opus},
    {"audio/x-vorbis", nullptr, 0, Kind::Audio, MFAudioFormat_Vorbis},
    {"audio/AMR", nullptr, 0, Kind::Audio, MFAudioFormat_AMR_NB},
    {"audio/AMR-WB", nullptr, 0, Kind::Audio, MFAudioFormat_AMR_WB},
    {"audio/x-wma", "wmaversion", 2, Kind::Audio, MFAudioFormat_WMAudioV8},
    {"audio/x-wma", "wmaversion", 3, Kind::Audio, MFAudioFormat_WMAudioV9},
    {"audio/x-wma", "wmaversion", 4, Kind::Audio, MFAudioFormat_WMAudio_Lossless},
    {"audio/x-lpcm", nullptr, 0, Kind::Audio, MFAudioFormat_LPCM},
    {"video/x-h264", nullptr, 0, Kind::Video, MFVideoFormat_H264},
    {"video/x-h265", nullptr, 0, Kind::Video, MFVideoFormat_HEVC},
    {"video/x-vp8", nullptr, 0, Kind::Video, MFVideoFormat_VP80},
    {"video/x-vp9", nullptr, 0, Kind::Video, MFVideoFormat_VP90},
    {"video/x-av1", nullptr, 0, Kind::Video, MFVideoFormat_AV1},
    {"video/mpeg", "mpegversion", 4, Kind::Video, MFVideoFormat_MP4V},
    {"video/mpeg", "mpegversion", 1, Kind::Video, MFVideoFormat_MPG2},
    {"video/mpeg", "mpegversion", 2, Kind::Video, MFVideoFormat_MPG2},
    {"video/x-divx", nullptr, 0, Kind::Video, MFVideoFormat_MP4V},
    {"video/x-xvid", nullptr, 0, Kind::Video, MFVideoFormat_MP4V},
    {"image/jpeg", nullptr, 0, Kind::Video, MFVideoFormat_MJPG},
};

// Coded PCM of the wave formats: the subtype of the format's wave tag, as a WAV source gives
// it, and the bits per coded sample that the format's header states.
TQ_DEFINE_MEDIATYPE_GUID(kAudioFormatMsAdpcm, 0x0002);
TQ_DEFINE_MEDIATYPE_GUID(kAudioFormatALaw, 0x0006);
TQ_DEFINE_MEDIATYPE_GUID(kAudioFormatMuLaw, 0x0007);
TQ_DEFINE_MEDIATYPE_GUID(kAudioFormatImaAdpcm, 0x0011);

// Separate from CapsRow because ADPCM variants differ by a string field, and because the bits per
// sample come from the row, not from the caps.
struct CodedPcmRow {
    const char* name;
    const char* layout;  // audio/x-adpcm only
    GUID subtype;
    UINT32 bits;
};
// ADPCM of another layout, or with none stated, matches no row and ends as TqAudioFormat_Other.
const CodedPcmRow kCodedPcm[] = {
    {"audio/x-alaw", nullptr, kAudioFormatALaw, 8},
    {"audio/x-mulaw", nullptr, kAudioFormatMuLaw, 8},
    {"audio/x-adpcm", "microsoft", kAudioFormatMsAdpcm, 4},
    {"audio/x-adpcm", "dvi", kAudioFormatImaAdpcm, 4},
};

// Opus decodes at 48 kHz whatever input rate its header notes for information.
constexpr UINT32 kOpusRate = 48000;

struct RawVideoRow {
    GstVideoFormat format;
    GUID subtype;
};
// GStreamer names the bytes in memory order, the framework names the pixel as a little-endian
// word, so BGRx is RGB32 and BGRA is ARGB32.
const RawVideoRow kRawVideo[] = {
    {GST_VIDEO_FORMAT_NV12, MFVideoFormat_NV12},  {GST_VIDEO_FORMAT_I420, MFVideoFormat_I420},
    {GST_VIDEO_FORMAT_YUY2, MFVideoFormat_YUY2},  {GST_VIDEO_FORMAT_UYVY, MFVideoFormat_UYVY},
    {GST_VIDEO_FORMAT_BGRx, MFVideoFormat_RGB32}, {GST_VIDEO_FORMAT_BGRA, MFVideoFormat_ARGB32},
    {GST_VIDEO_FORMAT_BGR, MFVideoFormat_RGB24},
};

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Prefixes, not whole names, so one entry also takes longer names: application/x-subtitle covers
// application/x-subtitle-vtt.
bool IsSubtitle(const char* name) {
    return StartsWith(name, "text/") || StartsWith(name, "subpicture/") || StartsWith(name, "closedcaption/") ||
           StartsWith(name, "application/x-ssa") || StartsWith(name, "application/x-ass") ||
           StartsWith(name, "application/x-subtitle") || StartsWith(name, "application/x-usf") ||
           StartsWith(name, "application/x-kate");
}

// Returns the first matching row, or null. The pointer is into the constant table, so the caller
// never frees it.
const CapsRow* FindRow(const GstStructure* s) {
    const char* name = gst_structure_get_name(s);
    for (const CapsRow& row : kRows) {
        if (std::strcmp(row.name, name) != 0) continue;
        if (!row.field) return &row;
        int value = 0;
        // A field that is missing or not a plain integer fails the row just as a different value
        // does.
        if (gst_structure_get_int(s, row.field, &value) && value == row.value) return &row;
    }
    return nullptr;
}

const CodedPcmRow* FindCodedPcm(const GstStructure* s) {
    const char* name = gst_structure_get_name(s);
    // Null when the caps state no layout; the test below checks for that before comparing strings.
    const char* layout = gst_structure_get_string(s, "layout");
    for (const CodedPcmRow& row : kCodedPcm)
        if (std::strcmp(row.name, name) == 0 && (!row.layout || (layout && std::strcmp(row.layout, layout) == 0)))
            return &row;
    return nullptr;
}

// The fallback also replaces zero, negative and non-fixed values: a rate given as a range is no
// plain integer. A fallback of 0 means unknown, and callers then set nothing.
UINT32 IntField(const GstStructure* s, const char* field, UINT32 fallback) {
    int value = 0;
    return gst_structure_get_int(s, field, &value) && value > 0 ? static_cast<UINT32>(value) : fallback;
}

// Two positive values packed as the framework stores sizes and ratios: high word first.
void SetPair(AttributeStore& a, REFGUID key, int high, int low) {
    // The high value is widened before the shift, as shifting a 32-bit int by 32 is undefined.
    // 1920 by 1080 becomes 0x0000078000000438.
    a.SetUINT64(key, (static_cast<UINT64>(high) << 32) | static_cast<UINT32>(low));
}

// A frame rate of 0/1, GStreamer's mark for a variable rate, fails the test on num and leaves the
// attribute out.
void SetFraction(AttributeStore& a, REFGUID key, const GstStructure* s, const char* field) {
    int num = 0, den = 0;
    if (gst_structure_get_fraction(s, field, &num, &den) && num > 0 && den > 0) SetPair(a, key, num, den);
}

// The caps' channels and rate, or discovery's where the caps leave them out. AAC goes the other
// way: its parser states the core stream, and where discovery ran its decoder (a core rate that
// may carry SBR, the high band of HE-AAC), the decoder states what plays: SBR doubles the rate, PS makes
// stereo of mono.
void FillAudio(AttributeStore& a, const GstStructure* s, const AudioStreamFacts& facts, bool decodedFirst = false) {
    UINT32 channels = IntField(s, "channels", facts.channels);
    UINT32 rate = IntField(s, "rate", facts.rate);
    // For caps of 24000 Hz mono where discovery found 48000 Hz stereo, the type gets 48000 and 2.
    // A fact of 0 keeps the caps' value, so without discovery the core stream's figures stand.
    if (decodedFirst && facts.channels) channels = facts.channels;
    if (decodedFirst && facts.rate) rate = facts.rate;
    if (channels) a.SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels);
    if (rate) a.SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, rate);
}

// Raw audio: PCM or float, bits from the sample format's depth (S24_32 is 24 bits).
void FillRawAudio(AttributeStore& a, const GstStructure* s) {
    const char* format = gst_structure_get_string(s, "format");
    const GstAudioFormatInfo* info = format ? gst_audio_format_get_info(gst_audio_format_from_string(format)) : nullptr;
    // A missing or unrecognised format string leaves this false; the subtype is then
    // TqAudioFormat_Other and no bit depth is set.
    bool known = info && GST_AUDIO_FORMAT_INFO_FORMAT(info) != GST_AUDIO_FORMAT_UNKNOWN;
    GUID subtype = TqAudioFormat_Other;
    if (known && GST_AUDIO_FORMAT_INFO_IS_FLOAT(info))
        subtype = MFAudioFormat_Float;
    else if (known && GST_AUDIO_FORMAT_INFO_IS_INTEGER(info))
        subtype = MFAudioFormat_PCM;
    a.SetGUID(MF_MT_SUBTYPE, subtype);
    if (known) a.SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, static_cast<UINT32>(GST_AUDIO_FORMAT_INFO_DEPTH(info)));
}

// Lossless formats carry their bit depth; lossy ones have none to state.
void FillLosslessDepth(AttributeStore& a, const GstStructure* s, const AudioStreamFacts& facts) {
    // Each inner call is the fallback of the one around it, so the order of preference is
    // bits-per-sample, samplesize, depth, then discovery's depth. Caps with only samplesize 24
    // give 24 even if discovery says 16.
    UINT32 depth = IntField(s, "bits-per-sample", IntField(s, "samplesize", IntField(s, "depth", facts.depth)));
    if (depth) a.SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, depth);
}

void FillVideo(AttributeStore& a, const GstStructure* s) {
    int width = 0, height = 0;
    // The size is one packed attribute, so it is set only when both dimensions are present and
    // positive.
    if (gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) && width > 0 &&
        height > 0)
        SetPair(a, MF_MT_FRAME_SIZE, width, height);
    SetFraction(a, MF_MT_FRAME_RATE, s, "framerate");
    SetFraction(a, MF_MT_PIXEL_ASPECT_RATIO, s, "pixel-aspect-ratio");
}

GUID RawVideoSubtype(const GstStructure* s) {
    const char* format = gst_structure_get_string(s, "format");
    // A missing or unrecognised format becomes UNKNOWN, which has no row, and so falls through to
    // TqVideoFormat_Other.
    GstVideoFormat f = format ? gst_video_format_from_string(format) : GST_VIDEO_FORMAT_UNKNOWN;
    for (const RawVideoRow& row : kRawVideo)
        if (row.format == f) return row.subtype;
    return TqVideoFormat_Other;
}

void SetKind(AttributeStore& a, REFGUID major, bool compressed) {
    a.SetGUID(MF_MT_MAJOR_TYPE, major);
    a.SetUINT32(MF_MT_COMPRESSED, compressed ? 1 : 0);
    // Uncompressed samples do not depend on each other. For compressed formats the attribute is
    // left absent, not set to 0.
    if (!compressed) a.SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
}

// The branches run from exact names to prefixes and must stay so: audio/x-raw or audio/x-alaw
// would also match the audio/ prefix, and would lose its subtype there.
void FillFromStructure(AttributeStore& a, const GstStructure* s, const AudioStreamFacts& facts) {
    const char* name = gst_structure_get_name(s);
    if (std::strcmp(name, "audio/x-raw") == 0) {
        SetKind(a, MFMediaType_Audio, false);
        FillRawAudio(a, s);
        FillAudio(a, s, facts);
    } else if (std::strcmp(name, "video/x-raw") == 0) {
        SetKind(a, MFMediaType_Video, false);
        a.SetGUID(MF_MT_SUBTYPE, RawVideoSubtype(s));
        FillVideo(a, s);
    } else if (const CapsRow* row = FindRow(s)) {
        SetKind(a, row->kind == Kind::Audio ? MFMediaType_Audio : MFMediaType_Video, true);
        a.SetGUID(MF_MT_SUBTYPE, row->subtype);
        if (row->kind == Kind::Video) FillVideo(a, s);
        if (row->kind == Kind::Audio) FillAudio(a, s, facts, row->subtype == MFAudioFormat_AAC);
        if (row->subtype == MFAudioFormat_FLAC || row->subtype == MFAudioFormat_ALAC) FillLosslessDepth(a, s, facts);
        // Must follow FillAudio, whose rate it replaces: caps with rate 44100 still end at 48000.
        if (row->subtype == MFAudioFormat_Opus) a.SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, kOpusRate);
    } else if (const CodedPcmRow* coded = FindCodedPcm(s)) {
        SetKind(a, MFMediaType_Audio, true);
        a.SetGUID(MF_MT_SUBTYPE, coded->subtype);
        FillAudio(a, s, facts);
        a.SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, coded->bits);
    } else if (StartsWith(name, "audio/")) {
        SetKind(a, MFMediaType_Audio, true);
        a.SetGUID(MF_MT_SUBTYPE, TqAudioFormat_Other);
        FillAudio(a, s, facts);
    } else if (StartsWith(name, "video/") || StartsWith(name, "image/")) {
        SetKind(a, MFMediaType_Video, true);
        a.SetGUID(MF_MT_SUBTYPE, TqVideoFormat_Other);
        FillVideo(a, s);
    } else if (IsSubtitle(name)) {
        SetKind(a, MFMediaType_Subtitle, true);
        a.SetGUID(MF_MT_SUBTYPE, TqSubtitleFormat_Other);
    } else {
        // Only the major type and the compressed flag are set here; there is no subtype.
        SetKind(a, TqMediaType_Other, true);
    }
}

}  // namespace

ComPtr<IMFMediaType> MediaTypeFromCaps(const GstCaps* caps, const AudioStreamFacts& facts) {
    auto type = MakeComObject<MediaType>();
    // Empty and ANY caps hold no structure, so they must be turned away before structure 0 is
    // read. Further structures are ignored, and the caller keeps its reference to caps.
    if (caps && !gst_caps_is_empty(caps) && !gst_caps_is_any(caps))
        FillFromStructure(type->Attributes(), gst_caps_get_structure(caps, 0), facts);
    else
        SetKind(type->Attributes(), TqMediaType_Other, true);
    return ComPtr<IMFMediaType>(type.Get());
}

// Test hook: the media type of a caps string.
HRESULT WINAPI TqTestMediaTypeFromCaps(const char* caps, IMFMediaType** type) {
    if (!caps || !type) return E_POINTER;
    *type = nullptr;
    // GStreamer has to be up before the caps string can be parsed.
    if (!EnsureGStreamer()) return E_FAIL;
    GstCaps* parsed = gst_caps_from_string(caps);
    if (!parsed) return E_INVALIDARG;
    // No exception may leave through this C-style entry point, and parsed must be released on the
    // failing path too. On success Detach passes the reference to the caller, who releases it.
    try {
        *type = MediaTypeFromCaps(parsed).Detach();
    } catch (...) {
        gst_caps_unref(parsed);
        return E_OUTOFMEMORY;
    }
    gst_caps_unref(parsed);
    return S_OK;
}
