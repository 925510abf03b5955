// Benchmarks of the library through its exports, each beside a peer measured in the same process
// run. Prints "name value unit" lines that bench/run.sh gathers into medians and ratios.
//
//   tq_bench cputime CMD [ARGS...]   user+sys CPU seconds of CMD
//   tq_bench play FILE               plays FILE to its end through the exports
//   tq_bench startup FILE            load -> playing, load -> first frame drawn; playbin -> PLAYING
//   tq_bench ops FILE                close, free, seek, snapshot, report (with their peers)
//   tq_bench cycles N FILE...        RSS over N load/close cycles
#include <tarquen.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gst/gst.h>

#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const int64_t kTicksPerSecond = 10000000;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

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

int CpuTime(char** argv) {
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    double cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    Report("cpu", cpu, "s");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Play(const std::string& file) {
    Windows win(640, 360);
    Tarquen_Init(win.owner, 0);
    Load(win.video, file);
    bool started = WaitFor([] { return Tarquen_GetState() == 2; }, 10000, 20000);
    bool ended = started && WaitFor([] { return Tarquen_GetState() == 0; }, 120000, 20000);
    Tarquen_Free();
    return ended ? 0 : 1;
}

double PlaybinToPlaying(const std::string& file) {
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "video-sink", gst_element_factory_make("ximagesink", nullptr), "audio-sink",
                 gst_element_factory_make("pulsesink", nullptr), nullptr);
    g_free(uri);
    auto t0 = Clock::now();
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(playbin);
    double ms = -1;
    while (GstMessage* m = gst_bus_timed_pop(bus, 10 * GST_SECOND)) {
        bool done = false;
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_STATE_CHANGED && GST_MESSAGE_SRC(m) == GST_OBJECT(playbin)) {
            GstState state;
            gst_message_parse_state_changed(m, nullptr, &state, nullptr);
            if (state == GST_STATE_PLAYING) {
                ms = MsSince(t0);
                done = true;
            }
        }
        done = done || GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR;
        gst_message_unref(m);
        if (done) break;
    }
    gst_object_unref(bus);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return ms;
}

int Startup(const std::string& file) {
    {
        Windows win(640, 360);
        Tarquen_Init(win.owner, 0);
        // Both sides are timed warm: the first open of a process loads the plugins and codec
        // libraries, which the peer, run after it in the same process, would not pay again.
        auto cold = Clock::now();
        Load(win.video, file);
        if (WaitFor([&] { return win.Drawn(); }, 10000)) Report("cold_load_to_first_frame", MsSince(cold), "ms");
        Tarquen_Free();
        win.Clear();
        Tarquen_Init(win.owner, 0);
        auto t0 = Clock::now();
        Load(win.video, file);
        if (WaitFor([] { return Tarquen_GetState() == 2; }, 10000)) Report("load_to_playing", MsSince(t0), "ms");
        if (WaitFor([&] { return win.Drawn(); }, 10000)) Report("load_to_first_frame", MsSince(t0), "ms");
        Tarquen_Free();
    }
    Report("peer_playbin_to_playing", PlaybinToPlaying(file), "ms");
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
    Tarquen_MediaState(3);
    auto t0 = Clock::now();
    Tarquen_SetPosition(target);
    WaitFor([&] { return std::llabs(Tarquen_GetPos() - static_cast<int64_t>(target)) < kTicksPerSecond / 10; }, 5000);
    Report("seek", MsSince(t0), "ms");
    Tarquen_MediaState(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Report("seek_landing_error", std::fabs(static_cast<double>(Tarquen_GetPos() - static_cast<int64_t>(target))) / 1e4, "ms");

    // Snapshot of the frame on screen, beside one in-memory frame copy plus the same file write.
    std::string bmp = "/tmp/tq_bench_frame.bmp";
    std::u16string wide = Utf16(bmp);
    TARQUEN_BSTR name = SysAllocStringLen(reinterpret_cast<const TARQUEN_WCHAR*>(wide.data()), static_cast<uint32_t>(wide.size()));
    t0 = Clock::now();
    Tarquen_GetCurrentFrame(name);
    Report("snapshot", MsSince(t0), "ms");
    SysFreeString(name);
    {
        std::vector<uint8_t> frame(1920 * 1080 * 4, 0x40), copy(frame.size());
        t0 = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size());
        std::ofstream out(bmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(copy.data()), static_cast<std::streamsize>(copy.size()));
        out.close();
        Report("peer_frame_copy_and_write", MsSince(t0), "ms");
    }
    std::remove(bmp.c_str());

    // The report, beside building fourteen lines of the same length in memory.
    TARQUEN_BSTR slots[14] = {};
    t0 = Clock::now();
    Tarquen_GetMediaInfo(slots);
    Report("media_info", MsSince(t0), "ms");
    for (TARQUEN_BSTR& s : slots) SysFreeString(s);
    {
        t0 = Clock::now();
        std::vector<std::u16string> lines;
        for (int i = 0; i < 14; ++i) lines.push_back(u"Framerate per(fps): 29.97 " + std::u16string(1, char16_t('a' + i)));
        Report("peer_media_info_in_memory", MsSince(t0), "ms");
    }

    t0 = Clock::now();
    Tarquen_MediaState(7);
    Report("close_request_7", MsSince(t0), "ms");
    t0 = Clock::now();
    Tarquen_Free();
    Report("free", MsSince(t0), "ms");
    return 0;
}

long RssKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

int Cycles(int n, const std::vector<std::string>& files) {
    Windows win(320, 240);
    Tarquen_Init(win.owner, 0);
    long before = 0;
    for (int i = 0; i < n; ++i) {
        Load(win.video, files[static_cast<size_t>(i) % files.size()]);
        WaitFor([] { return Tarquen_GetState() == 2; }, 5000);
        Tarquen_MediaState(1);
        // After the caches warmed up, and trimmed as the library's own timer trims a host's heap
        // every 3 s: free memory left in the streaming threads' malloc arenas is no growth.
        if (i == std::min(n - 1, 20)) {
            malloc_trim(0);
            before = RssKb("VmRSS:");
        }
    }
    Tarquen_Free();
    Pump();
    Report("rss_growth_untrimmed", (RssKb("VmRSS:") - before) / 1024.0, "MB");
    malloc_trim(0);
    Report("rss_growth", (RssKb("VmRSS:") - before) / 1024.0, "MB");
    Report("rss_peak", RssKb("VmHWM:") / 1024.0, "MB");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tq_bench cputime|play|startup|ops|cycles ...\n");
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "cputime") return CpuTime(argv + 2);
    gst_init(nullptr, nullptr);
    if (cmd == "play") return Play(argv[2]);
    if (cmd == "startup") return Startup(argv[2]);
    if (cmd == "ops") return Ops(argv[2]);
    if (cmd == "cycles" && argc >= 4) return Cycles(std::atoi(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
    return 2;
}
