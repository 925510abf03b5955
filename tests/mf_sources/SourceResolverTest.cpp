// SPDX-License-Identifier: LGPL-2.1-or-later
// Media sources from the generated fixtures, through the source resolver.
#include "MfTestSupport.h"
#include "platform/src/mf/MfInternal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace {

// Stands for an attribute that must be absent, not for a value: ExpectUint32 turns it into an
// expected MF_E_ATTRIBUTENOTFOUND. A stream whose real value was 0xFFFFFFFF could not be described
// with it.
constexpr UINT32 kNone = 0xFFFFFFFF;
TQ_DEFINE_MEDIATYPE_GUID(kALaw, 0x0006);
TQ_DEFINE_MEDIATYPE_GUID(kMuLaw, 0x0007);
TQ_DEFINE_MEDIATYPE_GUID(kImaAdpcm, 0x0011);
// Our own GUIDs for what no known row names (the framework's private values).
TQ_DEFINE_GUID(kOtherMajor, 0x5b51c5a8, 0x7b22, 0x45d8, 0x8c, 0xa3, 0xdd, 0x1e, 0x34, 0xf0, 0x60, 0xb6);
TQ_DEFINE_GUID(kOtherAudio, 0xb4d1f69a, 0xd7bb, 0x4d0c, 0x98, 0x17, 0xcf, 0xdb, 0xc0, 0x10, 0xfc, 0x8b);
// Packs two 32-bit halves the way the frame size and frame rate attributes hold them: Pair(640,
// 480) is 0x00000280000001E0, Pair(30, 1) is 30/1. lo must fit in 32 bits, or its upper bits would
// mix into hi.
constexpr UINT64 Pair(UINT64 hi, UINT64 lo) { return (hi << 32) | lo; }

// What ExpectStream compares one stream descriptor with. The first four members are filled by
// position in braces, so their order matters; the rest keep defaults that mean "not there" unless
// a helper below sets them.
struct StreamWant {
    GUID major;
    GUID subtype;
    BOOL compressed;
    BOOL selected;
    UINT32 channels = kNone, rate = kNone, bits = kNone;  // audio
    UINT64 size = 0, frameRate = 0;                       // video
    // Streams without tags are compared with this text through StringAttribute, so it has to stay
    // equal to what that helper yields for them.
    const char* language = "<missing>";
    const char* name = "<missing>";
};

// Coded formats leave bits at kNone, which makes the check demand that the attribute is absent.
// Rows that pass bits expect that exact number, and the PCM and float rows also pass FALSE for
// compressed.
StreamWant Audio(GUID subtype, BOOL selected, UINT32 channels, UINT32 rate, UINT32 bits = kNone,
                 BOOL compressed = TRUE) {
    StreamWant w{MFMediaType_Audio, subtype, compressed, selected};
    w.channels = channels;
    w.rate = rate;
    w.bits = bits;
    return w;
}
// Takes no selection argument: the video streams in the table are all expected to be selected and
// compressed.
StreamWant Video(GUID subtype, UINT64 size, UINT64 frameRate) {
    StreamWant w{MFMediaType_Video, subtype, TRUE, TRUE};
    w.size = size;
    w.frameRate = frameRate;
    return w;
}
// Works on its own copy of w, so one description can be tagged in several ways. The pointers are
// stored as they are, so the texts must outlive the result; the callers pass literals.
StreamWant Tagged(StreamWant w, const char* language, const char* name) {
    w.language = language;
    w.name = name;
    return w;
}

// Matroska muxing gives an untitled audio track the name "Audio" and the default language.
StreamWant MatroskaDefault(StreamWant w) { return Tagged(w, "en", "Audio"); }

// One fixture and what must come out of it. The streams stand in container order, because their
// index is also used to check the stream identifier.
struct FixtureCase {
    const char* file;
    UINT64 durationMs;
    std::vector<StreamWant> streams;
};

