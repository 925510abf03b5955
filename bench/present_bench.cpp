// SPDX-License-Identifier: LGPL-2.1-or-later
// What a person watching sees, for the library, playbin and mpv alike: each plays in a process of
// its own into a window of this harness, whose pixels it reads every half millisecond (a few
// rows per read, on its own X connection). Prints "name value unit" lines for bench/run.sh.
//
//   present_bench frames PLAYER FILE FRAME_WxH WINDOW_WxH FPS SECONDS [--cpus 0,1] [--servers PIDS]
//                        [--intervals OUT]
//       The frames shown of those due, skipped and held over, and the intervals between them, of
//       a clip whose frames show their numbers (tests/support/FrameNumber.h) in a tile at the
//       middle of the picture, a quarter of its width and an eighth of its height.
//   present_bench sync PLAYER FILE FLASHES [--servers PIDS]
//       The offset of each click from its flash, of a clip with both on every whole second: after
//       the start, a seek, a pause and resume, a change to rate 1.5 and one back to 1, FLASHES
//       of them each.
//   present_bench serve tarquen|playbin WINDOW FILE [AUDIO_FILTER]   (the players' child mode)
#include "FrameNumber.h"
#include "PixelProbe.h"
#include "PlayerProcess.h"
#include "PlayerServer.h"
#include "PresentationFigures.h"
#include "ProcessCpu.h"
#include "SinkRecorder.h"

#include <gst/gst.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReadPeriod = std::chrono::microseconds(500);

void Report(const std::string& name, double value, const char* unit) {
    std::printf("%s %.4f %s\n", name.c_str(), value, unit);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Size {
    int width = 0, height = 0;
};
Size ParseSize(const std::string& text) {
    Size size;
    std::sscanf(text.c_str(), "%dx%d", &size.width, &size.height);
    return size;
}

// The harness's window, mapped at the top left of the screen, black.
class HarnessWindow {
public:
    explicit HarnessWindow(Size size) : display_(XOpenDisplay(nullptr)) {
        if (!display_) {
            std::fprintf(stderr, "present_bench: no X display\n");
            std::exit(2);
        }
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(size.width),
                                      unsigned(size.height), 0, 0, BlackPixel(display_, DefaultScreen(display_)));
        XSelectInput(display_, window_, StructureNotifyMask);
        XMapWindow(display_, window_);
        for (XEvent e; XNextEvent(display_, &e), e.type != MapNotify;) {
        }
        XSync(display_, False);
    }
    ~HarnessWindow() { XCloseDisplay(display_); }
    HarnessWindow(const HarnessWindow&) = delete;
    HarnessWindow& operator=(const HarnessWindow&) = delete;
    Display* XDisplay() { return display_; }
    Window Id() const { return window_; }

private:
    Display* display_;
    Window window_ = 0;
};

// Calls `look` about every kReadPeriod until it returns false; the read rate reached, per second.
double ReadEveryPeriod(const std::function<bool(Clock::time_point)>& look) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const Clock::time_point start = Clock::now();
    long reads = 0;
    for (;; ++reads) {
        if (!look(Clock::now())) break;
        next.tv_nsec += std::chrono::nanoseconds(kReadPeriod).count();
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    return reads / std::chrono::duration<double>(Clock::now() - start).count();
}

// The tile of a frame's number, as bench/run.sh makes it: rows of whole words of 8 pixels.
int TileWidth(int frameWidth) { return frameWidth / 4 / 8 * 8; }
int TileHeight(int frameHeight) { return frameHeight / 8 / 2 * 2; }

// Where a player puts the tile: every one fits the picture into the window, keeping its aspect,
// centred (playbin scales it to the size that ximagesink asks for, the window's).
struct TileStrips {
    int x = 0, width = 0, greyRow = 0, bandRow = 0;
};
TileStrips TileIn(Size frame, Size window) {
    const double scale = std::min(double(window.width) / frame.width, double(window.height) / frame.height);
    const int width = int(TileWidth(frame.width) * scale), height = int(TileHeight(frame.height) * scale);
    TileStrips t;
    t.width = std::min(width, window.width);
    t.x = (window.width - t.width) / 2;
    const int top = (window.height - height) / 2;
    t.greyRow = top + height / 5;
    t.bandRow = top + height / 2;
    return t;
}

