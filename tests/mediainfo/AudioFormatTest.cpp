// SPDX-License-Identifier: LGPL-2.1-or-later
// Audio format identification: the subtype table row by row and the scan over a source.
#include "MediaInfoTesting.h"
#include "mediainfo/MfMethods.h"

namespace {

// These tests hold the audio subtype table and the scan that uses it against a second,
// hand-written copy of the expected values. One test asks AudioSubtypeName directly for each row,
// the next sends the same rows through GetAudioFormat on a scripted source. The remaining tests go
// through Scan, which fills the outputs with junk first, so a value that was written, reset or
// left alone can be told apart. They cover missing attributes, several streams or media types, a
// source without audio, and a failure at each step of the walk from source to subtype.
class AudioFormatTest : public MediaInfoTest {};

// A subtype built from a wave format tag on the media-subtype base, written out here on its own
// so that a wrong constant in the headers shows too.
GUID FromTag(uint32_t tag) { return {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}; }

// One expected answer of AudioSubtypeName: the name it returns for Subtype and the number it
// writes to its tag output. The tag is kept apart from the GUID because it can't be worked out
// from it in every row.
struct TRow {
    GUID Subtype;
    const TqWideChar* Name;
    UINT32 Tag;
};

// For subtypes on the wave format base the tag is mostly the number in the GUID, such as 0x0161
// giving 353. The exception is 0x00FF, which reports 5648 (0x1610), the same tag as the row above
// it. Subtypes with a GUID of their own give 0, except Vorbis with 26368 and the HDCP form of PCM
// with 1. Two different GUIDs share the floating-point name, so a name doesn't lead back to one
// subtype.
const TRow kRows[] = {
    {FromTag(0x0001), TQ_WIDE("Uncompressed PCM audio"), 1},
    {FromTag(0x0003), TQ_WIDE("Uncompressed IEEE floating-point audio"), 3},
    {FromTag(0x0008), TQ_WIDE("Microsoft DTS"), 8},
    {{0xEB27CEC4, 0x163E, 0x4CA3, {0x8B, 0x74, 0x8E, 0x25, 0xF9, 0x1B, 0x51, 0x7E}},
     TQ_WIDE("Dolby Digital (AC-3) True High Definition"),
     0},
    {{0xE06D802C, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}},
     TQ_WIDE("Dolby Digital (AC-3)"),
     0},
    {FromTag(0x2000), TQ_WIDE("DVM AC-3 codec"), 8192},
    {FromTag(0x0092), TQ_WIDE("Dolby AC-3 audio(S/PDIF)"), 146},
    {{0x97663A80, 0x8FFB, 0x4445, {0xA6, 0xBA, 0x79, 0x2D, 0x90, 0x8F, 0x49, 0x7F}}, TQ_WIDE("Dolby AC-3. (HDCP)"), 0},
    {{0xA7FB87AF, 0x2D02, 0x42FB, {0xA4, 0xD4, 0x05, 0xCD, 0x93, 0x84, 0x3B, 0xDD}}, TQ_WIDE("Dolby Digital Plus"), 0},
    {FromTag(0x0009), TQ_WIDE("Audio Digital Rights Management codec"), 9},
    {FromTag(0x0161), TQ_WIDE("Windows Media Audio 8/9/9.1 codec"), 353},
    {FromTag(0x0162), TQ_WIDE("Windows Media Audio 9/9.1 Professional codec"), 354},
    {FromTag(0x0163), TQ_WIDE("Windows Media Audio 9 Lossless/9.1 codec"), 355},
    {FromTag(0x0164), TQ_WIDE("Windows Media Audio S/PDIF"), 356},
    {FromTag(0x000A), TQ_WIDE("Windows Media Audio 9 Voice codec"), 10},
    {FromTag(0x0055), TQ_WIDE("MPEG Audio Layer-3 (MP3)"), 85},
    {FromTag(0x0050), TQ_WIDE("MPEG-1 audio payload"), 80},
    {FromTag(0x1610), TQ_WIDE("Raw AAC or ADTS AAC"), 5648},
    {FromTag(0x00FF), TQ_WIDE("Raw AAC"), 5648},
    {FromTag(0x1600), TQ_WIDE("Mpeg ADTS (AAC)"), 5632},
    {FromTag(0x7361), TQ_WIDE("Adaptative Multi-Rate Wideband audio(NB)"), 29537},
    {FromTag(0x7362), TQ_WIDE("Adaptative Multi-Rate Wideband audio(WB)"), 29538},
    {FromTag(0x7363), TQ_WIDE("Adaptative Multi-Rate Wideband audio(WP)"), 29539},
    {FromTag(0xF1AC), TQ_WIDE("Free Lossless Audio Codec"), 61868},
    {FromTag(0x6C61), TQ_WIDE("Apple Lossless Audio Codec"), 27745},
    {FromTag(0x704F), TQ_WIDE("Opus audio codec"), 28751},
    {{0x8D2FD10B, 0x5841, 0x4A6B, {0x89, 0x05, 0x58, 0x8F, 0xEC, 0x1A, 0xDE, 0xD9}},
     TQ_WIDE("Vorbis audio codec"),
     26368},
    {{0xFA39CD94, 0xBC64, 0x4AB1, {0x9B, 0x71, 0xDC, 0xD0, 0x9D, 0x5A, 0x7E, 0x7A}},
     TQ_WIDE("Uncompressed IEEE floating-point audio"),
     0},
    {{0xE06D8032, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}, TQ_WIDE("LPCM audio"), 0},
    {{0xA5E7FF01, 0x8411, 0x4ACC, {0xA8, 0x65, 0x5F, 0x49, 0x41, 0x28, 0x8D, 0x80}},
     TQ_WIDE("Uncompressed PCM audio(HDCP)"),
     1},
    {{0x419BCE76, 0x8B72, 0x400F, {0xAD, 0xEB, 0x84, 0xB5, 0x7D, 0x63, 0x48, 0x4D}}, TQ_WIDE("Raw AAC, HDCP AAC"), 0},
    {{0xDA4963A3, 0x14D8, 0x4DCF, {0x92, 0xB7, 0x19, 0x3E, 0xB8, 0x43, 0x63, 0xDB}},
     TQ_WIDE("Advanced Audio Coding AAC(ADTS)"),
     0},
    {{0x3884B5BC, 0xE277, 0x43FD, {0x98, 0x3D, 0x03, 0x8A, 0xA8, 0xD9, 0xB6, 0x05}}, TQ_WIDE("Base HDCP"), 0},
};

