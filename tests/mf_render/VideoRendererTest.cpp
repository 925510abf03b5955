// SPDX-License-Identifier: LGPL-2.1-or-later
// The video renderer against real GStreamer and a real X server: what lands in the window per
// aspect-ratio mode and destination, repaint, the current image, and windows that go away.
#include "RenderTestSupport.h"
#include "Waiting.h"
#include "XTestHelpers.h"

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>

using namespace rendertest;

namespace {

constexpr uint32_t kBackground = 0x123456;  // the window's own background, never in the picture

std::string Bars(const char* pattern, int buffers = 1) {
    return std::string("videotestsrc pattern=") + pattern + " num-buffers=" + std::to_string(buffers) +
           " ! video/x-raw,width=640,height=480,framerate=30/1 ! identity name=out";
}

// The pattern as a BGRx frame straight from GStreamer, rows top first, as 0xRRGGBB.
struct Reference {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    std::vector<uint8_t> bgrx;
    uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }
    // The colour is the same a few pixels around (x, y), so that scaling cannot blur it.
    bool Flat(int x, int y, int reach) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                int sx = std::clamp(x + dx, 0, width - 1), sy = std::clamp(y + dy, 0, height - 1);
                if (At(sx, sy) != At(x, y)) return false;
            }
        return true;
    }
};

Reference MakeReference(const char* pattern) {
    gst_init(nullptr, nullptr);
    std::string line = std::string("videotestsrc num-buffers=1 pattern=") + pattern +
                       " ! video/x-raw,width=640,height=480,framerate=30/1 ! videoconvert"
                       " ! video/x-raw,format=BGRx ! appsink name=ref";
    GstElement* pipeline = gst_parse_launch(line.c_str(), nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "ref");
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    Reference ref;
    if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        ref.width = 640;
        ref.height = 480;
        ref.bgrx.assign(map.data, map.data + 640 * 480 * 4);
        for (size_t i = 0; i < 640 * 480; ++i)
            ref.rgb.push_back((uint32_t(map.data[4 * i + 2]) << 16) | (uint32_t(map.data[4 * i + 1]) << 8) |
                              map.data[4 * i]);
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ref;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 12) {
    for (int shift : {0, 8, 16}) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", v);
    return buf;
}

ComPtr<IMFVideoDisplayControl> DisplayOf(const Renderer& r) {
    ComPtr<IMFVideoDisplayControl> display;
    EXPECT_HR(S_OK, r.renderer.As(IID_IMFVideoDisplayControl, &display));
    return display;
}

// Checks that `picture` (window coordinates) shows the reference scaled into it, on the middle
// row, wherever the reference is flat; and that the columns `bars` hold `barColour`.
// Only reference pixels with the same colour `reach` pixels around are compared. `shown` is the
// part of the reference in the picture (null: all of it).
void ExpectPictureRow(const tqtest::Pixels& got, const Reference& ref, const RECT& picture, int y, int reach = 4,
                      const RECT* shown = nullptr) {
    const RECT part = shown ? *shown : RECT{0, 0, ref.width, ref.height};
    const int pw = picture.right - picture.left, ph = picture.bottom - picture.top;
    const int refY = part.top + (y - picture.top) * (part.bottom - part.top) / ph;
    int compared = 0;
    for (int x = picture.left + 2; x < picture.right - 2; x += 3) {
        const int refX = part.left + (x - picture.left) * (part.right - part.left) / pw;
        if (!ref.Flat(refX, refY, reach)) continue;
        ++compared;
        ASSERT_TRUE(Near(ref.At(refX, refY), got.At(x, y)))
            << "window " << x << "," << y << " shows " << Hex(got.At(x, y)) << ", picture " << refX << "," << refY
            << " is " << Hex(ref.At(refX, refY));
    }
    EXPECT_GT(compared, 0);
}

void ExpectColumnsAre(const tqtest::Pixels& got, int x0, int x1, int y, uint32_t colour, const char* what) {
    for (int x = x0; x < x1; ++x) ASSERT_EQ(Hex(colour), Hex(got.At(x, y))) << what << " at " << x << "," << y;
}

