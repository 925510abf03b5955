// What the end-to-end cases of Tarquen.dll share: the exports looked up at run time (stdcall
// pointers), an owner window that records its captions and a video child window, the message
// pump, the checks and their summary, and the level the null sink's monitor last heard.
#pragma once

#include <tarquen.h>

#include "hosts/windows/Win32Host.h"

#include <cstdint>
#include <functional>
#include <string>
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
    // Loads a fixture in file mode into the video window; Tarquen_MediaLoad's result.
    int32_t Load(const char* fixture);
    bool WaitForState(uint8_t state, unsigned timeoutMs);

    // Every caption the owner window was given (its WM_SETTEXT), oldest first.
    const std::vector<std::string>& Captions() const;
    void ClearCaptions();
    // Until the latest caption is `caption`.
    bool WaitForLastCaption(const std::string& caption, unsigned timeoutMs);

    // The loudest sample (of full scale 1) the null sink's monitor heard over the next blocks of
    // 50 ms it reports; negative when it reports nothing.
    float LoudestAtTheSink();

private:
    HMODULE dll_ = nullptr;
    TTarquen tq_{};
    HWND owner_ = nullptr, video_ = nullptr;
    std::wstring fixtures_, work_;
    bool ready_ = false;
};

}  // namespace tqdll
