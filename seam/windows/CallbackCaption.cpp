// SPDX-License-Identifier: LGPL-2.1-or-later
// Windows: the captions go to a writer thread that sends them one at a time, while it has any.
#include <CallbackCaption.h>
#include <SentMessageWait.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

class TCaptionWriter {
public:
    TCaptionWriter() { FAllWritten.Raise(); }

    void Write(HWND window, LPCSTR text) {
        {
            std::lock_guard<std::mutex> guard(FLock);
            FQueue.emplace_back(window, text ? text : "");
            FAllWritten.Lower();
            if (FRunning) return;
            FRunning = true;
            try {
                std::thread([this] { Run(); }).detach();
                return;
            } catch (...) {
                // No thread could be started: the caption is sent from here, as a caption of a
                // callback once was.
            }
        }
        Run();
    }

    bool Wait(DWORD timeoutMs) { return FAllWritten.Wait(timeoutMs); }

private:
    // Sends while there is anything to send, then ends: the library keeps no idle thread.
    void Run() {
        std::unique_lock<std::mutex> lock(FLock);
        while (!FQueue.empty()) {
            const std::pair<HWND, std::string> caption = FQueue.front();
            lock.unlock();
            SetWindowTextA(caption.first, caption.second.c_str());
            lock.lock();
            FQueue.pop_front();
        }
        FRunning = false;
        FAllWritten.Raise();
    }

    std::mutex FLock;
    std::deque<std::pair<HWND, std::string>> FQueue;  // guarded by FLock, the one being sent first
    bool FRunning = false;                            // guarded by FLock
    TAnsweringSignal FAllWritten;
};

TCaptionWriter& Writer() {
    static TCaptionWriter* writer = new TCaptionWriter();
    return *writer;
}

}  // namespace

void WriteCaptionFromCallback(HWND window, LPCSTR text) { Writer().Write(window, text); }

bool WaitForCallbackCaptions(DWORD timeoutMs) { return Writer().Wait(timeoutMs); }
