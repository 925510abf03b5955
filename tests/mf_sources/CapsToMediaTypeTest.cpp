// SPDX-License-Identifier: LGPL-2.1-or-later
// The one table from GStreamer caps to media types.
#include "MfTestSupport.h"

namespace {

// Our own GUIDs for what no known row names (the framework's private values).
TQ_DEFINE_GUID(kOtherMajor, 0x5b51c5a8, 0x7b22, 0x45d8, 0x8c, 0xa3, 0xdd, 0x1e, 0x34, 0xf0, 0x60, 0xb6);
TQ_DEFINE_GUID(kOtherAudio, 0xb4d1f69a, 0xd7bb, 0x4d0c, 0x98, 0x17, 0xcf, 0xdb, 0xc0, 0x10, 0xfc, 0x8b);
TQ_DEFINE_GUID(kOtherVideo, 0x20718022, 0x7405, 0x4335, 0xae, 0x49, 0x67, 0xe1, 0x41, 0x49, 0x9b, 0xbd);

// The subtypes of the wave tags of A-law (6), mu-law (7), MS ADPCM (2) and IMA ADPCM (0x11).
TQ_DEFINE_MEDIATYPE_GUID(kALaw, 0x0006);
TQ_DEFINE_MEDIATYPE_GUID(kMuLaw, 0x0007);
TQ_DEFINE_MEDIATYPE_GUID(kMsAdpcm, 0x0002);
TQ_DEFINE_MEDIATYPE_GUID(kImaAdpcm, 0x0011);

constexpr UINT32 kNone = 0xFFFFFFFF;  // attribute must be absent
// The same mark for 64-bit attributes. As a packed pair it would be 4294967295 in both halves,
// which no real row wants.
constexpr UINT64 kNone64 = ~0ull;

// One row: the caps string to convert and what the resulting type must say. kNone in a number
// means that the attribute must be missing, which is different from being 0.
struct AudioCase {
    const char* caps;
    GUID subtype;
    BOOL compressed;
    UINT32 channels, rate, bits;
};

// Bits are the significant ones, not the container: S24_32LE stores 24 bits in 32 and wants 24.
// Compressed rows want no bits unless the caps state them, as FLAC with bits-per-sample=24 and
// ALAC with samplesize=16 do, or the coding fixes them, as in the A-law, mu-law and ADPCM rows. A
// format without a known subtype, such as Speex or WMA version 1, still keeps its channels and
// rate under kOtherAudio. Bare audio/x-vorbis checks that missing fields stay absent.
const AudioCase kAudio[] = {
    {"audio/x-raw,format=S16LE,channels=2,rate=44100,layout=interleaved", MFAudioFormat_PCM, FALSE, 2, 44100, 16},
    {"audio/x-raw,format=S24LE,channels=2,rate=48000", MFAudioFormat_PCM, FALSE, 2, 48000, 24},
    {"audio/x-raw,format=S24_32LE,channels=1,rate=48000", MFAudioFormat_PCM, FALSE, 1, 48000, 24},
    {"audio/x-raw,format=S32LE,channels=2,rate=96000", MFAudioFormat_PCM, FALSE, 2, 96000, 32},
    {"audio/x-raw,format=U8,channels=1,rate=8000", MFAudioFormat_PCM, FALSE, 1, 8000, 8},
    {"audio/x-raw,format=F32LE,channels=2,rate=48000", MFAudioFormat_Float, FALSE, 2, 48000, 32},
    {"audio/x-raw,format=F64LE,channels=6,rate=48000", MFAudioFormat_Float, FALSE, 6, 48000, 64},
    {"audio/mpeg,mpegversion=1,layer=3,channels=2,rate=44100", MFAudioFormat_MP3, TRUE, 2, 44100, kNone},
    {"audio/mpeg,mpegversion=1,layer=2,channels=2,rate=48000", MFAudioFormat_MPEG, TRUE, 2, 48000, kNone},
    {"audio/mpeg,mpegversion=1,layer=1,channels=1,rate=32000", MFAudioFormat_MPEG, TRUE, 1, 32000, kNone},
    {"audio/mpeg,mpegversion=4,stream-format=raw,channels=2,rate=48000", MFAudioFormat_AAC, TRUE, 2, 48000, kNone},
    {"audio/mpeg,mpegversion=2,stream-format=adts,channels=6,rate=48000", MFAudioFormat_AAC, TRUE, 6, 48000, kNone},
    {"audio/x-ac3,channels=6,rate=48000", MFAudioFormat_Dolby_AC3, TRUE, 6, 48000, kNone},
    {"audio/x-eac3,channels=2,rate=48000", MFAudioFormat_Dolby_DDPlus, TRUE, 2, 48000, kNone},
    {"audio/x-dts,channels=6,rate=48000", MFAudioFormat_DTS, TRUE, 6, 48000, kNone},
    {"audio/x-flac,channels=2,rate=44100", MFAudioFormat_FLAC, TRUE, 2, 44100, kNone},
    {"audio/x-flac,channels=2,rate=96000,bits-per-sample=24", MFAudioFormat_FLAC, TRUE, 2, 96000, 24},
    {"audio/x-alac,channels=2,rate=44100,samplesize=16", MFAudioFormat_ALAC, TRUE, 2, 44100, 16},
    {"audio/x-opus,channels=2,rate=48000", MFAudioFormat_Opus, TRUE, 2, 48000, kNone},
    {"audio/x-vorbis,channels=1,rate=44100", MFAudioFormat_Vorbis, TRUE, 1, 44100, kNone},
    {"audio/AMR,channels=1,rate=8000", MFAudioFormat_AMR_NB, TRUE, 1, 8000, kNone},
    {"audio/AMR-WB,channels=1,rate=16000", MFAudioFormat_AMR_WB, TRUE, 1, 16000, kNone},
    {"audio/x-wma,wmaversion=2,channels=2,rate=44100", MFAudioFormat_WMAudioV8, TRUE, 2, 44100, kNone},
    {"audio/x-wma,wmaversion=3,channels=2,rate=44100", MFAudioFormat_WMAudioV9, TRUE, 2, 44100, kNone},
    {"audio/x-wma,wmaversion=4,channels=2,rate=44100", MFAudioFormat_WMAudio_Lossless, TRUE, 2, 44100, kNone},
    {"audio/x-wma,wmaversion=1,channels=2,rate=44100", kOtherAudio, TRUE, 2, 44100, kNone},
    {"audio/x-speex,channels=1,rate=16000", kOtherAudio, TRUE, 1, 16000, kNone},
    {"audio/x-vorbis", MFAudioFormat_Vorbis, TRUE, kNone, kNone, kNone},
    // Opus plays at 48 kHz; the rate its header notes is the encoder's input, for information.
    {"audio/x-opus,channels=1,rate=7872", MFAudioFormat_Opus, TRUE, 1, 48000, kNone},
    // Coded PCM: the subtype of its wave tag and the bits its format states.
    {"audio/x-alaw,channels=2,rate=8000", kALaw, TRUE, 2, 8000, 8},
    {"audio/x-mulaw,channels=1,rate=8000", kMuLaw, TRUE, 1, 8000, 8},
    {"audio/x-adpcm,layout=microsoft,block_align=512,channels=2,rate=22050", kMsAdpcm, TRUE, 2, 22050, 4},
    {"audio/x-adpcm,layout=dvi,block_align=512,channels=1,rate=22050", kImaAdpcm, TRUE, 1, 22050, 4},
    {"audio/x-adpcm,layout=g726,channels=1,rate=8000", kOtherAudio, TRUE, 1, 8000, kNone},
};

// Like AudioCase, but the three numbers are pairs packed into 64 bits, as Pair builds them: width
// and height, then numerator and denominator for rate and aspect. kNone64 wants the attribute
// missing.
struct VideoCase {
    const char* caps;
    GUID subtype;
    BOOL compressed;
    UINT64 size, rate, aspect;
};

// Packs two values the way the frame size and ratio attributes hold them, the first in the high
// half. Pair(1920, 1080) is 0x780 shifted up by 32 with 0x438 below, so 0x0000078000000438. The
// parameters are 64 bits wide so that the shift keeps the value; lo must fit in 32 bits or it
// would run into hi.
constexpr UINT64 Pair(UINT64 hi, UINT64 lo) { return (hi << 32) | lo; }

// What the caps leave out must stay out: a missing pixel-aspect-ratio is not filled in as 1/1, and
// framerate=0/1, the GStreamer way to say that the rate is not fixed, counts as no rate. MPEG-1
// and MPEG-2 video share one subtype. The last two rows show that the compressed flag does not
// depend on a known subtype: GRAY8 is unknown but raw, Theora unknown and compressed.
const VideoCase kVideo[] = {
    {"video/x-h264,width=1920,height=1080,framerate=30000/1001,pixel-aspect-ratio=1/1", MFVideoFormat_H264, TRUE,
     Pair(1920, 1080), Pair(30000, 1001), Pair(1, 1)},
    {"video/x-h264,width=640,height=480,framerate=30/1", MFVideoFormat_H264, TRUE, Pair(640, 480), Pair(30, 1),
     kNone64},
    {"video/x-h265,width=1280,height=720,framerate=25/1,pixel-aspect-ratio=4/3", MFVideoFormat_HEVC, TRUE,
     Pair(1280, 720), Pair(25, 1), Pair(4, 3)},
    {"video/x-vp8,width=320,height=240,framerate=30/1", MFVideoFormat_VP80, TRUE, Pair(320, 240), Pair(30, 1), kNone64},
    {"video/x-vp9,width=320,height=240", MFVideoFormat_VP90, TRUE, Pair(320, 240), kNone64, kNone64},
    {"video/x-av1,width=320,height=240,framerate=0/1", MFVideoFormat_AV1, TRUE, Pair(320, 240), kNone64, kNone64},
    {"video/mpeg,mpegversion=4,width=352,height=288", MFVideoFormat_MP4V, TRUE, Pair(352, 288), kNone64, kNone64},
    {"video/mpeg,mpegversion=2,width=720,height=576,pixel-aspect-ratio=16/15", MFVideoFormat_MPG2, TRUE, Pair(720, 576),
     kNone64, Pair(16, 15)},
    {"video/mpeg,mpegversion=1,width=352,height=240", MFVideoFormat_MPG2, TRUE, Pair(352, 240), kNone64, kNone64},
    {"image/jpeg,width=640,height=480,framerate=15/1", MFVideoFormat_MJPG, TRUE, Pair(640, 480), Pair(15, 1), kNone64},
    {"video/x-raw,format=NV12,width=64,height=48,framerate=30/1", MFVideoFormat_NV12, FALSE, Pair(64, 48), Pair(30, 1),
     kNone64},
    {"video/x-raw,format=I420,width=64,height=48", MFVideoFormat_I420, FALSE, Pair(64, 48), kNone64, kNone64},
    {"video/x-raw,format=YUY2,width=64,height=48", MFVideoFormat_YUY2, FALSE, Pair(64, 48), kNone64, kNone64},
    {"video/x-raw,format=BGRx,width=64,height=48", MFVideoFormat_RGB32, FALSE, Pair(64, 48), kNone64, kNone64},
    {"video/x-raw,format=BGRA,width=64,height=48", MFVideoFormat_ARGB32, FALSE, Pair(64, 48), kNone64, kNone64},
    {"video/x-raw,format=GRAY8,width=64,height=48", kOtherVideo, FALSE, Pair(64, 48), kNone64, kNone64},
    {"video/x-theora,width=64,height=48", kOtherVideo, TRUE, Pair(64, 48), kNone64, kNone64},
};

// Reports a failed conversion without stopping, since gtest's fatal assertions need a function
// that returns void. The table tests therefore check the pointer themselves before they use it.
ComPtr<IMFMediaType> TypeOf(const char* caps) {
    ComPtr<IMFMediaType> type;
    EXPECT_HR(S_OK, TqTestMediaTypeFromCaps(caps, type.GetAddressOf()));
    return type;
}

// Checks one attribute in either direction. For kNone the read has to fail with
// MF_E_ATTRIBUTENOTFOUND, so a converter that stored 0 for an unknown value would not pass.
void ExpectUint32(IMFMediaType* t, REFGUID key, UINT32 want, const char* what) {
    UINT32 v = 0;
    HRESULT hr = t->GetUINT32(key, &v);
    if (want == kNone) {
        EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, hr) << what << " must be absent, is " << v;
    } else {
        EXPECT_HR(S_OK, hr) << what;
        EXPECT_EQ(want, v) << what;
    }
}