void ExpectRowsAre(const tqtest::Pixels& got, int x, int y0, int y1, uint32_t colour, const char* what) {
    for (int y = y0; y < y1; ++y) ASSERT_EQ(Hex(colour), Hex(got.At(x, y))) << what << " at " << x << "," << y;
}

// The test's own window with a background colour the picture never has, and a video renderer
// drawing into it.
class VideoWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!display_.get()) GTEST_SKIP() << "no X display";
        window_ = tqtest::MakeWindow(display_.get(), 640, 360);
        XSetWindowBackground(display_.get(), window_, kBackground);
        Clear();
        ref_ = MakeReference("smpte100");
        ASSERT_EQ(640, ref_.width);
        video_ = MakeVideoRenderer(Hwnd());
        ASSERT_TRUE(video_.renderer);
        control_ = DisplayOf(video_);
    }
    void TearDown() override {
        if (video_.renderer) video_.renderer->Detach();
        if (window_ && !destroyed_) XDestroyWindow(display_.get(), window_);
        if (display_.get()) XSync(display_.get(), False);
    }
    void Clear() {
        XClearWindow(display_.get(), window_);
        XSync(display_.get(), False);
    }
    tqtest::Pixels Grab() { return tqtest::Grab(display_.get(), window_); }
    HWND Hwnd() const { return tqtest::AsHwnd(window_); }

    tqtest::TestDisplay display_;
    Window window_ = 0;
    bool destroyed_ = false;
    Reference ref_;
    GstErrorWatch watch_;
    Renderer video_;
    ComPtr<IMFVideoDisplayControl> control_;
};

}  // namespace

TEST_F(VideoWindowTest, PicturePreservedLeavesBlackSideBars) {
    DWORD mode = 99;
    EXPECT_HR(S_OK, control_->GetAspectRatioMode(&mode));
    EXPECT_EQ(1u, mode) << "starts preserving the picture";
    TestPipeline pipeline(Bars("smpte100"), video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));

    tqtest::Pixels got = Grab();
    for (int y : {5, 180, 354}) {
        ExpectColumnsAre(got, 0, 80, y, 0x000000, "left bar");
        ExpectColumnsAre(got, 560, 640, y, 0x000000, "right bar");
        ExpectPictureRow(got, ref_, RECT{80, 0, 560, 360}, y);
    }
    // Until a position is set, the destination is the client area.
    RECT dest{1, 1, 1, 1};
    EXPECT_HR(S_OK, control_->GetVideoPosition(nullptr, &dest));
    EXPECT_EQ(640, dest.right);
    EXPECT_EQ(360, dest.bottom);
    // The bars take the border colour (a COLORREF: red in the low byte).
    EXPECT_HR(S_OK, control_->SetBorderColor(0x000000FF));
    got = Grab();
    ExpectColumnsAre(got, 0, 80, 180, 0xFF0000, "left bar in the border colour");
    ExpectColumnsAre(got, 560, 640, 180, 0xFF0000, "right bar in the border colour");
    EXPECT_NO_GST_ERRORS(watch_);
}

TEST_F(VideoWindowTest, StretchFillsTheWindow) {
    EXPECT_HR(S_OK, control_->SetAspectRatioMode(MFVideoARMode_None));
    TestPipeline pipeline(Bars("smpte100"), video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));

    tqtest::Pixels got = Grab();
    ExpectPictureRow(got, ref_, RECT{0, 0, 640, 360}, 180);
    EXPECT_TRUE(Near(ref_.At(1, 240), got.At(1, 180))) << "left edge " << Hex(got.At(1, 180));
    EXPECT_TRUE(Near(ref_.At(638, 240), got.At(638, 180))) << "right edge " << Hex(got.At(638, 180));

    // Switching back to preserving the picture redraws with the bars at once.
    EXPECT_HR(S_OK, control_->SetAspectRatioMode(MFVideoARMode_PreservePicture));
    got = Grab();
    ExpectColumnsAre(got, 0, 80, 180, 0x000000, "left bar");
    // Flags outside the framework's mask are refused and the mode stays.
    for (DWORD bad : {8u, 9u, 0x80000001u, 0xFFFFFFFFu}) EXPECT_HR(E_INVALIDARG, control_->SetAspectRatioMode(bad));
    DWORD mode = 0;
    EXPECT_HR(S_OK, control_->GetAspectRatioMode(&mode));
    EXPECT_EQ(1u, mode);
    EXPECT_NO_GST_ERRORS(watch_);
}

