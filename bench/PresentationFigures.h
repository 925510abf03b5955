// SPDX-License-Identifier: LGPL-2.1-or-later
// The figures of the presentation benchmark, from what its reads saw: how the frames were shown,
// and how far each click fell from its flash.
#pragma once

#include <chrono>
#include <vector>

// One read of the frame number: when (ms from the start of the count), and the number (-1: none
// readable, as in a frame caught half drawn).
struct FrameSighting {
    double ms;
    int number;
};

struct FrameFigures {
    int due = 0;                                                 // the numbers from the first one seen to the last
    int shown = 0;                                               // of those, the ones seen
    int skipped = 0;                                             // due - shown
    int heldOver = 0;                                            // frames shown for more than 1.5 frame periods
    int backwards = 0;                                           // changes to a lower number
    double intervalMedian = 0, intervalP99 = 0, intervalSd = 0;  // ms between the frames' first sightings
    double speed = 0;                                            // the clip's time advanced over the time it took
    std::vector<double> intervals;
};

FrameFigures FrameFiguresOf(const std::vector<FrameSighting>& sightings, double fps);

double Median(std::vector<double> values);
// The value that `fraction` of them stay at or below.
double Percentile(std::vector<double> values, double fraction);
double StandardDeviation(const std::vector<double>& values);

// The offset in ms of the click nearest `flash` (positive: the sound came later), if one fell
// within 300 ms of it.
bool NearestOffset(std::chrono::steady_clock::time_point flash,
                   const std::vector<std::chrono::steady_clock::time_point>& clicks, double* offset);