// Where a file has two audio streams, the first is expected to be selected and the second not:
// multi.mkv selects AAC "Main" and leaves Vorbis "Commentary" off.
std::vector<FixtureCase> Fixtures() {
    // GUID_NULL is a filler here: ExpectStream returns before it looks at the subtype of a stream
    // that is neither audio nor video.
    StreamWant subtitle = Tagged({MFMediaType_Subtitle, GUID_NULL, TRUE, FALSE}, "en", "Subtitle");
    return {
        {"h264_aac.mp4",
         3008,
         {Video(MFVideoFormat_H264, Pair(640, 480), Pair(30, 1)), Audio(MFAudioFormat_AAC, TRUE, 2, 48000)}},
        {"ball.mp4",
         3008,
         {Video(MFVideoFormat_H264, Pair(640, 480), Pair(30, 1)), Audio(MFAudioFormat_AAC, TRUE, 2, 48000)}},
        {"vp8_vorbis.webm",
         2987,
         {Video(MFVideoFormat_VP80, Pair(320, 240), Pair(30, 1)),
          MatroskaDefault(Audio(MFAudioFormat_Vorbis, TRUE, 2, 48000))}},
        {"video_only.mp4", 3000, {Video(MFVideoFormat_H264, Pair(640, 480), Pair(30, 1))}},
        {"audio_only.m4a", 3008, {Audio(MFAudioFormat_AAC, TRUE, 2, 48000)}},
        {"aac51.mp4", 3008, {Audio(MFAudioFormat_AAC, TRUE, 6, 48000)}},
        {"multi.mkv",
         3008,
         {Video(MFVideoFormat_H264, Pair(640, 480), Pair(30, 1)),
          Tagged(Audio(MFAudioFormat_AAC, TRUE, 2, 48000), "en", "Main"),
          Tagged(Audio(MFAudioFormat_Vorbis, FALSE, 2, 44100), "fr", "Commentary"), subtitle}},
        {"two_audio.mkv",
         3008,
         {Tagged(Audio(MFAudioFormat_AAC, TRUE, 2, 48000), "en", "Main"),
          MatroskaDefault(Audio(MFAudioFormat_Vorbis, FALSE, 1, 44100))}},
        {"tone.mp3", 3148, {Audio(MFAudioFormat_MP3, TRUE, 2, 44100)}},
        {"tone.mp2", 3000, {Audio(MFAudioFormat_MPEG, TRUE, 2, 48000)}},
        {"tone.flac", 2995, {Audio(MFAudioFormat_FLAC, TRUE, 2, 44100, 16)}},
        {"opus.ogg", 2987, {Audio(MFAudioFormat_Opus, TRUE, 2, 48000)}},
        {"vorbis.ogg", 2995, {Audio(MFAudioFormat_Vorbis, TRUE, 2, 44100)}},
        {"ac3.mka", 3008, {MatroskaDefault(Audio(MFAudioFormat_Dolby_AC3, TRUE, 2, 48000))}},
        {"eac3.mka", 3008, {MatroskaDefault(Audio(MFAudioFormat_Dolby_DDPlus, TRUE, 2, 48000))}},
        {"pcm16.wav", 2995, {Audio(MFAudioFormat_PCM, TRUE, 2, 44100, 16, FALSE)}},
        {"pcm24.wav", 2987, {Audio(MFAudioFormat_PCM, TRUE, 2, 48000, 24, FALSE)}},
        {"float32.wav", 2987, {Audio(MFAudioFormat_Float, TRUE, 2, 48000, 32, FALSE)}},
        // Coded PCM in WAV: the subtype of the wave tag and the bits of the format's header.
        {"alaw.wav", 2944, {Audio(kALaw, TRUE, 1, 8000, 8)}},
        {"mulaw.wav", 2944, {Audio(kMuLaw, TRUE, 1, 8000, 8)}},
        // GStreamer's WAV parser reads an IMA ADPCM byte rate twice the header's (22,223 for
        // 11,100): its duration is half the 2.96 s the blocks hold.
        {"ima_adpcm.wav", 1475, {Audio(kImaAdpcm, TRUE, 1, 22050, 4)}},
        // A stream of no known codec is described but not selected; the Speex stream plays.
        {"speex_unknown.ogg", 2761, {Audio(kOtherAudio, TRUE, 1, 16000), {kOtherMajor, GUID_NULL, TRUE, FALSE}}},
    };
}