// Cuts each wide character down to a char so that a failed comparison prints readable text. That
// loses nothing here because the names are plain ASCII.
std::string Narrow(const TqWideString& s) { return std::string(s.begin(), s.end()); }

TEST_F(AudioFormatTest, EveryRowOfTheSubtypeTable) {
    // Both row loops use the literal 33, so a row added to the table must stop the build until
    // they are changed too.
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == 33, "the table has 33 rows");
    for (size_t i = 0; i < 33; ++i) {
        // The junk start value proves that the tag is written for each row, including those where
        // the expected tag is 0.
        UINT32 tag = 0xDEAD;
        const TqWideChar* name = AudioSubtypeName(kRows[i].Subtype, tag);
        EXPECT_EQ(Narrow(kRows[i].Name), Narrow(name)) << "row " << i + 1;
        EXPECT_EQ(kRows[i].Tag, tag) << "row " << i + 1;
    }
    // 0x4444 is in no row. An unknown subtype still gets a printable name, and its tag is set to 0
    // rather than left at the junk value.
    UINT32 tag = 0xDEAD;
    EXPECT_EQ("Unknown audio type", Narrow(AudioSubtypeName(FromTag(0x4444), tag)));
    EXPECT_EQ(0u, tag);
}

TEST_F(AudioFormatTest, EveryRowReachesTheOutputsThroughTheScan) {
    for (size_t i = 0; i < 33; ++i) {
        // The channel count, rate and bit depth differ from the zeros the outputs start with, and
        // 24 bits also differs from the 16 that stands in for a missing depth. The checks below
        // therefore can't pass on a default.
        auto source = NewSource({NewStream(1, {AudioType(kRows[i].Subtype, 6, 44100, 24)})});
        GUID subtype = GUID_NULL;
        UINT32 tag = 0xDEAD, channels = 0, rate = 0, bits = 0;
        // A name left over from an earlier scan must be replaced, not kept or added to.
        TqWideString name = TQ_WIDE("old");
        EXPECT_HR(S_OK, GetAudioFormat(source.Get(), subtype, tag, name, channels, rate, bits));
        EXPECT_TRUE(subtype == kRows[i].Subtype) << "row " << i + 1;
        EXPECT_EQ(Narrow(kRows[i].Name), Narrow(name)) << "row " << i + 1;
        EXPECT_EQ(kRows[i].Tag, tag) << "row " << i + 1;
        EXPECT_EQ(6u, channels);
        EXPECT_EQ(44100u, rate);
        EXPECT_EQ(24u, bits);
    }
}

