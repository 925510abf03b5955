// SPDX-License-Identifier: LGPL-2.1-or-later
// The platform functions the player calls, defined in the test executable so that they take
// precedence over the platform library for the system's objects linked into it (on Windows the
// system's imports of them are redirected here, windows/suites). Kernel events that these
// definitions did not make go on to the platform's own functions.
#include "Fakes.h"

#include <gtest/gtest.h>
#include <mfapi.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <condition_variable>
#include <set>

// Replaces the system calls the player makes, so that a test decides their results and can read
// back what was called. The functions report to one script, created at first use and shared by the
// whole test executable: a step logs its name, runs a hook if there is one and returns S_OK or the
// scripted failure. On success the factory functions hand out fakes, and the sessions are also
// recorded in the World. Event handles are kept in a set of their own, which tells the script's
// events from the platform's.
Script& Script::Get() {
    static Script script;
    return script;
}

// Failure and hook are copied under the lock, and the hook runs after it is released: the mutex is
// not recursive, and a hook that calls into the player can reach Step again. The result is fixed
// before the hook runs, so a FailAt made inside the hook counts only from the next call of that
// name.
HRESULT Script::Step(const std::string& name) {
    std::function<void()> hook;
    HRESULT hr = S_OK;
    {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(name);
        auto f = failures_.find(name);
        if (f != failures_.end()) hr = f->second;
        auto h = hooks_.find(name);
        if (h != hooks_.end()) hook = h->second;
    }
    if (hook) hook();
    return hr;
}

// The script outlives a single test, so settings left over would leak into the next one. The
// values repeat the initialisers in the class; a new setting needs its default in both places.
void Script::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
    captions_.clear();
    failures_.clear();
    hooks_.clear();
    CxBorder = 1;
    CyBorder = 1;
    CyCaption = 20;
    Client = RECT{0, 0, 320, 240};
    ClientReadable = true;
    CreateEventFails = false;
    WindowMoves.clear();
    Waits.clear();
    DialogEnds.clear();
}

// Returns a copy, so that the caller can go through it without the lock while further calls are
// logged.
std::vector<std::string> Script::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

bool Script::Called(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    // Whole names are compared: "Session.Start" does not find "Session.Start:current".
    for (const std::string& c : calls_)
        if (c == name) return true;
    return false;
}

// Empties the log alone; failures and hooks set earlier stay in force.
void Script::ClearCalls() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

// Captions go to their own list and do not show up in Calls(). Their hooks share the map of the
// steps under the prefix "Caption:", so the hook for EMPTY... is registered as "Caption:EMPTY...".
// As in Step, it runs outside the lock.
void Script::AddCaption(HWND window, const std::string& text) {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(lock_);
        captions_.push_back(text);
        auto h = hooks_.find("Caption:" + text);
        if (h != hooks_.end()) hook = h->second;
    }
    if (hook) hook();
}

std::vector<std::string> Script::Captions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return captions_;
}

void Script::ClearCaptions() {
    std::lock_guard<std::mutex> guard(lock_);
    captions_.clear();
}

// ---------------------------------------------------------------------------------------------
namespace {

// The platform's own function of that name (on Windows, of that system module).
template <class F>
F Next(const char* name, const wchar_t* module = L"kernel32.dll") {
#ifdef _WIN32
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(module), name)));
#else
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
#endif
}

// An auto-reset or manual-reset event of the script; waits never block: an unsignalled event
// times out at once, so the close path of a session that never answers runs without waiting.
struct ScriptedEvent {
    bool manual;
    bool signalled;
};

std::mutex eventsLock;
std::set<ScriptedEvent*> events;

// Looks the handle up by address and does not read through it, so a platform handle or an event
// already closed gives null instead of an access to foreign memory.
ScriptedEvent* Scripted(HANDLE h) {
    std::lock_guard<std::mutex> guard(eventsLock);
    auto* e = static_cast<ScriptedEvent*>(h);
    return events.count(e) ? e : nullptr;
}

}  // namespace

HRESULT WINAPI MFStartup(ULONG version, DWORD flags) {
    EXPECT_EQ(version, 0x20070u);
    EXPECT_EQ(flags, 0u);
    HRESULT hr = Step("MFStartup");
    if (SUCCEEDED(hr)) ++World::Get().Startups;
    return hr;
}

HRESULT WINAPI MFShutdown() {
    // Counted before the step, so a shutdown scripted to fail still counts, whereas Startups holds
    // only the successful calls.
    ++World::Get().Shutdowns;
    return Step("MFShutdown");
}

HRESULT WINAPI MFCreateMediaSession(IMFAttributes* configuration, IMFMediaSession** session) {
    EXPECT_EQ(configuration, nullptr);
    HRESULT hr = Step("MFCreateMediaSession");
    if (FAILED(hr)) return hr;
    ComPtr<FakeSession> made = Make<FakeSession>();
    // Recorded as well as handed out, so that a test can still read the session's records after
    // the player has let it go.
    World::Get().Sessions.push_back(made);
    *session = made.Detach();
    return S_OK;
}

HRESULT WINAPI MFCreateSourceResolver(IMFSourceResolver** resolver) {
    HRESULT hr = Step("MFCreateSourceResolver");
    if (SUCCEEDED(hr)) *resolver = new FakeResolver;
    return hr;
}

HRESULT WINAPI MFCreateTopology(IMFTopology** topology) {
    HRESULT hr = Step("MFCreateTopology");
    if (SUCCEEDED(hr)) *topology = new FakeTopology;
    return hr;
}

