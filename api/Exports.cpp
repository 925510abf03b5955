// SPDX-License-Identifier: LGPL-2.1-or-later
// The 24 exports: check the player, forward to one operation, return a plain result.
#include "../mediainfo/MessageTexts.h"
#include "AboutBox.h"
#include "ExportFrame.h"
#include "LibraryMain.h"

#include <LibraryModule.h>

#include "../include/tarquen.h"

TMfPlayer* MfPlayer = nullptr;
HWND OwnerWindow = nullptr;

namespace {

// Guards the MfPlayer pointer alone: held while it is read or replaced and a reference taken,
// never across a call. Lives as long as the process.
std::mutex& PlayerPointerLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// Stores the library's player; the one it replaces is handed back. Under the host-call lock.
TMfPlayer* ExchangePlayer(TMfPlayer* player) {
    std::lock_guard<std::mutex> guard(PlayerPointerLock());
    std::swap(MfPlayer, player);
    return player;
}

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;

HWND ToWindow(TARQUEN_HWND window) { return reinterpret_cast<HWND>(window); }

// The 8-bit arguments: only the low byte of the word is read.
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// The frame of an export that only acts on the player: true without a player or when the action
// ran through, false when it failed.
template <class F>
int32_t ActOnPlayer(F&& action) noexcept {
    return OnPlayer(kTrue, kFalse, [&](TMfPlayer& p) {
        action(p);
        return kTrue;
    });
}

}  // namespace

ComPtr<TMfPlayer> CurrentPlayer() noexcept {
    std::lock_guard<std::mutex> guard(PlayerPointerLock());
    return ComPtr<TMfPlayer>(MfPlayer);
}

// Creates the single player with its owner window. Host thread.
TARQUEN_EXPORT int32_t Tarquen_Init(TARQUEN_HWND ownerWindow, int32_t unused) {
    std::lock_guard<THostCallLock> serialised(HostCallLock());
    if (MfPlayer) return kFalse;
    return RunGuarded(kFalse, [&] {
        // First: it takes the loader's lock, which the framework's start lets a plugin load hold.
        KeepLibraryLoaded();
        CompleteLoadOnLoadingThread();
        ExchangePlayer(new TMfPlayer(ToWindow(ownerWindow)));
        OwnerWindow = ToWindow(ownerWindow);
        return kTrue;
    });
}

// Tears the player down and lets go of the library's reference. Host thread.
TARQUEN_EXPORT int32_t Tarquen_Free() {
    std::lock_guard<THostCallLock> serialised(HostCallLock());
    TMfPlayer* player = ExchangePlayer(nullptr);
    if (!player) return kTrue;
    return RunGuarded(kFalse, [&] {
        // The library's reference goes whether or not the teardown ran through.
        ComPtr<TMfPlayer> reference = ComPtr<TMfPlayer>::Attach(player);
        reference->Teardown();
        return kTrue;
    });
}

// Opens what the play mode says into the video window; the file name stays the host's. Host thread.
TARQUEN_EXPORT int32_t Tarquen_MediaLoad(TARQUEN_HWND videoWindow, const TARQUEN_WCHAR* fileName, int32_t unused) {
    return ActOnPlayer([&](TMfPlayer& p) { p.MediaLoad(ToWindow(videoWindow), fileName); });
}

// Stop, play, pause or close and shut down (low byte of the request). Host thread.
TARQUEN_EXPORT int32_t Tarquen_MediaState(int32_t request) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SetMediaState(LowByte(request)); });
}

// Fits the video to the video window's client area. Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetVideoWindowResize() {
    return ActOnPlayer([&](TMfPlayer& p) { p.ResizeVideo(); });
}

// Hands the aspect-ratio mode to the renderer. Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetVideoAspectRatioMode(int32_t mode) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SetVideoAspectRatioMode(static_cast<DWORD>(mode)); });
}

// One level for every channel, in percent. Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetVolumeChannels(int32_t percent) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SetVolumeChannels(percent); });
}

// Seeks (limited to the duration) and plays. Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetPosition(uint64_t position) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SetPosition(position); });
}

// Changes the playback rate. Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetRate(float rate) {
    return ActOnPlayer([&](TMfPlayer& p) { p.ChangeRate(rate); });
}

// Asks the renderer to repaint. Host thread.
TARQUEN_EXPORT int32_t Tarquen_RepaintVideo() {
    return ActOnPlayer([&](TMfPlayer& p) { p.Repaint(); });
}

