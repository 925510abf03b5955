// SPDX-License-Identifier: LGPL-2.1-or-later
// Benchmarks of the library through its exports, each beside a peer measured in the same process
// run. Prints "name value unit" lines that bench/run.sh gathers into medians and ratios.
//
//   tq_bench cputime [--servers PID,...] CMD [ARGS...]
//                                    user+sys CPU seconds of CMD, and of the servers it drew on
//   tq_bench play FILE               plays FILE to its end through the exports, as a host whose
//                                    event loop sleeps until an event comes
//   tq_bench first-frame tarquen|playbin FILE
//                                    init -> first frame drawn, cold (a fresh process), then warm
//   tq_bench ops FILE                close, free, seek, snapshot, report (with their peers)
//   tq_bench cycles HOST N MS FILE...
//                                    RSS over N load/play/stop cycles of MS ms of play each, every
//                                    N/10 cycles, for HOST: tarquen (no message pump),
//                                    tarquen-pump, playbin, playbin-trim (malloc_trim(0) after
//                                    each teardown)
#include "Playbin.h"
#include "ProcessCpu.h"

#include <dirent.h>
#include <gst/gst.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <tarquen.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const int64_t kTicksPerSecond = 10000000;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void Report(const char* name, double value, const char* unit) { std::printf("%s %.4f %s\n", name, value, unit); }

std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }  // ASCII paths

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, 1)) DispatchMessageW(&msg);
}

// Waits until pred() holds, pumping messages; false after the time-out.
// Polls every pollUs microseconds: finely where a latency is timed, coarsely where only the end
// of playback is awaited and the polling would add to the CPU time measured.
template <class P>
bool WaitFor(P pred, double timeoutMs, int pollUs = 500) {
    auto t0 = Clock::now();
    while (!pred()) {
        if (MsSince(t0) > timeoutMs) return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(pollUs));
    }
    return true;
}

struct Windows {
    Display* dpy = nullptr;
    Window owner = 0, video = 0;
    Windows(int w, int h) {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            std::fprintf(stderr, "tq_bench: no X display\n");
            std::exit(2);
        }
        int s = DefaultScreen(dpy);
        owner = XCreateSimpleWindow(dpy, RootWindow(dpy, s), 0, 0, w, h, 0, 0, 0);
        video = XCreateSimpleWindow(dpy, owner, 0, 0, w, h, 0, 0, 0);
        XMapWindow(dpy, video);
        XMapWindow(dpy, owner);
        XSync(dpy, False);
    }
    ~Windows() { XCloseDisplay(dpy); }
    void Clear() {
        XClearWindow(dpy, video);
        XSync(dpy, False);
    }
    // True when the centre pixel of the video window is no longer black.
    bool Drawn() {
        XImage* img = XGetImage(dpy, video, 100, 100, 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        bool lit = (XGetPixel(img, 0, 0) & 0xFFFFFF) != 0;
        XDestroyImage(img);
        return lit;
    }
};

void Load(Window video, const std::string& file) {
    std::u16string name = Utf16(file);
    Tarquen_MediaLoad(video, reinterpret_cast<const TARQUEN_WCHAR*>(name.c_str()), 0);
}