void ExpectUint64(IMFMediaType* t, REFGUID key, UINT64 want, const char* what) {
    UINT64 v = 0;
    HRESULT hr = t->GetUINT64(key, &v);
    if (want == kNone64) {
        EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, hr) << what << " must be absent";
    } else {
        EXPECT_HR(S_OK, hr) << what;
        // The halves are compared apart so that a failure names the wrong one: 1920 by 1088
        // instead of 1920 by 1080 fails only in the low half and prints 1088, not one large packed
        // number.
        EXPECT_EQ(want >> 32, v >> 32) << what << " (high)";
        EXPECT_EQ(want & 0xFFFFFFFF, v & 0xFFFFFFFF) << what << " (low)";
    }
}

// Checks what every table row has in common: major type, subtype and compressed flag. GUIDs are
// compared as text so that a mismatch prints both in readable form.
void ExpectKind(IMFMediaType* t, REFGUID major, REFGUID subtype, BOOL compressed) {
    GUID got{};
    EXPECT_HR(S_OK, t->GetMajorType(&got));
    EXPECT_EQ(GuidText(major), GuidText(got));
    // Cleared so that the major type read before cannot be mistaken for the subtype if the next
    // call writes nothing.
    got = GUID_NULL;
    EXPECT_HR(S_OK, t->GetGUID(MF_MT_SUBTYPE, &got));
    EXPECT_EQ(GuidText(subtype), GuidText(got));
    // Neither TRUE nor FALSE, so a call that reports success without writing the flag fails the
    // comparison.
    BOOL c = -1;
    EXPECT_HR(S_OK, t->IsCompressedFormat(&c));
    EXPECT_EQ(compressed, c);
}

}  // namespace

