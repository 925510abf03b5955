// SPDX-License-Identifier: LGPL-2.1-or-later
// The end-to-end cases of a player's life under a Windows host: the framework the host started
// itself, the resources of many loads, and the calls a host makes from its own window procedure
// or from a second thread while the library waits for the framework.
#include "DllE2eLifeCases.h"

#include "ProcessFigures.h"

#include <mfapi.h>
#include <mfidl.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tqdll {

namespace {

constexpr int64_t kSecond = 10000000;  // 100-ns units

// A work item of the framework's standard queue that signals when it runs.
class TSignalOnRun final : public IMFAsyncCallback {
public:
    TSignalOnRun() : ran_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~TSignalOnRun() { CloseHandle(ran_); }
    bool WaitRan(DWORD ms) const { return WaitForSingleObject(ran_, ms) == WAIT_OBJECT_0; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IMFAsyncCallback) return *out = nullptr, E_NOINTERFACE;
        *out = static_cast<IMFAsyncCallback*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult*) override {
        SetEvent(ran_);
        return S_OK;
    }

private:
    HANDLE ran_;
    LONG references_ = 1;
};

// Loads a fixture and waits for it to play, its position moving.
bool LoadAndPlay(THost& host, const char* fixture) {
    const TTarquen& tq = host.Tq();
    const int32_t loaded = host.Load(fixture);
    if (loaded != -1) std::printf("Tarquen_MediaLoad of %s gave %d\n", fixture, loaded);
    if (loaded != -1 || !host.WaitForState(TARQUEN_ST_PLAYING, 30000)) return false;
    return PumpUntil([&] { return tq.GetPos() > kSecond / 10; }, 10000);
}

// The host starts the framework itself; the player's start and shutdown leave the host's start
// standing, so the host's own session still works after Tarquen_Free.
void HostFrameworkOutlivesThePlayer(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Check(SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_FULL)), "the host's own MFStartup")) return;
    if (Check(LoadAndPlay(host, "pcm16.wav"), "a file plays")) {
        Check(tq.MediaState(TARQUEN_REQ_CLOSE) == -1, "the close request");
        Check(tq.Free() == -1, "Tarquen_Free");
        IMFMediaSession* session = nullptr;
        HRESULT hr = MFCreateMediaSession(nullptr, &session);
        if (SUCCEEDED(hr)) {
            // A request of the session's event generator goes through the framework's work queue.
            IMFMediaEvent* event = nullptr;
            hr = session->QueueEvent(MEUnknown, GUID_NULL, S_OK, nullptr);
            if (SUCCEEDED(hr)) hr = session->GetEvent(0, &event);
            if (event) event->Release();
            session->Shutdown();
            session->Release();
        }
        char detail[32];
        std::snprintf(detail, sizeof detail, "0x%08lX", static_cast<unsigned long>(hr));
        Check(SUCCEEDED(hr), "the host's own session works after Tarquen_Free", detail);
        TSignalOnRun* work = new TSignalOnRun;
        hr = MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_STANDARD, work, nullptr);
        std::snprintf(detail, sizeof detail, "0x%08lX", static_cast<unsigned long>(hr));
        Check(SUCCEEDED(hr) && work->WaitRan(5000), "a work item of the host's runs after Tarquen_Free", detail);
        work->Release();
        Check(tq.Init(host.Owner(), 0) == -1, "Tarquen_Init again");
    }
    MFShutdown();
}

// The peer: a host of the framework alone (windows/tests/gaps), whose growth is the framework's own.
const char kLeakPeer[] = "WineGap.SourceLeaksPerLoad";

// The peer's figures over the same loads.
bool PeerGrowth(THost& host, int loads, TProcessFigures& early, TProcessFigures& last) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring peer = self;
    peer = peer.substr(0, peer.find_last_of(L'\\')) + L"\\..\\tests\\gaps\\tq_gap_SourceLeaksPerLoad.exe";
    std::wstring folder = host.Fixture("");
    folder.pop_back();  // its separator, which would escape the closing quote
    std::wstring command = L"\"" + peer + L"\" \"" + folder + L"\" " + std::to_wstring(loads);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    const bool started =
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    CloseHandle(writeEnd);
    std::string output;
    char block[4096];
    DWORD got = 0;
    while (started && ReadFile(readEnd, block, sizeof block, &got, nullptr) && got > 0) output.append(block, got);
    CloseHandle(readEnd);
    if (started) {
        WaitForSingleObject(child.hProcess, 60000);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    std::printf("the peer: %s", output.c_str());
    return ParseProcessFigures(output, "load 20", early) &&
           ParseProcessFigures(output, ("load " + std::to_string(loads)).c_str(), last);
}