// Resolves text to a media source on another thread, failing the test instead of hanging.
HRESULT Resolve(const std::u16string& text, ComPtr<IMFMediaSource>* source) {
    // The launch policy matters: a deferred task would never report ready to wait_for and would be
    // taken for a hang. The text is captured by value, so the worker does not depend on the
    // caller's string.
    auto run = std::async(std::launch::async, [text]() {
        ComPtr<IMFSourceResolver> resolver;
        HRESULT hr = MFCreateSourceResolver(resolver.GetAddressOf());
        ComPtr<IUnknown> object;
        // Starts as invalid so that the check after a successful call shows that the resolver
        // really wrote the type.
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        if (SUCCEEDED(hr))
            hr = resolver->CreateObjectFromURL(text.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                               object.GetAddressOf());
        ComPtr<IMFMediaSource> s;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(MF_OBJECT_MEDIASOURCE, type);
            // The resolver hands out a plain IUnknown. A failure to get the media source interface
            // from it becomes the result of the whole resolve.
            hr = object.As(IID_IMFMediaSource, &s);
        } else {
            EXPECT_FALSE(object) << "no object on failure";
        }
        return std::make_pair(hr, s);
    });
    // A future from std::async waits for its task when it is destroyed, so returning after the
    // timeout would hang just the same. Ending the process is what keeps the 60 seconds a real
    // limit.
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "resolving did not finish";
        std::abort();  // the worker cannot be abandoned safely
    }
    // On failure the second half of the pair is null, so the caller's pointer is cleared and tests
    // can check that no source came back.
    auto result = run.get();
    *source = result.second;
    return result.first;
}

// v starts at 0, so a call that succeeds without writing shows up as a wrong value in the rows,
// which expect nonzero numbers.
void ExpectUint32(IMFAttributes* t, REFGUID key, UINT32 want, const char* what) {
    UINT32 v = 0;
    HRESULT hr = t->GetUINT32(key, &v);
    if (want == kNone) {
        EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, hr) << what << " must be absent, is " << v;
    } else {
        EXPECT_HR(S_OK, hr) << what;
        EXPECT_EQ(want, v) << what;
    }
}

