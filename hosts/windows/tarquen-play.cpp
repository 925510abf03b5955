// SPDX-License-Identifier: LGPL-2.1-or-later
// tarquen-play.exe: the demo host of Tarquen.dll. An owner window whose caption is the library's
// status line, a video child window, and the keys of the Linux demo host, one for every export.
// Uses the public header and the DLL's import library only.
//
//   tarquen-play.exe [--auto SECONDS] [FILE]
// Without FILE it plays a sample clip it makes on first use with GStreamer's gst-launch-1.0 (found
// on PATH); --sample-pipeline LOCATION prints that command's arguments instead. With --auto it plays for SECONDS, prints the captions, the time texts and the media
// information report, saves a snapshot beside the file and quits.
#include "../SampleClipPipeline.h"
#include "Win32Host.h"

#include <tarquen.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// wmain settles on a file, named on the command line or made as a sample by a child process, and
// hands it to one TDemo, which is opened, run and closed in that order. Opening makes the windows
// before the player, which needs the owner window at Tarquen_Init and the video window at the
// load. Then the message loop feeds the window procedures, which turn keys, sizes, paints and a
// one-second timer into library calls. Captions the library sets come back as WM_SETTEXT and are
// printed beside the times.
const int64_t kTicksPerSecond = 10000000;
const UINT_PTR kPrintTimer = 1;

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

// Quotes an argument for a Windows command line.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need escaping. One
        // backslash before a quote gives 2 * 1 + 1 = 3, so the program reads back a backslash and
        // a literal quote; before another character the held ones are written unchanged.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise a folder ending in
    // one would escape that quote and run into the next argument.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Wine's ntdll exports wine_get_version and the one of Windows does not, so finding the name is
