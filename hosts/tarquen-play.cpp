// SPDX-License-Identifier: LGPL-2.1-or-later
// tarquen-play: a demo host of the library. An owner window whose caption is the library's status
// line, a video child window, and a key for every export. Uses the public header only.
//
//   tarquen-play [--auto SECONDS] [FILE]
// Without FILE it plays a sample clip it makes on first use. With --auto it plays for SECONDS,
// prints the captions, the time texts and the media information report, saves a snapshot beside
// the file and quits (what it does when it runs without a display of its own).
#include "CaptionLog.h"
#include "SampleClipPipeline.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <tarquen.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Plays one file, or a generated sample clip, in a plain Xlib window and steers the library from
// the keyboard. main picks the file and opens the display; Demo then goes through Open, Run and
// Close in that order. Run is a polling loop that alternates between X events, the library's
// messages and a time print once a second. Captions arrive beside it on the CaptionLog thread.
// Text is UTF-8 here and UTF-16 in the library, so names and reports pass through the two
// converters.
extern char** environ;

namespace {

// Media times count 100-ns units.
const int64_t kTicksPerSecond = 10000000;

// Decodes by lead byte: it tells how many bytes follow, and 0x3F shifted by that number masks off
// its length bits. For F0 9F 98 80 extra is 3 and the mask 0x07, and the continuation bytes build
// up 0x1F600. Less 0x10000 that is 0xF600, which splits into the surrogates D83D and DE00.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        // The bound keeps a sequence cut off by the end of the string from being read past it.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Takes a length because a BSTR carries its own and may hold zeros. The value's size picks one to
// four bytes with six bits in each continuation byte: U+00E9 becomes C3 (0xC0 | 3) and A9 (0x80 |
// 0x29).
std::string Utf8(const char16_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Runs a program with arguments (no shell); true when it exits with 0.
bool Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null. The other pointers borrow from
    // argv, which outlives the call.
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    // Waits for the program to end. One killed by a signal counts as failed, as WIFEXITED is then
    // false.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sample clip, made once with GStreamer's encoders.
std::string SampleClip() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // The folder is $XDG_CACHE_HOME/tarquen, else $HOME/.cache/tarquen, else /tmp/.cache/tarquen.
    std::string dir = cache ? std::string(cache) + "/tarquen" : std::string(home ? home : "/tmp") + "/.cache/tarquen";
    std::string path = dir + "/sample.mp4";
    struct stat st {};
    // An empty file does not count as a clip and is made again.
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    Run({"mkdir", "-p", dir});
    // The encoder writes under another name and only a finished clip is renamed, so an interrupted
    // run leaves nothing that the check above would take for the sample.
    std::string part = path + ".part";
    std::printf("making the sample clip %s\n", path.c_str());
    std::vector<std::string> command = SampleClipPipeline(part);
    // SampleClipPipeline returns only the arguments, so the program name goes in front.
    command.insert(command.begin(), "gst-launch-1.0");
    bool ok = Run(command);
    if (!ok || rename(part.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "tarquen-play: could not make the sample clip (gst-launch-1.0)\n");
        std::exit(1);
    }
    return path;
}

// Holds the two windows and the settings that the keys change. The display is borrowed: main opens
// it and closes it after Close. The settings kept here are the demo's own copies, changed by key
// presses and then passed to the library.
class Demo {
public:
    Demo(Display* dpy, std::string file) : dpy_(dpy), file_(std::move(file)) {}

    void Open() {
        int screen = DefaultScreen(dpy_);
        owner_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, 640, 480, 0, 0, BlackPixel(dpy_, screen));
        video_ = XCreateSimpleWindow(dpy_, owner_, 0, 0, 640, 480, 0, 0, BlackPixel(dpy_, screen));
        // Keys and size changes are selected on the owner and exposures on the video window, the
        // pairs that Handle looks for.
        XSelectInput(dpy_, owner_, KeyPressMask | StructureNotifyMask);
        XSelectInput(dpy_, video_, ExposureMask);
        XStoreName(dpy_, owner_, "tarquen-play");
        XMapWindow(dpy_, video_);
        XMapWindow(dpy_, owner_);
        // The log and the library use connections of their own, so the requests that create and
        // map the windows must leave Xlib's buffer first.
        XFlush(dpy_);
        // Set up before Tarquen_Init, so that captions written during it are printed too. The
        // listener runs on the log's thread and does nothing but print.
        captions_ = std::make_unique<CaptionLog>(owner_, [](const std::string& caption) {
            std::printf("caption: %s\n", caption.c_str());
            std::fflush(stdout);
        });
        if (!Tarquen_Init(owner_, 0)) {
            std::fprintf(stderr, "tarquen-play: Tarquen_Init failed\n");
            std::exit(1);
        }
        Load();
    }

    void Close() {
        // The library goes first, while the log still listens, so a caption written during the
        // call can still be printed.
        Tarquen_Free();
        captions_.reset();
    }