// The fatal checks leave just this function. The loop that calls it goes on with the next stream,
// and the trace tells which index a failure belongs to.
void ExpectStream(IMFPresentationDescriptor* pd, DWORD index, const StreamWant& want) {
    SCOPED_TRACE("stream " + std::to_string(index));
    // -1 is neither TRUE nor FALSE, so an output the call leaves untouched fails the comparison.
    // compressed below starts the same way.
    BOOL selected = -1;
    ComPtr<IMFStreamDescriptor> sd;
    ASSERT_HR(S_OK, pd->GetStreamDescriptorByIndex(index, &selected, sd.GetAddressOf()));
    EXPECT_EQ(want.selected, selected);
    DWORD id = 0;
    EXPECT_HR(S_OK, sd->GetStreamIdentifier(&id));
    EXPECT_EQ(index + 1, id) << "identifiers are 1-based container positions";
    EXPECT_EQ(want.language, StringAttribute(sd.Get(), MF_SD_LANGUAGE));
    EXPECT_EQ(want.name, StringAttribute(sd.Get(), MF_SD_STREAM_NAME));

    ComPtr<IMFMediaTypeHandler> handler;
    ASSERT_HR(S_OK, sd->GetMediaTypeHandler(handler.GetAddressOf()));
    DWORD count = 0;
    EXPECT_HR(S_OK, handler->GetMediaTypeCount(&count));
    EXPECT_EQ(1u, count);
    GUID major{};
    EXPECT_HR(S_OK, handler->GetMajorType(&major));
    EXPECT_EQ(GuidText(want.major), GuidText(major));
    ComPtr<IMFMediaType> type, current;
    ASSERT_HR(S_OK, handler->GetMediaTypeByIndex(0, type.GetAddressOf()));
    ASSERT_HR(S_OK, handler->GetCurrentMediaType(current.GetAddressOf()));
    // Pointer equality: the one type on offer is already the current one, as the same object and
    // not an equal copy, without anyone having set it.
    EXPECT_EQ(type.Get(), current.Get());
    // With one type, index 1 is the first past the end. current is released before the call reuses
    // it, or its reference would leak.
    EXPECT_HR(MF_E_NO_MORE_TYPES, handler->GetMediaTypeByIndex(1, current.ReleaseAndGetAddressOf()));
    BOOL compressed = -1;
    EXPECT_HR(S_OK, type->IsCompressedFormat(&compressed));
    EXPECT_EQ(want.compressed, compressed);
    // Subtitles and streams of unknown kind are checked up to here: tags, major type, type count
    // and the compressed flag. Their subtype in the table is not compared.
    if (want.major != MFMediaType_Audio && want.major != MFMediaType_Video) return;
    GUID subtype{};
    EXPECT_HR(S_OK, type->GetGUID(MF_MT_SUBTYPE, &subtype));
    EXPECT_EQ(GuidText(want.subtype), GuidText(subtype));
    if (want.major == MFMediaType_Audio) {
        ExpectUint32(type.Get(), MF_MT_AUDIO_NUM_CHANNELS, want.channels, "channels");
        ExpectUint32(type.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, want.rate, "rate");
        ExpectUint32(type.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, want.bits, "bits");
    } else {
        UINT64 v = 0;
        EXPECT_HR(S_OK, type->GetUINT64(MF_MT_FRAME_SIZE, &v));
        // The halves are split again for the message, so a mismatch reads as 640x480 and not as
        // one large number.
        EXPECT_EQ(want.size, v) << "frame size " << (v >> 32) << "x" << (v & 0xFFFFFFFF);
        EXPECT_HR(S_OK, type->GetUINT64(MF_MT_FRAME_RATE, &v));
        EXPECT_EQ(want.frameRate, v) << "frame rate " << (v >> 32) << "/" << (v & 0xFFFFFFFF);
    }
}

// Each test starts the framework once and shuts it down once. FrameworkStart below expects to
// begin at a count of zero, so a start without its shutdown here would break it.
class SourceResolverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_HR(S_OK, MFStartup(MF_VERSION, 0)); }
    void TearDown() override { EXPECT_HR(S_OK, MFShutdown()); }
};

}  // namespace

TEST_F(SourceResolverTest, EachFixtureDescribesItsStreams) {
    for (const FixtureCase& c : Fixtures()) {
        SCOPED_TRACE(c.file);
        // Made before the resolve and checked before the source is shut down, so it spans
        // resolving and describing.
        GstErrorWatch watch;
        ComPtr<IMFMediaSource> source;
        ASSERT_HR(S_OK, Resolve(U16(Fixture(c.file)), &source));
        ComPtr<IMFPresentationDescriptor> pd;
        ASSERT_HR(S_OK, source->CreatePresentationDescriptor(pd.GetAddressOf()));
        DWORD count = 0;
        EXPECT_HR(S_OK, pd->GetStreamDescriptorCount(&count));
        // Must be fatal: the loop below indexes c.streams by the reported count and would run past
        // the vector if there were more streams than expected.
        ASSERT_EQ(c.streams.size(), count);
        for (DWORD i = 0; i < count; ++i) ExpectStream(pd.Get(), i, c.streams[i]);
        UINT64 duration = 0;
        EXPECT_HR(S_OK, pd->GetUINT64(MF_PD_DURATION, &duration));
        // The duration is in units of 100 ns, 10,000 to the millisecond: 30,080,000 becomes 3008.
        // The 20 ms of slack covers small differences in how the length is worked out.
        EXPECT_NEAR(double(c.durationMs), double(duration) / 10000.0, 20.0);
        EXPECT_NO_GST_ERRORS(watch);
        EXPECT_HR(S_OK, source->Shutdown());
    }
}

