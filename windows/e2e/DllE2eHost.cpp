// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DllE2eHost.h"

#include "tests/support/FrameNumber.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tqdll {

namespace {

// Tallies for the whole process, not for one host: Check raises them, and the stall watch prints
// them before it ends the process.
int Passed = 0;
int Failed = 0;
// The window procedure is a free function without a host to turn to, so the captions and their
// handler are shared by the whole process. The THost constructor empties the list for that reason.
std::vector<std::string> OwnerCaptions;
std::function<void(const std::string&)> CaptionHandler;

// Every caption is recorded first, then stored by DefWindowProcW, then handed to the handler,
// which may therefore call into the library or read the window's new caption. A WM_SETTEXT without
// a text is stored but not recorded.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && lParam) {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        OwnerCaptions.push_back(Narrow(text, wcslen(text)));
        // The caption is the window's once DefWindowProc has stored it; the handler runs after.
        const LRESULT stored = DefWindowProcW(window, message, wParam, lParam);
        if (CaptionHandler) {
            // Runs a copy, because the handler may call OnCaption itself, and replacing
            // CaptionHandler would destroy the function while it runs.
            const std::function<void(const std::string&)> handler = CaptionHandler;
            handler(OwnerCaptions.back());
        }
        return stored;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The file's bytes; none when it cannot be read.
std::vector<uint8_t> FileBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        uint8_t block[65536];
        // Reads in blocks of 64 KiB until a read gives nothing: 150,000 bytes arrive as 65,536,
        // 65,536 and 18,928.
        for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + n);
        std::fclose(file);
    }
    return bytes;
}

const wchar_t kOwnerClass[] = L"TarquenE2eOwner";
const wchar_t kVideoClass[] = L"TarquenE2eVideo";

// Looks up one export and stores it as the pointer type of the member passed in. A missing name
// leaves the member null and counts a failed check; a found one counts nothing. The cast goes
// through void (*)() because compilers that warn about casts between unlike function types accept
// that one as neutral.
template <class T>
bool Find(HMODULE dll, const char* name, T& proc) {
    using TNeutralProc = void (*)();
    proc = reinterpret_cast<T>(reinterpret_cast<TNeutralProc>(GetProcAddress(dll, name)));
    if (!proc) Check(false, name, "not exported by name");
    return proc != nullptr;
}

}  // namespace

// Flushed on each line, since TerminateProcess, with which the stall watch and the fault filter
// end the process, does not write out stdio's buffers.
bool Check(bool ok, const std::string& what, const std::string& detail) {
    ++(ok ? Passed : Failed);
    std::printf("%s: %s%s%s\n", ok ? "ok" : "FAILED", what.c_str(), detail.empty() ? "" : " -- ", detail.c_str());
    std::fflush(stdout);
    return ok;
}

int FailedChecks() { return Failed; }
int PassedChecks() { return Passed; }

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::wstring Wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so the empty string is answered here.
    if (utf8.empty()) return std::wstring();
    // The first call only measures. With an explicit length no terminator is counted: the two
    // UTF-8 bytes of one accented letter give n = 1. Invalid sizes leave the result empty.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

// The buffer holds 255 characters and the terminator, so a longer caption comes back cut. An empty
// caption and a failed call both give an empty string.
std::string Caption(HWND window) {
    wchar_t text[256] = {};
    const int n = GetWindowTextW(window, text, 256);
    return Narrow(text, n > 0 ? n : 0);
}

// A thread's instruction and frame pointer (the frames are walked by their frame pointers, which
// code built without them does not keep: what follows such a frame is a guess).
#ifdef _WIN64
void* InstructionPointer(const CONTEXT& context) { return reinterpret_cast<void*>(context.Rip); }
void** FramePointer(const CONTEXT& context) { return reinterpret_cast<void**>(context.Rbp); }
#else
void* InstructionPointer(const CONTEXT& context) { return reinterpret_cast<void*>(context.Eip); }
void** FramePointer(const CONTEXT& context) { return reinterpret_cast<void**>(context.Ebp); }
#endif