// The CPU of CMD (its children included) and what the servers spent while it ran.
int CpuTime(char** argv) {
    std::vector<pid_t> servers;
    if (argv[0] && std::strcmp(argv[0], "--servers") == 0 && argv[1]) {
        servers = ParsePids(argv[1]);
        argv += 2;
    }
    const double serversBefore = ServersCpu(servers);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    const double serversSpent = ServersCpu(servers) - serversBefore;
    double cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    Report("cpu", cpu, "s");
    Report("cpu_servers", serversSpent, "s");
    Report("cpu_with_servers", cpu + serversSpent, "s");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Waits until pred() holds as a host's event loop does: asleep on its X connection until the
// server sends an event (the library writes every state into the owner window's caption), waking
// at least every 500 ms to handle the thread's messages. False after the time-out.
template <class P>
bool WaitForCaption(Display* dpy, Window owner, P pred, double timeoutMs) {
    XSelectInput(dpy, owner, PropertyChangeMask);
    XFlush(dpy);
    auto t0 = Clock::now();
    while (!pred()) {
        if (MsSince(t0) > timeoutMs) return false;
        Pump();
        pollfd x{ConnectionNumber(dpy), POLLIN, 0};
        if (!XPending(dpy)) poll(&x, 1, 500);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
    }
    return true;
}

int Play(const std::string& file) {
    Windows win(640, 360);
    Tarquen_Init(win.owner, 0);
    Load(win.video, file);
    bool started = WaitForCaption(
        win.dpy, win.owner, [] { return Tarquen_GetState() == 2; }, 10000);
    bool ended = started && WaitForCaption(
                                win.dpy, win.owner, [] { return Tarquen_GetState() == 0; }, 120000);
    Tarquen_Free();
    return ended ? 0 : 1;
}

// playbin's accurate seek to the middle of file, paused, until its position reads the target.
double PlaybinSeek(const std::string& file, Window window) {
    Playbin playbin(file, window);
    if (!playbin.ChangeTo(GST_STATE_PLAYING) || !playbin.ChangeTo(GST_STATE_PAUSED)) return -1;
    gint64 duration = 0;
    if (!gst_element_query_duration(playbin.Element(), GST_FORMAT_TIME, &duration)) return -1;
    const gint64 target = duration / 2;
    auto t0 = Clock::now();
    gst_element_seek_simple(playbin.Element(), GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), target);
    bool landed = WaitFor([&] { return std::llabs(playbin.Position() - target) < GST_SECOND / 10; }, 5000);
    return landed ? MsSince(t0) : -1;
}

// From Tarquen_Init (or gst_init) to the first frame drawn in a 640x480 window: first in a process
// that has loaded no plugin yet (cold), then once more in the same process (warm). Both sides are
// read the same way, by the window's pixels, and playbin draws into the same window.
int FirstFrame(const std::string& player, const std::string& file) {
    const bool tarquen = player == "tarquen";
    if (!tarquen && player != "playbin") return 2;
    Windows win(640, 480);
    for (const char* name : {"first_frame_cold", "first_frame_warm"}) {
        win.Clear();
        auto t0 = Clock::now();
        if (tarquen) {
            Tarquen_Init(win.owner, 0);
            Load(win.video, file);
            if (WaitFor([&] { return win.Drawn(); }, 10000)) Report(name, MsSince(t0), "ms");
            Tarquen_Free();
        } else {
            gst_init(nullptr, nullptr);
            Playbin playbin(file, win.video);
            gst_element_set_state(playbin.Element(), GST_STATE_PLAYING);
            if (WaitFor([&] { return win.Drawn(); }, 10000)) Report(name, MsSince(t0), "ms");
        }
    }
    return 0;
}

