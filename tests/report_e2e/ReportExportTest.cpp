// SPDX-License-Identifier: LGPL-2.1-or-later
// The media information report and the frame snapshot through the library's exports, on the
// generated media files.
#include "ReportE2eHost.h"

#include <sys/stat.h>
#include <tq_testing.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

// Drives one media player per test through function pointers looked up in the library and compares
// what comes back with literal texts, file sizes and pixels. The fixture starts the player and an
// error watch before each test body and frees both afterwards; Load points the player at a
// generated file, after which GetMediaInfo fills a host-owned array of 14 strings. A slot left
// null means the report wrote no such line. The snapshot tests call GetCurrentFrame instead and
// judge it by the file on disk.
constexpr int32_t kTrue = -1;

class ReportExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, t_.Init);
        ASSERT_EQ(kTrue, t_.Init(0, 0));
        t_.SetMsgBoxTextLang(1);
        watch_ = std::make_unique<GstErrorWatch>();
    }
    void TearDown() override {
        EXPECT_EQ(kTrue, t_.Free());
        // TearDown also runs when an assertion in SetUp failed, and then the watch may not exist.
        // Checking after Free keeps the shutdown inside the watched span.
        if (watch_) watch_->ExpectNone();
        watch_.reset();
    }

    // Loads the fixture in file mode without a video window; the table is built by the load.
    std::string Load(const char* name) {
        const std::string path = FixturePath(name);
        struct stat st {};
        // A missing fixture is recorded as a failure without stopping, since ASSERT macros cannot
        // be used in a function that returns a value.
        if (stat(path.c_str(), &st) != 0) ADD_FAILURE() << "fixture missing: " << path;
        // Wide turns each byte into one UTF-16 unit, so this holds for ASCII paths only.
        const std::u16string wide = Wide(path);
        EXPECT_EQ(kTrue, t_.MediaLoad(0, wide.c_str(), 0));
        return path;
    }

    const TarquenLibrary& t_ = Tarquen();
    std::unique_ptr<GstErrorWatch> watch_;
};

// Both limits are exclusive: 1024 bytes give "1024 Byte" and 1048576 bytes give "1024 KB". If stat
// fails, the zeroed struct yields "0 Byte".
std::string SizeText(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    const long long s = st.st_size;
    if (s > 1048576) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f MB", s / 1048576.0);
        return b;
    }
    if (s > 1024) {
        long long whole = s / 1024, rest = s % 1024;
        // Rounds half to even: 1536 bytes are 1 KB with rest 512, and odd 1 goes up to "2 KB",
        // while 2560 bytes stay at "2 KB".
        if (rest > 512 || (rest == 512 && (whole & 1))) ++whole;
        return std::to_string(whole) + " KB";
    }
    return std::to_string(s) + " Byte";
}

TEST_F(ReportExportTest, TheReportOfAnH264AacFile) {
    const std::string path = Load("h264_aac.mp4");
    THostSlots s;
    EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
    EXPECT_EQ("Framerate per(fps): 30", s.Text(0));
    EXPECT_EQ("FileName: h264_aac.mp4", s.Text(1));
    EXPECT_EQ("w x h: 640 x 480", s.Text(2));
    EXPECT_EQ("Format: Raw AAC or ADTS AAC", s.Text(3));
    EXPECT_EQ("Channels: 2", s.Text(4));
    EXPECT_EQ("FormatTag: 5648", s.Text(5));
    EXPECT_EQ("Duration: 00:00:03", s.Text(6));
    EXPECT_EQ("SamplesPerSec: 48000 Hz", s.Text(7));
    EXPECT_EQ("BitsPerSample: 16 Bits", s.Text(8));
    EXPECT_EQ("Aspect Ratio: 1", s.Text(9));
    EXPECT_EQ("Audio Info: ", s.Text(10));
    EXPECT_EQ("Video Info: ", s.Text(11));
    EXPECT_EQ("FileSize : " + SizeText(path), s.Text(12));
    EXPECT_EQ("Compressed: True", s.Text(13));
}

