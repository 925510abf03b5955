// SPDX-License-Identifier: LGPL-2.1-or-later
// What the proofs of Wine's media gaps share, with no code of the library: the framework started
// in a process with a window for the video renderer, and a media session playing one file
// through the topology a player builds (a source node and a renderer node per selected stream,
// NV12 selected first for a video stream that offers it, as Wine's session needs).
//
// A proof prints what it saw and exits 0 while the gap is there, 1 when it is not ("the gap is
// closed: un-skip CASE") or when its set-up fails. Every call on the thread that made the
// objects (the host's); the session's callback runs on a work-queue thread and only queues.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

namespace gap {

using Microsoft::WRL::ComPtr;

constexpr LONGLONG kSecond = 10000000;  // 100-ns units

// The verdicts, each printed; the program's exit code.
int GapPresent(const std::string& seen);
int GapClosed(const char* skippedCase, const std::string& seen);
int SetUpFailed(const std::string& step, HRESULT hr);

// Ends the process with exitCode once limitMs has passed, saying why: the bound of a step that
// may hang (the session's shutdown after the verdict, say).
void EndProcessAfter(DWORD limitMs, int exitCode, const std::string& why);

// COM (an apartment, as a host's thread enters) and the media framework, and a 640 x 480 window.
class TProcess {
public:
    TProcess();
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;
    // The failed step's verdict, or 0 when ready.
    int SetUpResult() const { return setUp_; }
    HWND Window() const { return window_; }

private:
    int setUp_ = 0;
    bool com_ = false, mf_ = false;
    HWND window_ = nullptr;
};

class TEventQueue;

// One file in a media session. The session's events are printed as they are handled, which is
// while a wait pumps this thread's messages.
class TPlayback {
public:
    TPlayback();
    // Closes the session (waiting a bounded time for its closed event) and shuts it down.
    ~TPlayback();
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;

    // The session, the source from the resolver and the topology set, then a Start once the
    // topology is set (as a player does), until the session has started and the position is past
    // `pastTicks`; the set-up verdict of the failed step, or 0.
    int OpenAndPlay(const std::wstring& path, HWND video, LONGLONG pastTicks);
    // The session, the source and the topology set, and nothing more: its set-up verdict, or 0.
    int Open(const std::wstring& path, HWND video);
    IMFMediaSession* Session() const { return session_.Get(); }
    IMFPresentationDescriptor* Descriptor() const { return descriptor_.Get(); }

    HRESULT Start();                  // on from where it is
    HRESULT StartAt(LONGLONG ticks);  // at a position
    // The presentation clock's time; -1 when it cannot be read.
    LONGLONG Position() const;

    // Pumps until the next event of this type (one handled since the last such wait counts);
    // false at the time-out. An event of this type with a failed status counts, and says so.
    bool WaitForEvent(MediaEventType type, DWORD timeoutMs);
    // Pumps until done() holds; false at the time-out.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Pumps until the position passes `ticks`.
    bool WaitForPosition(LONGLONG ticks, DWORD timeoutMs);

    template <class T>
    ComPtr<T> Service(REFGUID service) const {
        ComPtr<T> found;
        if (FAILED(MFGetService(session_.Get(), service, __uuidof(T), reinterpret_cast<void**>(found.GetAddressOf()))))
            found.Reset();
        return found;
    }

private:
    void HandleQueuedEvents();

    ComPtr<IMFMediaSession> session_;
    ComPtr<IMFMediaSource> source_;
    ComPtr<IMFPresentationDescriptor> descriptor_;
    ComPtr<IMFPresentationClock> clock_;
    ComPtr<TEventQueue> events_;
    std::vector<MediaEventType> handled_;  // every event handled, in order
    size_t waited_ = 0;                    // handled_ up to here was matched by a wait
};

// The frame of a proof on one fixture of the folder on its command line: the process set up, the
// fixture playing past `pastTicks` (TPlayback::OpenAndPlay), then `prove` for the verdict, and
// the session's shutdown after it bounded. The verdict, or that of the failed set-up.
int ProveWhilePlaying(int argc, wchar_t** argv, const wchar_t* fixture, LONGLONG pastTicks,
                      const std::function<int(TPlayback&)>& prove);

// A file's source from the resolver, and its presentation descriptor.
HRESULT CreateSource(const std::wstring& path, ComPtr<IMFMediaSource>& source,
                     ComPtr<IMFPresentationDescriptor>& descriptor);

// Prints "  WHAT: 0xHR" and returns hr.
HRESULT Report(const char* what, HRESULT hr);
std::string Hex(HRESULT hr);
// "N ms" of a time in 100-ns units.
std::string Ms(LONGLONG ticks);

// One line on a media type: its major type, subtype, whether compressed, and its channels, bits per
// sample and pixel aspect ratio where it says them.
std::string DescribeMediaType(IMFMediaType* type);

// The fixture's path in the folder given on the command line.
std::wstring FixturePath(const wchar_t* folder, const wchar_t* name);

}  // namespace gap