int Ops(const std::string& file) {
    Windows win(1920, 1080);
    Tarquen_Init(win.owner, 0);
    Load(win.video, file);
    WaitFor([] { return Tarquen_GetState() == 2; }, 10000);
    WaitFor([&] { return win.Drawn(); }, 10000);

    // Seek to the middle until the position reads the target, and how far from it playback lands.
    const uint64_t target = Tarquen_GetLength() / 2;
    // From a settled pause, as the peer seeks from PAUSED reached: the pause is not timed.
    Tarquen_MediaState(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto t0 = Clock::now();
    Tarquen_SetPosition(target);
    WaitFor([&] { return std::llabs(Tarquen_GetPos() - static_cast<int64_t>(target)) < kTicksPerSecond / 10; }, 5000);
    Report("seek", MsSince(t0), "ms");
    Tarquen_MediaState(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Report("seek_landing_error", std::fabs(static_cast<double>(Tarquen_GetPos() - static_cast<int64_t>(target))) / 1e4,
           "ms");

    // Snapshot of the frame on screen, beside one in-memory frame copy plus the same file write.
    // Each side writes a file of its own that does not exist yet: a file just removed, or one
    // overwritten, is written at another speed than a new one.
    const std::string bmp = "/tmp/tq_bench_frame.bmp", peerBmp = "/tmp/tq_bench_peer_frame.bmp";
    std::remove(bmp.c_str());
    std::remove(peerBmp.c_str());
    std::u16string wide = Utf16(bmp);
    TARQUEN_BSTR name =
        SysAllocStringLen(reinterpret_cast<const TARQUEN_WCHAR*>(wide.data()), static_cast<uint32_t>(wide.size()));
    t0 = Clock::now();
    Tarquen_GetCurrentFrame(name);
    Report("snapshot", MsSince(t0), "ms");
    SysFreeString(name);
    {
        std::vector<uint8_t> frame(1920 * 1080 * 4, 0x40), copy(frame.size());
        t0 = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size());
        std::ofstream out(peerBmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(copy.data()), static_cast<std::streamsize>(copy.size()));
        out.close();
        Report("peer_frame_copy_and_write", MsSince(t0), "ms");
    }
    std::remove(bmp.c_str());
    std::remove(peerBmp.c_str());

    // The report, beside building fourteen lines of the same length in memory: the first of the
    // process (which binds the symbols it calls and finds its code and data cold), then the median
    // of 200 more, each into freed slots as a host that frees its report would hand them.
    auto timedReport = [] {
        TARQUEN_BSTR slots[14] = {};
        auto start = Clock::now();
        Tarquen_GetMediaInfo(slots);
        const double ms = MsSince(start);
        for (TARQUEN_BSTR s : slots) SysFreeString(s);
        return ms;
    };
    Report("media_info", timedReport(), "ms");
    {
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) times.push_back(timedReport());
        std::sort(times.begin(), times.end());
        Report("media_info_again", times[times.size() / 2], "ms");
    }
    {
        t0 = Clock::now();
        std::vector<std::u16string> lines;
        for (int i = 0; i < 14; ++i)
            lines.push_back(u"Framerate per(fps): 29.97 " + std::u16string(1, char16_t('a' + i)));
        Report("peer_media_info_in_memory", MsSince(t0), "ms");
    }

    t0 = Clock::now();
    Tarquen_MediaState(7);
    Report("close_request_7", MsSince(t0), "ms");
    t0 = Clock::now();
    Tarquen_Free();
    Report("free", MsSince(t0), "ms");
    Report("peer_playbin_seek", PlaybinSeek(file, win.video), "ms");
    return 0;
}

// Resident memory of this process in MB, from /proc/self/status.
struct Resident {
    double total = 0, anon = 0, file = 0;
    static Resident Now() {
        Resident r;
        std::ifstream status("/proc/self/status");
        std::string key;
        long kb = 0;
        while (status >> key) {
            double* slot = key == "VmRSS:"     ? &r.total
                           : key == "RssAnon:" ? &r.anon
                           : key == "RssFile:" ? &r.file
                                               : nullptr;
            if (slot && status >> kb) *slot = static_cast<double>(kb) / 1024.0;
            status.ignore(1 << 10, '\n');
        }
        return r;
    }
};

int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// What malloc holds: the free bytes inside its arenas (resident or already given back to the
// system), and how many arenas there are.
void ReportMalloc(const char* when) {
    struct mallinfo2 info = mallinfo2();
    Report((std::string("malloc_free_held_") + when).c_str(), static_cast<double>(info.fordblks) / (1 << 20), "MB");
    char* xml = nullptr;
    size_t size = 0;
    if (FILE* out = open_memstream(&xml, &size)) {
        malloc_info(0, out);
        std::fclose(out);
        int arenas = 0;
        for (const char* at = xml; (at = std::strstr(at, "<heap nr=")); ++at) ++arenas;
        Report((std::string("malloc_arenas_") + when).c_str(), arenas, "");
        std::free(xml);
    }
}

enum class CycleHost { Tarquen, TarquenPump, Playbin, PlaybinTrim };

bool ParseCycleHost(const std::string& name, CycleHost* host) {
    static const std::pair<const char*, CycleHost> kHosts[] = {{"tarquen", CycleHost::Tarquen},
                                                               {"tarquen-pump", CycleHost::TarquenPump},
                                                               {"playbin", CycleHost::Playbin},
                                                               {"playbin-trim", CycleHost::PlaybinTrim}};
    for (const auto& [key, value] : kHosts)
        if (name == key) {
            *host = value;
            return true;
        }
    return false;
}