// The frame number the tile shows: a row through its grey and one through its band, read and put
// together as a picture of 16 rows that FrameNumber reads as the whole tile.
class TileReader {
public:
    TileReader(PixelProbe& probe, Window window, TileStrips strips) : probe_(probe), window_(window), strips_(strips) {}
    int Read() {
        if (!probe_.Read(window_, strips_.x, strips_.greyRow, strips_.width, 1, &grey_) ||
            !probe_.Read(window_, strips_.x, strips_.bandRow, strips_.width, 1, &band_))
            return -1;
        picture_.resize(size_t(strips_.width) * 16);
        for (int y = 0; y < 16; ++y) {
            const std::vector<uint32_t>& row = y >= 6 && y < 10 ? band_ : grey_;
            std::copy(row.begin(), row.end(), picture_.begin() + ptrdiff_t(y) * strips_.width);
        }
        return tqtest::ReadFrameNumber(picture_.data(), strips_.width, 16, strips_.width);
    }

private:
    PixelProbe& probe_;
    Window window_;
    TileStrips strips_;
    std::vector<uint32_t> grey_, band_, picture_;
};

struct Options {
    std::string cpus, servers, intervals;
};
Options ParseOptions(int argc, char** argv, int from) {
    Options o;
    for (int i = from; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        (key == "--cpus" ? o.cpus : key == "--servers" ? o.servers : o.intervals) = argv[i + 1];
    }
    return o;
}

int Frames(const std::string& self, int argc, char** argv) {
    const std::string player = argv[2], file = argv[3];
    const Size frame = ParseSize(argv[4]), windowSize = ParseSize(argv[5]);
    const double fps = std::atof(argv[6]), seconds = std::atof(argv[7]);
    const Options options = ParseOptions(argc, argv, 8);
    const std::vector<pid_t> servers = ParsePids(options.servers);

    HarnessWindow window(windowSize);
    PixelProbe probe(window.XDisplay());
    TileReader tile(probe, window.Id(), TileIn(frame, windowSize));
    const double serversBefore = ServersCpu(servers);
    PlayerProcess process(self, {player, file, window.Id(), options.cpus, ""});
    // From the first number read, after half a second of settling, for `seconds`.
    std::vector<FrameSighting> sightings;
    Clock::time_point firstSeen{}, deadline = Clock::now() + std::chrono::seconds(15);
    const double readRate = ReadEveryPeriod([&](Clock::time_point now) {
        const int number = tile.Read();
        if (firstSeen == Clock::time_point{}) {
            if (number >= 0) firstSeen = now;
            return now < deadline;
        }
        const double ms = Ms(now - firstSeen) - 500;
        if (ms >= 0) sightings.push_back({ms, number});
        return ms < seconds * 1000;
    });
    const double cpu = process.Finish();
    const double serversCpu = ServersCpu(servers) - serversBefore;
    const FrameFigures f = FrameFiguresOf(sightings, fps);
    Report("reads_per_second", readRate, "");
    Report("frames_due", f.due, "");
    Report("frames_shown", f.shown, "");
    Report("frames_skipped", f.skipped, "");
    Report("frames_held_over", f.heldOver, "");
    Report("frames_backwards", f.backwards, "");
    Report("interval_median", f.intervalMedian, "ms");
    Report("interval_p99", f.intervalP99, "ms");
    Report("interval_sd", f.intervalSd, "ms");
    Report("speed", f.speed, "");
    Report("cpu", cpu, "s");
    Report("cpu_with_servers", cpu + serversCpu, "s");
    if (!options.intervals.empty()) {
        std::ofstream out(options.intervals);
        for (double interval : f.intervals) out << interval << "\n";
    }
    return f.shown > 0 ? 0 : 1;
}

// The flashes seen: a bright centre after a dark one, timed halfway between the two reads.
class FlashWatch {
public:
    FlashWatch(PixelProbe& probe, Window window, Size size) : probe_(probe), window_(window), size_(size) {}
    // Looks once; true when a flash started since the last look.
    bool Look(Clock::time_point now) {
        bool bright = false;
        if (probe_.Read(window_, size_.width / 2 - 2, size_.height / 2 - 2, 4, 4, &pixels_)) {
            long sum = 0;
            for (uint32_t p : pixels_) sum += ((p >> 16) & 0xFF) * 2 + ((p >> 8) & 0xFF) * 5 + (p & 0xFF);
            bright = sum / 8 / long(pixels_.size()) > 160;
        }
        const bool started = bright && !bright_;
        if (started) flashes_.push_back(last_ + (now - last_) / 2);
        bright_ = bright;
        last_ = now;
        return started;
    }
    const std::vector<Clock::time_point>& Flashes() const { return flashes_; }

private:
    PixelProbe& probe_;
    Window window_;
    Size size_;
    std::vector<uint32_t> pixels_;
    bool bright_ = false;
    Clock::time_point last_ = Clock::now();
    std::vector<Clock::time_point> flashes_;
};

