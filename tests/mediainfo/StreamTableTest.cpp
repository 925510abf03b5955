// SPDX-License-Identifier: LGPL-2.1-or-later
// The stream description table walk on scripted descriptors.
#include "MediaInfoTesting.h"
#include "mediainfo/MfMethods.h"

#include <MfIdentifiers.h>

#include <stdexcept>

namespace {

// Runs ReadStreamContents and its helper readers on fake descriptors whose single calls can be
// made to fail. A test builds streams from media types, joins them into a source, walks its
// presentation descriptor and inspects the table. The table gets its full length from the stream
// count before the walk, which makes the end of a walk visible: a record that was reached starts
// as mtUnknown, while one never reached keeps the zero value mtDefault. Tests therefore look at
// the record after a failure to see whether the walk went on.
class StreamTableTest : public MediaInfoTest {};

ComPtr<TFakeSource> VideoAndAudioSource() {
    // The ids 11 and 12 differ from the indexes 0 and 1, so a mix-up of the two shows in the
    // records.
    auto video = NewStream(11, {VideoType(1920, 1080, 30000, 1001, std::make_pair(1u, 1u))});
    video->SetString(MF_SD_STREAM_NAME, TQ_WIDE("Camera"));
    video->SetString(MF_SD_LANGUAGE, TQ_WIDE("und"));  // never read for video
    // The audio stream has a language but no name, which makes the walk fill in "Not available"
    // for the name.
    auto audio = NewStream(12, {AudioType(MFAudioFormat_AAC, 2, 48000, 16)});
    audio->SetString(MF_SD_LANGUAGE, TQ_WIDE("eng"));
    auto source = NewSource({video, audio});
    // One flag per stream, in stream order.
    source->Presentation->Selected = {TRUE, FALSE};
    return source;
}

void ExpectNoVideoFields(const _StreamContents& r) {
    EXPECT_EQ(0u, r.FrameRateNumerator);
    EXPECT_EQ(0u, r.FrameRateDenominator);
    EXPECT_EQ(0u, r.PixelAspectNumerator);
    EXPECT_EQ(0u, r.PixelAspectDenominator);
    EXPECT_EQ(0u, r.Width);
    EXPECT_EQ(0u, r.Height);
}

// Compressed is not looked at here, because it comes with the major type and is set for every kind
// of stream.
void ExpectNoAudioFields(const _StreamContents& r) {
    EXPECT_TRUE(r.SubType == GUID_NULL);
    EXPECT_TRUE(r.FormatName.empty());
    EXPECT_EQ(0u, r.Channels);
    EXPECT_EQ(0u, r.SamplesPerSec);
    EXPECT_EQ(0u, r.BitsPerSample);
    EXPECT_EQ(0u, r.FormatTag);
}

TEST_F(StreamTableTest, VideoThenAudioGivesTwoRecordsWithTheirOwnFields) {
    auto source = VideoAndAudioSource();
    TStreamContentsArray table;
    EXPECT_TRUE(SUCCEEDED(ReadStreamContents(source->Presentation.Get(), source.Get(), table)));
    ASSERT_EQ(2u, table.size());

    const _StreamContents& v = table[0];
    EXPECT_EQ(0u, v.StreamIndex);
    EXPECT_EQ(11u, v.StreamId);
    EXPECT_EQ(TRUE, v.Selected);
    EXPECT_EQ(mtVideo, v.MediaTypeCode);
    EXPECT_TRUE(v.MajorType == MFMediaType_Video);
    EXPECT_EQ(TRUE, v.Compressed);
    EXPECT_EQ(30000u, v.FrameRateNumerator);
    EXPECT_EQ(1001u, v.FrameRateDenominator);
    EXPECT_EQ(1u, v.PixelAspectNumerator);
    EXPECT_EQ(1u, v.PixelAspectDenominator);
    EXPECT_EQ(1920u, v.Width);
    EXPECT_EQ(1080u, v.Height);
    EXPECT_EQ(TQ_WIDE("Camera"), v.StreamName);
    // The descriptor does carry "und"; an empty text shows that it was not asked for.
    EXPECT_EQ(TQ_WIDE(""), v.Language);
    ExpectNoAudioFields(v);

    const _StreamContents& a = table[1];
    EXPECT_EQ(1u, a.StreamIndex);
    EXPECT_EQ(12u, a.StreamId);
    EXPECT_EQ(FALSE, a.Selected);
    EXPECT_EQ(mtAudio, a.MediaTypeCode);
    EXPECT_TRUE(a.SubType == MFAudioFormat_AAC);
    EXPECT_EQ(TQ_WIDE("Raw AAC or ADTS AAC"), a.FormatName);
    EXPECT_EQ(5648u, a.FormatTag);
    EXPECT_EQ(2u, a.Channels);
    EXPECT_EQ(48000u, a.SamplesPerSec);
    EXPECT_EQ(16u, a.BitsPerSample);
    EXPECT_EQ(TQ_WIDE("eng"), a.Language);
    EXPECT_EQ(TQ_WIDE("Not available"), a.StreamName);
    ExpectNoVideoFields(a);
}

TEST_F(StreamTableTest, TextsTakenFromTheDescriptorAreFreedThroughTheProcedure) {
    LPWSTR handed = nullptr;
    // Passes the call on to the fake and notes the address of the stream name it allocated, which
    // the walk itself never gives away.
    struct TSpyStream : TFakeStream {
        LPWSTR* Out = nullptr;
        HRESULT STDMETHODCALLTYPE GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
            HRESULT hr = TFakeStream::GetAllocatedString(key, value, length);
            if (SUCCEEDED(hr) && key == MF_SD_STREAM_NAME) *Out = *value;
            return hr;
        }
    };
    auto stream = ComPtr<TSpyStream>::Attach(new TSpyStream);
    // Must be set before the walk: the override writes through Out without a check for null.
    stream->Out = &handed;
    stream->Handler->Types.push_back(ComPtr<IMFMediaType>(NewType(MFMediaType_Subtitle).Get()));
    stream->SetString(MF_SD_STREAM_NAME, TQ_WIDE("Subtitles"));
    // The second pointer adds a reference of its own, so the source and the test both hold the
    // spy.
    auto source = NewSource({ComPtr<TFakeStream>(stream.Get())});
    TStreamContentsArray table;
    ReadStreamContents(source->Presentation.Get(), source.Get(), table);
    ASSERT_EQ(1u, table.size());
    EXPECT_EQ(TQ_WIDE("Subtitles"), table[0].StreamName);
    ASSERT_NE(nullptr, handed);
    // By now the address is only a key into the record of freed memory and must not be read
    // through.
    EXPECT_TRUE(WasFreed(handed));
}