// Runs each row through the converter and compares all its attributes. Mismatches are collected
// over the whole table, but a row that yields no type ends the test, because the later checks
// would go through a null pointer.
TEST(CapsToMediaType, AudioRows) {
    for (const AudioCase& c : kAudio) {
        // Adds the caps string to each failure inside this pass; without it the messages would not
        // tell which row they belong to.
        SCOPED_TRACE(c.caps);
        auto t = TypeOf(c.caps);
        ASSERT_TRUE(t);
        ExpectKind(t.Get(), MFMediaType_Audio, c.subtype, c.compressed);
        ExpectUint32(t.Get(), MF_MT_AUDIO_NUM_CHANNELS, c.channels, "channels");
        ExpectUint32(t.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, c.rate, "rate");
        ExpectUint32(t.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, c.bits, "bits");
        // Attributes of the other kind must not leak in: an audio type has no frame size, just as
        // the video rows below must have no channel count.
        ExpectUint64(t.Get(), MF_MT_FRAME_SIZE, kNone64, "frame size");
    }
}

// The video counterpart: size, rate and aspect are each compared as a packed pair, or required to
// be absent.
TEST(CapsToMediaType, VideoRows) {
    for (const VideoCase& c : kVideo) {
        SCOPED_TRACE(c.caps);
        auto t = TypeOf(c.caps);
        ASSERT_TRUE(t);
        ExpectKind(t.Get(), MFMediaType_Video, c.subtype, c.compressed);
        ExpectUint64(t.Get(), MF_MT_FRAME_SIZE, c.size, "frame size");
        ExpectUint64(t.Get(), MF_MT_FRAME_RATE, c.rate, "frame rate");
        ExpectUint64(t.Get(), MF_MT_PIXEL_ASPECT_RATIO, c.aspect, "pixel aspect");
        ExpectUint32(t.Get(), MF_MT_AUDIO_NUM_CHANNELS, kNone, "channels");
    }
}