// Everything one GetAudioFormat call gives back, gathered so that a test can check the return code
// and the partly filled outputs together.
struct TScanResult {
    HRESULT Hr;
    GUID Subtype = GUID_NULL;
    UINT32 Tag = 0xDEAD;
    TqWideString Name;
    UINT32 Channels = 0xDEAD, Rate = 0xDEAD, Bits = 0xDEAD;
};

// Runs GetAudioFormat on outputs that hold leftovers. After the call, 0 or an empty name means the
// scan reset the value, while 0xDEAD or "old" means it never touched it.
TScanResult Scan(IMFMediaSource* source) {
    TScanResult r{};
    r.Tag = 0xDEAD;
    r.Name = TQ_WIDE("old");
    r.Channels = r.Rate = r.Bits = 0xDEAD;
    r.Hr = GetAudioFormat(source, r.Subtype, r.Tag, r.Name, r.Channels, r.Rate, r.Bits);
    return r;
}

TEST_F(AudioFormatTest, MissingBitsReadAsSixteen) {
    // With std::nullopt the attribute isn't set at all, so reading it gives
    // MF_E_ATTRIBUTENOTFOUND. For the bit depth alone that is no error: the scan goes on with 16
    // and succeeds.
    auto source = NewSource({NewStream(1, {AudioType(MFAudioFormat_AAC, 2, 48000, std::nullopt)})});
    TScanResult r = Scan(source.Get());
    EXPECT_HR(S_OK, r.Hr);
    EXPECT_EQ(16u, r.Bits);
}

TEST_F(AudioFormatTest, MissingChannelsOrRateEndTheScanWithInvalidType) {
    // Channels missing: the rest of this media type is written, the next stream is not reached.
    auto source = NewSource({NewStream(1, {AudioType(MFAudioFormat_MP3, std::nullopt, 44100, std::nullopt)}),
                             NewStream(2, {AudioType(MFAudioFormat_FLAC, 2, 96000, 24)})});
    TScanResult r = Scan(source.Get());
    // The missing channel count reads as 0 and turns the result into MF_E_INVALIDTYPE, yet the
    // rate and bits of the same media type are still filled in. Had the second stream been
    // reached, the name would be FLAC and the rate 96000.
    EXPECT_HR(MF_E_INVALIDTYPE, r.Hr);
    EXPECT_TRUE(r.Subtype == MFAudioFormat_MP3);
    EXPECT_EQ(TQ_WIDE("MPEG Audio Layer-3 (MP3)"), r.Name);
    EXPECT_EQ(85u, r.Tag);
    EXPECT_EQ(0u, r.Channels);
    EXPECT_EQ(44100u, r.Rate);
    EXPECT_EQ(16u, r.Bits);

    // The same with the rate missing: the channel count that is present still comes through, and
    // the rate reads as 0.
    auto noRate = NewSource({NewStream(1, {AudioType(MFAudioFormat_Opus, 2, std::nullopt, 16)})});
    r = Scan(noRate.Get());
    EXPECT_HR(MF_E_INVALIDTYPE, r.Hr);
    EXPECT_EQ(2u, r.Channels);
    EXPECT_EQ(0u, r.Rate);
}

// The scan doesn't stop at the first match. Each audio media type overwrites the outputs of the
// one before, across streams as well as within one stream.
TEST_F(AudioFormatTest, TheLastAudioMediaTypeWins) {
    // Two audio streams: the second's format.
    auto twoAudio = NewSource({NewStream(1, {AudioType(MFAudioFormat_AAC, 2, 48000, 16)}),
                               NewStream(2, {AudioType(MFAudioFormat_Vorbis, 1, 44100, 32)})});
    TScanResult r = Scan(twoAudio.Get());
    EXPECT_HR(S_OK, r.Hr);
    EXPECT_EQ(TQ_WIDE("Vorbis audio codec"), r.Name);
    EXPECT_EQ(26368u, r.Tag);
    EXPECT_EQ(1u, r.Channels);
    EXPECT_EQ(44100u, r.Rate);

    // Audio then video: video media types are passed over.
    auto audioThenVideo = NewSource({NewStream(1, {AudioType(MFAudioFormat_PCM, 2, 48000, 16)}),
                                     NewStream(2, {VideoType(640, 480, 30, 1, std::nullopt)})});
    // Scan builds a fresh result with junk values, so nothing from the source before can make
    // these checks pass.
    r = Scan(audioThenVideo.Get());
    EXPECT_HR(S_OK, r.Hr);
    EXPECT_EQ(TQ_WIDE("Uncompressed PCM audio"), r.Name);
    EXPECT_EQ(2u, r.Channels);

    // Several media types of one stream: the last audio one.
    auto severalTypes = NewSource(
        {NewStream(1, {AudioType(MFAudioFormat_AAC, 2, 48000, 16), AudioType(MFAudioFormat_Float, 6, 96000, 32)})});
    r = Scan(severalTypes.Get());
    EXPECT_EQ(TQ_WIDE("Uncompressed IEEE floating-point audio"), r.Name);
    EXPECT_EQ(6u, r.Channels);
}