    void Load() {
        std::u16string name = Utf16(file_);
        Tarquen_SetPlayMode(1);
        Tarquen_MediaLoad(video_, reinterpret_cast<const TARQUEN_WCHAR*>(name.c_str()), 0);
    }

    // Handles X events for up to `seconds` (forever when negative); false once the user quit.
    bool Run(double seconds) {
        // A negative time puts the end in the past, but the loop tests the sign first and then
        // runs without limit.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto nextPrint = std::chrono::steady_clock::now();
        while (seconds < 0 || std::chrono::steady_clock::now() < end) {
            // Empties the event queue in each round; handling one event per 20 ms sleep would let
            // a burst pile up.
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (!Handle(ev)) return false;
            }
            PumpLibraryMessages();
            if (std::chrono::steady_clock::now() >= nextPrint) {
                PrintTimes();
                // Counts on from the planned time instead of from now, so the sleeps do not add up
                // to a drift.
                nextPrint += std::chrono::seconds(1);
            }
            // Keeps the polling from using a whole processor core; a key waits about 20 ms at
            // worst before it is seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void PrintReport() {
        TARQUEN_BSTR slots[14] = {};
        Tarquen_GetMediaInfo(slots);
        std::printf("media information:\n");
        for (TARQUEN_BSTR& s : slots) {
            if (!s) continue;
            std::printf("  %s\n", Utf8(reinterpret_cast<const char16_t*>(s), SysStringLen(s)).c_str());
            // The strings belong to the caller, so each filled slot is freed after printing.
            SysFreeString(s);
        }
    }

    void Snapshot() {
        // Lands beside the media file: clip.mp4 gives clip.mp4.bmp.
        std::string target = file_ + ".bmp";
        std::u16string wide = Utf16(target);
        TARQUEN_BSTR name =
            SysAllocStringLen(reinterpret_cast<const TARQUEN_WCHAR*>(wide.data()), static_cast<uint32_t>(wide.size()));
        bool ok = Tarquen_GetCurrentFrame(name) != 0;
        SysFreeString(name);
        struct stat st {};
        if (ok && stat(target.c_str(), &st) == 0)
            std::printf("snapshot: %s (%lld bytes)\n", target.c_str(), static_cast<long long>(st.st_size));
        else
            std::printf("snapshot: no frame saved\n");
    }

private:
    bool Handle(XEvent& ev) {
        if (ev.type == ConfigureNotify && ev.xconfigure.window == owner_) {
            // X does not resize a child with its parent, so the video window is made to fill the
            // owner here.
            XResizeWindow(dpy_, video_, ev.xconfigure.width, ev.xconfigure.height);
            Tarquen_SetVideoWindowResize();
        } else if (ev.type == Expose && ev.xexpose.window == video_ && ev.xexpose.count == 0) {
            // A count of 0 marks the last of a run of exposures, so several uncovered areas cause
            // one repaint.
            Tarquen_RepaintVideo();
        } else if (ev.type == KeyPress) {
            // Index 0 gives the keysym without Shift, so letters match in lower case whether or
            // not Shift is held.
            return OnKey(XLookupKeysym(&ev.xkey, 0), ev.xkey.state);
        }
        return true;
    }

    bool OnKey(KeySym key, unsigned modifiers) {
        // A step is 5 s, or 50,000,000 units.
        const int64_t step = 5 * kTicksPerSecond;
        switch (key) {
            case XK_space: Tarquen_MediaState(Tarquen_GetState() == 2 ? 3 : 2); break;
            case XK_s: Tarquen_MediaState(1); break;
            case XK_Home: Tarquen_SetPosition(0); break;
            case XK_Left:
                // The subtraction is signed and clamped before the cast. From 3 s it gives
                // -20,000,000 and so seeks to 0; cast directly, that would be an enormous unsigned
                // position.
                Tarquen_SetPosition(static_cast<uint64_t>(std::max<int64_t>(0, Tarquen_GetPos() - step)));
                break;
            case XK_Right: Tarquen_SetPosition(static_cast<uint64_t>(Tarquen_GetPos() + step)); break;
            case XK_bracketleft: ChangeRate(-0.25f); break;
            case XK_bracketright: ChangeRate(+0.25f); break;
            // On layouts where plus is Shift and equal, the unshifted lookup yields XK_equal, so
            // both keysyms raise the volume.
            case XK_plus:
            case XK_equal:
            case XK_KP_Add: ChangeVolume(+10); break;
            case XK_minus:
            case XK_KP_Subtract: ChangeVolume(-10); break;
            case XK_1:
            case XK_2:
            case XK_3:
            // The digit keysyms are consecutive, so keys 1 to 4 pass 100 to 103.
            case XK_4: Tarquen_SetVideoWindow(owner_, 100 + static_cast<int32_t>(key - XK_1)); break;
            case XK_a:
                // Cycles 0, 1, 2, 4 and back to 0, passing over 3. aspect_ starts at 1, so the
                // first press selects 2.
                aspect_ = aspect_ == 0 ? 1 : aspect_ == 1 ? 2 : aspect_ == 2 ? 4 : 0;
                Tarquen_SetVideoAspectRatioMode(aspect_);
                std::printf("aspect-ratio mode %d\n", aspect_);
                break;
            case XK_r: Tarquen_RepaintVideo(); break;
            case XK_p: Snapshot(); break;
            case XK_i: PrintReport(); break;
            case XK_l:
                chinese_ = !chinese_;
                Tarquen_SetMsgBoxTextLang(chinese_ ? 0 : 1);
                break;
            case XK_c: PlayFirstCamera(); break;
            case XK_h: std::printf("about box: %d\n", Tarquen_ShowAboutBox()); break;
            // The false travels through Handle to Run, which leaves its loop.
            case XK_q: return false;
            default: (void)modifiers; break;
        }
        return true;
    }