TEST_F(SourceResolverTest, StreamsKnowTheirPlaceAmongTheirKind) {
    ComPtr<IMFMediaSource> source;
    ASSERT_HR(S_OK, Resolve(U16(Fixture("multi.mkv")), &source));
    ComPtr<IMFPresentationDescriptor> pd;
    ASSERT_HR(S_OK, source->CreatePresentationDescriptor(pd.GetAddressOf()));
    // The index counts from 0 within one kind of stream, not over the container: the second audio
    // is stream 2 of the file but 1 among the audio streams.
    const int within[] = {0, 0, 1, 0};  // video, first audio, second audio, subtitle
    for (DWORD i = 0; i < 4; ++i) {
        BOOL selected = FALSE;
        ComPtr<IMFStreamDescriptor> sd;
        ASSERT_HR(S_OK, pd->GetStreamDescriptorByIndex(i, &selected, sd.GetAddressOf()));
        ComPtr<ITqStreamInternal> internal;
        ASSERT_HR(S_OK, sd.As(IID_ITqStreamInternal, &internal));
        EXPECT_EQ(within[i], internal->IndexWithinType()) << "stream " << i;
        EXPECT_FALSE(internal->GstStreamId().empty());
    }
    ComPtr<ITqMediaSourceInternal> facts;
    ASSERT_HR(S_OK, source.As(IID_ITqMediaSourceInternal, &facts));
    EXPECT_EQ("file://" + Fixture("multi.mkv"), facts->Uri());
    EXPECT_FALSE(facts->IsLive());
    EXPECT_TRUE(facts->IsSeekable());
    // Also in units of 100 ns: 30,083,333 is about 3.008 s, and the slack of 200,000 is 20 ms.
    EXPECT_NEAR(30083333.0, double(facts->Duration()), 200000.0);
    EXPECT_EQ(nullptr, facts->CreateDeviceElement());
}

TEST_F(SourceResolverTest, EachPresentationDescriptorIsTheCallersOwn) {
    ComPtr<IMFMediaSource> source;
    ASSERT_HR(S_OK, Resolve(U16(Fixture("two_audio.mkv")), &source));
    ComPtr<IMFPresentationDescriptor> first, second, clone;
    ASSERT_HR(S_OK, source->CreatePresentationDescriptor(first.GetAddressOf()));
    ASSERT_HR(S_OK, first->DeselectStream(0));
    ASSERT_HR(S_OK, first->SelectStream(1));
    // Created after the selection in first was changed, so state shared through the source would
    // show here. It must still have the default, stream 0 on and stream 1 off, while the clone
    // carries the changed selection.
    ASSERT_HR(S_OK, source->CreatePresentationDescriptor(second.GetAddressOf()));
    EXPECT_NE(first.Get(), second.Get());
    ASSERT_HR(S_OK, first->Clone(clone.GetAddressOf()));
    struct {
        IMFPresentationDescriptor* pd;
        BOOL s0, s1;
    } cases[] = {{first.Get(), FALSE, TRUE}, {second.Get(), TRUE, FALSE}, {clone.Get(), FALSE, TRUE}};
    for (const auto& c : cases) {
        BOOL s0 = -1, s1 = -1;
        ComPtr<IMFStreamDescriptor> sd;
        ASSERT_HR(S_OK, c.pd->GetStreamDescriptorByIndex(0, &s0, sd.GetAddressOf()));
        ASSERT_HR(S_OK, c.pd->GetStreamDescriptorByIndex(1, &s1, sd.ReleaseAndGetAddressOf()));
        EXPECT_EQ(c.s0, s0);
        EXPECT_EQ(c.s1, s1);
        UINT64 duration = 0;
        // Checks that the attribute is there, above all on the clone; the value itself is not
        // compared.
        EXPECT_HR(S_OK, c.pd->GetUINT64(MF_PD_DURATION, &duration));
    }
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> sd;
    // The file has two streams, so 2 is the first index out of range, for reading and for
    // selecting alike.
    EXPECT_HR(E_INVALIDARG, first->GetStreamDescriptorByIndex(2, &selected, sd.GetAddressOf()));
    EXPECT_HR(E_INVALIDARG, first->SelectStream(2));
}