// the test.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Runs gst-launch-1.0 (from PATH) with arguments in a folder; true when it exits with 0.
bool RunGstLaunch(const std::vector<std::string>& arguments, const std::wstring& folder) {
    std::wstring line = L"gst-launch-1.0";
    for (const std::string& a : arguments) line += L" " + Quoted(Wide(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. With no
    // application name it takes the program from the line's first word and searches PATH for it.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, so an exit code that cannot be read does not count as success.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

// The sample clip, made once in the user's local application data with GStreamer for Windows.
// Under Wine the gst-launch-1.0 on PATH would be the Linux one, which Wine does not wait for:
// scripts/demo.sh --windows makes the clip with it instead (--sample-pipeline).
std::wstring SampleClip() {
    if (UnderWine()) {
        std::fprintf(stderr, "tarquen-play: under Wine, give a FILE (scripts/demo.sh --windows makes the sample)\n");
        std::exit(1);
    }
    wchar_t base[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    // The call gives 0 for an unset variable and the needed size, at least MAX_PATH, for a value
    // that does not fit; both fall back to the working directory.
    const std::wstring dir = (n > 0 && n < MAX_PATH ? std::wstring(base) : std::wstring(L".")) + L"\\tarquen";
    const std::wstring path = dir + L"\\sample.mp4";
    // The clip gets this name only after gst-launch-1.0 has succeeded, so a file found here is
    // taken as complete.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    CreateDirectoryW(dir.c_str(), nullptr);
    std::printf("making the sample clip %s\n", Narrow(path.data(), path.size()).c_str());
    std::fflush(stdout);
    // The child runs in dir, so the bare .part name lands there. An interrupted run leaves only
    // the .part file, which the next run does not mistake for the clip.
    if (!RunGstLaunch(SampleClipPipeline("sample.mp4.part"), dir) ||
        !MoveFileExW((dir + L"\\sample.mp4.part").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        std::fprintf(stderr, "tarquen-play: could not make the sample clip (gst-launch-1.0 on PATH)\n");
        std::exit(1);
    }
    return path;
}

// Holds the two windows and the settings the keys step through. The owner window stores a pointer
// to this object, so the object must stay at its address while that window exists.
class TDemo {
public:
    explicit TDemo(std::wstring file) : file_(std::move(file)) {}

    bool Open() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW owner{};
        owner.lpfnWndProc = &TDemo::OwnerProc;
        owner.hInstance = instance;
        owner.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        owner.lpszClassName = L"TarquenPlay";
        WNDCLASSW video{};
        video.lpfnWndProc = &TDemo::VideoProc;
        video.hInstance = instance;
        video.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        video.lpszClassName = L"TarquenPlayVideo";
        RegisterClassW(&owner);
        RegisterClassW(&video);
        RECT frame{0, 0, 640, 480};
        // Grows the rectangle from the client area to the outer size. Left and top become
        // negative, which is why the width below is right minus left.
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        // The last argument, this, reaches OwnerProc with WM_NCCREATE while this call is still
        // running; owner_ is not set until it returns.
        owner_ = CreateWindowW(L"TarquenPlay", L"tarquen-play", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
        if (!owner_) return false;
        video_ = CreateWindowW(L"TarquenPlayVideo", L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, owner_, nullptr,
                               instance, nullptr);
        ShowWindow(owner_, SW_SHOWNORMAL);
        UpdateWindow(owner_);
        if (!Tarquen_Init(owner_, 0)) {
            std::fprintf(stderr, "tarquen-play: Tarquen_Init failed\n");
            return false;
        }
        // The mode decides what a load opens, so it is set first. The load's result says nothing
        // about whether the file opened; the captions show that.
        Tarquen_SetPlayMode(TARQUEN_PM_FILE);
        Tarquen_MediaLoad(video_, file_.c_str(), 0);
        SetTimer(owner_, kPrintTimer, 1000, nullptr);
        return true;
    }

    // Handles messages until the user quits, or for `seconds` when not negative.
    void Run(double seconds) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(seconds * 1000);
        // The signed difference survives a wrap of the tick count: with end at 0x100 and the count
        // still at 0xFFFFFF00 it is -512, so the loop goes on.
        while (!quit_ && (seconds < 0 || static_cast<int32_t>(GetTickCount() - end) < 0)) {
            // Waits at most 20 ms, so the deadline is checked even when no message arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) quit_ = true;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    void Close() {
        Tarquen_Free();
        // Q or the window's close button may have destroyed the window already; otherwise the
        // player lets go of it before it is destroyed here.
        if (IsWindow(owner_)) DestroyWindow(owner_);
    }

    void PrintReport() {
        // The slots must start as null, because the library frees a string it finds in a slot.
        // Those it has no line for stay null and are skipped below.
        BSTR slots[14] = {};
        Tarquen_GetMediaInfo(slots);
        std::printf("media information:\n");
        for (BSTR& s : slots) {
            if (!s) continue;
            std::printf("  %s\n", Narrow(s, SysStringLen(s)).c_str());
            SysFreeString(s);
        }
        std::fflush(stdout);
    }

    void Snapshot() {
        const std::wstring target = file_ + L".bmp";
        BSTR name = SysAllocStringLen(target.data(), static_cast<UINT>(target.size()));
        const bool ok = Tarquen_GetCurrentFrame(name) != 0;
        SysFreeString(name);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // The library reports true even when there was no frame to save, so the file itself is
        // looked up as well.
        if (ok && GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data))
            std::printf("snapshot: %s (%lu bytes)\n", Narrow(target.data(), target.size()).c_str(), data.nFileSizeLow);
        else
            std::printf("snapshot: no frame saved\n");
        std::fflush(stdout);
    }

private:
    static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Messages sent before WM_NCCREATE find no pointer stored and go straight to
        // DefWindowProcW.
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* demo = reinterpret_cast<TDemo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (demo) {
            switch (message) {
                // Only prints the text; the break leads on to DefWindowProcW, which actually
                // changes the caption.
                case WM_SETTEXT:
                    if (lParam) {
                        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
                        std::printf("caption: %s\n", Narrow(text, wcslen(text)).c_str());
                        std::fflush(stdout);
                    }
                    break;
                case WM_SIZE:
                    // The owner can be sized before its child exists. Once it does, the child is
                    // moved first, because the library fits the picture to the child's new client
                    // area.
                    if (demo->video_) {
                        MoveWindow(demo->video_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
                        Tarquen_SetVideoWindowResize();
                    }
                    break;
                case WM_TIMER:
                    if (wParam == kPrintTimer) PrintTimes();
                    return 0;
                case WM_KEYDOWN: demo->OnKey(static_cast<UINT>(wParam)); return 0;
                // Ends Run through the flag; no WM_QUIT is posted.
                case WM_DESTROY: demo->quit_ = true; break;
                default: break;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK VideoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            // Marks the window as painted, without which WM_PAINT would keep coming. It also
            // erases to black, so the frame is redrawn only afterwards.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            Tarquen_RepaintVideo();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void OnKey(UINT key) {
        const int64_t step = 5 * kTicksPerSecond;
        switch (key) {
            case VK_SPACE:
                // Every state but playing asks for play, so the space bar resumes from paused as
                // well as from stopped.
                Tarquen_MediaState(Tarquen_GetState() == TARQUEN_ST_PLAYING ? TARQUEN_REQ_PAUSE : TARQUEN_REQ_PLAY);
                break;
            case 'S': Tarquen_MediaState(TARQUEN_REQ_STOP); break;
            case VK_HOME: Tarquen_SetPosition(0); break;
            case VK_LEFT:
                // Clamped while still signed: at 3 s the sum is 30000000 - 50000000 = -20000000,
                // which as an unsigned position would be huge and seek to the end instead of the
                // start.
                Tarquen_SetPosition(static_cast<uint64_t>(std::max<int64_t>(0, Tarquen_GetPos() - step)));
                break;
            // Needs no clamp, since the library limits a position to the duration.
            case VK_RIGHT: Tarquen_SetPosition(static_cast<uint64_t>(Tarquen_GetPos() + step)); break;
            case VK_OEM_4: ChangeRate(-0.25f); break;  // [
            case VK_OEM_6: ChangeRate(+0.25f); break;  // ]
            case VK_OEM_PLUS:
            case VK_ADD: ChangeVolume(+10); break;
            case VK_OEM_MINUS:
            case VK_SUBTRACT: ChangeVolume(-10); break;
            case '1':
            case '2':
            case '3':
            // The presets are consecutive, so key 3 gives 100 + 2 = 102, the 640x480 size. The
            // library acts on it only while playing.
            case '4': Tarquen_SetVideoWindow(owner_, TARQUEN_SIZE_HALF + static_cast<int32_t>(key - '1')); break;
            case 'A':
                // Cycles 1, 2, 4, 0 and back to 1; the first press gives 2.
                aspect_ = aspect_ == 0 ? 1 : aspect_ == 1 ? 2 : aspect_ == 2 ? 4 : 0;
                Tarquen_SetVideoAspectRatioMode(aspect_);
                std::printf("aspect-ratio mode %d\n", aspect_);
                break;
            case 'R': Tarquen_RepaintVideo(); break;
            case 'P': Snapshot(); break;
            case 'I': PrintReport(); break;
            case 'L':
                chinese_ = !chinese_;
                Tarquen_SetMsgBoxTextLang(chinese_ ? 0 : 1);
                break;
            case 'C': PlayFirstCamera(); break;
            case 'H': std::printf("about box: %d\n", Tarquen_ShowAboutBox()); break;
            // WM_DESTROY is handled inside this call, so quit_ is set by the time it returns.
            case 'Q': DestroyWindow(owner_); break;
            default: break;
        }
        std::fflush(stdout);
    }

    void ChangeRate(float delta) {
        // The floor matters because the library uses a rate's magnitude: steps below zero would
        // speed playback up again.
        rate_ = std::max(0.25f, rate_ + delta);
        Tarquen_SetRate(rate_);
        std::printf("rate %.2f (range %.3f to %.3f)\n", rate_, Tarquen_GetMinPlayRate(), Tarquen_GetMaxPlayRate());
    }

    void ChangeVolume(int delta) {
        volume_ = std::min(100, std::max(0, volume_ + delta));
        Tarquen_SetVolumeChannels(volume_);
        std::printf("volume %d%% on %u channels\n", volume_, Tarquen_GetSoundChannels());
    }

    static void TARQUEN_CALL OnDevice(int32_t kind, const WCHAR* audio, const WCHAR* video, void*) {
        // The library fills only the name that matches the kind. It is valid just during this
        // call, so it is printed at once and not kept.
        const WCHAR* name = kind == 1 ? video : audio;
        std::printf("capture device (kind %d): %s\n", kind, name ? Narrow(name, wcslen(name)).c_str() : "(none)");
    }

    void PlayFirstCamera() {
        // Must come before the load, which opens the video device this enumeration remembers.
        Tarquen_GetEnumerateCaptureDevices(1, &TDemo::OnDevice);
        Tarquen_SetPlayMode(TARQUEN_PM_CAPTURE_DEVICE);
        if (!Tarquen_MediaLoad(video_, nullptr, 0)) std::printf("no camera to play\n");
        // The mode is read only by a load, so putting it back leaves a camera that has started
        // playing.
        Tarquen_SetPlayMode(TARQUEN_PM_FILE);
    }

    static void PrintTimes() {
        uint8_t pos[256] = {}, len[256] = {};
        Tarquen_GetTime(pos, 0);
        Tarquen_GetTime(len, 1);
        // The texts have a length in byte 0 and no terminating NUL, so the precision bounds them.
        // A text left empty prints nothing.
        std::printf("%.*s / %.*s\n", pos[0], reinterpret_cast<char*>(pos + 1), len[0],
                    reinterpret_cast<char*>(len + 1));
        std::fflush(stdout);
    }

    std::wstring file_;
    HWND owner_ = nullptr, video_ = nullptr;
    bool quit_ = false;
    int aspect_ = 1;
    bool chinese_ = false;
    float rate_ = 1.0f;
    int volume_ = 100;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Negative means no time limit: Run then lasts until the window is gone, and no report or
    // snapshot follows.
    double autoSeconds = -1;
    std::wstring file;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring(argv[i]) == L"--auto" && i + 1 < argc) {
            autoSeconds = _wtof(argv[++i]);
        } else if (std::wstring(argv[i]) == L"--sample-pipeline" && i + 1 < argc) {
            // The arguments of gst-launch-1.0 that make the sample clip LOCATION, one a line.
            for (const std::string& a : SampleClipPipeline(Narrow(argv[i + 1], wcslen(argv[i + 1]))))
                std::printf("%s\n", a.c_str());
            return 0;
        } else {
            // Of several names the last one wins. An option given last, without its value, also
            // lands here as a file name.
            file = argv[i];
        }
    }
    // Done after the whole command line is read, so --sample-pipeline returns without making a
    // clip. On failure SampleClip ends the process.
    if (file.empty()) file = SampleClip();

    TDemo demo(file);
    if (!demo.Open()) return 1;
    std::printf("playing %s (keys: space s Home Left Right [ ] + - 1-4 a r p i l c h q)\n",
                Narrow(file.data(), file.size()).c_str());
    std::fflush(stdout);
    demo.Run(autoSeconds);
    // Both need the player and so come before Close; they still work when the user closed the
    // window early.
    if (autoSeconds >= 0) {
        demo.PrintReport();
        demo.Snapshot();
    }
    demo.Close();
    return 0;
}
