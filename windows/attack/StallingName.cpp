// SPDX-License-Identifier: LGPL-2.1-or-later
// The stalling name of the Windows attack host: a WAV file that Wine's source reads for minutes.
#include "AttackCase.h"

#include <cstdint>
#include <cwchar>
#include <utility>

namespace {

constexpr uint32_t kClaimedSamples = 0x80000000u;  // bytes of samples the header claims: 2 GB
constexpr int64_t kFileSize = 3ll << 30;           // sparse beyond the header
constexpr int kHeaderSize = 44;

// The 44-byte header of a PCM WAV file, 44.1 kHz stereo 16-bit, with kClaimedSamples of samples.
std::string WavHeader() {
    std::string header;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>(value >> (8 * i)));
    };
    header += "RIFF";
    put(kHeaderSize - 8 + kClaimedSamples, 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2);          // PCM
    put(2, 2);          // channels
    put(44100, 4);      // samples per second
    put(44100 * 4, 4);  // bytes per second
    put(4, 2);          // block
    put(16, 2);         // bits
    header += "data";
    put(kClaimedSamples, 4);
    return header;
}

// Wine's Unix path of a Windows path ("" when there is none).
std::string UnixPath(const std::string& path) {
    using TUnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(tqdll::Wide(path).c_str()) : nullptr;
    const std::string out = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Wine's Windows path of a Unix path.
std::wstring DosPath(const char* path) {
    using TDosName = WCHAR*(CDECL*)(LPCSTR);
    const auto dosName = reinterpret_cast<TDosName>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* name = dosName ? dosName(path) : nullptr;
    const std::wstring out = name ? name : L"";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return out;
}

}  // namespace

TStallingName::TStallingName(TAttackHost& h) : owner_(h.owner), path_(h.TempDir() + "\\stall.wav") {
    HANDLE file = CreateFileW(tqdll::Wide(path_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string header = WavHeader();
    DWORD written = 0;
    LARGE_INTEGER end;
    end.QuadPart = kFileSize;
    const bool made = file != INVALID_HANDLE_VALUE && WriteFile(file, header.data(), kHeaderSize, &written, nullptr) &&
                      written == kHeaderSize && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!made) ADD_FAILURE() << "could not make " << path_;
}

// The caption as it stands, read without a message to the owner's thread, which may be the one
// loading.
bool TStallingName::WaitUntilReached(std::chrono::milliseconds timeout) {
    return TAttackHost::WaitFor(
        [this] {
            wchar_t caption[32] = {};
            return InternalGetWindowText(owner_, caption, 32) > 0 && std::wcscmp(caption, L"READY...") == 0;
        },
        timeout);
}

// The source's open of the file shares no writing, so no call of this process can cut it: Linux's
// truncate does, which Wine starts as a Unix program (with no handle to wait on: the load's end is
// what the case awaits).
void TStallingName::Release() {
    if (std::exchange(released_, true)) return;
    const std::wstring truncate = DosPath("/usr/bin/truncate");
    std::wstring command =
        L"truncate -s " + std::to_wstring(kHeaderSize) + L" \"" + tqdll::Wide(UnixPath(path_)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(truncate.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "could not start Linux's truncate to cut " << path_;
        return;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
}
