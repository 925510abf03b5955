// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerWindow.h"

#include "CaptionTitle.h"
#include "FrameClock.h"
#include "MediaInfoDialog.h"
#include "QtX11.h"
#include "VideoWidget.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include <tarquen.h>

namespace {

// Media times are in 100-ns units; the slider counts milliseconds.
constexpr qint64 kTicksPerMillisecond = 10000;

// Selector 0 gives the position and 1 the length, as RefreshPosition shows them. Byte 0 holds the
// count of characters, at most 255, so the 256-byte buffer has room for the longest text.
QString TimeText(int32_t selector) {
    uint8_t text[256] = {};  // length-prefixed
    Tarquen_GetTime(text, selector);
    return QString::fromLatin1(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The library's trimming timer ticks through the message queue of the thread that loaded it.
void PumpLibraryMessages() {
    MSG msg;
    // PeekMessageW returns at once when the queue is empty, so draining it from a timer does not
    // hold up the UI thread.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

// Builds the widgets first, so that a window without X11 or without a player can still show its
// message. Both early returns leave hasPlayer_ false, which turns Open and FreePlayer into no-ops,
// and start neither timer.
PlayerWindow::PlayerWindow(QWidget* parent) : QMainWindow(parent) {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    video_ = new VideoWidget(central);
    layout->addWidget(video_, 1);
    layout->addWidget(BuildControls());
    setCentralWidget(central);
    frameClock_ = new FrameClock(this);
    auto* pause = new QLabel(statusBar());
    statusBar()->addPermanentWidget(pause);
    connect(frameClock_, &FrameClock::LongestGapChanged, pause,
            [pause](qint64 ms) { pause->setText(tr("longest UI pause: %1 ms").arg(ms)); });
    resize(720, 640);

    if (!QtDisplay()) {
        centralWidget()->setEnabled(false);
        statusBar()->showMessage(tr("The library draws into X11 windows: run with QT_QPA_PLATFORM=xcb"));
        return;
    }
    // The library writes into both windows from its own connection: they must exist on the server.
    video_->winId();
    WaitForXServer();
    // Follows the title before Tarquen_Init runs, so that a caption written during the call is
    // picked up too. It needs the display checked above.
    title_ = std::make_unique<CaptionTitle>(this);
    hasPlayer_ = Tarquen_Init(winId(), 0) != 0;
    if (!hasPlayer_) {
        centralWidget()->setEnabled(false);
        statusBar()->showMessage(tr("Tarquen_Init failed (the library keeps one player per process)"));
        return;
    }
    connect(&positionTimer_, &QTimer::timeout, this, &PlayerWindow::RefreshPosition);
    // Five refreshes a second move the slider and the time text, and also look for the rate range.
    positionTimer_.start(200);
    connect(&libraryMessages_, &QTimer::timeout, &PumpLibraryMessages);
    libraryMessages_.start(100);
}

// After a normal close the player is already gone and this does nothing. Otherwise it is freed
// here, before the members and child widgets are destroyed.
PlayerWindow::~PlayerWindow() { FreePlayer(); }

QWidget* PlayerWindow::BuildControls() {
    auto* controls = new QWidget;
    auto* rows = new QVBoxLayout(controls);
    auto* seekRow = new QHBoxLayout;
    seek_ = new QSlider(Qt::Horizontal);
    seek_->setAccessibleName(tr("Position"));
    seek_->setTracking(false);  // a drag seeks once, where it is let go
    // The slider counts milliseconds: an arrow key moves 1 s and a page step 10 s.
    seek_->setSingleStep(1000);
    seek_->setPageStep(10000);
    connect(seek_, &QSlider::valueChanged, this, &PlayerWindow::Seek);
    time_ = new QLabel;
    seekRow->addWidget(seek_, 1);
    seekRow->addWidget(time_);
    rows->addLayout(seekRow);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& text, auto action) {
        auto* button = new QPushButton(text);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    };
    addButton(tr("Open..."), &PlayerWindow::ChooseFile);
    addButton(tr("Play"), [] { Tarquen_MediaState(TARQUEN_REQ_PLAY); });
    addButton(tr("Pause"), [] { Tarquen_MediaState(TARQUEN_REQ_PAUSE); });
    addButton(tr("Stop"), [] { Tarquen_MediaState(TARQUEN_REQ_STOP); });
    volume_ = new QSlider(Qt::Horizontal);
    volume_->setAccessibleName(tr("Volume"));
    volume_->setRange(0, 100);
    // Set before the signal is connected, so building the control makes no library call;
    // Tarquen_Init has not run yet.
    volume_->setValue(100);
    connect(volume_, &QSlider::valueChanged, [](int percent) { Tarquen_SetVolumeChannels(percent); });
    buttons->addWidget(new QLabel(tr("Volume")));
    buttons->addWidget(volume_);
    rate_ = new QDoubleSpinBox;
    rate_->setAccessibleName(tr("Rate"));
    rate_->setDecimals(3);
    rate_->setSingleStep(0.25);
    // Typing 1.25 changes the rate once, when the entry is finished, and not at every digit.
    rate_->setKeyboardTracking(false);
    rate_->setEnabled(false);  // until the playing medium tells its range
    connect(rate_, &QDoubleSpinBox::valueChanged, this, &PlayerWindow::ChangeRate);
    buttons->addWidget(new QLabel(tr("Rate")));
    buttons->addWidget(rate_);
    addButton(tr("Snapshot..."), &PlayerWindow::ChooseSnapshotFile);
    addButton(tr("Media information"), &PlayerWindow::ShowMediaInformation);
    rows->addLayout(buttons);
    return controls;
}

void PlayerWindow::Open(const QString& file) {
    if (!hasPlayer_) return;
    file_ = file;
    // Makes RefreshRateRange read the range again, since the new file may allow other rates.
    rate_->setEnabled(false);
    // Starts the measurement here so that the pause shown covers this load and what follows.
    frameClock_->Restart();
    Tarquen_SetPlayMode(TARQUEN_PM_FILE);
    // The result is true whatever became of the load: the caption tells.
    Tarquen_MediaLoad(video_->winId(), reinterpret_cast<const TARQUEN_WCHAR*>(file.utf16()), 0);
}

bool PlayerWindow::SaveSnapshot(const QString& file) {
    TARQUEN_BSTR name =
        SysAllocStringLen(reinterpret_cast<const TARQUEN_WCHAR*>(file.utf16()), static_cast<uint32_t>(file.size()));
    const bool written = Tarquen_GetCurrentFrame(name) != 0;
    SysFreeString(name);
    // Success takes both a nonzero result and a file at the path.
    return written && QFileInfo::exists(file);
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
    // Frees the player while the native windows it draws into still exist; closing a widget does
    // not by itself destroy the object.
    FreePlayer();
    QMainWindow::closeEvent(event);
}

void PlayerWindow::ChooseFile() {
    // Starts in the folder of the file opened last.
    const QString file = QFileDialog::getOpenFileName(this, tr("Open a media file"), QFileInfo(file_).path());
    if (!file.isEmpty()) Open(file);
}

void PlayerWindow::ChooseSnapshotFile() {
    // Suggests the media file's name with the ending added: clip.mp4 gives clip.mp4.bmp.
    const QString file =
        QFileDialog::getSaveFileName(this, tr("Save the current frame"), file_ + ".bmp", tr("Bitmaps (*.bmp)"));
    if (file.isEmpty()) return;
    statusBar()->showMessage(SaveSnapshot(file) ? tr("saved %1").arg(file) : tr("no frame saved"), 5000);
}

void PlayerWindow::ShowMediaInformation() {
    auto* dialog = new MediaInfoDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so the timers go on while the dialog is shown; the dialog deletes itself
    // when closed.
    dialog->open();
}

void PlayerWindow::ChangeRate(double rate) { Tarquen_SetRate(static_cast<float>(rate)); }

void PlayerWindow::Seek(int milliseconds) {
    // Slider value 1500 becomes 15,000,000 units, which is 1.5 s.
    Tarquen_SetPosition(static_cast<uint64_t>(milliseconds) * kTicksPerMillisecond);
}

void PlayerWindow::RefreshPosition() {
    // While the user drags, the handle is left alone; a refresh would pull it back to the playing
    // position.
    if (!seek_->isSliderDown()) {
        const QSignalBlocker quiet(seek_);  // only the user's moves seek
        // The range comes first because setValue clamps to it: with the initial 0 to 99, a
        // position of 5000 ms would end up at 99.
        seek_->setRange(0, static_cast<int>(Tarquen_GetLength() / kTicksPerMillisecond));
        seek_->setValue(static_cast<int>(Tarquen_GetPos() / kTicksPerMillisecond));
    }
    time_->setText(TimeText(0) + " / " + TimeText(1));
    RefreshRateRange();
}

void PlayerWindow::RefreshRateRange() {
    // The range is known once the medium plays.
    if (rate_->isEnabled() || Tarquen_GetState() != TARQUEN_ST_PLAYING) return;
    const float slowest = Tarquen_GetMinPlayRate(), fastest = Tarquen_GetMaxPlayRate();
    // No usable range yet; the control stays disabled and the next refresh tries again.
    if (fastest <= 0) return;
    // Setting the range can clamp the value and so change it; blocked, neither that nor the reset
    // to 1.0 reaches ChangeRate.
    const QSignalBlocker quiet(rate_);
    rate_->setRange(slowest, fastest);
    rate_->setValue(1.0);
    rate_->setEnabled(true);
}

void PlayerWindow::FreePlayer() {
    if (!hasPlayer_) return;
    // Both timers stop first, so no refresh or message pump runs once the library is freed.
    positionTimer_.stop();
    libraryMessages_.stop();
    Tarquen_Free();
    hasPlayer_ = false;
}