TEST_F(SourceResolverTest, ShutDownSourceRefusesEverything) {
    ComPtr<IMFMediaSource> source;
    ASSERT_HR(S_OK, Resolve(U16(Fixture("audio_only.m4a")), &source));
    DWORD characteristics = 0;
    EXPECT_HR(S_OK, source->GetCharacteristics(&characteristics));
    EXPECT_EQ(MFMEDIASOURCE_CAN_SEEK | MFMEDIASOURCE_CAN_PAUSE, characteristics);
    ComPtr<IMFPresentationDescriptor> pd;
    ASSERT_HR(S_OK, source->CreatePresentationDescriptor(pd.GetAddressOf()));
    PROPVARIANT start{};
    EXPECT_HR(S_OK, source->Start(pd.Get(), &GUID_NULL, &start));
    EXPECT_HR(S_OK, source->Pause());
    EXPECT_HR(S_OK, source->Stop());
    ComPtr<IMFMediaEvent> event;
    // The three calls above succeed and leave no event to fetch. The no-wait flag makes an empty
    // queue answer at once instead of blocking the test.
    EXPECT_HR(MF_E_NO_EVENTS_AVAILABLE, source->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.GetAddressOf()));

    EXPECT_HR(S_OK, source->Shutdown());
    EXPECT_HR(MF_E_SHUTDOWN, source->GetCharacteristics(&characteristics));
    // The old descriptor is released before the call, so the null check that follows shows that
    // the refused call wrote nothing.
    EXPECT_HR(MF_E_SHUTDOWN, source->CreatePresentationDescriptor(pd.ReleaseAndGetAddressOf()));
    EXPECT_FALSE(pd);
    // pd is null by now, so this also pins the order of checks: shutdown is reported ahead of a
    // bad argument.
    EXPECT_HR(MF_E_SHUTDOWN, source->Start(pd.Get(), &GUID_NULL, &start));
    EXPECT_HR(MF_E_SHUTDOWN, source->Stop());
    // No no-wait flag this time: a source that has shut down must return the error rather than
    // wait for an event.
    EXPECT_HR(MF_E_SHUTDOWN, source->GetEvent(0, event.GetAddressOf()));
    ComPtr<ITqMediaSourceInternal> facts;
    ASSERT_HR(S_OK, source.As(IID_ITqMediaSourceInternal, &facts));
    EXPECT_TRUE(facts->IsShutDown());
}