// With no audio media type to read, the result is still S_OK. Callers have to recognise this case
// by the empty name and the zero values, not by the return code.
TEST_F(AudioFormatTest, ASourceWithoutAudioKeepsTheStartValuesAndTheTag) {
    auto source = NewSource({NewStream(1, {VideoType(640, 480, 30, 1, std::nullopt)})});
    TScanResult r = Scan(source.Get());
    EXPECT_HR(S_OK, r.Hr);
    EXPECT_TRUE(r.Subtype == GUID_NULL);
    EXPECT_EQ(TQ_WIDE(""), r.Name);
    EXPECT_EQ(0u, r.Channels);
    EXPECT_EQ(0u, r.Rate);
    EXPECT_EQ(0u, r.Bits);
    EXPECT_EQ(0xDEADu, r.Tag);  // the tag is not reset by the start
}

TEST_F(AudioFormatTest, FailingCallsEndTheScanAndAreReturned) {
    // One way to break a source that is otherwise good. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointer in Break.
    struct TCase {
        const char* What;
        void (*Break)(TFakeSource&);
    };
    // The cases follow the order in which the scan goes down: descriptor, stream, handler, type
    // count, type, major type, subtype. Except for the first, each breaks only the second stream,
    // at index 1.
    const TCase cases[] = {
        {"presentation descriptor", [](TFakeSource& s) { s.FailDescriptor = true; }},
        {"stream descriptor", [](TFakeSource& s) { s.Presentation->FailStreamAt = 1; }},
        {"handler", [](TFakeSource& s) { s.Presentation->Streams[1]->FailHandlerAfter = 0; }},
        {"media type count", [](TFakeSource& s) { s.Presentation->Streams[1]->Handler->FailCount = true; }},
        {"media type", [](TFakeSource& s) { s.Presentation->Streams[1]->Handler->FailTypeAt = 0; }},
        {"major type",
         [](TFakeSource& s) {
             // The handler stores its types as IMFMediaType pointers. The cast back is valid
             // because AudioType made the object as a TFakeMediaType.
             static_cast<TFakeMediaType*>(s.Presentation->Streams[1]->Handler->Types[0].Get())->FailMajorType = true;
         }},
        {"subtype",
         [](TFakeSource& s) {
             // Only the subtype key fails, with the default FailWith of E_FAIL. The major type
             // still reads as audio, so the scan gets as far as asking for the subtype.
             static_cast<TFakeMediaType*>(s.Presentation->Streams[1]->Handler->Types[0].Get())
                 ->FailKeys.insert(MF_MT_SUBTYPE);
         }},
    };
    for (const TCase& c : cases) {
        // The first stream is intact and unlike the second in name and channel count, so the
        // outputs show how far the scan came before the failure.
        auto source = NewSource({NewStream(1, {AudioType(MFAudioFormat_AAC, 2, 48000, 16)}),
                                 NewStream(2, {AudioType(MFAudioFormat_MP3, 1, 22050, 16)})});
        c.Break(*source.Get());
        TScanResult r = Scan(source.Get());
        EXPECT_HR(E_FAIL, r.Hr) << c.What;
        // What the first stream gave stays (nothing at all when the descriptor failed).
        const bool first = std::string(c.What) != "presentation descriptor";
        // A failure in the second stream doesn't roll back the first: AAC with 2 channels remains.
        // Without a descriptor no stream is read, but the outputs have already been reset, hence
        // the empty name and 0 channels.
        EXPECT_EQ(first ? TQ_WIDE("Raw AAC or ADTS AAC") : TQ_WIDE(""), r.Name) << c.What;
        EXPECT_EQ(first ? 2u : 0u, r.Channels) << c.What;
    }
}

TEST_F(AudioFormatTest, AMediaTypeWithoutAttributesIsAnInternalFailure) {
    auto audio = AudioType(MFAudioFormat_AAC, 2, 48000, 16);
    audio->NoAttributes = true;
    auto source = NewSource({NewStream(1, {audio})});
    // A media type that refuses IMFAttributes is reported by an exception, unlike the failing
    // calls above, which come back as an HRESULT.
    EXPECT_ANY_THROW(Scan(source.Get()));
}

}  // namespace
