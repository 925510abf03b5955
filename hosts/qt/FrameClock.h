// SPDX-License-Identifier: LGPL-2.1-or-later
// A 60 Hz tick on the UI thread that keeps the longest time between two ticks: a call into the
// library that held the thread up (a wait for the session's thread, say) shows as a long gap.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class FrameClock : public QObject {
    Q_OBJECT
public:
    explicit FrameClock(QObject* parent = nullptr);

    // The longest gap so far, counting the one still open since the last tick.
    qint64 LongestGapMs() const { return std::max(longestGapMs_, sinceTick_.elapsed()); }
    // Forgets the gaps so far.
    void Restart();

signals:
    void LongestGapChanged(qint64 ms);

private:
    void Tick();

    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 longestGapMs_ = 0;
};