TEST_F(StreamTableTest, MajorTypeCodesLabelTheStreamsAndOnlyAudioAndVideoReadMore) {
    // Matches none of the known major types, so the code stays mtUnknown while the record still
    // keeps the GUID itself.
    const GUID strange = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    auto subtitle = NewStream(1, {NewType(MFMediaType_Subtitle)});
    subtitle->SetString(MF_SD_LANGUAGE, TQ_WIDE("fre"));
    auto unknown = NewStream(2, {NewType(strange)});
    unknown->SetString(MF_SD_STREAM_NAME, TQ_WIDE("Data"));
    auto source = NewSource({subtitle, unknown});
    TStreamContentsArray table;
    ReadStreamContents(source->Presentation.Get(), source.Get(), table);
    ASSERT_EQ(2u, table.size());
    EXPECT_EQ(mtSubtitle, table[0].MediaTypeCode);
    // The stream has "fre" set, but a subtitle's language is not read.
    EXPECT_EQ(TQ_WIDE(""), table[0].Language);
    EXPECT_EQ(TQ_WIDE("Not available"), table[0].StreamName);
    EXPECT_EQ(mtUnknown, table[1].MediaTypeCode);
    EXPECT_TRUE(table[1].MajorType == strange);
    EXPECT_EQ(TQ_WIDE("Data"), table[1].StreamName);
    ExpectNoAudioFields(table[1]);
    ExpectNoVideoFields(table[1]);
}

TEST_F(StreamTableTest, MediaTypeCodeTableInOrder) {
    // The position in this list is the expected code: Default is 0, Audio 1, Video 2, up to
    // Perception at 13. The report and the table tests depend on these values staying in step with
    // the enumeration.
    const GUID* majors[] = {
        &MFMediaType_Default,  &MFMediaType_Audio,        &MFMediaType_Video,  &MFMediaType_Protected,
        &MFMediaType_SAMI,     &MFMediaType_Script,       &MFMediaType_Image,  &MFMediaType_HTML,
        &MFMediaType_Binary,   &MFMediaType_FileTransfer, &MFMediaType_Stream, &MFMediaType_MultiplexedFrames,
        &MFMediaType_Subtitle, &MFMediaType_Perception,
    };
    for (uint32_t code = 0; code < 14; ++code) {
        // Starts as mtUnknown, so a call that succeeds without storing a code fails the
        // comparison.
        TMediaTypeCode out = mtUnknown;
        EXPECT_HR(S_OK, GetMediaTypeCode(*majors[code], out));
        EXPECT_EQ(code, static_cast<uint32_t>(out)) << "code " << code;
    }
    // Starts as mtAudio, to prove that a failing lookup overwrites the output with mtUnknown. The
    // GUID asked for is an audio subtype and not a major type.
    TMediaTypeCode out = mtAudio;
    EXPECT_HR(MF_E_INVALIDMEDIATYPE, GetMediaTypeCode(MFAudioFormat_PCM, out));
    EXPECT_EQ(mtUnknown, out);
}