TEST_F(SourceResolverTest, RelativePathsAndFileUrisOpenTheSameFile) {
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(std::getenv("TQ_FIXTURES") ? std::getenv("TQ_FIXTURES") : "/tmp/tqfx"));
    ComPtr<IMFMediaSource> relative, uri;
    HRESULT hr = Resolve(u"./audio_only.m4a", &relative);
    // The working directory belongs to the whole process, so it is put back before hr is checked;
    // a failed resolve must not leave later tests in the fixture folder.
    ASSERT_EQ(0, chdir(cwd));
    ASSERT_HR(S_OK, hr);
    ASSERT_HR(S_OK, Resolve(U16("file://" + Fixture("audio_only.m4a")), &uri));
    for (IMFMediaSource* s : {relative.Get(), uri.Get()}) {
        ComPtr<ITqMediaSourceInternal> facts;
        ComPtr<IMFMediaSource> held(s);
        ASSERT_HR(S_OK, held.As(IID_ITqMediaSourceInternal, &facts));
        // Both spellings must end as the same absolute file URI.
        EXPECT_EQ("file://" + Fixture("audio_only.m4a"), facts->Uri());
    }
}

// What resolving reads it lets go: a host may replace or remove the file while its source lives,
// and the next resolve reads it anew.
TEST_F(SourceResolverTest, ResolvingLeavesTheFileClosed) {
    // By device and inode, whatever the spelling of the path.
    auto openedHere = [](const std::string& path) {
        struct stat file {};
        if (stat(path.c_str(), &file) != 0) return false;
        for (int fd = 0; fd < 1024; ++fd) {
            struct stat open {};
            // An inode number is unique only within its device, so both are compared. Numbers that
            // are not open make fstat fail and are passed over.
            if (fstat(fd, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) return true;
        }
        return false;
    };
    // The first file comes back in the third round, so it is also resolved again after its earlier
    // source was shut down.
    for (const char* name : {"h264_aac.mp4", "audio_only.m4a", "h264_aac.mp4"}) {
        SCOPED_TRACE(name);
        ComPtr<IMFMediaSource> source;
        ASSERT_HR(S_OK, Resolve(U16(Fixture(name)), &source));
        // Asked while the source is still alive; after Shutdown a closed file would prove nothing
        // about resolving.
        EXPECT_FALSE(openedHere(Fixture(name)));
        EXPECT_HR(S_OK, source->Shutdown());
    }
}

// A URI is the host's text: quotes and pipeline syntax in it name a file and build nothing.
TEST_F(SourceResolverTest, PipelineSyntaxInAUriNamesAFileAndBuildsNothing) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char dir[] = "/tmp/tq-uri-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir));  // where a file sink with a relative location would write
    // The name holds no slash after the folder, so it is a valid file name. Read as pipeline text,
    // its quote would end the location and the filesink would create "injected" in the current
    // folder.
    const std::string name =
        std::string(dir) + "/a.wav\" ! tee name=t ! queue ! filesink location=injected t. ! identity name=\"q";
    {
        // The block closes the copy, and so flushes it, before the resolver opens it.
        std::ifstream from(Fixture("pcm24.wav"), std::ios::binary);
        std::ofstream to(name, std::ios::binary);
        to << from.rdbuf();
    }
    ComPtr<IMFMediaSource> source;
    HRESULT hr = Resolve(U16("file://" + name), &source);
    // These checks are not fatal, so the cleanup below runs whatever they find. rmdir needs an
    // empty folder, which is why both files are unlinked first.
    EXPECT_NE(0, access("injected", F_OK)) << "the URI built a file sink";
    EXPECT_HR(S_OK, hr);
    if (source) source->Shutdown();
    unlink("injected");
    unlink(name.c_str());
    EXPECT_EQ(0, chdir(cwd));
    rmdir(dir);
}