// Many loads in one process: every one plays, and what the previous one made is given back: the
// process grows no more than a host of the framework alone does over the same files (on Windows
// not at all; Wine's framework keeps part of every file).
void ManyLoadsLeaveNothingBehind(THost& host) {
    const TTarquen& tq = host.Tq();
    const char* fixtures[] = {"pcm16.wav", "audio_only.m4a", "tone.mp3", "tone.flac"};
    const int loads = 200, early = 20;
    TProcessFigures atEarly;
    int played = 0;
    for (int i = 1; i <= loads; ++i) {
        const char* fixture = fixtures[i % 4];
        if (LoadAndPlay(host, fixture))
            ++played;
        else
            Check(false, "load " + std::to_string(i) + " of " + fixture + " plays");
        tq.MediaState(TARQUEN_REQ_STOP);
        if (i == early) atEarly = ReadProcessFigures();
    }
    const TProcessFigures atEnd = ReadProcessFigures();
    std::printf("%s\n%s\n", FiguresLine("load 20", atEarly).c_str(), FiguresLine("load 200", atEnd).c_str());
    Check(played == loads, "every load plays", std::to_string(played) + " of " + std::to_string(loads));
    TProcessFigures peerEarly, peerEnd;
    if (!Check(PeerGrowth(host, loads, peerEarly, peerEnd), std::string("the figures of the peer, ") + kLeakPeer))
        return;
    const auto grew = [](DWORD from, DWORD to) { return to > from ? to - from : 0; };
    const DWORD threads = grew(atEarly.threads, atEnd.threads), peerThreads = grew(peerEarly.threads, peerEnd.threads);
    const DWORD handles = grew(atEarly.handles, atEnd.handles), peerHandles = grew(peerEarly.handles, peerEnd.handles);
    const double megabytes = (double(atEnd.privateBytes) - double(atEarly.privateBytes)) / 1048576.0;
    const double peerMegabytes = (double(peerEnd.privateBytes) - double(peerEarly.privateBytes)) / 1048576.0;
    char grown[200];
    std::snprintf(grown, sizeof grown, "%lu threads, %lu handles, %.1f MB beside the peer's %lu, %lu, %.1f MB",
                  static_cast<unsigned long>(threads), static_cast<unsigned long>(handles), megabytes,
                  static_cast<unsigned long>(peerThreads), static_cast<unsigned long>(peerHandles), peerMegabytes);
    std::printf("growth from load 20 to 200: %s\n", grown);
    // The peer's thread count moves by a few from run to run (Wine's work queues come and go);
    // the leak this guards against grew by about 5 threads a load.
    Check(threads <= peerThreads + peerThreads / 5 + 3, "the threads grow no more than the peer's", grown);
    Check(handles <= peerHandles + peerHandles / 10 + 10, "the handles grow no more than the peer's", grown);
    Check(megabytes <= peerMegabytes * 1.2 + 4, "the private bytes grow no more than the peer's", grown);
}

// A close request leaves the player closed; a failed load after it and Tarquen_Free still end.
void FreeAfterCloseAndAFailedLoad(THost& host, const wchar_t* name) {
    const TTarquen& tq = host.Tq();
    if (!Check(LoadAndPlay(host, "pcm16.wav"), "a file plays")) return;
    Check(tq.MediaState(TARQUEN_REQ_CLOSE) == -1 && tq.GetState() == TARQUEN_ST_CLOSED, "the close request");
    const std::wstring path = name ? host.Fixture("no_such_file.mp4") : std::wstring();
    Check(tq.MediaLoad(host.Video(), name ? path.c_str() : nullptr, 0) == -1, "a load that fails");
    // The host's destructor frees the player, with a watchdog.
}

void FreeAfterCloseAndAMissingFile(THost& host) { FreeAfterCloseAndAFailedLoad(host, L"missing"); }
void FreeAfterCloseAndANullName(THost& host) { FreeAfterCloseAndAFailedLoad(host, nullptr); }