HRESULT WINAPI MFCreateTopologyNode(MF_TOPOLOGY_TYPE type, IMFTopologyNode** node) {
    // The two names let a test fail one kind of node alone; a type other than output is logged as
    // source.
    HRESULT hr = Step(type == MF_TOPOLOGY_OUTPUT_NODE ? "MFCreateTopologyNode:output" : "MFCreateTopologyNode:source");
    if (SUCCEEDED(hr)) *node = new FakeNode(type);
    return hr;
}

HRESULT WINAPI MFCreateAudioRendererActivate(IMFActivate** activate) {
    HRESULT hr = Step("MFCreateAudioRendererActivate");
    if (SUCCEEDED(hr)) *activate = new FakeActivate("audio", nullptr);
    return hr;
}

HRESULT WINAPI MFCreateVideoRendererActivate(HWND video, IMFActivate** activate) {
    HRESULT hr = Step("MFCreateVideoRendererActivate");
    if (SUCCEEDED(hr)) *activate = new FakeActivate("video", video);
    return hr;
}

HRESULT WINAPI MFGetService(IUnknown* object, REFGUID service, REFIID riid, LPVOID* ppv) {
    ComPtr<IMFMediaSession> session;
    if (!object ||
        FAILED(object->QueryInterface(IID_IMFMediaSession, reinterpret_cast<void**>(session.GetAddressOf()))))
        return E_NOINTERFACE;
    return static_cast<FakeSession*>(session.Get())->Service(service, riid, ppv);
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    Script::Get().AddCaption(hwnd, text ? text : "(null)");
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    Script& s = Script::Get();
    // The step comes first, so the call is logged even when it goes on to fail. On failure the
    // rectangle is left unwritten.
    if (FAILED(Step("GetClientRect")) || !s.ClientReadable || !hwnd) return FALSE;
    *rect = s.Client;
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // The move is recorded even if the step is scripted to fail.
    Script::Get().WindowMoves.push_back({hwnd, insertAfter, x, y, cx, cy, flags});
    return SUCCEEDED(Step("SetWindowPos"));
}

int WINAPI GetSystemMetrics(int index) {
    Script& s = Script::Get();
    switch (index) {
        case SM_CXBORDER: return s.CxBorder;
        case SM_CYBORDER: return s.CyBorder;
        case SM_CYCAPTION: return s.CyCaption;
        default: return 0;
    }
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name) {
    EXPECT_EQ(sa, nullptr);
    EXPECT_EQ(name, nullptr);
    // The step's result is not used: only CreateEventFails makes the creation fail, while FailAt
    // on this name has no effect.
    Step("CreateEventA");
    if (Script::Get().CreateEventFails) return nullptr;
    auto* e = new ScriptedEvent{manualReset != FALSE, initialState != FALSE};
    std::lock_guard<std::mutex> guard(eventsLock);
    events.insert(e);
    return e;
}

DWORD WINAPI GetLastError() { return Script::Get().CreateEventFails ? ERROR_NOT_ENOUGH_MEMORY : 0; }

BOOL WINAPI SetEvent(HANDLE h) {
    if (!h) return FALSE;
    ScriptedEvent* e = Scripted(h);
    if (!e) return Next<BOOL(WINAPI*)(HANDLE)>("SetEvent")(h);
    Step("SetEvent");
    e->signalled = true;
    return TRUE;
}

// Waits on the script's own events (or on none) are logged; a real handle (a thread of the
// system's own waiting for another) is waited for as the platform does, unlogged.
DWORD WINAPI WaitForSingleObject(HANDLE h, DWORD ms) {
    ScriptedEvent* e = h ? Scripted(h) : nullptr;
    if (h && !e) return Next<DWORD(WINAPI*)(HANDLE, DWORD)>("WaitForSingleObject")(h, ms);
    Script::Get().Waits.push_back(ms);
    Step("WaitForSingleObject");
    if (!h) return WAIT_FAILED;
    if (!e->signalled) return WAIT_TIMEOUT;
    if (!e->manual) e->signalled = false;
    return WAIT_OBJECT_0;
}

#ifdef _WIN32
// On Windows the player's close wait also answers sent messages; on one handle it is the same
// wait as WaitForSingleObject's.
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags) {
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(wakeMask, static_cast<DWORD>(QS_SENDMESSAGE));
    if (count == 1 && handles[0] && !Scripted(handles[0]))
        return Next<DWORD(WINAPI*)(DWORD, const HANDLE*, DWORD, DWORD, DWORD)>(
            "MsgWaitForMultipleObjectsEx", L"user32.dll")(count, handles, ms, wakeMask, flags);
    return count == 1 ? WaitForSingleObject(handles[0], ms) : WAIT_FAILED;
}
#endif

BOOL WINAPI CloseHandle(HANDLE h) {
    // Scripted takes the same non-recursive lock and has to return before the guard below is made.
    // Removal from the set and deletion share one guard, so no lookup can find an event that is
    // already deleted.
    ScriptedEvent* e = Scripted(h);
    if (!e) return Next<BOOL(WINAPI*)(HANDLE)>("CloseHandle")(h);
    Step("CloseHandle");
    std::lock_guard<std::mutex> guard(eventsLock);
    events.erase(e);
    delete e;
    return TRUE;
}

// Whether the close event of the script is signalled now.
bool ScriptedEventSignalled(HANDLE h) {
    ScriptedEvent* e = Scripted(h);
    return e && e->signalled;
}

bool ScriptedEventAlive(HANDLE h) { return Scripted(h) != nullptr; }

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    Script::Get().DialogEnds.push_back(result);
    return TRUE;
}
