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
    FChanged.notify_all();
}

void TAnsweringSignal::Lower() {
    std::lock_guard<std::mutex> guard(FLock);
    FRaised = false;
}

bool TAnsweringSignal::Wait(DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(FLock);
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FRaised; });
}
