// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameClock.h"

// Ticks every 16 ms and reports a gap only when it exceeds the longest so far. Restart reports 0
// and measures afresh from that moment.
FrameClock::FrameClock(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, &FrameClock::Tick);
    timer_.start();
    sinceTick_.start();
}

void FrameClock::Restart() {
    longestGapMs_ = 0;
    sinceTick_.restart();
    emit LongestGapChanged(0);
}

void FrameClock::Tick() {
    const qint64 gap = sinceTick_.restart();
    if (gap <= longestGapMs_) return;
    longestGapMs_ = gap;
    emit LongestGapChanged(gap);
}