// Text and picture subtitles must share one major type, while metadata and unknown streams get the
// private one. None of them may pass for audio, and all count as compressed, although text/x-raw
// has "raw" in its name.
TEST(CapsToMediaType, MajorTypesBeyondAudioAndVideo) {
    struct {
        const char* caps;
        GUID major;
    } cases[] = {
        {"text/x-raw,format=utf8", MFMediaType_Subtitle},
        {"application/x-ssa", MFMediaType_Subtitle},
        {"application/x-ass", MFMediaType_Subtitle},
        {"subpicture/x-pgs", MFMediaType_Subtitle},
        {"subpicture/x-dvd", MFMediaType_Subtitle},
        {"application/x-subtitle-vtt", MFMediaType_Subtitle},
        {"application/x-id3", kOtherMajor},
        {"application/octet-stream", kOtherMajor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caps);
        auto t = TypeOf(c.caps);
        ASSERT_TRUE(t);
        GUID got{};
        EXPECT_HR(S_OK, t->GetMajorType(&got));
        EXPECT_EQ(GuidText(c.major), GuidText(got));
        EXPECT_NE(GuidText(MFMediaType_Audio), GuidText(got));
        // Starts as FALSE, the answer that would fail, so the check passes only if the call writes
        // the flag.
        BOOL compressed = FALSE;
        EXPECT_HR(S_OK, t->IsCompressedFormat(&compressed));
        EXPECT_TRUE(compressed);
    }
}

