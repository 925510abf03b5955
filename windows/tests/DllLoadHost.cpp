// SPDX-License-Identifier: LGPL-2.1-or-later
// A Windows host that loads Tarquen.dll at run time, as hosts in other languages do: it looks the
// exports up by name (stdcall pointers), creates the player with an owner window of its own, plays
// a WAV file it writes itself, reads the report and frees the player.
//   tq_dll_load_host.exe PATH_OF_Tarquen.dll WORK_FOLDER [936]
// The report's Chinese labels need the process code page 936: without it they are a printed skip;
// with "936" the run must have it (LC_ALL=zh_CN.GBK under Wine) and they are checked.
// Prints one line per check and closes with "N passed, N failed"; the exit status is 0 when
// nothing failed.
#include "hosts/windows/Win32Host.h"

#include <tarquen.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Failed also steers the run: wmain calls into the DLL only while it is 0 and takes the exit
// status from it.
int Passed = 0;
int Failed = 0;

bool Check(bool ok, const char* what, const std::string& detail = std::string()) {
    ++(ok ? Passed : Failed);
    std::printf("%s: %s%s%s\n", ok ? "ok" : "FAILED", what, detail.empty() ? "" : " -- ", detail.c_str());
    std::fflush(stdout);
    return ok;
}

using ::Narrow;
// A null slot from the media report becomes "(null)" and fails its comparison with a readable
// detail. The using declaration above is needed because this overload would otherwise hide the
// global Narrow inside the namespace.
std::string Narrow(const wchar_t* text) { return text ? Narrow(text, wcslen(text)) : "(null)"; }

std::string Caption(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return Narrow(text);
}

// A 16-bit stereo PCM WAV of a 440 Hz tone.
bool WriteTone(const std::wstring& path, uint32_t rate, double seconds) {
    const uint16_t channels = 2, bits = 16;
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * channels * bits / 8;
    std::vector<uint8_t> file;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto tag = [&](const char* four) { file.insert(file.end(), four, four + 4); };
    tag("RIFF"), put(36 + dataBytes, 4), tag("WAVE");
    tag("fmt "), put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2), put(bits, 2);
    tag("data"), put(dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * i / rate));
        put(static_cast<uint16_t>(sample), 2), put(static_cast<uint16_t>(sample), 2);
    }
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr) && written == file.size();
    CloseHandle(out);
    return ok;
}

