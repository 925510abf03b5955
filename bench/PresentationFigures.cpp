// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PresentationFigures.h"

#include <algorithm>
#include <cmath>
#include <set>

// An even count gives the mean of the middle two, so {10, 20} gives 15. An empty list gives NAN.
double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// Interpolates between the two sorted values around the wanted rank. The list is taken by value
// because it is sorted here, which keeps the caller's order. `fraction` must lie in 0..1, as it
// becomes an index.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    // Four values at fraction 0.5 give 1.5: halfway between the second and the third.
    const double at = fraction * double(values.size() - 1);
    const size_t below = size_t(at);
    const double above = below + 1 < values.size() ? values[below + 1] : values[below];
    return values[below] + (above - values[below]) * (at - double(below));
}

// The sample deviation, divided by n - 1, hence NAN below two values.
double StandardDeviation(const std::vector<double>& values) {
    if (values.size() < 2) return NAN;
    double mean = 0;
    for (double v : values) mean += v;
    mean /= double(values.size());
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / double(values.size() - 1));
}

FrameFigures FrameFiguresOf(const std::vector<FrameSighting>& sightings, double fps) {
    FrameFigures f;
    // The first sighting of each change of number.
    std::vector<FrameSighting> changes;
    // Unreadable reads (-1) are passed over, so one between two reads of the same number does not
    // start a new change.
    for (const FrameSighting& s : sightings)
        if (s.number >= 0 && (changes.empty() || s.number != changes.back().number)) {
            if (!changes.empty() && s.number < changes.back().number) ++f.backwards;
            changes.push_back(s);
        }
    if (changes.size() < 2) return f;
    // A set, so that a number returned to after a step backwards counts once.
    std::set<int> seen;
    for (const FrameSighting& c : changes) seen.insert(c.number);
    const int first = changes.front().number, last = changes.back().number;
    f.due = last - first + 1;
    f.shown = int(std::count_if(seen.begin(), seen.end(), [&](int n) { return n >= first && n <= last; }));
    f.skipped = f.due - f.shown;
    const double period = 1000.0 / fps;
    // The first sighting caught its frame somewhere along its time on screen: the intervals start
    // at the first change after it.
    for (size_t i = 2; i < changes.size(); ++i) {
        // At 25 fps the period is 40 ms, and an interval above 60 ms counts as held over.
        const double interval = changes[i].ms - changes[i - 1].ms;
        f.intervals.push_back(interval);
        f.heldOver += interval > 1.5 * period;
    }
    f.intervalMedian = Median(f.intervals);
    f.intervalP99 = Percentile(f.intervals, 0.99);
    f.intervalSd = StandardDeviation(f.intervals);
    // Going from number 0 to 50 at 25 fps is 2000 ms of clip; taking 2500 ms over it gives 0.8.
    f.speed = (last - first) * period / (changes.back().ms - changes.front().ms);
    return f;
}

bool NearestOffset(std::chrono::steady_clock::time_point flash,
                   const std::vector<std::chrono::steady_clock::time_point>& clicks, double* offset) {
    bool found = false;
    for (auto click : clicks) {
        const double ms = std::chrono::duration<double, std::milli>(click - flash).count();
        // `found` is tested first, so *offset is not read before it is set; without a match it
        // stays untouched.
        if (std::fabs(ms) <= 300 && (!found || std::fabs(ms) < std::fabs(*offset))) {
            *offset = ms;
            found = true;
        }
    }
    return found;
}