// When a file ends, the host loads the next one from its caption handler.
void LoadFromTheCaptionOfTheEnd(THost& host) {
    const TTarquen& tq = host.Tq();
    if (!Check(LoadAndPlay(host, "audio_only.m4a"), "a file plays")) return;
    int loads = 0;
    host.OnCaption([&](const std::string& caption) {
        if (caption != "EMPTY..." || loads > 0) return;
        ++loads;
        Check(host.Load("pcm16.wav") == -1, "the load from the caption handler");
    });
    Check(PumpUntil([&] { return loads > 0; }, 20000), "the end's caption arrives");
    host.OnCaption(nullptr);
    Check(host.WaitForState(TARQUEN_ST_PLAYING, 10000), "the next file plays",
          "state " + std::to_string(tq.GetState()));
}

// The host calls back into the library from its caption handler while a close is under way.
void ExportsFromTheCaptionsOfAClose(THost& host, const char* what, const std::function<void(const TTarquen&)>& call) {
    const TTarquen& tq = host.Tq();
    if (!Check(LoadAndPlay(host, "pcm16.wav"), "a file plays")) return;
    int calls = 0;
    host.OnCaption([&](const std::string& caption) {
        if (caption != "EMPTY..." || calls++ > 0) return;
        call(tq);
    });
    Check(tq.MediaState(TARQUEN_REQ_CLOSE) == -1, std::string("the close request, ") + what + " from its caption");
    host.OnCaption(nullptr);
    Check(calls > 0, "the handler ran");
    const uint8_t state = tq.GetState();
    Check(state == TARQUEN_ST_CLOSED || state == TARQUEN_ST_NO_PLAYER || state == TARQUEN_ST_PLAYING ||
              state == TARQUEN_ST_OPENING,
          "a defined state after the close", std::to_string(state));
    // A player that was closed (its framework shut down) plays again once made anew.
    Check(tq.Free() == -1 && tq.Init(host.Owner(), 0) == -1, "Tarquen_Free and Tarquen_Init");
    Check(LoadAndPlay(host, "tone.mp3"), "the new player plays");
}

void FreeFromTheCaptionsOfAClose(THost& host) {
    ExportsFromTheCaptionsOfAClose(host, "Tarquen_Free", [](const TTarquen& tq) { tq.Free(); });
}
void LoadFromTheCaptionsOfAClose(THost& host) {
    ExportsFromTheCaptionsOfAClose(host, "a load", [&host](const TTarquen&) { host.Load("audio_only.m4a"); });
}
void CloseFromTheCaptionsOfAClose(THost& host) {
    ExportsFromTheCaptionsOfAClose(host, "another close", [](const TTarquen& tq) { tq.MediaState(TARQUEN_REQ_CLOSE); });
}

// A load from a second thread while the owner's thread waits for a source that does not answer:
// the second load overtakes it, and both return.
void LoadFromAnotherThreadDuringAStalledLoad(THost& host) {
    const TTarquen& tq = host.Tq();
    DWORD secondTook = 0;
    bool secondReturned = false, secondPlayed = false;
    std::thread second([&] {
        Sleep(500);
        const DWORD start = GetTickCount();
        const std::wstring path = host.Fixture("pcm16.wav");
        tq.MediaLoad(host.Video(), path.c_str(), 0);
        secondTook = GetTickCount() - start;
        secondReturned = true;
        // The state answers on any thread; the owner's thread is still in its load.
        for (DWORD waited = 0; waited < 5000 && !secondPlayed; waited += 10) {
            secondPlayed = tq.GetState() == TARQUEN_ST_PLAYING;
            Sleep(10);
        }
    });
    const DWORD start = GetTickCount();
    Check(host.Load("stalls.wav") == -1, "the stalled load");
    const DWORD firstTook = GetTickCount() - start;
    second.join();
    Check(secondReturned && secondTook < 5000, "the second thread's load returns", std::to_string(secondTook) + " ms");
    Check(secondPlayed, "the second file plays while the first load waits");
    Check(firstTook < 12000, "the stalled load returns within its bound", std::to_string(firstTook) + " ms");
    // The overtaken load changes nothing: the second file plays on, or has ended.
    const uint8_t state = tq.GetState();
    Check(state == TARQUEN_ST_PLAYING || state == TARQUEN_ST_EMPTY, "the stalled load leaves the second alone",
          "state " + std::to_string(state));
}

