// SPDX-License-Identifier: LGPL-2.1-or-later
// What the end-to-end cases of Tarquen.dll share: the exports looked up at run time (stdcall
// pointers), an owner window that records its captions and a video child window, the message
// pump, the checks and their summary, and the level the null sink's monitor last heard.
#pragma once

#include "hosts/windows/Win32Host.h"

#include <tarquen.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tqdll {

using ::Narrow;
using ::PumpUntil;

// Every export, as a host in another language finds it: by name, with its stdcall prototype.
struct TTarquen {
    decltype(&Tarquen_Init) Init;
    decltype(&Tarquen_Free) Free;
    decltype(&Tarquen_MediaLoad) MediaLoad;
    decltype(&Tarquen_MediaState) MediaState;
    decltype(&Tarquen_SetVideoWindowResize) SetVideoWindowResize;
    decltype(&Tarquen_SetVideoAspectRatioMode) SetVideoAspectRatioMode;
    decltype(&Tarquen_SetVolumeChannels) SetVolumeChannels;
    decltype(&Tarquen_SetPosition) SetPosition;
    decltype(&Tarquen_SetRate) SetRate;
    decltype(&Tarquen_RepaintVideo) RepaintVideo;
    decltype(&Tarquen_SetPlayMode) SetPlayMode;
    decltype(&Tarquen_GetState) GetState;
    decltype(&Tarquen_GetPos) GetPos;
    decltype(&Tarquen_GetLength) GetLength;
    decltype(&Tarquen_GetTime) GetTime;
    decltype(&Tarquen_GetSoundChannels) GetSoundChannels;
    decltype(&Tarquen_GetCurrentFrame) GetCurrentFrame;
    decltype(&Tarquen_GetEnumerateCaptureDevices) GetEnumerateCaptureDevices;
    decltype(&Tarquen_GetMaxPlayRate) GetMaxPlayRate;
    decltype(&Tarquen_GetMinPlayRate) GetMinPlayRate;
    decltype(&Tarquen_ShowAboutBox) ShowAboutBox;
    decltype(&Tarquen_SetVideoWindow) SetVideoWindow;
    decltype(&Tarquen_GetMediaInfo) GetMediaInfo;
    decltype(&Tarquen_SetMsgBoxTextLang) SetMsgBoxTextLang;
};

// Finds every export of the loaded DLL by name; false when one is missing (each a failed check).
bool FindExports(HMODULE dll, TTarquen& tq);

// Prints "ok: WHAT" or "FAILED: WHAT -- DETAIL" and counts it; returns ok.
bool Check(bool ok, const std::string& what, const std::string& detail = std::string());
int FailedChecks();
int PassedChecks();

std::string Narrow(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
// The window's caption as GetWindowTextW reads it.
std::string Caption(HWND window);

// A thread's instruction pointer and frame pointer in its context.
void* InstructionPointer(const CONTEXT& context);
void** FramePointer(const CONTEXT& context);
// Prints the module of each frame of a thread's context, along its frame pointers.
void PrintFrames(const CONTEXT& context);

// True when the process runs under Wine (its ntdll says its version).
bool UnderWine();

// The unhandled-exception filter of the hosts: a fault in the host's process (the DLL's threads
// too) fails the case at once, with where it happened, rather than being left to a debugger that
// would keep the process waiting.
LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault);

// Watches the thread that makes it: when the watch is not over within its time, `stalled` says on
// the watch's own thread what stalled and gives the exit code, and the process ends with it,
// after printing where the watched thread waits and the checks' summary.
class TStallWatch {
public:
    TStallWatch(DWORD timeoutMs, std::function<int()> stalled);
    // The watched part is over in time.
    ~TStallWatch();
    TStallWatch(const TStallWatch&) = delete;
    TStallWatch& operator=(const TStallWatch&) = delete;

private:
    HANDLE over_ = nullptr, watched_ = nullptr;
    std::thread watching_;  // last: it starts once the handles are made
};

// What a snapshot (Tarquen_GetCurrentFrame) into the work folder gave.
struct TSnapshot {
    int32_t result = 0;  // Tarquen_GetCurrentFrame's
    size_t bytes = 0;    // the file's size; 0 when none was written
    bool bmp = false;    // the file is a 32-bit 640 x 480 BMP
    std::string header;  // its width x height, bits per pixel and size, for a message
    int frame = -1;      // the frame number of the frames fixture it shows; -1 when none
};

// The host around one case: the DLL loaded, its exports found, the two windows, a player made
// by Tarquen_Init with the owner window.
class THost {
public:
    THost(const std::wstring& dllPath, const std::wstring& fixtures, const std::wstring& work);
    ~THost();
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;

    // False when the DLL, an export, a window or the player could not be made (each a failed check).
    bool Ready() const { return ready_; }
    const TTarquen& Tq() const { return tq_; }
    HWND Owner() const { return owner_; }
    HWND Video() const { return video_; }

    std::wstring Fixture(const char* name) const;
    std::wstring WorkFile(const char* name) const;
    // Tarquen_Free, whose not returning within timeoutMs ends the process as a failure, with where
    // the host's thread waits; whether it returned true.
    bool FreeWithin(DWORD timeoutMs);
    // Loads a fixture in file mode into the video window; Tarquen_MediaLoad's result.
    int32_t Load(const char* fixture);
    bool WaitForState(uint8_t state, unsigned timeoutMs);

    // Every caption the owner window was given (its WM_SETTEXT), oldest first.
    const std::vector<std::string>& Captions() const;
    void ClearCaptions();
    // Until the latest caption is `caption`.
    bool WaitForLastCaption(const std::string& caption, unsigned timeoutMs);

    // Tarquen_GetCurrentFrame into the work folder's file `name`, read back.
    TSnapshot Snapshot(const char* name) const;

    // The loudest sample (of full scale 1) the null sink's monitor heard over the next blocks of
    // 50 ms it reports; negative when it reports nothing.
    float LoudestAtTheSink();
    // The last block of 50 ms the null sink's monitor reported: its number, counted from 1, and
    // its loudest sample; false while it has reported none. Any thread may call it.
    bool SinkLevel(unsigned* sequence, float* peak) const;

    // Runs handler with each caption the owner window is given, inside its WM_SETTEXT (a host's
    // own window procedure at work); null stops it.
    void OnCaption(std::function<void(const std::string&)> handler);

private:
    HMODULE dll_ = nullptr;
    TTarquen tq_{};
    HWND owner_ = nullptr, video_ = nullptr;
    std::wstring fixtures_, work_;
    bool ready_ = false;
};

// A case of the suite: its name, what it does, and the gap of Wine 8.0's media framework that it
// meets, naming its proof (windows/tests/gaps); null when there is none.
struct TCase {
    const char* name;
    void (*run)(THost&);
    const char* wineGap;
};

}  // namespace tqdll