TEST_F(ReportExportTest, AVideoOnlyFileWritesNoAudioLines) {
    Load("video_only.mp4");
    THostSlots s;
    EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
    EXPECT_EQ("w x h: 640 x 480", s.Text(2));
    // These slots belong to audio, so they must stay null, as THostSlots created them, rather than
    // hold a label with no value.
    for (int slot : {3, 4, 5, 6, 7, 8, 10, 13}) EXPECT_TRUE(s.Null(slot)) << "slot " << slot;
}

TEST_F(ReportExportTest, SeveralAudioStreamsAllGetTheLastAudioFormat) {
    Load("multi.mkv");
    THostSlots s;
    EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
    EXPECT_EQ("w x h: 640 x 480", s.Text(2));
    EXPECT_EQ("Format: Vorbis audio codec", s.Text(3));
    EXPECT_EQ("FormatTag: 26368", s.Text(5));
}

struct TAudioCase {
    const char* File;
    const char* Format;
    const char* Tag;
    const char* Bits;  // null: not checked (the container may not say)
};

TEST_F(ReportExportTest, TheAudioFormatOfEachCodec) {
    const TAudioCase cases[] = {
        {"audio_only.m4a", "Raw AAC or ADTS AAC", "5648", nullptr},
        {"tone.mp3", "MPEG Audio Layer-3 (MP3)", "85", nullptr},
        {"tone.mp2", "MPEG-1 audio payload", "80", nullptr},
        {"tone.flac", "Free Lossless Audio Codec", "61868", nullptr},
        {"opus.ogg", "Opus audio codec", "28751", nullptr},
        {"vorbis.ogg", "Vorbis audio codec", "26368", nullptr},
        {"ac3.mka", "Dolby Digital (AC-3)", "0", nullptr},
        {"eac3.mka", "Dolby Digital Plus", "0", nullptr},
        {"pcm16.wav", "Uncompressed PCM audio", "1", "16"},
        {"pcm24.wav", "Uncompressed PCM audio", "1", "24"},
        {"float32.wav", "Uncompressed IEEE floating-point audio", "3", "32"},
    };
    for (const TAudioCase& c : cases) {
        SCOPED_TRACE(c.File);
        Load(c.File);
        // A fresh array for each file, so that a line from the previous report cannot pass for one
        // of this report. The player itself is reused without a Free in between.
        THostSlots s;
        EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
        EXPECT_EQ(std::string("Format: ") + c.Format, s.Text(3));
        EXPECT_EQ(std::string("FormatTag: ") + c.Tag, s.Text(5));
        EXPECT_NE("Channels: 0", s.Text(4));
        EXPECT_NE("SamplesPerSec: 0 Hz", s.Text(7));
        if (c.Bits) {
            EXPECT_EQ(std::string("BitsPerSample: ") + c.Bits + " Bits", s.Text(8));
        }
        // The video slots must stay null for files with sound only.
        for (int slot : {0, 2, 9, 11}) EXPECT_TRUE(s.Null(slot)) << "slot " << slot;
    }
}

TEST_F(ReportExportTest, ChineseLabelsUnderGbkAndAnUnknownCodeKeepsThem) {
    for (UINT codePage : {936u, 65001u}) {
        SCOPED_TRACE(codePage);
        TqTestSetCodePage(codePage);
        t_.SetMsgBoxTextLang(0);
        // The labels checked below must still be the Chinese ones chosen by code 0.
        t_.SetMsgBoxTextLang(2);  // ignored
        Load("h264_aac.mp4");
        THostSlots s;
        EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
        // Read with Wide, because Text narrows each unit to one byte and would garble these
        // labels.
        EXPECT_EQ(u"总时间: 00:00:03", s.Wide(6));
        EXPECT_EQ(u"宽x高: 640 x 480", s.Wide(2));
        EXPECT_EQ(u"格 式: Raw AAC or ADTS AAC", s.Wide(3));
    }
    // Reached even after a mismatch, since the loop uses only EXPECT checks, which do not leave
    // the test.
    TqTestSetCodePage(0);
}

