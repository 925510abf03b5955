// SPDX-License-Identifier: LGPL-2.1-or-later
// The stream description table of generated media files, read through the platform's resolver.
#include "GstErrorWatch.h"
#include "MediaInfoTesting.h"
#include "Waiting.h"
#include "mediainfo/MfMethods.h"

#include <cstdlib>

namespace {

// Opens generated media files through the Media Foundation source resolver and checks the stream
// table that ReadStreamContents builds from them. Read runs the whole chain from path to resolver,
// media source, presentation descriptor and table, and each test compares the records it returns.
// The source stays in the fixture after Read, because it has to be shut down before the framework
// is. An error watch created after the framework start is checked as the very last step.
std::string Fixture(const char* name) { return tqtest::FixtureFile(name); }

class StreamTableOnFilesTest : public MediaInfoTest {
protected:
    void SetUp() override {
        MediaInfoTest::SetUp();
        ASSERT_HR(S_OK, MFStartup(MF_VERSION, MFSTARTUP_FULL));
        watch_ = std::make_unique<GstErrorWatch>();
    }
    // The order matters: the source is shut down and released while the framework still runs, then
    // the framework stops. The watch comes last, so errors raised during the shutdown count too.
    // The source is null when Read failed early.
    void TearDown() override {
        if (source_) source_->Shutdown();
        source_.Reset();
        MFShutdown();
        MediaInfoTest::TearDown();
        if (watch_) watch_->ExpectNone();
    }

    // Meant for one call per test, since TearDown shuts down only the source held last. On failure
    // the table comes back empty and the size assertion of the test stops it.
    TStreamContentsArray Read(const char* name) {
        const std::string path = Fixture(name);
        // Widens byte by byte, so the fixture path has to be ASCII.
        const std::u16string url(path.begin(), path.end());
        ComPtr<IMFSourceResolver> resolver;
        ComPtr<IUnknown> object;
        ComPtr<IMFPresentationDescriptor> descriptor;
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        TStreamContentsArray table;
        HRESULT hr = MFCreateSourceResolver(resolver.ReleaseAndGetAddressOf());
        // Each step runs only if the one before it succeeded, so hr keeps the first failure and a
        // single check reports it together with the path.
        if (SUCCEEDED(hr))
            hr = resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                               object.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr)) hr = object.As(IID_IMFMediaSource, &source_);
        if (SUCCEEDED(hr)) hr = source_->CreatePresentationDescriptor(descriptor.ReleaseAndGetAddressOf());
        EXPECT_HR(S_OK, hr) << path;
        if (SUCCEEDED(hr)) {
            EXPECT_TRUE(SUCCEEDED(ReadStreamContents(descriptor.Get(), source_.Get(), table)));
        }
        return table;
    }

    ComPtr<IMFMediaSource> source_;
    std::unique_ptr<GstErrorWatch> watch_;  // from the framework start on
};

TEST_F(StreamTableOnFilesTest, VideoThenAudioOfAnMp4) {
    TStreamContentsArray t = Read("h264_aac.mp4");
    ASSERT_EQ(2u, t.size());
    EXPECT_EQ(mtVideo, t[0].MediaTypeCode);
    EXPECT_EQ(30u, t[0].FrameRateNumerator);
    EXPECT_EQ(1u, t[0].FrameRateDenominator);
    EXPECT_EQ(640u, t[0].Width);
    EXPECT_EQ(480u, t[0].Height);
    EXPECT_EQ(TRUE, t[0].Compressed);
    // The language is read for audio only, so a video record keeps the empty text and does not get
    // "Not available".
    EXPECT_EQ(u"", t[0].Language);
    EXPECT_EQ(0u, t[0].Channels);
    EXPECT_EQ(mtAudio, t[1].MediaTypeCode);
    EXPECT_EQ(1u, t[1].StreamIndex);
    EXPECT_EQ(u"Raw AAC or ADTS AAC", t[1].FormatName);
    EXPECT_EQ(5648u, t[1].FormatTag);
    EXPECT_EQ(2u, t[1].Channels);
    EXPECT_EQ(48000u, t[1].SamplesPerSec);
    EXPECT_EQ(0u, t[1].Width);
    EXPECT_EQ(0u, t[1].FrameRateNumerator);
    EXPECT_TRUE(t[0].Selected && t[1].Selected);
}

TEST_F(StreamTableOnFilesTest, TaggedStreamsOfAMatroskaFile) {
    TStreamContentsArray t = Read("multi.mkv");
    ASSERT_EQ(4u, t.size());
    EXPECT_EQ(mtVideo, t[0].MediaTypeCode);
    EXPECT_EQ(mtAudio, t[1].MediaTypeCode);
    EXPECT_EQ(u"Main", t[1].StreamName);
    EXPECT_EQ(mtAudio, t[2].MediaTypeCode);
    EXPECT_EQ(u"Commentary", t[2].StreamName);
    // The tags only have to differ and be present; their exact spelling is left open.
    EXPECT_NE(t[1].Language, t[2].Language);
    EXPECT_NE(u"Not available", t[1].Language);
    // Every audio record has the format of the source's last audio media type: the Vorbis one.
    EXPECT_EQ(u"Vorbis audio codec", t[1].FormatName);
    EXPECT_EQ(u"Vorbis audio codec", t[2].FormatName);
    EXPECT_EQ(44100u, t[1].SamplesPerSec);
    EXPECT_EQ(mtSubtitle, t[3].MediaTypeCode);
    EXPECT_EQ(u"", t[3].Language);
    // The first stream of each kind is selected, the second audio stream is not.
    EXPECT_EQ(FALSE, t[2].Selected);
}

TEST_F(StreamTableOnFilesTest, AnUntaggedStreamHasNoNameOrLanguage) {
    // Matroska names and tags every track; MP4 leaves the second one bare.
    TStreamContentsArray t = Read("two_audio.mp4");
    ASSERT_EQ(2u, t.size());
    EXPECT_EQ(u"Not available", t[1].StreamName);
    EXPECT_EQ(u"Not available", t[1].Language);
    EXPECT_NE(u"Not available", t[0].Language);
    EXPECT_EQ(1u, t[1].Channels);  // the mono stream gives both records its format
    EXPECT_EQ(1u, t[0].Channels);
    // The rate, too, comes from the second stream's format and stands in both records.
    EXPECT_EQ(44100u, t[0].SamplesPerSec);
}

TEST_F(StreamTableOnFilesTest, SixChannelAac) {
    TStreamContentsArray t = Read("aac51.mp4");
    ASSERT_EQ(1u, t.size());
    EXPECT_EQ(6u, t[0].Channels);
    EXPECT_EQ(u"Raw AAC or ADTS AAC", t[0].FormatName);
}

}  // namespace