TEST_F(StreamTableTest, AFailingStreamDescriptorEndsTheWalkAtItsIndex) {
    auto source = NewSource({NewStream(1, {NewType(MFMediaType_Subtitle)}),
                             NewStream(2, {AudioType(MFAudioFormat_MP3, 2, 44100, 16)}),
                             NewStream(3, {AudioType(MFAudioFormat_MP3, 2, 44100, 16)})});
    // Counted from 0, so the second of the three streams fails.
    source->Presentation->FailStreamAt = 1;
    TStreamContentsArray table;
    EXPECT_HR(E_FAIL, ReadStreamContents(source->Presentation.Get(), source.Get(), table));
    // The table has its full length even though the walk ended at the second stream; callers must
    // not take its size for the number of records read.
    ASSERT_EQ(3u, table.size());
    EXPECT_EQ(mtSubtitle, table[0].MediaTypeCode);
    // The failing record is in its initial state with its index; the one after it all zero.
    EXPECT_EQ(1u, table[1].StreamIndex);
    EXPECT_EQ(mtUnknown, table[1].MediaTypeCode);
    EXPECT_EQ(TQ_WIDE(""), table[1].StreamName);
    EXPECT_EQ(0u, table[2].StreamIndex);
    EXPECT_EQ(mtDefault, table[2].MediaTypeCode);
    EXPECT_EQ(TQ_WIDE(""), table[2].StreamName);
}

TEST_F(StreamTableTest, AVideoStreamWithoutCurrentTypeEndsTheWalkAfterItsName) {
    auto video = NewStream(1, {VideoType(640, 480, 30, 1, std::nullopt)});
    video->SetString(MF_SD_STREAM_NAME, TQ_WIDE("Main"));
    // Only the current type is refused. The major type is read from the list of types and still
    // succeeds, so the record is already known as video when the property read fails.
    video->Handler->FailCurrent = true;
    auto source = NewSource({video, NewStream(2, {AudioType(MFAudioFormat_AAC, 2, 48000, 16)})});
    TStreamContentsArray table;
    ReadStreamContents(source->Presentation.Get(), source.Get(), table);
    ASSERT_EQ(2u, table.size());
    EXPECT_EQ(mtVideo, table[0].MediaTypeCode);
    // The name is read before the video properties, so it survives their failure.
    EXPECT_EQ(TQ_WIDE("Main"), table[0].StreamName);
    ExpectNoVideoFields(table[0]);
    // mtDefault and not mtAudio: the second stream was never reached.
    EXPECT_EQ(mtDefault, table[1].MediaTypeCode);
}

TEST_F(StreamTableTest, AVideoStreamWhoseHandlerIsRefusedForItsPropertiesEndsTheWalk) {
    auto video = NewStream(1, {VideoType(640, 480, 30, 1, std::nullopt)});
    video->FailHandlerAfter = 1;  // given to the major type read, refused to the property read
    auto source = NewSource({video, NewStream(2, {NewType(MFMediaType_Subtitle)})});
    TStreamContentsArray table;
    ReadStreamContents(source->Presentation.Get(), source.Get(), table);
    ASSERT_EQ(2u, table.size());
    EXPECT_EQ(mtVideo, table[0].MediaTypeCode);
    // The walk got as far as the name, found none and stored the substitute text before the
    // handler was refused.
    EXPECT_EQ(TQ_WIDE("Not available"), table[0].StreamName);
    ExpectNoVideoFields(table[0]);
    EXPECT_EQ(mtDefault, table[1].MediaTypeCode);
}