// Each frame pointer leads to a pair: frame[0] is the caller's frame pointer, frame[1] the return
// address into the caller. The innermost function itself is thus not in the list, which is why
// both callers print its address first.
void PrintFrames(const CONTEXT& context) {
    void** frame = FramePointer(context);
    // The limit of 24 ends a chain that loops, and the read probe ends one that leads to memory
    // that cannot be read.
    for (int depth = 0; depth < 24 && frame && !IsBadReadPtr(frame, 2 * sizeof(void*)); ++depth) {
        HMODULE module = nullptr;
        wchar_t name[MAX_PATH] = L"?";
        // The flags make the second argument an address inside the module instead of a name, and
        // leave the module's reference count alone, so nothing has to be released. An address in
        // no module keeps the name "?".
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(frame[1]), &module))
            GetModuleFileNameW(module, name, MAX_PATH);
        std::printf("  from %p %s\n", frame[1], Narrow(name, wcslen(name)).c_str());
        frame = static_cast<void**>(frame[0]);
    }
    std::fflush(stdout);
}

// Wine's ntdll exports this function and that of Windows does not. The library is loaded in every
// process, so its handle is taken without a reference.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TStallWatch::TStallWatch(DWORD timeoutMs, std::function<int()> stalled)
    : over_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it. Without a real
    // duplicate the watch's thread would suspend itself.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &watched_, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // The time and the callback are captured by value, as the constructor's parameters are gone
    // while the thread still waits.
    watching_ = std::thread([this, timeoutMs, stalled] {
        if (WaitForSingleObject(over_, timeoutMs) == WAIT_OBJECT_0) return;
        // Comes before the frames are printed, so that its message stands above them as their
        // heading.
        const int exitCode = stalled();
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        // A context can only be relied on while its thread is suspended. The thread is never
        // resumed, because the process ends below; if either call fails, the summary and the exit
        // still follow.
        if (SuspendThread(watched_) != DWORD(-1) && GetThreadContext(watched_, &context)) {
            std::printf("  at %p\n", InstructionPointer(context));
            PrintFrames(context);
        }
        std::printf("%d passed, %d failed\n", PassedChecks(), FailedChecks());
        std::fflush(stdout);
        // Unlike a normal exit, this runs no destructors and no DLL detach code, which could wait
        // for the very thread that stalled.
        TerminateProcess(GetCurrentProcess(), exitCode);
    });
}

// The thread uses both handles, so it is woken and joined before they are closed. If the time has
// already run out, the join lasts until the watch's thread ends the process.
TStallWatch::~TStallWatch() {
    SetEvent(over_);
    watching_.join();
    CloseHandle(over_);
    CloseHandle(watched_);
}