// A source that does not answer is given up after its bound: the load returns and the player
// stays opening, without a medium.
void StalledLoadEndsAtItsBound(THost& host) {
    const TTarquen& tq = host.Tq();
    const DWORD start = GetTickCount();
    Check(host.Load("stalls.wav") == -1, "the stalled load");
    const DWORD took = GetTickCount() - start;
    Check(took < 12000, "returns within its bound", std::to_string(took) + " ms");
    Check(tq.GetState() == TARQUEN_ST_OPENING && tq.GetLength() == 0, "opening, without a medium",
          "state " + std::to_string(tq.GetState()));
    Check(LoadAndPlay(host, "pcm16.wav"), "the next load plays");
}

// A video loaded, then Tarquen_Free, over and over in one process (TQ_VIDEO_FREE_CYCLES times, 10
// by default): every Free returns (the host's watchdog fails the case at the first that does not),
// whether or not the video got to play.
void VideoFreeCycles(THost& host) {
    const TTarquen& tq = host.Tq();
    const char* asked = std::getenv("TQ_VIDEO_FREE_CYCLES");
    const int cycles = asked ? std::atoi(asked) : 10;
    int played = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (LoadAndPlay(host, cycle % 2 ? "h264_aac.mp4" : "vp8_vorbis.webm")) ++played;
        if (!Check(host.FreeWithin(10000), "cycle " + std::to_string(cycle) + ": Tarquen_Free returns") ||
            !Check(tq.Init(host.Owner(), 0) == -1, "Tarquen_Init again"))
            return;
    }
    std::printf("%d Tarquen_Free calls after a video load returned; %d of the videos played\n", cycles, played);
}

// Run in a comma locale (the test's environment): the report's decimal separator is that of the
// locale of the thread that loaded the library, not the C runtime's "C".
void ReportSizeInTheThreadsLocale(THost& host) {
    const TTarquen& tq = host.Tq();
    WCHAR separator[8] = {};
    GetLocaleInfoW(GetThreadLocale(), LOCALE_SDECIMAL, separator, 8);
    if (!Check(std::wstring(separator) == L",", "the thread's locale writes decimals with a comma",
               Narrow(separator, wcslen(separator))))
        return;
    Check(host.Load("float32.wav") == -1, "Tarquen_MediaLoad of float32.wav");
    BSTR slots[14] = {};
    Check(tq.GetMediaInfo(slots) == -1, "Tarquen_GetMediaInfo");
    const std::string size = slots[12] ? Narrow(slots[12], SysStringLen(slots[12])) : "(null)";
    Check(size == "FileSize : 1,09 MB", "the size of a file of 1,146,936 bytes", size);
    for (BSTR& slot : slots) SysFreeString(slot);
}

}  // namespace

const std::vector<TCase>& LifeCases() {
    static const std::vector<TCase> cases = {
        {"HostFrameworkOutlivesThePlayer", HostFrameworkOutlivesThePlayer, nullptr},
        {"ManyLoadsLeaveNothingBehind", ManyLoadsLeaveNothingBehind, nullptr},
        {"FreeAfterCloseAndAMissingFile", FreeAfterCloseAndAMissingFile, nullptr},
        {"FreeAfterCloseAndANullName", FreeAfterCloseAndANullName, nullptr},
        {"LoadFromTheCaptionOfTheEnd", LoadFromTheCaptionOfTheEnd, nullptr},
        {"FreeFromTheCaptionsOfAClose", FreeFromTheCaptionsOfAClose, nullptr},
        {"LoadFromTheCaptionsOfAClose", LoadFromTheCaptionsOfAClose, nullptr},
        {"CloseFromTheCaptionsOfAClose", CloseFromTheCaptionsOfAClose, nullptr},
        {"LoadFromAnotherThreadDuringAStalledLoad", LoadFromAnotherThreadDuringAStalledLoad, nullptr},
        {"StalledLoadEndsAtItsBound", StalledLoadEndsAtItsBound, nullptr},
        {"ReportSizeInTheThreadsLocale", ReportSizeInTheThreadsLocale, nullptr},
        {"VideoFreeCycles", VideoFreeCycles, nullptr},
    };
    return cases;
}

}  // namespace tqdll
