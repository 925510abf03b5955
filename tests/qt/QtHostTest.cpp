// SPDX-License-Identifier: LGPL-2.1-or-later
// The Qt example host (hosts/qt) beside a toolkit that owns its own X connection and event loop:
// driven as a user drives it, in this process and as its own program. Nothing here calls
// XInitThreads; an X error that reaches the host (its Xlib error handler, Qt's report of an
// error on its connection) fails the test, and so does a UI thread held up by a call into the
// library while the session's events arrive.
#include "FrameClock.h"
#include "FrameNumber.h"
#include "GstErrorWatch.h"
#include "MediaInfoDialog.h"
#include "PlayerWindow.h"
#include "VideoWidget.h"
#include "Waiting.h"
#include "XTestHelpers.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <tarquen.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A UI thread held up by a wait (for the session's thread, a close) stalls for a second or more;
// the scheduling of a loaded machine stays well below this.
constexpr qint64 kLongestBearableGapMs = 500;

// Qt reports an error of its X connection as a debug message of this category.
constexpr char kQtXcbErrorsShown[] = "qt.qpa.xcb.debug=true";

// The X errors that reach the host while the watch lives: those its Xlib error handler gets, and
// those Qt reports of its own connection.
class HostXErrors {
public:
    HostXErrors() {
        previousXHandler_ = XSetErrorHandler(&OnXError);
        previousQtHandler_ = qInstallMessageHandler(&OnQtMessage);
        QLoggingCategory::setFilterRules(kQtXcbErrorsShown);
    }
    ~HostXErrors() {
        qInstallMessageHandler(previousQtHandler_);
        XSetErrorHandler(previousXHandler_);
    }
    std::vector<std::string> Errors() const { return Seen(); }
    // Nothing took the process's Xlib error handler over.
    bool HandlerKept() const { return XSetErrorHandler(&OnXError) == &OnXError; }

private:
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    static int OnXError(Display*, XErrorEvent* error) {
        Seen().push_back("X error " + std::to_string(error->error_code) + " of request " +
                         std::to_string(error->request_code) + "." + std::to_string(error->minor_code));
        return 0;
    }
    static void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains("XCB error")) Seen().push_back(message.toStdString());
        // The category's debug messages are on for its errors alone.
        if (type == QtDebugMsg && qstrcmp(context.category, "qt.qpa.xcb") == 0) return;
        previousQtHandler_(type, context, message);
    }

    XErrorHandler previousXHandler_;
    static inline QtMessageHandler previousQtHandler_ = nullptr;
};

// Qt's command line: the suite's name.
int g_argc = 1;
char g_name[] = "tq_qt_tests";
char* g_argv[] = {g_name, nullptr};

template <class Widget>
Widget* Named(QWidget& window, const QString& accessibleName) {
    for (Widget* w : window.findChildren<Widget*>())
        if (w->accessibleName() == accessibleName) return w;
    return nullptr;
}

QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void Click(QWidget& window, const QString& text) {
    QPushButton* button = Button(window, text);
    ASSERT_NE(nullptr, button) << text.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// What the video window shows: its pixels, and the part of them that the picture covers (the
// renderer keeps the picture's aspect ratio and fills the rest with black).
struct Shown {
    tqtest::Pixels pixels;
    QRect picture;

    // The frame number of the picture; -1 when it shows none.
    int Frame() const {
        if (picture.isEmpty()) return -1;
        return tqtest::ReadFrameNumber(&pixels.rgb[size_t(picture.top()) * pixels.width + picture.left()],
                                       picture.width(), picture.height(), pixels.width);
    }
};

Shown Look(Display* display, Window video) {
    Shown shown{tqtest::Grab(display, video), {}};
    const tqtest::Pixels& p = shown.pixels;
    if (p.width < 2 || p.height < 2) return shown;
    auto lit = [&](int x, int y) {
        const uint32_t c = p.At(x, y);
        return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 3 * 32;
    };
    // The fixture's grey reaches the picture's top and bottom edges above and below the band,
    // and its left and right edges on a row in the grey.
    int top = 0, bottom = p.height - 1, left = 0, right = p.width - 1;
    const int middle = p.width / 2;
    while (top < bottom && !lit(middle, top)) ++top;
    while (bottom > top && !lit(middle, bottom)) --bottom;
    const int greyRow = top + (bottom - top) / 5;
    while (left < right && !lit(left, greyRow)) ++left;
    while (right > left && !lit(right, greyRow)) --right;
    shown.picture = QRect(QPoint(left, top), QPoint(right, bottom));
    return shown;
}

// The frame number of a saved snapshot (a BMP file); -1 when it shows none.
int SavedFrame(const QString& file) {
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return -1;
    return tqtest::ReadFrameNumber(reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
                                   image.bytesPerLine() / 4);
}

// Drags the slider's handle with the mouse to `fraction` of its groove and lets it go.
void DragSlider(QSlider* slider, double fraction) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->sliderPosition();
    option.subControls = QStyle::SC_All;
    QStyle* style = slider->style();
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QPoint to(groove.left() + int(fraction * groove.width()), handle.center().y());
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(slider, to);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

double PositionSeconds() { return double(Tarquen_GetPos()) / 1e7; }

}  // namespace