// The phases of the sync run: what is asked 0.4 s after the last flash of the one before.
struct Phase {
    const char* name;
    std::function<void(PlayerProcess&)> ask;
};

int Sync(const std::string& self, int argc, char** argv) {
    const std::string player = argv[2], file = argv[3];
    const int flashes = std::atoi(argv[4]);
    const Options options = ParseOptions(argc, argv, 5);
    const std::vector<pid_t> servers = ParsePids(options.servers);
    SinkRecorder recorder;
    if (!recorder.Recording()) {
        std::fprintf(stderr, "present_bench: no null sink to record\n");
        return 2;
    }
    const Size size{640, 480};
    HarnessWindow window(size);
    PixelProbe probe(window.XDisplay());
    FlashWatch watch(probe, window.Id(), size);
    // The clip has a flash every second; the seek goes on from 2 * flashes + 0.5 s.
    const std::vector<Phase> phases = {
        {"start", [](PlayerProcess&) {}},
        {"seek", [&](PlayerProcess& p) { p.Seek(2.0 * flashes + 0.5); }},
        {"pause_resume",
         [](PlayerProcess& p) {
             p.Pause();
             std::this_thread::sleep_for(std::chrono::seconds(1));
             p.Resume();
         }},
        {"rate_1.5", [](PlayerProcess& p) { p.SetRate(1.5); }},
        {"rate_back_to_1", [](PlayerProcess& p) { p.SetRate(1.0); }},
    };
    const double serversBefore = ServersCpu(servers);
    PlayerRun run{player, file, window.Id(), options.cpus, recorder.SinkName()};
    run.rateChanges = true;
    PlayerProcess process(self, run);
    std::vector<std::pair<const char*, Clock::time_point>> phaseStarts;
    for (const Phase& phase : phases) {
        if (!phaseStarts.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        phase.ask(process);
        phaseStarts.push_back({phase.name, Clock::now()});
        int seen = 0;
        Clock::time_point lastFlash = Clock::now();
        ReadEveryPeriod([&](Clock::time_point now) {
            if (watch.Look(now)) {
                ++seen;
                lastFlash = now;
            }
            return seen < flashes && now - lastFlash < std::chrono::seconds(5);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last click reaches the monitor
    const double cpu = process.Finish();
    Report("cpu_with_servers", cpu + ServersCpu(servers) - serversBefore, "s");
    const std::vector<Clock::time_point> clicks = recorder.Clicks();
    for (size_t i = 0; i < phaseStarts.size(); ++i) {
        const Clock::time_point from = phaseStarts[i].second, until = i + 1 < phaseStarts.size()
                                                                          ? phaseStarts[i + 1].second
                                                                          : Clock::time_point::max();
        std::vector<double> offsets;
        for (Clock::time_point flash : watch.Flashes())
            if (flash >= from && flash < until)
                if (double offset = 0; NearestOffset(flash, clicks, &offset)) offsets.push_back(offset);
        const std::string name = phaseStarts[i].first;
        Report("sync_flashes_" + name, double(offsets.size()), "");
        Report("sync_offset_median_" + name, Median(offsets), "ms");
        Report("sync_offset_spread_" + name, StandardDeviation(offsets), "ms");
        Report("sync_offset_range_" + name,
               offsets.empty() ? NAN
                               : *std::max_element(offsets.begin(), offsets.end()) -
                                     *std::min_element(offsets.begin(), offsets.end()),
               "ms");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    signal(SIGPIPE, SIG_IGN);  // a player that ended early fails its requests, not the harness
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "serve" && argc >= 5)
        return ServePlayer(argv[2], Window(std::strtoul(argv[3], nullptr, 0)), argv[4], argc > 5 ? argv[5] : "");
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe = n > 0 ? std::string(path, size_t(n)) : argv[0];
    if (cmd == "frames" && argc >= 8) return Frames(exe, argc, argv);
    if (cmd == "sync" && argc >= 5) return Sync(exe, argc, argv);
    std::fprintf(stderr, "usage: present_bench frames|sync|serve ...\n");
    return 2;
}