// Caps that do not parse are the caller's mistake: the answer is E_INVALIDARG, and the out pointer
// must still be null afterwards.
TEST(CapsToMediaType, UnparsableCapsAreRefused) {
    ComPtr<IMFMediaType> t;
    EXPECT_HR(E_INVALIDARG, TqTestMediaTypeFromCaps("not caps ((", t.GetAddressOf()));
    EXPECT_FALSE(t);
}

// Walks one type through the order of precedence. With no attributes it counts as compressed;
// MF_MT_ALL_SAMPLES_INDEPENDENT set to 1 makes it uncompressed; MF_MT_COMPRESSED set to 1 makes it
// compressed again, although the first attribute is still there.
TEST(MediaType, CompressedFlagFollowsItsAttributes) {
    ComPtr<IMFMediaType> t;
    ASSERT_HR(S_OK, MFCreateMediaType(t.GetAddressOf()));
    BOOL c = -1;
    EXPECT_HR(S_OK, t->IsCompressedFormat(&c));
    EXPECT_TRUE(c) << "a type that says nothing is compressed";
    t->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
    EXPECT_HR(S_OK, t->IsCompressedFormat(&c));
    EXPECT_FALSE(c);
    t->SetUINT32(MF_MT_COMPRESSED, 1);  // stated outright, it wins
    EXPECT_HR(S_OK, t->IsCompressedFormat(&c));
    EXPECT_TRUE(c);
    GUID major{};
    // No major type was ever set on this object, so the read must fail and not succeed with an
    // empty GUID.
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, t->GetMajorType(&major));
}

// Compares by content: a and b are separate objects made from the same caps and must be equal. A
// difference gives S_FALSE, which is still a success code, so the flags have to tell how far the
// two types agree.
TEST(MediaType, IsEqualComparesMajorSubtypeAndData) {
    auto a = TypeOf("audio/mpeg,mpegversion=4,channels=2,rate=48000");
    auto b = TypeOf("audio/mpeg,mpegversion=4,channels=2,rate=48000");
    auto c = TypeOf("audio/mpeg,mpegversion=4,channels=1,rate=48000");
    auto v = TypeOf("video/x-h264,width=2,height=2");
    DWORD flags = 0;
    EXPECT_HR(S_OK, a->IsEqual(b.Get(), &flags));
    EXPECT_HR(S_FALSE, a->IsEqual(c.Get(), &flags));
    // The mask keeps three bits. The wanted value 3 means that the bits for major type and subtype
    // are set and bit 0x4 is clear, because c has one channel and a has two. Higher bits are left
    // open.
    EXPECT_EQ(0x1u | 0x2u, flags & 0x7u) << "same major and subtype, other data";
    EXPECT_HR(S_FALSE, a->IsEqual(v.Get(), &flags));
    // Audio against video: neither the major type bit nor the subtype bit may be set. Bit 0x4 is
    // outside the mask here, so the test does not settle what it says for unlike types.
    EXPECT_EQ(0u, flags & 0x3u);
}