// Runs on the thread that faulted, so the current thread id is the one to name. Exit code 3 tells
// a fault from a stalled Tarquen_Free, which ends with 1. The return value only completes the
// signature.
LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) {
    std::printf("FAILED: an unhandled exception 0x%08lX at %p in thread %lu\n", fault->ExceptionRecord->ExceptionCode,
                fault->ExceptionRecord->ExceptionAddress, GetCurrentThreadId());
    PrintFrames(*fault->ContextRecord);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool FindExports(HMODULE dll, TTarquen& tq) {
    bool all = Find(dll, "Tarquen_Init", tq.Init);
    // &= evaluates its right side even when all is already false, so one run reports every missing
    // export rather than the first.
    all &= Find(dll, "Tarquen_Free", tq.Free);
    all &= Find(dll, "Tarquen_MediaLoad", tq.MediaLoad);
    all &= Find(dll, "Tarquen_MediaState", tq.MediaState);
    all &= Find(dll, "Tarquen_SetVideoWindowResize", tq.SetVideoWindowResize);
    all &= Find(dll, "Tarquen_SetVideoAspectRatioMode", tq.SetVideoAspectRatioMode);
    all &= Find(dll, "Tarquen_SetVolumeChannels", tq.SetVolumeChannels);
    all &= Find(dll, "Tarquen_SetPosition", tq.SetPosition);
    all &= Find(dll, "Tarquen_SetRate", tq.SetRate);
    all &= Find(dll, "Tarquen_RepaintVideo", tq.RepaintVideo);
    all &= Find(dll, "Tarquen_SetPlayMode", tq.SetPlayMode);
    all &= Find(dll, "Tarquen_GetState", tq.GetState);
    all &= Find(dll, "Tarquen_GetPos", tq.GetPos);
    all &= Find(dll, "Tarquen_GetLength", tq.GetLength);
    all &= Find(dll, "Tarquen_GetTime", tq.GetTime);
    all &= Find(dll, "Tarquen_GetSoundChannels", tq.GetSoundChannels);
    all &= Find(dll, "Tarquen_GetCurrentFrame", tq.GetCurrentFrame);
    all &= Find(dll, "Tarquen_GetEnumerateCaptureDevices", tq.GetEnumerateCaptureDevices);
    all &= Find(dll, "Tarquen_GetMaxPlayRate", tq.GetMaxPlayRate);
    all &= Find(dll, "Tarquen_GetMinPlayRate", tq.GetMinPlayRate);
    all &= Find(dll, "Tarquen_ShowAboutBox", tq.ShowAboutBox);
    all &= Find(dll, "Tarquen_SetVideoWindow", tq.SetVideoWindow);
    all &= Find(dll, "Tarquen_GetMediaInfo", tq.GetMediaInfo);
    all &= Find(dll, "Tarquen_SetMsgBoxTextLang", tq.SetMsgBoxTextLang);
    return all;
}

// Each step that fails has counted its check and returns at once, leaving ready_ false and the
// later members null, which is what the destructor goes by.
THost::THost(const std::wstring& dllPath, const std::wstring& fixtures, const std::wstring& work)
    : fixtures_(fixtures), work_(work) {
    dll_ = LoadLibraryW(dllPath.c_str());
    if (!Check(dll_ != nullptr, "LoadLibrary of the DLL", Narrow(dllPath)) || !FindExports(dll_, tq_)) return;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW ownerClass{};
    ownerClass.lpfnWndProc = OwnerProc;
    ownerClass.hInstance = instance;
    ownerClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    ownerClass.lpszClassName = kOwnerClass;
    WNDCLASSW videoClass{};
    videoClass.lpfnWndProc = DefWindowProcW;
    videoClass.hInstance = instance;
    videoClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    videoClass.lpszClassName = kVideoClass;
    // The classes belong to the process: for a second host the registration fails, but the
    // existing class still serves. The check of the windows below is what catches a class that is
    // really missing.
    RegisterClassW(&ownerClass);
    RegisterClassW(&videoClass);
    // The owner's client area is the video's size, 640 x 480.
    RECT frame{0, 0, 640, 480};
    // Grows the client rectangle to the outer one, whose left and top become negative. With
    // borders of 8 and a title of 31 it would be {-8, -31, 648, 488}, so the window is made 656 x
    // 519.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    owner_ = CreateWindowW(kOwnerClass, L"host", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    video_ = owner_ ? CreateWindowW(kVideoClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, owner_, nullptr, instance,
                                    nullptr)
                    : nullptr;
    if (!Check(owner_ && video_, "the owner and video windows")) return;
    ShowWindow(owner_, SW_SHOWNORMAL);
    UpdateWindow(owner_);
    // Cleared before Tarquen_Init, so that captions of an earlier host are gone while those given
    // during the call are kept.
    ClearCaptions();
    if (!Check(tq_.Init(owner_, 0) == -1, "Tarquen_Init with the owner window")) return;
    tq_.SetMsgBoxTextLang(1);
    // Set only once a player exists, so the destructor calls Tarquen_Free for no half-made host.
    ready_ = true;
}

// The order matters: the player is freed while its windows still exist, destroying the owner takes
// the video child with it, and the DLL goes last because its code is needed until then.
THost::~THost() {
    if (ready_) Check(FreeWithin(30000), "Tarquen_Free");
    if (owner_) DestroyWindow(owner_);
    if (dll_) FreeLibrary(dll_);
}

bool THost::FreeWithin(DWORD timeoutMs) {
    // A Tarquen_Free that does not return ends the case at once, rather than at the test's
    // time-out, with where the host's thread waits.
    const TStallWatch watch(timeoutMs, [timeoutMs] {
        Check(false, "Tarquen_Free returns",
              "not within " + std::to_string(timeoutMs) + " ms; the host's thread waits in:");
        return 1;
    });
    // Must be called on the thread that made the watch, as that is the one whose frames are
    // printed. The watch is destroyed after the call has returned, which ends its wait.
    return tq_.Free() == -1;
}

// An empty name gives the folder with a trailing separator; PeerGrowth counts on that and removes
// it.
std::wstring THost::Fixture(const char* name) const { return fixtures_ + L"\\" + Wide(name); }

std::wstring THost::WorkFile(const char* name) const { return work_ + L"\\" + Wide(name); }

int32_t THost::Load(const char* fixture) {
    tq_.SetPlayMode(TARQUEN_PM_FILE);
    const std::wstring path = Fixture(fixture);
    return tq_.MediaLoad(video_, path.c_str(), 0);
}

bool THost::WaitForState(uint8_t state, unsigned timeoutMs) {
    return PumpUntil([&] { return tq_.GetState() == state; }, timeoutMs);
}

const std::vector<std::string>& THost::Captions() const { return OwnerCaptions; }