TEST_F(VideoWindowTest, EachModePlacesWideSampledPixelsItsOwnWay) {
    // 320 x 480 stored with pixels twice as wide as high: a 4:3 picture on a 2:3 pixel grid.
    TestPipeline pipeline(
        "videotestsrc pattern=smpte100 num-buffers=1 ! video/x-raw,width=320,height=480,pixel-aspect-ratio=2/1"
        " ! identity name=out",
        video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    SIZE video{}, aspect{};
    EXPECT_HR(S_OK, control_->GetNativeVideoSize(&video, &aspect));
    EXPECT_EQ(320, video.cx);
    EXPECT_EQ(4, aspect.cx);
    EXPECT_EQ(3, aspect.cy);
    // The mode is a word of flags: 1 keeps the picture's 4:3, 2 alone the grid's 2:3, 2 beside 1
    // changes nothing, 4 widens what 1 or 2 keep to the whole width (the letterbox stays).
    const RECT wide{0, 0, 640, 360};    // the whole window, wider than 4:3
    const RECT tall{160, 0, 480, 360};  // 320 x 360, taller than 4:3
    struct Case {
        DWORD mode;
        RECT destination, picture;
    } cases[] = {
        {MFVideoARMode_PreservePicture, wide, {80, 0, 560, 360}},
        {MFVideoARMode_PreservePixel, wide, {200, 0, 440, 360}},
        {MFVideoARMode_None, wide, wide},
        {MFVideoARMode_NonLinearStretch, wide, wide},
        {3, wide, {80, 0, 560, 360}},
        {5, wide, wide},
        {6, wide, wide},
        {7, wide, wide},
        {MFVideoARMode_PreservePicture, tall, {160, 60, 480, 300}},
        {MFVideoARMode_PreservePixel, tall, {200, 0, 440, 360}},
        {MFVideoARMode_None, tall, tall},
        {MFVideoARMode_NonLinearStretch, tall, tall},
        {3, tall, {160, 60, 480, 300}},
        {5, tall, {160, 60, 480, 300}},
        {6, tall, tall},
        {7, tall, {160, 60, 480, 300}},
    };
    for (const Case& c : cases) {
        RECT d = c.destination;  // the framework takes the destination as RECT*
        const RECT& p = c.picture;
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " in " + std::to_string(d.right - d.left) + " x " +
                     std::to_string(d.bottom - d.top));
        Clear();
        EXPECT_HR(S_OK, control_->SetVideoPosition(nullptr, &d));
        EXPECT_HR(S_OK, control_->SetAspectRatioMode(c.mode));
        DWORD mode = 99;
        EXPECT_HR(S_OK, control_->GetAspectRatioMode(&mode));
        EXPECT_EQ(c.mode, mode);
        tqtest::Pixels got = Grab();
        const int midX = (p.left + p.right) / 2, midY = (p.top + p.bottom) / 2;
        ExpectColumnsAre(got, d.left, p.left, midY, 0x000000, "left bar");
        ExpectColumnsAre(got, p.right, d.right, midY, 0x000000, "right bar");
        ExpectRowsAre(got, midX, d.top, p.top, 0x000000, "top bar");
        ExpectRowsAre(got, midX, p.bottom, d.bottom, 0x000000, "bottom bar");
        EXPECT_FALSE(got.AnyDiffers(kBackground, 0, 0, d.left, 360)) << "drawn left of the destination";
        EXPECT_FALSE(got.AnyDiffers(kBackground, d.right, 0, 640 - d.right, 360)) << "drawn right of it";
        // The picture's first and last columns and rows show the frame's own.
        EXPECT_TRUE(Near(ref_.At(2, 240), got.At(p.left + 1, midY))) << Hex(got.At(p.left + 1, midY));
        EXPECT_TRUE(Near(ref_.At(637, 240), got.At(p.right - 2, midY))) << Hex(got.At(p.right - 2, midY));
        for (int y : {p.top + 1, p.bottom - 2})
            EXPECT_TRUE(Near(ref_.At(320, 240), got.At(midX, y))) << y << ": " << Hex(got.At(midX, y));
    }
    EXPECT_NO_GST_ERRORS(watch_);
}