// One session of the example's window: load, rate and volume, a seek by the slider, pause and a
// snapshot, the media information, play on, a resize, close. The longest UI gap of each step is
// printed.
TEST(QtHost, WindowPlaysSeeksPausesAndClosesBesideQt) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(g_argc, g_argv);
    HostXErrors xErrors;
    GstErrorWatch gstErrors;
    tqtest::TestDisplay display;
    ASSERT_NE(nullptr, display.get());
    std::vector<std::pair<std::string, qint64>> gaps;
    {
        PlayerWindow window;
        ASSERT_TRUE(window.HasPlayer());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        FrameClock* clock = window.findChild<FrameClock*>();
        ASSERT_NE(nullptr, clock);
        auto step = [&](const char* name) {
            gaps.emplace_back(name, clock->LongestGapMs());
            clock->Restart();
        };
        const Window video = window.findChild<VideoWidget*>()->winId();
        auto shownFrame = [&] { return Look(display.get(), video).Frame(); };
        auto titleBecomes = [&](const char* caption) {
            return QTest::qWaitFor([&] { return window.windowTitle() == caption; }, 10000);
        };
        ASSERT_TRUE(titleBecomes("EMPTY...")) << window.windowTitle().toStdString();

        // The caption reaches the title, the fixture's picture the video widget.
        window.Open(QString::fromStdString(tqtest::FixtureFile("frames.mp4")));
        ASSERT_TRUE(titleBecomes("PLAYING...")) << window.windowTitle().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() >= 0; }, 5000)) << "no picture of the fixture";
        step("loading");

        // The rate box offers the medium's range; slower than normal, so that a lost seek below
        // cannot play its way to the target.
        auto* rate = Named<QDoubleSpinBox>(window, "Rate");
        ASSERT_NE(nullptr, rate);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rate->isEnabled(); }, 5000)) << "no rate range";
        EXPECT_NEAR(Tarquen_GetMinPlayRate(), rate->minimum(), 0.01);
        EXPECT_NEAR(Tarquen_GetMaxPlayRate(), rate->maximum(), 0.01);
        const double changedAt = PositionSeconds();
        rate->setValue(std::clamp(0.5, rate->minimum(), 1.0));
        auto* volume = Named<QSlider>(window, "Volume");
        ASSERT_NE(nullptr, volume);
        volume->setValue(50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return PositionSeconds() > changedAt + 0.2; }, 3000))
            << "playback stood still at " << PositionSeconds() << " s after the rate change";
        step("changing rate and volume");

        // A seek far ahead of where playback is, read back from the library, the slider and the
        // picture.
        auto* seek = Named<QSlider>(window, "Position");
        ASSERT_NE(nullptr, seek);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seek->maximum() > 9000; }, 5000)) << seek->maximum();
        const double from = PositionSeconds();
        DragSlider(seek, 0.75);
        const double target = seek->value() / 1000.0;
        ASSERT_GT(target, from + 4) << "the drag did not move the slider far enough";
        auto near = [&](double seconds) { return seconds > target - 0.5 && seconds < target + 1.5; };
        int frame = -1;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                frame = shownFrame();
                return near(PositionSeconds()) && near(double(frame) / tqtest::kFixtureFrameRate) &&
                       near(seek->value() / 1000.0);
            },
            3000))
            << "target " << target << " s, from " << from << " s; position " << PositionSeconds()
            << " s, picture frame " << frame << ", slider " << seek->value() << " ms";
        step("seeking");

        // Paused, the snapshot is the frame the widget shows.
        Click(window, "Pause");
        ASSERT_TRUE(titleBecomes("PAUSED...")) << window.windowTitle().toStdString();
        int held = -1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (held = shownFrame()) >= 0; }, 3000));
        QTemporaryDir folder;
        const QString snapshot = folder.filePath("frame.bmp");
        ASSERT_TRUE(window.SaveSnapshot(snapshot));
        EXPECT_NEAR(held, SavedFrame(snapshot), 1);
        step("pausing and saving a snapshot");

        Click(window, "Media information");
        auto* dialog = window.findChild<MediaInfoDialog*>();
        ASSERT_NE(nullptr, dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QStringList lines;
        for (int i = 0; i < dialog->findChild<QListWidget*>()->count(); ++i)
            lines << dialog->findChild<QListWidget*>()->item(i)->text();
        EXPECT_TRUE(lines.join('\n').contains("frames.mp4")) << lines.join('\n').toStdString();
        dialog->reject();
        step("showing the media information");

        Click(window, "Play");
        ASSERT_TRUE(titleBecomes("PLAYING...")) << window.windowTitle().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame() > held; }, 3000)) << "the picture stayed at " << held;
        step("playing on");

        // A larger window: the picture is fitted to the video widget's new size.
        const QRect before = Look(display.get(), video).picture;
        window.resize(window.width() + 300, window.height() + 200);
        QRect after;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const Shown shown = Look(display.get(), video);
                after = shown.picture;
                return after.width() > before.width() + 100 && shown.Frame() >= 0;
            },
            3000))
            << "the picture stayed " << after.width() << "x" << after.height() << " (was " << before.width() << "x"
            << before.height() << ")";
        step("resizing");

        window.close();
        EXPECT_EQ(TARQUEN_ST_NO_PLAYER, Tarquen_GetState()) << "closing the window frees the player";
    }
    for (const auto& [name, ms] : gaps) {
        std::cout << "longest UI gap while " << name << ": " << ms << " ms" << std::endl;
        EXPECT_LT(ms, kLongestBearableGapMs) << name;
    }
    EXPECT_TRUE(xErrors.HandlerKept());
    for (const std::string& error : xErrors.Errors()) ADD_FAILURE() << error;
    EXPECT_NO_GST_ERRORS(gstErrors);
}