void THost::ClearCaptions() { OwnerCaptions.clear(); }

// The handler outlives the call and the host, so a case whose handler captures its locals by
// reference has to set null before they go.
void THost::OnCaption(std::function<void(const std::string&)> handler) { CaptionHandler = std::move(handler); }

// A caption recorded before the call counts too. To wait for a new one with the same text, clear
// the list first.
bool THost::WaitForLastCaption(const std::string& caption, unsigned timeoutMs) {
    return PumpUntil([&] { return !OwnerCaptions.empty() && OwnerCaptions.back() == caption; }, timeoutMs);
}

TSnapshot THost::Snapshot(const char* name) const {
    TSnapshot shot;
    const std::wstring path = WorkFile(name);
    // Removes what an earlier snapshot left under this name, so that the bytes read back can only
    // come from this call.
    DeleteFileW(path.c_str());
    BSTR target = SysAllocString(path.c_str());
    shot.result = tq_.GetCurrentFrame(target);
    SysFreeString(target);
    const std::vector<uint8_t> bytes = FileBytes(path);
    shot.bytes = bytes.size();
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER info{};
    // Below 14 + 40 = 54 bytes the headers are not complete; the result and size are returned with
    // bmp false, an empty header and frame -1.
    if (bytes.size() < sizeof fileHeader + sizeof info) return shot;
    // Copied out rather than read in place: the second header starts at offset 14, which is not
    // aligned for its 32-bit fields.
    std::memcpy(&fileHeader, bytes.data(), sizeof fileHeader);
    std::memcpy(&info, bytes.data() + sizeof fileHeader, sizeof info);
    const int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    // The pixels take 640 * 480 * 4 = 1,228,800 bytes, so with an offset of 54 the file needs at
    // least 1,228,854. Comparing bfSize with the real size also rejects a file that was cut short.
    shot.bmp = fileHeader.bfType == 0x4D42 && fileHeader.bfSize == bytes.size() && info.biBitCount == 32 &&
               info.biWidth == 640 && height == 480 && fileHeader.bfOffBits + size_t(640) * 480 * 4 <= bytes.size();
    shot.header = std::to_string(info.biWidth) + "x" + std::to_string(info.biHeight) + ", " +
                  std::to_string(info.biBitCount) + " bits, " + std::to_string(bytes.size()) + " bytes";
    if (!shot.bmp) return shot;
    // Rows bottom-up for a positive height; the frame number's band reads the same either way up.
    const auto* pixels = reinterpret_cast<const uint32_t*>(bytes.data() + fileHeader.bfOffBits);
    const bool bottomUp = info.biHeight > 0;
    // For a bottom-up file the reader starts at the last stored row, 479 * 640 = 306,560 pixels
    // in, and steps back by 640, so it meets the picture's top row first.
    shot.frame = tqtest::ReadFrameNumber(bottomUp ? pixels + size_t(height - 1) * 640 : pixels, 640, height,
                                         bottomUp ? -640 : 640);
    return shot;
}

// False when the file is absent or does not hold both values. In the second case the sequence may
// already have been overwritten, so callers use the outputs only on true.
bool THost::SinkLevel(unsigned* sequence, float* peak) const {
    // The monitor replaces the file "SEQUENCE PEAK" after every block.
    FILE* file = _wfopen(WorkFile("level").c_str(), L"r");
    if (!file) return false;
    const bool ok = std::fscanf(file, "%u %f", sequence, peak) == 2;
    std::fclose(file);
    return ok;
}

// Block first + 1 may have begun before the call and is left out. If the first number read is 10,
// block 11 is skipped, 12 to 15 count, and 15 ends the wait. Blocks missed between two polls are
// not made up for, and a time-out returns the loudest so far, or -1 if none counted.
float THost::LoudestAtTheSink() {
    // The loudest of the next four blocks, so that what was played before the call does not count.
    auto read = [&](unsigned& sequence, float& peak) { return SinkLevel(&sequence, &peak); };
    unsigned first = 0, sequence = 0;
    float peak = 0, loudest = -1;
    if (!PumpUntil([&] { return read(first, peak); }, 2000)) return -1;
    unsigned last = first;
    PumpUntil(
        [&] {
            // The same block is usually read several times before the file is replaced; comparing
            // with the last number takes each one once.
            if (read(sequence, peak) && sequence != last) {
                last = sequence;
                if (sequence > first + 1) loudest = std::max(loudest, peak);
            }
            return sequence >= first + 5;
        },
        2000);
    return loudest;
}

}  // namespace tqdll