// Stores the play mode (low byte). Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetPlayMode(int32_t mode) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SetPlayMode(LowByte(mode)); });
}

// The state code; stNoPlayer without a player. Any thread, at once.
TARQUEN_EXPORT uint8_t Tarquen_GetState() {
    return ReadPlayer<uint8_t>(stNoPlayer, 0, [&](TMfPlayer& p) { return static_cast<uint8_t>(p.GetState()); });
}

// The clock position in 100-ns units. Any thread, at once.
TARQUEN_EXPORT int64_t Tarquen_GetPos() {
    return ReadPlayer<int64_t>(0, 0, [&](TMfPlayer& p) { return static_cast<int64_t>(p.GetPosition()); });
}

// The duration in 100-ns units. Any thread, at once.
TARQUEN_EXPORT uint64_t Tarquen_GetLength() {
    return ReadPlayer<uint64_t>(0, 0, [&](TMfPlayer& p) { return p.Duration(); });
}

// Writes the position or duration text into the host's buffer (length byte first); nothing
// without a buffer. Any thread, at once.
TARQUEN_EXPORT void Tarquen_GetTime(uint8_t* buffer, int32_t selector) {
    if (!buffer) return;
    bool done = ReadPlayer(false, false, [&](TMfPlayer& p) {
        p.GetTimeText(selector, buffer);
        return true;
    });
    if (!done) buffer[0] = 0;
}

// The channel count of the stream volume. Any thread, at once.
TARQUEN_EXPORT uint32_t Tarquen_GetSoundChannels() {
    return ReadPlayer<uint32_t>(0, 0, [&](TMfPlayer& p) { return p.ChannelCount(); });
}

// Saves the frame on screen as a BMP file; the name stays the host's. Host thread.
TARQUEN_EXPORT int32_t Tarquen_GetCurrentFrame(TARQUEN_BSTR fileName) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SaveCurrentFrame(fileName); });
}

// Enumerates capture devices of a kind; the names passed to the callback stay the library's. Host thread.
TARQUEN_EXPORT int32_t Tarquen_GetEnumerateCaptureDevices(int32_t kind, TarquenCaptureDeviceCallback callback) {
    return ActOnPlayer([&](TMfPlayer& p) { p.EnumerateCaptureDevices(kind, callback); });
}

// The fastest forward rate while playing. Any thread, at once.
TARQUEN_EXPORT float Tarquen_GetMaxPlayRate() {
    return ReadPlayer(0.0f, 0.0f, [&](TMfPlayer& p) { return p.GetState() == stPlaying ? p.FastestRate() : 0.0f; });
}

// The slowest forward rate while playing. Any thread, at once.
TARQUEN_EXPORT float Tarquen_GetMinPlayRate() {
    return ReadPlayer(0.0f, 0.0f, [&](TMfPlayer& p) { return p.GetState() == stPlaying ? p.SlowestRate() : 0.0f; });
}

// Runs the modal About box on the calling thread; works without a player.
TARQUEN_EXPORT int32_t Tarquen_ShowAboutBox() {
    HWND owner;
    {
        std::lock_guard<THostCallLock> serialised(HostCallLock());
        owner = OwnerWindow;
    }
    // The box's own loop runs without the lock: other threads' exports go on while it is open.
    return RunGuarded<int32_t>(-1, [&] {
        return static_cast<int32_t>(
            DialogBoxParamW(LibraryInstance(), MAKEINTRESOURCEW(kAboutDialogId), owner, AboutDialogProc, 0));
    });
}

// Resizes a window to a size preset while playing. Host thread.
TARQUEN_EXPORT int32_t Tarquen_SetVideoWindow(TARQUEN_HWND window, int32_t preset) {
    return ActOnPlayer([&](TMfPlayer& p) { p.SetWindowSizePreset(ToWindow(window), preset); });
}

// Fills the host's 14 report slots; the host owns and frees the texts. Without slots nothing is
// written. Host thread.
TARQUEN_EXPORT int32_t Tarquen_GetMediaInfo(TARQUEN_BSTR* slots) {
    if (!slots) return kTrue;
    return ActOnPlayer([&](TMfPlayer& p) { p.GetMediaInfo(slots); });
}

// Loads the report labels of a language; works without a player. Host thread.
TARQUEN_EXPORT void Tarquen_SetMsgBoxTextLang(int32_t language) {
    std::lock_guard<THostCallLock> serialised(HostCallLock());  // the report reads the labels
    RunGuarded(false, [&] {
        LoadMessageTexts(language);
        return true;
    });
}
