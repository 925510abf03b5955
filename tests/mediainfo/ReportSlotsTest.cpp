// SPDX-License-Identifier: LGPL-2.1-or-later
// The report's fourteen slots, byte for byte, in English and Chinese.
#include "MediaInfoTesting.h"
#include "mediainfo/MediaInfoReport.h"
#include "mediainfo/MessageTexts.h"

#include <LibraryModule.h>
#include <LoaderEntry.h>
#include <tq_loader.h>
#include <tq_testing.h>
#include <unistd.h>

#include <array>
#include <cstdio>

// Fills an array of host-owned strings through WriteMediaInfoSlots and compares every slot with
// the expected label and value. The base fixture prepares the global labels, a temporary file of
// known size, two stream records and the input that points to them; a test then changes one of
// these, writes the slots and reads them back through TSlots. The derived fixture takes the labels
// from the linked string table instead, so it registers that table under a module handle before it
// runs DllMain. Labels, code page and module handle are shared by the whole process, so the
// fixtures set them again for each test.
extern "C" const unsigned char tq_resource_data[];
extern "C" const unsigned char tq_resource_data_end[];

namespace {

// Ten million ticks make one second: the fixture's 125 seconds are 1,250,000,000 ticks and must be
// reported as 00:02:05.
constexpr UINT64 kTicksPerSecond = 10000000ull;
// No report line equals this text, so a slot that still holds it was left alone by the writer.
const std::u16string kHost = u"host text";

// The host's slot array: every slot starts with a text of the host's.
class TSlots {
public:
    TSlots() {
        // Every slot needs an allocation of its own, because the writer releases and replaces
        // slots one by one and the destructor frees each of them.
        for (BSTR& s : slots_) s = SysAllocString(kHost.c_str());
    }
    ~TSlots() {
        // Frees whatever is there at the end, the host's text or the writer's. SysFreeString
        // accepts null, so slots left null need no check.
        for (BSTR s : slots_) SysFreeString(s);
    }
    // The strings still belong to this object: a test that puts something else into a slot must
    // free the old text first, and the new one must come from the BSTR allocator.
    BSTR* Get() { return slots_.data(); }
    // A null slot reads as <null>, which keeps it apart from a slot holding an empty string. The
    // length comes from the BSTR itself and not from a search for a terminator.
    std::u16string Text(int i) const {
        return slots_[i] ? std::u16string(slots_[i], SysStringLen(slots_[i])) : std::u16string(u"<null>");
    }

private:
    std::array<BSTR, kMediaInfoSlotCount> slots_{};
};

// Set before each test because MessageText outlives the fixture and one test clears two of its
// labels. The space at the end belongs to the label: the value is appended directly, as in
// "Channels: " and "2".
void SetEnglishLabels() {
    MessageText.FrameRateText = "Framerate per(fps): ";
    MessageText.FileNameText = "FileName: ";
    MessageText.FrameSizeText = "w x h: ";
    MessageText.FormatText = "Format: ";
    MessageText.ChannelsText = "Channels: ";
    MessageText.FormatTagText = "FormatTag: ";
    MessageText.DurationText = "Duration: ";
    MessageText.SamplesPerSecText = "SamplesPerSec: ";
    MessageText.BitsPerSampleText = "BitsPerSample: ";
    MessageText.AspectRatioText = "Aspect Ratio: ";
    MessageText.AudioInfoText = "Audio Info: ";
    MessageText.VideoInfoText = "Video Info: ";
    MessageText.FileSizeText = "FileSize : ";
    MessageText.CompressedText = "Compressed: ";
}

_StreamContents VideoRecord() {
    _StreamContents r;
    r.MediaTypeCode = mtVideo;
    r.MajorType = MFMediaType_Video;
    // 30000 / 1001 is 29.97002..., which the report shows as 29.97.
    r.FrameRateNumerator = 30000;
    r.FrameRateDenominator = 1001;
    r.PixelAspectNumerator = 1;
    r.PixelAspectDenominator = 1;
    r.Width = 1920;
    r.Height = 1080;
    r.Compressed = TRUE;
    return r;
}

_StreamContents AudioRecord() {
    _StreamContents r;
    // The audio record stands second in the fixture's table, hence index 1.
    r.StreamIndex = 1;
    r.MediaTypeCode = mtAudio;
    r.MajorType = MFMediaType_Audio;
    r.SubType = MFAudioFormat_AAC;
    r.FormatName = u"Raw AAC or ADTS AAC";
    r.FormatTag = 5648;
    r.Channels = 2;
    r.SamplesPerSec = 48000;
    r.BitsPerSample = 16;
    r.Compressed = TRUE;
    return r;
}

// The example clip: a file of 1,048,577 bytes whose name, after the last ':', is clip.mp4.
class ReportSlotsTest : public MediaInfoTest {
protected:
    void SetUp() override {
        // The base runs first, so that the procedures are set and the count of live fakes is taken
        // before this fixture does anything.
        MediaInfoTest::SetUp();
        TqTestSetCodePage(65001);
        SetEnglishLabels();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/tq-report-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        dir_ = dir;
        file_ = dir_ + "/media:clip.mp4";
        FILE* f = std::fopen(file_.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
        // Extends the empty file without writing its contents. 1,048,577 is one byte more than
        // 1024 * 1024, so the size line is in megabytes and rounds to 1.00 MB.
        ASSERT_EQ(0, truncate(file_.c_str(), 1048577));
        table_ = {VideoRecord(), AudioRecord()};
        input_.PlayMode = pmFile;
        input_.State = stPlaying;
        // The input refers to the fixture's own table, so a test that assigns table_ changes the
        // report without touching input_.
        input_.Streams = &table_;
        input_.FileName = file_;
        input_.Duration = 125 * kTicksPerSecond;
    }
    void TearDown() override {
        // The file has to go first, since rmdir removes only an empty folder.
        unlink(file_.c_str());
        rmdir(dir_.c_str());
        TqTestSetCodePage(0);
        MediaInfoTest::TearDown();
    }

    // The index is the slot number in both arrays, and the reference to an array of fixed length
    // refuses a label table of any other size. Slots 10 and 11 are headings: their value is empty
    // and the line is the label alone.
    void ExpectExampleValues(TSlots& s, const std::u16string (&labels)[kMediaInfoSlotCount]) {
        const std::u16string values[kMediaInfoSlotCount] = {
            u"29.97",
            u"clip.mp4",
            u"1920 x 1080",
            u"Raw AAC or ADTS AAC",
            u"2",
            u"5648",
            u"00:02:05",
            u"48000 Hz",
            u"16 Bits",
            u"1",
            u"",
            u"",
            u"1.00 MB",
            u"True",
        };
        for (int i = 0; i < kMediaInfoSlotCount; ++i) EXPECT_EQ(labels[i] + values[i], s.Text(i)) << "slot " << i;
    }

    std::string dir_, file_;
    TStreamContentsArray table_;
    TMediaInfoInput input_;
};

// Ordered by slot number. The same texts are expected from the labels set by hand and from those
// of the string table.
const std::u16string kEnglish[kMediaInfoSlotCount] = {
    u"Framerate per(fps): ", u"FileName: ",   u"w x h: ",         u"Format: ",        u"Channels: ",
    u"FormatTag: ",          u"Duration: ",   u"SamplesPerSec: ", u"BitsPerSample: ", u"Aspect Ratio: ",
    u"Audio Info: ",         u"Video Info: ", u"FileSize : ",     u"Compressed: ",
};

const std::u16string kChinese[kMediaInfoSlotCount] = {
    u"帧速率(每秒): ", u"文件名: ", u"宽x高: ",  u"格 式: ",    u"声 道: ",    u"格式标签: ", u"总时间: ",
    u"采样率: ",       u"位 率: ",  u"高宽比: ", u"音频信息: ", u"视频信息: ", u"文件大小: ", u"压缩: ",
};

TEST_F(ReportSlotsTest, TheExampleInEnglish) {
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    ExpectExampleValues(s, kEnglish);
}

TEST_F(ReportSlotsTest, ASecondCallReplacesTheFirstCallsTextsWithEqualOnes) {
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    WriteMediaInfoSlots(input_, s.Get());  // the leak check of the sanitizer build sees the first texts go
    ExpectExampleValues(s, kEnglish);
}

TEST_F(ReportSlotsTest, NullSlotsAreFilledAndEmptyLinesLeaveSlotsNull) {
    TSlots s;
    for (int i = 0; i < kMediaInfoSlotCount; ++i) {
        // The host's text is freed before the slot is set to null, since nothing else would hold
        // its address afterwards.
        SysFreeString(s.Get()[i]);
        s.Get()[i] = nullptr;
    }
    MessageText.AudioInfoText.clear();  // a label that could not be loaded
    BSTR host = SysAllocString(u"host heading");
    // Slot 10 stays null and slot 11 gets a text, so an empty line is tried on both kinds of slot.
    // From here on the string belongs to the array.
    s.Get()[11] = host;
    MessageText.VideoInfoText.clear();
    WriteMediaInfoSlots(input_, s.Get());
    // With the label cleared, label and value together are empty, and the writer stores null and
    // not an empty string.
    EXPECT_EQ(u"<null>", s.Text(10));
    EXPECT_EQ(u"<null>", s.Text(11));  // the host's text was released
    EXPECT_EQ(u"Channels: 2", s.Text(4));
    EXPECT_EQ(u"FileName: clip.mp4", s.Text(1));
}

// Video that stores neither a pixel aspect ratio (AVI, FLV, MJPEG) nor a frame rate: its record
// keeps both pairs 0, and the lines read square pixels and no frame rate.
TEST_F(ReportSlotsTest, VideoWithoutAspectRatioOrFrameRateReadsSquarePixelsAndZero) {
    _StreamContents video = VideoRecord();
    video.PixelAspectNumerator = video.PixelAspectDenominator = 0;
    video.FrameRateNumerator = video.FrameRateDenominator = 0;
    table_ = {video};
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    EXPECT_EQ(u"Aspect Ratio: 1", s.Text(9));
    EXPECT_EQ(u"Framerate per(fps): 0", s.Text(0));
}

TEST_F(ReportSlotsTest, AudioOnlyLeavesTheVideoSlotsAsTheHostSetThem) {
    table_ = {AudioRecord()};
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    // Frame rate, frame size, aspect ratio and the video heading are written for a video record
    // only.
    for (int slot : {0, 2, 9, 11}) EXPECT_EQ(kHost, s.Text(slot)) << "slot " << slot;
    EXPECT_EQ(u"Duration: 00:02:05", s.Text(6));
    EXPECT_EQ(u"Compressed: True", s.Text(13));
    EXPECT_EQ(u"FileSize : 1.00 MB", s.Text(12));
}

TEST_F(ReportSlotsTest, VideoOnlyLeavesTheAudioSlotsAndTheDurationAsTheHostSetThem) {
    table_ = {VideoRecord()};
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    // The duration and the compressed flag are written along with the audio lines, so a table with
    // only video leaves slots 6 and 13 alone too.
    for (int slot : {3, 4, 5, 6, 7, 8, 10, 13}) EXPECT_EQ(kHost, s.Text(slot)) << "slot " << slot;
    EXPECT_EQ(u"w x h: 1920 x 1080", s.Text(2));
    EXPECT_EQ(u"FileName: clip.mp4", s.Text(1));
}

TEST_F(ReportSlotsTest, TheLastRecordOfAKindWinsAndOtherKindsWriteNameAndSize) {
    _StreamContents second = AudioRecord();
    second.Channels = 1;
    second.FormatName = u"Vorbis audio codec";
    second.Compressed = FALSE;
    _StreamContents subtitle;
    subtitle.MediaTypeCode = mtSubtitle;
    // Each audio record writes the same slots in table order, so the one with 1 channel overwrites
    // the one with 2. The subtitle between them neither ends the walk nor resets a line.
    table_ = {AudioRecord(), subtitle, second};
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    EXPECT_EQ(u"Channels: 1", s.Text(4));
    EXPECT_EQ(u"Format: Vorbis audio codec", s.Text(3));
    EXPECT_EQ(u"Compressed: False", s.Text(13));

    table_ = {subtitle};
    // A fresh array, because s already holds the lines of the first call and could not show which
    // slots the second one leaves alone.
    TSlots only;
    WriteMediaInfoSlots(input_, only.Get());
    EXPECT_EQ(u"FileName: clip.mp4", only.Text(1));
    EXPECT_EQ(u"FileSize : 1.00 MB", only.Text(12));
    // Name and size depend on the file and not on a stream kind, so they are the two lines a table
    // without audio or video still gives.
    for (int slot = 0; slot < kMediaInfoSlotCount; ++slot)
        if (slot != 1 && slot != 12) {
            EXPECT_EQ(kHost, only.Text(slot)) << "slot " << slot;
        }
}

TEST_F(ReportSlotsTest, NothingIsWrittenForAnEmptyTableOrOutsideFileModeWhenNotPlaying) {
    struct TCase {
        uint8_t Mode;
        TPlayerState State;
        bool EmptyTable;
    };
    // Each row has a reason to write nothing: an empty table, even while playing, or a mode other
    // than file in a state other than playing.
    const TCase cases[] = {
        {pmFile, stPlaying, true},  {pmCaptureDevice, stPaused, false}, {pmCaptureDevice, stOpening, false},
        {pmNone, stStopped, false}, {pmCaptureDevice, stPlaying, true},  // a capture open leaves the table empty
    };
    for (const TCase& c : cases) {
        // A copy, so that table_ keeps its records for the closed file at the end of the test.
        TStreamContentsArray table = c.EmptyTable ? TStreamContentsArray{} : table_;
        TMediaInfoInput input = input_;
        input.PlayMode = c.Mode;
        input.State = c.State;
        // The copied input still points to table_ and has to be turned to the local table.
        input.Streams = &table;
        TSlots s;
        WriteMediaInfoSlots(input, s.Get());
        for (int slot = 0; slot < kMediaInfoSlotCount; ++slot)
            EXPECT_EQ(kHost, s.Text(slot)) << "mode " << int(c.Mode) << " state " << int(c.State) << " slot " << slot;
    }
    // A closed file is still reported in file mode.
    input_.State = stClosed;
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    EXPECT_EQ(u"FileName: clip.mp4", s.Text(1));
}

TEST_F(ReportSlotsTest, AFileThatIsGoneShowsZeroBytes) {
    // No file is created under this name. The name line comes from the path text alone and is
    // still right, while the size falls back to 0.
    input_.FileName = dir_ + "/media:gone.mp4";
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    EXPECT_EQ(u"FileSize : 0 Byte", s.Text(12));
    EXPECT_EQ(u"FileName: gone.mp4", s.Text(1));
}

// The labels from the library's string table, registered under a module handle of the test's own.
class ReportLabelsTest : public ReportSlotsTest {
protected:
    // The base sets the literal English labels first; the attach and the LoadMessageTexts call of
    // each test then replace them.
    void SetUp() override {
        ReportSlotsTest::SetUp();
        // The address of the resource data doubles as the module handle: it is not null and
        // belongs to no other module. The const_cast only serves the handle type.
        HMODULE module = reinterpret_cast<HMODULE>(const_cast<unsigned char*>(tq_resource_data));
        // The resources must be registered before DllMain, which loads labels from them.
        TqRegisterModuleResources(module, tq_resource_data,
                                  static_cast<SIZE_T>(tq_resource_data_end - tq_resource_data));
        DllMain(module, DLL_PROCESS_ATTACH, nullptr);  // sets the library's module handle, English labels
        // Set again after the attach, so that the test runs with the recording procedures whatever
        // the attach left in the pointers.
        UsePlatformOle32Procs();
        ASSERT_EQ(module, LibraryInstance());
        module_ = module;
    }
    void TearDown() override {
        // Undone in reverse order: the library detaches while its resources are still registered,
        // and the base fixture cleans up last.
        DllMain(module_, DLL_PROCESS_DETACH, nullptr);
        TqUnregisterModuleResources(module_);
        ReportSlotsTest::TearDown();
    }
    HMODULE module_ = nullptr;
};

TEST_F(ReportLabelsTest, EnglishFromTheStringTable) {
    LoadMessageTexts(1);
    TSlots s;
    WriteMediaInfoSlots(input_, s.Get());
    ExpectExampleValues(s, kEnglish);
}

TEST_F(ReportLabelsTest, ChineseUnderUtf8AndGbkGivesTheSameWideLines) {
    for (UINT codePage : {65001u, 936u}) {
        // The code page must be set before the load, because the labels are converted to its bytes
        // at that moment. The report turns them back into wide text under the same code page, so
        // both passes must end in the same lines.
        TqTestSetCodePage(codePage);
        LoadMessageTexts(0);
        TSlots s;
        WriteMediaInfoSlots(input_, s.Get());
        // Names the code page in any failure reported from inside the shared helper.
        SCOPED_TRACE(codePage);
        ExpectExampleValues(s, kChinese);
    }
}

// Looks at the stored label itself, which the wide lines cannot show: three characters take two
// bytes each in GBK, followed by the ASCII colon and space.
TEST_F(ReportLabelsTest, UnderGbkTheLabelIsGbkBytes) {
    TqTestSetCodePage(936);
    LoadMessageTexts(0);
    EXPECT_EQ("\xD7\xDC\xCA\xB1\xBC\xE4: ", MessageText.DurationText);  // 总时间 in GBK
}

}  // namespace