    void ChangeRate(float delta) {
        // Only the lower end is limited here: from 1.0, three steps down reach 0.25 and further
        // ones stay there. The range printed below is what the library reports.
        rate_ = std::max(0.25f, rate_ + delta);
        Tarquen_SetRate(rate_);
        std::printf("rate %.2f (range %.3f to %.3f)\n", rate_, Tarquen_GetMinPlayRate(), Tarquen_GetMaxPlayRate());
    }

    void ChangeVolume(int delta) {
        // Clamped to 0 to 100, so a step up from 95 gives 100.
        volume_ = std::min(100, std::max(0, volume_ + delta));
        Tarquen_SetVolumeChannels(volume_);
        std::printf("volume %d%% on %u channels\n", volume_, Tarquen_GetSoundChannels());
    }

    // Static because the library takes a plain function pointer. Kind 1 selects the video name and
    // other kinds the audio name; a null name prints as (none).
    static void TARQUEN_CALL OnDevice(int32_t kind, const TARQUEN_WCHAR* audio, const TARQUEN_WCHAR* video, void*) {
        const TARQUEN_WCHAR* name = kind == 1 ? video : audio;
        size_t n = 0;
        while (name && name[n]) ++n;
        std::printf("capture device (kind %d): %s\n", kind,
                    name ? Utf8(reinterpret_cast<const char16_t*>(name), n).c_str() : "(none)");
    }

    void PlayFirstCamera() {
        // The enumeration only prints the devices; the load below passes no name.
        Tarquen_GetEnumerateCaptureDevices(1, &Demo::OnDevice);
        Tarquen_SetPlayMode(2);
        if (!Tarquen_MediaLoad(video_, nullptr, 0)) std::printf("no camera to play\n");
        // Puts mode 1 back whether or not the load worked.
        Tarquen_SetPlayMode(1);
    }

    void PrintTimes() {
        // The first byte is the text's length. It serves as the precision of %.*s below, so the
        // text needs no terminator.
        uint8_t pos[256] = {}, len[256] = {};
        Tarquen_GetTime(pos, 0);
        Tarquen_GetTime(len, 1);
        std::printf("%.*s / %.*s\n", pos[0], reinterpret_cast<char*>(pos + 1), len[0],
                    reinterpret_cast<char*>(len + 1));
        std::fflush(stdout);
    }

    // The library's trim timer ticks through this thread's messages.
    static void PumpLibraryMessages() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, 1)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    Display* dpy_;
    std::string file_;
    Window owner_ = 0, video_ = 0;
    std::unique_ptr<CaptionLog> captions_;
    int aspect_ = 1;
    bool chinese_ = false;
    float rate_ = 1.0f;
    int volume_ = 100;
};

}  // namespace

int main(int argc, char** argv) {
    // Negative stands for no --auto, and it is also the value that makes Run go on without limit.
    double autoSeconds = -1;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--auto") == 0 && i + 1 < argc)
            autoSeconds = std::atof(argv[++i]);
        else
            file = argv[i];
    }
    if (file.empty()) file = SampleClip();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "tarquen-play: no X display (scripts/demo.sh starts a virtual one)\n");
        return 1;
    }
    Demo demo(dpy, file);
    demo.Open();
    std::printf("playing %s (keys: space s Home Left Right [ ] + - 1-4 a r p i l c h q)\n", file.c_str());
    // --auto 0 still takes this branch: the loop ends almost at once, and the report and snapshot
    // follow.
    if (autoSeconds >= 0) {
        // The result is not used, so pressing q only shortens the playing and the report is still
        // printed.
        demo.Run(autoSeconds);
        demo.PrintReport();
        demo.Snapshot();
    } else {
        demo.Run(-1);
    }
    // Closing the connection destroys the windows made through it, so the library must let go of
    // them first.
    demo.Close();
    XCloseDisplay(dpy);
    return 0;
}