TEST_F(VideoWindowTest, ASmallerDestinationIsTheOnlyPlaceDrawn) {
    TestPipeline pipeline(Bars("smpte100"), video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    Clear();
    RECT dest{100, 50, 340, 230};  // 240 x 180, the picture's own 4:3
    EXPECT_HR(S_OK, control_->SetVideoPosition(nullptr, &dest));

    tqtest::Pixels got = Grab();
    EXPECT_FALSE(got.AnyDiffers(kBackground, 0, 0, 640, 50)) << "drawn above";
    EXPECT_FALSE(got.AnyDiffers(kBackground, 0, 230, 640, 130)) << "drawn below";
    EXPECT_FALSE(got.AnyDiffers(kBackground, 0, 50, 100, 180)) << "drawn left";
    EXPECT_FALSE(got.AnyDiffers(kBackground, 340, 50, 300, 180)) << "drawn right";
    for (int y : {52, 140, 227}) ExpectPictureRow(got, ref_, dest, y);

    MFVideoNormalizedRect source{};
    RECT back{};
    EXPECT_HR(S_OK, control_->GetVideoPosition(&source, &back));
    EXPECT_EQ(dest.left, back.left);
    EXPECT_EQ(dest.bottom, back.bottom);
    EXPECT_EQ(1.0f, source.right);
    EXPECT_HR(E_POINTER, control_->SetVideoPosition(nullptr, nullptr));
    const MFVideoNormalizedRect inverted{0.6f, 0.0f, 0.4f, 1.0f};
    EXPECT_HR(E_INVALIDARG, control_->SetVideoPosition(&inverted, nullptr));

    // A normalized source crops: the right half of the bars fills the same destination.
    const MFVideoNormalizedRect rightHalf{0.5f, 0.0f, 1.0f, 1.0f};
    EXPECT_HR(S_OK, control_->SetAspectRatioMode(MFVideoARMode_None));
    EXPECT_HR(S_OK, control_->SetVideoPosition(&rightHalf, nullptr));
    got = Grab();
    EXPECT_TRUE(Near(ref_.At(330, 240), got.At(104, 140))) << Hex(got.At(104, 140));
    EXPECT_TRUE(Near(ref_.At(636, 240), got.At(337, 140))) << Hex(got.At(337, 140));
    // No source rectangle is the whole frame again.
    EXPECT_HR(S_OK, control_->SetVideoPosition(nullptr, &dest));
    got = Grab();
    EXPECT_TRUE(Near(ref_.At(4, 240), got.At(102, 140))) << Hex(got.At(102, 140));
    EXPECT_HR(S_OK, control_->GetVideoPosition(&source, nullptr));
    EXPECT_EQ(0.0f, source.left);
    EXPECT_NO_GST_ERRORS(watch_);
}

TEST_F(VideoWindowTest, RepaintWhilePausedRestoresAClearedWindow) {
    TestPipeline pipeline(Bars("smpte100"), video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    Clear();
    ASSERT_FALSE(Grab().AnyDiffers(kBackground, 0, 0, 640, 360)) << "the window did not clear";

    EXPECT_HR(S_OK, control_->RepaintVideo());
    tqtest::Pixels got = Grab();
    ExpectColumnsAre(got, 0, 80, 180, 0x000000, "left bar");
    ExpectPictureRow(got, ref_, RECT{80, 0, 560, 360}, 180);

    // Once detached the renderer lets the window go and draws no more.
    video_.renderer->Detach();
    Clear();
    EXPECT_HR(S_OK, control_->RepaintVideo());
    EXPECT_FALSE(Grab().AnyDiffers(kBackground, 0, 0, 640, 360)) << "drawn after Detach";
    HWND window = Hwnd();
    EXPECT_HR(S_OK, control_->GetVideoWindow(&window));
    EXPECT_EQ(nullptr, window);
    EXPECT_NO_GST_ERRORS(watch_);
}

TEST_F(VideoWindowTest, AnotherWindowTakesTheDrawing) {
    TestPipeline pipeline(Bars("smpte100"), video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    Window other = tqtest::MakeWindow(display_.get(), 320, 240, true, 700, 0);
    XSetWindowBackground(display_.get(), other, kBackground);
    XClearWindow(display_.get(), other);
    XSync(display_.get(), False);

    Clear();
    EXPECT_HR(S_OK, control_->SetVideoWindow(tqtest::AsHwnd(other)));
    HWND now = nullptr;
    EXPECT_HR(S_OK, control_->GetVideoWindow(&now));
    EXPECT_EQ(tqtest::AsHwnd(other), now);
    tqtest::Pixels there = tqtest::Grab(display_.get(), other);
    ExpectPictureRow(there, ref_, RECT{0, 0, 320, 240}, 120);
    EXPECT_FALSE(Grab().AnyDiffers(kBackground, 0, 0, 640, 360)) << "still drawn into the first window";

    // No window: nothing is drawn anywhere, the frame is still there.
    EXPECT_HR(S_OK, control_->SetVideoWindow(nullptr));
    XClearWindow(display_.get(), other);
    XSync(display_.get(), False);
    EXPECT_HR(S_OK, control_->RepaintVideo());
    EXPECT_FALSE(tqtest::Grab(display_.get(), other).AnyDiffers(kBackground, 0, 0, 320, 240));
    SIZE video{};
    EXPECT_HR(S_OK, control_->GetNativeVideoSize(&video, nullptr));
    EXPECT_EQ(640, video.cx);
    XDestroyWindow(display_.get(), other);
    EXPECT_NO_GST_ERRORS(watch_);
}

TEST_F(VideoWindowTest, AWindowDestroyedDuringPlaybackDoesNotStopIt) {
    TestPipeline pipeline(Bars("ball", 30), video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    XDestroyWindow(display_.get(), window_);
    XSync(display_.get(), False);
    destroyed_ = true;
    EXPECT_TRUE(pipeline.WaitEos()) << (pipeline.Errors().empty() ? "time-out" : pipeline.Errors()[0]);
    EXPECT_HR(E_HANDLE, control_->RepaintVideo());

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    BYTE* dib = nullptr;
    DWORD size = 0;
    LONGLONG time = -1;
    EXPECT_HR(S_OK, control_->GetCurrentImage(&header, &dib, &size, &time));
    EXPECT_EQ(1228800u, size);
    EXPECT_GT(time, 0) << "the last frame of the ball, not the first";
    CoTaskMemFree(dib);
}

TEST_F(VideoWindowTest, TheHostSteersWhileFramesArrive) {
    TestPipeline pipeline(
        "videotestsrc pattern=ball num-buffers=60 ! video/x-raw,width=640,height=480,framerate=120/1"
        " ! identity name=out",
        video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    RECT places[] = {{0, 0, 640, 360}, {10, 10, 200, 100}, {-50, -50, 700, 400}, {0, 0, 0, 0}};
    GstBus* bus = gst_element_get_bus(pipeline.get());
    GstMessage* end = nullptr;
    // Every host call while the streaming thread draws; each must answer as it does at rest.
    for (int i = 0; !end && i < 100000; ++i) {
        EXPECT_HR(S_OK, control_->SetVideoPosition(nullptr, &places[i % 4]));
        EXPECT_HR(S_OK, control_->SetAspectRatioMode(i % 2 ? MFVideoARMode_None : MFVideoARMode_PreservePicture));
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        BYTE* dib = nullptr;
        DWORD size = 0;
        HRESULT hr = control_->GetCurrentImage(&header, &dib, &size, nullptr);
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(1228800u, size);
            CoTaskMemFree(dib);
        } else {
            EXPECT_HR(MF_E_NO_VIDEO_SAMPLE_AVAILABLE, hr);
        }
        EXPECT_HR(S_OK, control_->RepaintVideo());
        end = gst_bus_timed_pop_filtered(bus, 0, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    }
    ASSERT_TRUE(end) << "no end of stream";
    EXPECT_EQ(GST_MESSAGE_EOS, GST_MESSAGE_TYPE(end));
    gst_message_unref(end);
    gst_object_unref(bus);
    EXPECT_NO_GST_ERRORS(watch_);
}

// A frame is drawn ahead of its time but shown at it: while the second frame of a clip of one
// frame a second waits, the window keeps the first, a repaint shows the first again, and the
// second still comes at its time.
TEST_F(VideoWindowTest, TheNextFrameWaitsForItsTimeThroughARepaint) {
    TestPipeline pipeline(
        "videotestsrc pattern=blink num-buffers=2 ! video/x-raw,width=640,height=480,framerate=1/1 ! identity name=out",
        video_.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PLAYING));
    auto centre = [&] { return Grab().At(320, 180); };
    uint32_t first = kBackground;
    ASSERT_TRUE(tqtest::WaitUntil([&] { return (first = centre()) != kBackground; }, std::chrono::seconds(5)));
    const auto shown = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(500))
        ASSERT_EQ(Hex(first), Hex(centre())) << "the second frame came before its time";
    EXPECT_HR(S_OK, control_->RepaintVideo());
    EXPECT_EQ(Hex(first), Hex(centre()));
    EXPECT_TRUE(tqtest::WaitUntil([&] { return centre() != first; }, std::chrono::seconds(3)))
        << "the second frame never came";
    EXPECT_TRUE(pipeline.WaitEos());
    EXPECT_NO_GST_ERRORS(watch_);
}

namespace {

struct FormatCase {
    const char* format;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format; }
class DecodedFormatTest : public VideoWindowTest, public testing::WithParamInterface<FormatCase> {};

// The current image as window pixels (top row first, 0xRRGGBB).
tqtest::Pixels DibPixels(const BYTE* dib, int width, int height) {
    tqtest::Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* p = dib + (size_t(height - 1 - y) * width + x) * 4;
            pixels.rgb.push_back((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
        }
    return pixels;
}

}  // namespace

// Each format a decoder hands over, drawn as it comes or converted first, lands in the window in
// the colours of the reference with the bars around it, whether the picture is shrunk to half or
// less, shrunk less, shown at its own size or grown, whole or from an odd corner (where chroma
// samples cover two pixels); and the current image is the frame itself.
TEST_P(DecodedFormatTest, DrawnAtEveryScaleInTheFramesColours) {
    const MFVideoNormalizedRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    const struct {
        int width, height;
        MFVideoNormalizedRect source;
        RECT destination, picture, shown;  // shown: the source in reference pixels
    } cases[] = {
        {1280, 960, whole, {0, 0, 640, 360}, {80, 0, 560, 360}, {0, 0, 640, 480}},
        {640, 480, whole, {0, 0, 640, 360}, {80, 0, 560, 360}, {0, 0, 640, 480}},
        {320, 240, whole, {100, 50, 420, 290}, {100, 50, 420, 290}, {0, 0, 640, 480}},
        {160, 120, whole, {0, 0, 640, 360}, {80, 0, 560, 360}, {0, 0, 640, 480}},
        // Pixels 321, 241 on, 959 x 719, into 240 x 180; pixels 161, 121 on, 159 x 119, into 481 x 360.
        {1280,
         960,
         {321.0f / 1280, 241.0f / 960, 1.0f, 1.0f},
         {0, 0, 320, 180},
         {40, 0, 280, 180},
         {160, 120, 640, 480}},
        {320, 240, {161.0f / 320, 121.0f / 240, 1.0f, 1.0f}, {0, 0, 640, 360}, {79, 0, 560, 360}, {322, 242, 640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " from " +
                     std::to_string(c.source.left) + ", " + std::to_string(c.source.top));
        Renderer video = MakeVideoRenderer(Hwnd());
        ASSERT_TRUE(video.renderer);
        ComPtr<IMFVideoDisplayControl> control = DisplayOf(video);
        RECT destination = c.destination;
        EXPECT_HR(S_OK, control->SetVideoPosition(&c.source, &destination));
        Clear();
        TestPipeline pipeline("videotestsrc pattern=smpte100 num-buffers=1 ! video/x-raw,format=" +
                                  std::string(GetParam().format) + ",width=" + std::to_string(c.width) +
                                  ",height=" + std::to_string(c.height) + ",framerate=30/1 ! identity name=out",
                              video.renderer->SinkElement());
        ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));

        // Chroma is shared by pixel pairs: edges between bars blur over two frame pixels. The
        // 1280 x 960 frame has BT.709 colours, whose saturated blues need more of U than libyuv's
        // own matrix gives.
        const int reach = 4 + 2 * ref_.width / c.width;
        const RECT& p = c.picture;
        tqtest::Pixels got = Grab();
        for (int y : {p.top + 1, (p.top + p.bottom) / 2, p.bottom - 2})
            ExpectPictureRow(got, ref_, p, y, reach, &c.shown);
        const int midY = (p.top + p.bottom) / 2;
        ExpectColumnsAre(got, destination.left, p.left, midY, 0x000000, "left bar");
        ExpectColumnsAre(got, p.right, destination.right, midY, 0x000000, "right bar");
        const RECT& d = destination;
        EXPECT_FALSE(got.AnyDiffers(kBackground, 0, 0, 640, d.top)) << "drawn above the destination";
        EXPECT_FALSE(got.AnyDiffers(kBackground, 0, d.bottom, 640, 360 - d.bottom)) << "drawn below it";
        EXPECT_FALSE(got.AnyDiffers(kBackground, 0, d.top, d.left, d.bottom - d.top)) << "drawn left of it";
        EXPECT_FALSE(got.AnyDiffers(kBackground, d.right, d.top, 640 - d.right, d.bottom - d.top)) << "right of it";

        BITMAPINFOHEADER header{};
        BYTE* dib = nullptr;
        DWORD size = 0;
        ASSERT_HR(S_OK, control->GetCurrentImage(&header, &dib, &size, nullptr));
        ASSERT_EQ(DWORD(c.width) * c.height * 4, size);
        const tqtest::Pixels image = DibPixels(dib, c.width, c.height);
        CoTaskMemFree(dib);
        for (int y : {0, c.height / 2, c.height - 1})
            ExpectPictureRow(image, ref_, RECT{0, 0, c.width, c.height}, y, reach);
        video.renderer->Detach();
    }
    EXPECT_NO_GST_ERRORS(watch_);
}

// The decoders' usual formats, RGB with alpha, and two that are converted before the renderer.
INSTANTIATE_TEST_SUITE_P(Formats, DecodedFormatTest,
                         testing::Values(FormatCase{"I420"}, FormatCase{"YV12"}, FormatCase{"NV12"}, FormatCase{"NV21"},
                                         FormatCase{"Y42B"}, FormatCase{"Y444"}, FormatCase{"BGRA"}, FormatCase{"YUY2"},
                                         FormatCase{"Y444_10LE"}));

namespace {

struct ImageCase {
    const char* pattern;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.pattern; }
class CurrentImageTest : public testing::TestWithParam<ImageCase> {};

}  // namespace

TEST_P(CurrentImageTest, TheFrameAsABottomUpDib) {
    GstErrorWatch watch;
    const Reference ref = MakeReference(GetParam().pattern);
    ASSERT_EQ(640, ref.width);
    Renderer r = MakeVideoRenderer(nullptr);  // off-screen: frames are kept all the same
    ASSERT_TRUE(r.renderer);
    ComPtr<IMFVideoDisplayControl> display = DisplayOf(r);
    TestPipeline pipeline(Bars(GetParam().pattern), r.renderer->SinkElement());
    ASSERT_TRUE(pipeline.SetState(GST_STATE_PAUSED));

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    BYTE* dib = nullptr;
    DWORD size = 0;
    LONGLONG time = -1;
    ASSERT_HR(S_OK, display->GetCurrentImage(&header, &dib, &size, &time));
    ASSERT_TRUE(dib);
    EXPECT_EQ(1228800u, size);
    EXPECT_EQ(40u, header.biSize);
    EXPECT_EQ(640, header.biWidth);
    EXPECT_EQ(480, header.biHeight);
    EXPECT_EQ(1, header.biPlanes);
    EXPECT_EQ(32, header.biBitCount);
    EXPECT_EQ(BI_RGB, header.biCompression);
    EXPECT_EQ(1228800u, header.biSizeImage);
    EXPECT_EQ(0, time);
    // Row r of the DIB is row 479 - r of the picture; blue, green, red in the first three bytes.
    for (int row = 0; row < 480; ++row) {
        const BYTE* got = dib + size_t(row) * 640 * 4;
        const uint8_t* want = ref.bgrx.data() + size_t(479 - row) * 640 * 4;
        for (int x = 0; x < 640; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(want[4 * x + c], got[4 * x + c], 2) << "dib row " << row << " x " << x << " byte " << c;
            }
        }
    }
    CoTaskMemFree(dib);

    SIZE video{}, aspect{};
    EXPECT_HR(S_OK, display->GetNativeVideoSize(&video, &aspect));
    EXPECT_EQ(640, video.cx);
    EXPECT_EQ(480, video.cy);
    EXPECT_EQ(4, aspect.cx);
    EXPECT_EQ(3, aspect.cy);
    EXPECT_HR(S_OK, display->RepaintVideo()) << "nothing to draw without a window";
    EXPECT_NO_GST_ERRORS(watch);
    r.renderer->Detach();
}

// smpte100 is bars top to bottom; smpte has other rows below them, which shows the row order.
INSTANTIATE_TEST_SUITE_P(Patterns, CurrentImageTest, testing::Values(ImageCase{"smpte100"}, ImageCase{"smpte"}));

TEST(VideoDisplayControlTest, BeforeTheFirstFrame) {
    Renderer r = MakeVideoRenderer(nullptr);
    ASSERT_TRUE(r.renderer);
    ComPtr<IMFVideoDisplayControl> display = DisplayOf(r);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    BYTE* dib = reinterpret_cast<BYTE*>(1);
    DWORD size = 7;
    LONGLONG time = 0;
    EXPECT_HR(MF_E_NO_VIDEO_SAMPLE_AVAILABLE, display->GetCurrentImage(&header, &dib, &size, &time));
    EXPECT_EQ(nullptr, dib);
    EXPECT_EQ(0u, size);
    EXPECT_HR(E_POINTER, display->GetCurrentImage(nullptr, &dib, &size, &time));
    EXPECT_HR(E_POINTER, display->GetCurrentImage(&header, nullptr, &size, &time));
    EXPECT_HR(S_OK, display->RepaintVideo());
    SIZE video{-1, -1};
    EXPECT_HR(S_OK, display->GetNativeVideoSize(&video, nullptr));
    EXPECT_EQ(0, video.cx);
    EXPECT_HR(E_POINTER, display->GetNativeVideoSize(nullptr, nullptr));

    COLORREF colour = 1;
    EXPECT_HR(S_OK, display->GetBorderColor(&colour));
    EXPECT_EQ(0u, colour);
    EXPECT_HR(S_OK, display->SetBorderColor(0x00336699));
    EXPECT_HR(S_OK, display->GetBorderColor(&colour));
    EXPECT_EQ(0x00336699u, colour);

    ULONG before = RefCount(r.renderer.Get());
    {
        ComPtr<IMFVideoDisplayControl> again = DisplayOf(r);
        EXPECT_EQ(before + 1, RefCount(r.renderer.Get()));
    }
    EXPECT_EQ(before, RefCount(r.renderer.Get()));
    ComPtr<IMFAudioStreamVolume> volume;
    EXPECT_HR(E_NOINTERFACE, r.renderer.As(IID_IMFAudioStreamVolume, &volume));
}
