// SPDX-License-Identifier: LGPL-2.1-or-later
// The example's main window. It is the library's owner window, so its title is the player's
// caption ("PLAYING...", "PAUSED..."); below the video are the seek slider and a control for each
// thing a user steers. One per process: the library keeps one player.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <memory>

class CaptionTitle;
class FrameClock;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class VideoWidget;

class PlayerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Whether Tarquen_Init gave this window the player.
    bool HasPlayer() const { return hasPlayer_; }
    // Loads a file, which then plays in the video widget.
    void Open(const QString& file);
    // Saves the current frame as a BMP file; false when none was written.
    bool SaveSnapshot(const QString& file);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildControls();
    void ChooseFile();
    void ChooseSnapshotFile();
    void ShowMediaInformation();
    void ChangeRate(double rate);
    void Seek(int milliseconds);
    void RefreshPosition();
    void RefreshRateRange();
    void FreePlayer();

    VideoWidget* video_;
    QSlider* seek_;
    QLabel* time_;
    QSlider* volume_;
    QDoubleSpinBox* rate_;
    FrameClock* frameClock_;
    std::unique_ptr<CaptionTitle> title_;
    QTimer positionTimer_;
    QTimer libraryMessages_;
    QString file_;
    bool hasPlayer_ = false;
};