TEST_F(StreamTableTest, AFailingHandlerLeavesCodeUnknownAndTheWalkGoesOn) {
    auto broken = NewStream(1, {AudioType(MFAudioFormat_AAC, 2, 48000, 16)});
    // Refuses the handler from the first request on, so even the major type cannot be read.
    broken->FailHandlerAfter = 0;
    broken->SetString(MF_SD_STREAM_NAME, TQ_WIDE("Broken"));
    auto source = NewSource({broken, NewStream(2, {NewType(MFMediaType_Subtitle)})});
    TStreamContentsArray table;
    ReadStreamContents(source->Presentation.Get(), source.Get(), table);
    ASSERT_EQ(2u, table.size());
    EXPECT_EQ(mtUnknown, table[0].MediaTypeCode);
    EXPECT_TRUE(table[0].MajorType == GUID_NULL);
    EXPECT_EQ(TQ_WIDE("Broken"), table[0].StreamName);
    // Without a known kind neither the audio nor the video properties are read, although the
    // stream does have an AAC type.
    ExpectNoAudioFields(table[0]);
    // Unlike a failed property read of a video stream, a failed major type read does not stop the
    // walk.
    EXPECT_EQ(mtSubtitle, table[1].MediaTypeCode);
}

TEST_F(StreamTableTest, AMissingPixelAspectLeavesOnlyThatPairZero) {
    // nullopt leaves the pixel aspect attribute out of the type altogether.
    auto source = NewSource({NewStream(1, {VideoType(320, 240, 25, 1, std::nullopt)})});
    TStreamContentsArray table;
    ReadStreamContents(source->Presentation.Get(), source.Get(), table);
    ASSERT_EQ(1u, table.size());
    // Rate and size are still filled in, so a missing aspect ratio counts neither as a failure of
    // the stream nor as a reason to skip the other pairs.
    EXPECT_EQ(25u, table[0].FrameRateNumerator);
    EXPECT_EQ(1u, table[0].FrameRateDenominator);
    EXPECT_EQ(0u, table[0].PixelAspectNumerator);
    EXPECT_EQ(0u, table[0].PixelAspectDenominator);
    EXPECT_EQ(320u, table[0].Width);
    EXPECT_EQ(240u, table[0].Height);
}

TEST_F(StreamTableTest, SeveralMediaTypesGiveTheLastOnesMajorTypeAndFlag) {
    auto first = NewType(MFMediaType_Video);
    first->Compressed = TRUE;
    auto last = NewType(MFMediaType_Subtitle);
    last->Compressed = FALSE;
    auto stream = NewStream(1, {first, last});
    GUID major = GUID_NULL;
    // Starts as TRUE, and the first type is compressed as well, so FALSE can only come from the
    // last type.
    BOOL compressed = TRUE;
    EXPECT_HR(S_OK, GetStreamMajorType(stream.Get(), major, compressed));
    EXPECT_TRUE(major == MFMediaType_Subtitle);
    EXPECT_EQ(FALSE, compressed);
}

TEST_F(StreamTableTest, MajorTypeReadStopsAtAFailingMediaTypeAndReturnsItsFailure) {
    auto stream = NewStream(1, {NewType(MFMediaType_Audio), NewType(MFMediaType_Video)});
    // The type at index 1 cannot be fetched. The loop ends there, and the output keeps the Audio
    // read from index 0.
    stream->Handler->FailTypeAt = 1;
    GUID major = GUID_NULL;
    BOOL compressed = FALSE;
    EXPECT_HR(E_FAIL, GetStreamMajorType(stream.Get(), major, compressed));
    EXPECT_TRUE(major == MFMediaType_Audio);

    // A failing major type read of one media type is passed over.
    auto failing = NewType(MFMediaType_Video);
    failing->FailMajorType = true;
    auto passOver = NewStream(2, {NewType(MFMediaType_Audio), failing});
    major = GUID_NULL;
    // The failing type is the last one here, and its result is what the caller gets, while the
    // major type of the one before it stays in place.
    EXPECT_HR(E_FAIL, GetStreamMajorType(passOver.Get(), major, compressed));
    EXPECT_TRUE(major == MFMediaType_Audio);
}

TEST_F(StreamTableTest, PropertyReadersSplitTheHighAndLowHalves) {
    // Each property is one 64-bit value with the first number in the upper 32 bits: 1920 x 1080 is
    // stored as 1920 * 2^32 + 1080. The aspect of 16 to 11 has unequal halves, so swapping them
    // would show.
    auto type = VideoType(1920, 1080, 30000, 1001, std::make_pair(16u, 11u));
    UINT32 a = 7, b = 7;
    EXPECT_HR(S_OK, ReadFrameSize(type.Get(), a, b));
    EXPECT_EQ(1920u, a);
    EXPECT_EQ(1080u, b);
    EXPECT_HR(S_OK, ReadFrameRate(type.Get(), a, b));
    EXPECT_EQ(30000u, a);
    EXPECT_EQ(1001u, b);
    EXPECT_HR(S_OK, ReadPixelAspectRatio(type.Get(), a, b));
    EXPECT_EQ(16u, a);
    EXPECT_EQ(11u, b);
    type->DeleteItem(MF_MT_PIXEL_ASPECT_RATIO);
    // Two different values, to show that a failing read leaves both outputs exactly as they were
    // and does not zero or swap them.
    a = 7, b = 8;
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, ReadPixelAspectRatio(type.Get(), a, b));
    EXPECT_EQ(7u, a);
    EXPECT_EQ(8u, b);
}

