// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame-number reader of the test support on the frames fixture itself, decoded by GStreamer
// at known times and scaled to other sizes, and on pictures that show no number.
#include "FrameNumber.h"
#include "SessionTestSupport.h"

#include <gst/app/gstappsink.h>

#include <cstring>

namespace {

// Checks ReadFrameNumber against the decoder's own timestamps. Decode runs a GStreamer pipeline
// from a source description, seeks it while paused and copies the preroll frame with its time into
// a Picture; the fixture test turns that time into a frame number and compares it with the one
// read from the pixels. gst_init has to come before Decode, which is why the fixture and the plain
// test both call it.
struct Picture {
    std::vector<uint32_t> pixels;  // BGRx read as little-endian words, top row first
    int width = 0, height = 0;
    GstClockTime time = GST_CLOCK_TIME_NONE;
};

// The frame shown at `seconds` of the pipeline's source, as BGRx at width x height.
Picture Decode(const std::string& source, double seconds, int width, int height) {
    std::string line = source +
                       " ! videoconvert ! videoscale ! video/x-raw,format=BGRx,width=" + std::to_string(width) +
                       ",height=" + std::to_string(height) + " ! appsink name=out";
    GstElement* pipeline = gst_parse_launch(line.c_str(), nullptr);
    Picture picture;
    // The empty picture has width 0, which the callers' width checks turn into a failure.
    if (!pipeline) return picture;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    // Going to PAUSED is asynchronous; this waits up to 10 s for the preroll, so that the seek
    // finds a pipeline ready for it.
    gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
    // The flush throws away the frame prerolled at the start and makes the sink preroll again at
    // the target; ACCURATE asks for that exact time instead of a nearby key frame.
    gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GstClockTime(seconds * GST_SECOND));
    if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            picture.width = width;
            picture.height = height;
            picture.time = GST_BUFFER_PTS(buffer);
            picture.pixels.resize(size_t(width) * height);
            // BGRx has four bytes a pixel, so its default rows need no padding even at odd widths
            // (97 pixels are 388 bytes) and one copy takes the whole picture.
            std::memcpy(picture.pixels.data(), map.data, picture.pixels.size() * 4);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return picture;
}

struct ReadCase {
    double seconds;
    int width, height;
    bool bottomUp;  // read as a DIB: last row first, negative pitch
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.seconds << "s " << c.width << "x" << c.height << (c.bottomUp ? " bottom-up" : "");
}

class FrameNumberTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { gst_init(nullptr, nullptr); }
};

TEST_P(FrameNumberTest, ReadsTheNumberOfTheFrameShown) {
    const ReadCase& c = GetParam();
    GstErrorWatch watch;
    Picture picture =
        Decode("filesrc location=" + FixturePath("frames.mp4") + " ! decodebin", c.seconds, c.width, c.height);
    ASSERT_EQ(c.width, picture.width) << "no frame decoded";
    ASSERT_TRUE(GST_CLOCK_TIME_IS_VALID(picture.time));
    // Half a unit is added so that the division rounds to the nearest frame. At 30 frames a
    // second, for example, a time of 3299999999 ns gives 99, where plain division would give 98.
    const int shown = int((picture.time * tqtest::kFixtureFrameRate + GST_SECOND / 2) / GST_SECOND);
    EXPECT_EQ(int(c.seconds * tqtest::kFixtureFrameRate + 0.5), shown) << "the decoder's own frame at that time";
    const uint32_t* pixels = picture.pixels.data();
    // The pitch counts pixels, not bytes; a negative one walks backwards through memory.
    const ptrdiff_t pitch = c.bottomUp ? -ptrdiff_t(c.width) : ptrdiff_t(c.width);
    // Flip the rows so that the bottom-up reading sees the picture upright.
    std::vector<uint32_t> flipped;
    if (c.bottomUp) {
        for (int row = c.height - 1; row >= 0; --row)
            flipped.insert(flipped.end(), pixels + size_t(row) * c.width, pixels + size_t(row + 1) * c.width);
        // Reading starts at the last row in memory, which holds the top of the picture after the
        // flip. At 640x480 that is 479 x 640 = 306560 pixels in.
        pixels = flipped.data() + size_t(c.height - 1) * c.width;
    }
    EXPECT_EQ(shown, tqtest::ReadFrameNumber(pixels, c.width, c.height, pitch));
    watch.ExpectNone();
}

INSTANTIATE_TEST_SUITE_P(Fixture, FrameNumberTest,
                         ::testing::Values(ReadCase{0.0, 640, 480, false}, ReadCase{1.0, 640, 480, true},
                                           ReadCase{7.0, 640, 480, false}, ReadCase{8.5, 320, 240, false},
                                           ReadCase{9.9, 1280, 720, true}, ReadCase{3.3, 97, 61, false}));

TEST(FrameNumberReader, PicturesWithoutANumberReadNone) {
    gst_init(nullptr, nullptr);
    for (const char* pattern : {"black", "white", "smpte", "ball"}) {
        Picture picture = Decode(std::string("videotestsrc pattern=") + pattern, 0, 640, 480);
        ASSERT_EQ(640, picture.width) << pattern;
        EXPECT_EQ(-1, tqtest::ReadFrameNumber(picture.pixels.data(), 640, 480, 640)) << pattern;
    }
    EXPECT_EQ(-1, tqtest::ReadFrameNumber(nullptr, 640, 480, 640));
}

}  // namespace
