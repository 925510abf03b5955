// SPDX-License-Identifier: LGPL-2.1-or-later
// Linux: a caption written from any thread reaches its window at once, nothing is sent to the
// window's thread; plain waits.
#include <SentMessageWait.h>

#include <chrono>

DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs) { return WaitForSingleObject(handle, timeoutMs); }

bool InsideSentMessage() { return false; }

TAnsweringSignal::TAnsweringSignal() = default;

TAnsweringSignal::~TAnsweringSignal() = default;

void TAnsweringSignal::Raise() {
    std::lock_guard<std::mutex> guard(FLock);
    FRaised = true;
    ++FRaises;
    FChanged.notify_all();
}

void TAnsweringSignal::Lower() {
    std::lock_guard<std::mutex> guard(FLock);
    FRaised = false;
}

// As with an event of the kernel, a raise releases every thread waiting at that moment, also when
// the flag is lowered again before they look.
bool TAnsweringSignal::Wait(DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(FLock);
    const unsigned long raises = FRaises;
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FRaised || FRaises != raises; });
}