TEST_F(StreamTableTest, NoDescriptorOrNoStreamsGiveAnEmptyTable) {
    // Starts with three records, so an empty table afterwards proves that old contents are cleared
    // even when there is no descriptor.
    TStreamContentsArray table(3);
    EXPECT_HR(S_OK, ReadStreamContents(nullptr, nullptr, table));
    EXPECT_TRUE(table.empty());

    auto source = NewSource({});
    // Filled again for the same reason: a stream count of 0 is a success and has to empty the
    // table too.
    table.resize(2);
    EXPECT_HR(S_OK, ReadStreamContents(source->Presentation.Get(), source.Get(), table));
    EXPECT_TRUE(table.empty());

    source->Presentation->Streams.push_back(NewStream(1, {NewType(MFMediaType_Audio)}));
    // There is a stream now, but its count cannot be read. This time the failure is returned, and
    // no record may appear.
    source->Presentation->FailCount = true;
    EXPECT_HR(E_FAIL, ReadStreamContents(source->Presentation.Get(), source.Get(), table));
    EXPECT_TRUE(table.empty());
}

TEST_F(StreamTableTest, AnUnwindingFailureInsideTheWalkIsCaughtAsEPointer) {
    // A media type that will not give its attributes is an internal failure of the audio scan.
    auto audio = AudioType(MFAudioFormat_AAC, 2, 48000, 16);
    // The scan of the audio types throws when it meets this one; ReadStreamContents catches the
    // exception and returns E_POINTER, so nothing escapes to its caller.
    audio->NoAttributes = true;
    auto source = NewSource({NewStream(1, {NewType(MFMediaType_Subtitle)}), NewStream(2, {audio}),
                             NewStream(3, {NewType(MFMediaType_Subtitle)})});
    TStreamContentsArray table;
    EXPECT_HR(E_POINTER, ReadStreamContents(source->Presentation.Get(), source.Get(), table));
    ASSERT_EQ(3u, table.size());
    // The records made before the throw are kept. The second one already has its kind, which is
    // set ahead of the audio scan, and the third was not reached.
    EXPECT_EQ(mtSubtitle, table[0].MediaTypeCode);
    EXPECT_EQ(mtAudio, table[1].MediaTypeCode);
    EXPECT_EQ(mtDefault, table[2].MediaTypeCode);
}

TEST_F(StreamTableTest, InitStreamContentsGivesTheInitialState) {
    _StreamContents r;
    r.StreamIndex = 3;
    r.StreamId = 4;
    r.Selected = TRUE;
    r.MediaTypeCode = mtAudio;
    r.MajorType = MFMediaType_Audio;
    r.SubType = MFAudioFormat_AAC;
    r.Compressed = TRUE;
    // Nonzero values in the fields compared below, so that each comparison depends on the reset
    // and not on the defaults of a new record.
    r.FrameRateNumerator = r.FrameRateDenominator = r.PixelAspectNumerator = r.PixelAspectDenominator = 9;
    r.Width = r.Height = 9;
    r.Language = TQ_WIDE("eng");
    r.FormatName = TQ_WIDE("AAC");
    r.Channels = r.SamplesPerSec = r.BitsPerSample = r.FormatTag = 9;
    InitStreamContents(r);
    EXPECT_EQ(0u, r.StreamIndex);
    EXPECT_EQ(0u, r.StreamId);
    EXPECT_EQ(FALSE, r.Selected);
    // The initial state is not all zero: the kind becomes mtUnknown, while zero would mean
    // mtDefault. The walk tests rely on this difference.
    EXPECT_EQ(mtUnknown, r.MediaTypeCode);
    EXPECT_TRUE(r.MajorType == GUID_NULL);
    EXPECT_EQ(FALSE, r.Compressed);
    EXPECT_EQ(TQ_WIDE(""), r.Language);
    ExpectNoAudioFields(r);
    ExpectNoVideoFields(r);
}

}  // namespace