TEST_F(SourceResolverTest, FilesThatCannotPlayFailWithTheirCodes) {
    struct {
        std::string text;
        HRESULT hr;
    } cases[] = {
        {Fixture("no_such_file.mp4"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"file://" + Fixture("no_such_file.mp4"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {Fixture("empty.mp4"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {Fixture("truncated.mp4"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {Fixture("corrupt.mp4"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {Fixture("not_media.txt"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {Fixture("a_directory.mp4"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        // Media of a decoder that crashes on damaged files (the game-console music emulator).
        {Fixture("game.gym"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {"nosuchscheme://host/file.mp4", MF_E_UNSUPPORTED_SCHEME},
        // Schemes GStreamer reads but the framework's resolver does not: the host's standard
        // input, a file through another element, data in the name, an application's source.
        {"fd://0", MF_E_UNSUPPORTED_SCHEME},
        {"pushfile://" + Fixture("tone.mp3"), MF_E_UNSUPPORTED_SCHEME},
        {"data:text/plain,not%20media", MF_E_UNSUPPORTED_SCHEME},
        {"appsrc://", MF_E_UNSUPPORTED_SCHEME},
    };
    // The code must match exactly, so a missing file stays distinct from one that is there but
    // holds no playable media, and no source may come back with a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ComPtr<IMFMediaSource> source;
        EXPECT_HR(c.hr, Resolve(U16(c.text), &source));
        EXPECT_FALSE(source);
    }
}

TEST_F(SourceResolverTest, UnreadableFileIsAccessDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string path = ::testing::TempDir() + "tq_unreadable.mp4";
    // Works on a copy, so the shared fixture keeps its permissions.
    std::string command = "cp '" + Fixture("audio_only.m4a") + "' '" + path + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    // Mode 0 takes read access from the owner too. The unlink at the end still works, since
    // removing a name depends on the folder's permissions.
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    ComPtr<IMFMediaSource> source;
    EXPECT_HR(E_ACCESSDENIED, Resolve(U16(path), &source));
    unlink(path.c_str());
}

TEST_F(SourceResolverTest, ArgumentsAreChecked) {
    ComPtr<IMFSourceResolver> resolver;
    ASSERT_HR(S_OK, MFCreateSourceResolver(resolver.GetAddressOf()));
    ComPtr<IUnknown> object;
    MF_OBJECT_TYPE type{};
    EXPECT_HR(E_POINTER,
              resolver->CreateObjectFromURL(nullptr, MF_RESOLUTION_MEDIASOURCE, nullptr, &type, object.GetAddressOf()));
    std::u16string path = U16(Fixture("tone.mp3"));
    EXPECT_HR(E_POINTER,
              resolver->CreateObjectFromURL(path.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type, nullptr));
    // The path is a good one here, so the refusal comes from asking for a byte stream instead of a
    // media source.
    EXPECT_HR(E_INVALIDARG, resolver->CreateObjectFromURL(path.c_str(), MF_RESOLUTION_BYTESTREAM, nullptr, &type,
                                                          object.GetAddressOf()));
    EXPECT_HR(E_INVALIDARG,
              resolver->CreateObjectFromURL(u"", MF_RESOLUTION_MEDIASOURCE, nullptr, &type, object.GetAddressOf()));
}

TEST(FrameworkStart, ShutdownCountsStarts) {
    // Balanced by this test alone: other tests start and stop in pairs.
    EXPECT_HR(MF_E_NOT_INITIALIZED, MFShutdown()) << "nothing started";
    EXPECT_HR(S_OK, MFStartup(MF_VERSION, 0));
    // The lite start counts like the full one: two starts allow two shutdowns, and the third is
    // refused again.
    EXPECT_HR(S_OK, MFStartup(MF_VERSION, MFSTARTUP_LITE));
    EXPECT_HR(S_OK, MFShutdown());
    EXPECT_HR(S_OK, MFShutdown());
    EXPECT_HR(MF_E_NOT_INITIALIZED, MFShutdown());
    EXPECT_NE(S_OK, MFStartup(0x00010070, 0)) << "another SDK version";
    // Objects keep working with the count at 0.
    ComPtr<IMFMediaSource> source;
    // The source is not shut down explicitly; the check is that resolving succeeds after the last
    // MFShutdown.
    EXPECT_HR(S_OK, Resolve(U16(Fixture("tone.flac")), &source));
}