// Under ISO-8859-1 the Chinese name reaches the report as "??.mp4": the size still comes from the
// file, found by the search those '?' make.
TEST_F(ReportExportTest, AFileNamedOutsideTheCodePageGetsItsSize) {
    char dir[] = "/tmp/tq-name-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string file = std::string(dir) + "/\xE6\x80\xBB\xE8\xA7\x88.mp4";  // 总览.mp4
    {
        // The inner block closes both streams, so the copy is complete on disk before stat reads
        // its size.
        std::ifstream in(FixturePath("h264_aac.mp4"), std::ios::binary);
        std::ofstream out(file, std::ios::binary);
        out << in.rdbuf();
    }
    struct stat st {};
    ASSERT_EQ(0, stat(file.c_str(), &st));
    ASSERT_GT(st.st_size, 1024);
    // Set only after the last ASSERT, so no early exit can skip the reset below.
    TqTestSetCodePage(28591);
    // The directory is ASCII and can be widened bytewise; the Chinese part must be a UTF-16
    // literal.
    const std::u16string wide = Wide(dir) + u"/总览.mp4";
    EXPECT_EQ(kTrue, t_.MediaLoad(0, wide.c_str(), 0));
    THostSlots s;
    EXPECT_EQ(kTrue, t_.GetMediaInfo(s.Get()));
    TqTestSetCodePage(0);
    EXPECT_EQ("FileName: ??.mp4", s.Text(1));
    EXPECT_EQ("FileSize : " + SizeText(file), s.Text(12));
    unlink(file.c_str());
    rmdir(dir);
}

// A file that cannot be opened gives an empty vector, which the callers' size checks then report.
std::vector<unsigned char> ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ReportExportTest, TheSnapshotOfColourBars) {
    Load("h264_aac.mp4");
    char dir[] = "/tmp/tq-frame-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string file = std::string(dir) + "/frame.bmp";
    BSTR name = SysAllocString(Wide(file).c_str());
    // The display control comes with the ready topology; until then nothing is written.
    const bool written = WaitFor(
        [&] {
            // The call answers true even while nothing is written, so only the file's appearance
            // ends the wait.
            EXPECT_EQ(kTrue, t_.GetCurrentFrame(name));
            struct stat st {};
            return stat(file.c_str(), &st) == 0;
        },
        std::chrono::seconds(15));
    // Freed before the assertion, which may leave the test.
    SysFreeString(name);
    ASSERT_TRUE(written) << "no frame was saved";

    const std::vector<unsigned char> bmp = ReadAll(file);
    // 54 header bytes plus 640 x 480 pixels of 4 bytes: 54 + 1228800. Stopping here on another
    // size keeps the indexing below in bounds.
    ASSERT_EQ(1228854u, bmp.size());
    // Seven bars left to right, in blue, green, red order; the coding leaves them near, not exact.
    const int bars[7][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                            {255, 0, 255},   {0, 0, 255},   {255, 0, 0}};
    // The bars are vertical, so rows near both edges and in the middle must match, whichever way
    // up the rows are stored.
    for (int row : {20, 240, 460}) {
        for (int bar = 0; bar < 7; ++bar) {
            // The middle of the bar, away from blurred edges: bar 0 gives 45, bar 3 gives 320, bar
            // 6 gives 594.
            const int x = (2 * bar + 1) * 640 / 14;
            // Row 20 at x 45 gives 54 + 12845 * 4 = 51434. The fourth byte of each pixel is not
            // compared.
            const size_t at = 54 + (static_cast<size_t>(row) * 640 + x) * 4;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(bars[bar][c], bmp[at + c], 40) << "row " << row << " bar " << bar << " channel " << c;
        }
    }
    unlink(file.c_str());
    rmdir(dir);
}

TEST_F(ReportExportTest, NoSnapshotBeforeAnyMediaAndAnExistingFileIsKept) {
    char dir[] = "/tmp/tq-frame-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string file = std::string(dir) + "/kept.bmp";
    {
        std::ofstream out(file);
        out << "host";
    }
    BSTR name = SysAllocString(Wide(file).c_str());
    // No media was loaded, yet the call must still answer true.
    EXPECT_EQ(kTrue, t_.GetCurrentFrame(name));
    SysFreeString(name);
    // Still the four bytes of "host": the file was neither replaced nor emptied.
    EXPECT_EQ(4u, ReadAll(file).size());
    unlink(file.c_str());
    rmdir(dir);
}

}  // namespace