// DefWindowProcW keeps the text the window is given, which is what Caption() reads back. The same
// window later serves as the video window for Tarquen_MediaLoad.
HWND CreateOwnerWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarquenLoadHost";
    RegisterClassW(&windowClass);
    return CreateWindowW(L"TarquenLoadHost", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

// decltype takes only the types from the header, calling convention included, so no import library
// is needed. In a 32-bit build a pointer with the wrong convention would upset the stack.
struct TExports {
    decltype(&Tarquen_Init) Init;
    decltype(&Tarquen_Free) Free;
    decltype(&Tarquen_GetState) GetState;
    decltype(&Tarquen_MediaLoad) MediaLoad;
    decltype(&Tarquen_GetMediaInfo) GetMediaInfo;
    decltype(&Tarquen_SetMsgBoxTextLang) SetMsgBoxTextLang;
};

// Each lookup is a check of its own, whether it succeeds or not. A missing export leaves a null
// pointer, which wmain keeps from being called by testing Failed.
template <class T>
void LookUp(HMODULE dll, const char* name, T& proc) {
    using TNeutralProc = void (*)();
    proc = reinterpret_cast<T>(reinterpret_cast<TNeutralProc>(GetProcAddress(dll, name)));
    Check(proc != nullptr, name, "found by name");
}

// The order matters: the first check needs a process without a player, and the state after the
// refused second call shows that the first player is still there and empty. It leaves that player
// for PlayAndReport.
void Lifecycle(const TExports& tq, HWND owner) {
    Check(tq.GetState() == TARQUEN_ST_NO_PLAYER, "no player before Tarquen_Init");
    Check(tq.Init(owner, 0) == -1, "Tarquen_Init creates the player");
    Check(tq.Init(owner, 0) == 0, "a second Tarquen_Init refuses");
    Check(tq.GetState() == TARQUEN_ST_EMPTY, "the new player is empty");
    // The caption may arrive after Tarquen_Init has returned, so it gets up to 2 seconds. The
    // result is dropped because the check below reads the caption again and prints what it really
    // was.
    PumpUntil([&] { return Caption(owner) == "EMPTY..."; }, 2000);
    Check(Caption(owner) == "EMPTY...", "the owner's caption is the state", Caption(owner));
}

// The labels of the report's 14 slots, English and Chinese, in slot order.
const wchar_t* const kLabels[14][2] = {
    {L"Framerate per(fps): ", L"帧速率(每秒): "},
    {L"FileName: ", L"文件名: "},
    {L"w x h: ", L"宽x高: "},
    {L"Format: ", L"格 式: "},
    {L"Channels: ", L"声 道: "},
    {L"FormatTag: ", L"格式标签: "},
    {L"Duration: ", L"总时间: "},
    {L"SamplesPerSec: ", L"采样率: "},
    {L"BitsPerSample: ", L"位 率: "},
    {L"Aspect Ratio: ", L"高宽比: "},
    {L"Audio Info: ", L"音频信息: "},
    {L"Video Info: ", L"视频信息: "},
    {L"FileSize : ", L"文件大小: "},
    {L"Compressed: ", L"压缩: "},
};

std::wstring Text(BSTR slot) { return slot ? std::wstring(slot, SysStringLen(slot)) : std::wstring(); }

// The Chinese report: each slot of the English one with its Chinese label in place of the English
// and the same value, UTF-16 unit for unit; a null slot stays null.
void CheckChineseReport(const TExports& tq, BSTR (&english)[14]) {
    BSTR chinese[14] = {};
    tq.SetMsgBoxTextLang(0);
    Check(tq.GetMediaInfo(chinese) == -1, "Tarquen_GetMediaInfo in Chinese");
    for (int i = 0; i < 14; ++i) {
        const std::string name = "slot " + std::to_string(i) + " in Chinese";
        const std::wstring label = kLabels[i][0], text = Text(english[i]);
        if (!english[i]) {
            Check(!chinese[i], name.c_str(), "null in English, in Chinese " + Narrow(chinese[i]));
            continue;
        }
        if (!Check(text.compare(0, label.size(), label) == 0,
                   ("slot " + std::to_string(i) + "'s English label").c_str(), Narrow(english[i])))
            continue;
        const std::wstring want = kLabels[i][1] + text.substr(label.size());
        Check(chinese[i] && SysStringByteLen(chinese[i]) == want.size() * sizeof(wchar_t) && Text(chinese[i]) == want,
              name.c_str(), Narrow(chinese[i]) + ", the English " + Narrow(english[i]));
    }
    for (BSTR& slot : chinese) SysFreeString(slot);
}

// `needChinese`: the run has code page 936, so the Chinese labels are checked rather than skipped.
void PlayAndReport(const TExports& tq, HWND owner, const std::wstring& folder, bool needChinese) {
    const std::wstring tone = folder + L"\\tone.wav";
    Check(WriteTone(tone, 44100, 3.0), "the tone file is written");
    Check(tq.MediaLoad(owner, tone.c_str(), 0) == -1, "Tarquen_MediaLoad of the tone");
    const bool playing = PumpUntil([&] { return tq.GetState() == TARQUEN_ST_PLAYING; }, 10000);
    Check(playing, "the tone plays by itself", "state " + std::to_string(tq.GetState()) + ", " + Caption(owner));

    BSTR slots[14] = {};
    Check(tq.GetMediaInfo(slots) == -1, "Tarquen_GetMediaInfo");
    // English labels from the DLL's string table, values from the framework's media type.
    Check(Narrow(slots[1]) == "FileName: tone.wav", "slot 1, the file name", Narrow(slots[1]));
    Check(Narrow(slots[4]) == "Channels: 2", "slot 4, the channels", Narrow(slots[4]));
    Check(Narrow(slots[7]) == "SamplesPerSec: 44100 Hz", "slot 7, the sample rate", Narrow(slots[7]));
    Check(Narrow(slots[6]) == "Duration: 00:00:03", "slot 6, the duration", Narrow(slots[6]));

    // The labels pass through the process code page (LoadStringA): Chinese ones need 936.
    if (needChinese) Check(GetACP() == 936, "the process code page is 936", std::to_string(GetACP()));
    if (GetACP() == 936)
        CheckChineseReport(tq, slots);
    else if (!needChinese)
        std::printf("SKIPPED: the Chinese labels, which need code page 936 (this process has %u)\n", GetACP());
    for (BSTR& slot : slots) SysFreeString(slot);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool needChinese = argc == 4 && std::wstring(argv[3]) == L"936";
    if (argc != 3 && !needChinese) {
        std::printf("usage: tq_dll_load_host.exe PATH_OF_Tarquen.dll WORK_FOLDER [936]\n");
        return 2;
    }
    HMODULE dll = LoadLibraryW(argv[1]);
    Check(dll != nullptr, "LoadLibrary", Narrow(argv[1]));
    if (!dll) return 1;
    TExports tq{};
    LookUp(dll, "Tarquen_Init", tq.Init);
    LookUp(dll, "Tarquen_Free", tq.Free);
    LookUp(dll, "Tarquen_GetState", tq.GetState);
    LookUp(dll, "Tarquen_MediaLoad", tq.MediaLoad);
    LookUp(dll, "Tarquen_GetMediaInfo", tq.GetMediaInfo);
    LookUp(dll, "Tarquen_SetMsgBoxTextLang", tq.SetMsgBoxTextLang);
    using TNeutralProc = void (*)();
    Check(reinterpret_cast<TNeutralProc>(GetProcAddress(dll, MAKEINTRESOURCEA(24))) ==
              reinterpret_cast<TNeutralProc>(tq.Init),
          "ordinal 24 is Tarquen_Init");
    if (Failed == 0) {
        HWND owner = CreateOwnerWindow();
        Check(owner != nullptr, "the owner window");
        Lifecycle(tq, owner);
        PlayAndReport(tq, owner, argv[2], needChinese);
        Check(tq.Free() == -1, "Tarquen_Free");
        Check(tq.GetState() == TARQUEN_ST_NO_PLAYER, "no player after Tarquen_Free");
        DestroyWindow(owner);
    }
    FreeLibrary(dll);
    std::printf("%d passed, %d failed\n", Passed, Failed);
    return Failed == 0 ? 0 : 1;
}