// Waits without handling the thread's messages, as a host that never pumps them.
template <class P>
bool WaitUnpumped(P pred, double timeoutMs) {
    auto t0 = Clock::now();
    while (!pred()) {
        if (MsSince(t0) > timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One load, playMs of play and a stop (the next load tears the session down), or a close
// request in place of the stop. Returns how many threads the process had while it played.
int TarquenCycle(Window video, const std::string& file, int playMs, bool pump, bool close) {
    auto wait = [pump](auto pred, double timeoutMs) {
        return pump ? WaitFor(pred, timeoutMs) : WaitUnpumped(pred, timeoutMs);
    };
    Load(video, file);
    if (wait([] { return Tarquen_GetState() == 2; }, 5000)) {
        auto t0 = Clock::now();
        wait([&] { return MsSince(t0) >= playMs; }, playMs + 1000.0);
    }
    const int threads = ThreadCount();
    Tarquen_MediaState(close ? 7 : 1);
    return threads;
}

int PlaybinCycle(Window video, const std::string& file, int playMs, bool trim) {
    int threads = 0;
    {
        Playbin playbin(file, video);
        if (playbin.ChangeTo(GST_STATE_PLAYING)) std::this_thread::sleep_for(std::chrono::milliseconds(playMs));
        threads = ThreadCount();
    }
    if (trim) malloc_trim(0);
    return threads;
}

// RSS every n/10 cycles, read where nothing plays: after playbin's teardown, after the library's
// session was closed (that cycle ends with a close request in place of the stop, and a new player
// follows). For the library also before Tarquen_Init and after Tarquen_Free, for playbin before
// gst_init and after the last teardown.
int Cycles(CycleHost host, int n, int playMs, const std::vector<std::string>& files) {
    Windows win(320, 240);
    const bool tarquen = host == CycleHost::Tarquen || host == CycleHost::TarquenPump;
    const Resident before = Resident::Now();
    Report("rss_before_init", before.total, "MB");
    if (tarquen)
        Tarquen_Init(win.owner, 0);
    else
        gst_init(nullptr, nullptr);
    const int every = std::max(1, n / 10);
    int threadsPeak = 0;
    for (int i = 1; i <= n; ++i) {
        const std::string& file = files[static_cast<size_t>(i - 1) % files.size()];
        const bool sample = i % every == 0;
        const int threads = tarquen ? TarquenCycle(win.video, file, playMs, host == CycleHost::TarquenPump, sample)
                                    : PlaybinCycle(win.video, file, playMs, host == CycleHost::PlaybinTrim);
        threadsPeak = std::max(threadsPeak, threads);
        if (sample) {
            Report(("rss_cycle_" + std::to_string(i)).c_str(), Resident::Now().total, "MB");
            Report(("malloc_in_use_cycle_" + std::to_string(i)).c_str(),
                   static_cast<double>(mallinfo2().uordblks) / (1 << 20), "MB");
        }
        // A close request shuts the framework down: the player is made anew, as a host does.
        if (sample && tarquen && i < n) {
            Tarquen_Free();
            Tarquen_Init(win.owner, 0);
        }
    }
    Report("threads_peak", threadsPeak, "");
    ReportMalloc("at_end");
    if (tarquen) {
        Tarquen_Free();
        // The threads of the last pipeline end on their own; no message is handled meanwhile.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const Resident after = Resident::Now();
    Report("rss_after_free", after.total, "MB");
    Report("rss_file_growth", after.file - before.file, "MB");
    Report("rss_anon_growth", after.anon - before.anon, "MB");
    Report("threads_after_free", ThreadCount(), "");
    ReportMalloc("after_free");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    if (argc < 3) {
        std::fprintf(stderr, "usage: tq_bench cputime|play|first-frame|ops|cycles ...\n");
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "cputime") return CpuTime(argv + 2);
    CycleHost host;
    if (cmd == "first-frame" && argc >= 4) return FirstFrame(argv[2], argv[3]);
    if (cmd == "cycles" && argc >= 6 && ParseCycleHost(argv[2], &host))
        return Cycles(host, std::atoi(argv[3]), std::atoi(argv[4]), std::vector<std::string>(argv + 5, argv + argc));
    gst_init(nullptr, nullptr);
    if (cmd == "play") return Play(argv[2]);
    if (cmd == "ops") return Ops(argv[2]);
    return 2;
}