// The example program: started with a file it plays; closed as a window manager closes it, it
// frees the player and exits with 0, and Qt reports no X error.
TEST(QtHost, ProgramPlaysAndExitsCleanlyWhenClosed) {
    QCoreApplication app(g_argc, g_argv);
    tqtest::TestDisplay display;
    ASSERT_NE(nullptr, display.get());
    QProcess example;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", kQtXcbErrorsShown);
    example.setProcessEnvironment(environment);
    example.start(TQ_QT_EXAMPLE, {QString::fromStdString(tqtest::FixtureFile("frames.mp4"))});
    ASSERT_TRUE(example.waitForStarted(5000)) << example.errorString().toStdString();
    const Window window = tqtest::FindWindowByTitle(display.get(), "PLAYING...", 15000);
    EXPECT_NE(0u, window) << "no window titled PLAYING...";
    if (window)
        tqtest::SendDeleteWindow(display.get(), window);
    else
        example.terminate();
    ASSERT_TRUE(example.waitForFinished(10000));
    const std::string errors = example.readAllStandardError().toStdString();
    EXPECT_EQ(QProcess::NormalExit, example.exitStatus());
    EXPECT_EQ(0, example.exitCode()) << errors;
    EXPECT_EQ(std::string::npos, errors.find("XCB error")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("X Error")) << errors;
}
