// SPDX-License-Identifier: LGPL-2.1-or-later
// The script of the engine suite: every call of the player into the platform is logged by name,
// and a test can make any of them fail or run a hook when it happens.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class Script {
public:
    static Script& Get();

    // Logs the call and answers its scripted result: S_OK unless FailAt named it.
    HRESULT Step(const std::string& name);
    void FailAt(const std::string& name, HRESULT hr = E_FAIL) { failures_[name] = hr; }
    void OnCall(const std::string& name, std::function<void()> hook) { hooks_[name] = std::move(hook); }
    void Clear();

    std::vector<std::string> Calls() const;
    bool Called(const std::string& name) const;
    void ClearCalls();

    // Captions written with SetWindowTextA, in order.
    void AddCaption(HWND window, const std::string& text);
    std::vector<std::string> Captions() const;
    void ClearCaptions();

    // Window metrics and client rectangles of the scripted windows.
    int CxBorder = 1, CyBorder = 1, CyCaption = 20;
    RECT Client{0, 0, 320, 240};
    bool ClientReadable = true;
    bool CreateEventFails = false;

    struct WindowPos {
        HWND window;
        HWND insertAfter;
        int x, y, cx, cy;
        UINT flags;
    };
    std::vector<WindowPos> WindowMoves;
    std::vector<DWORD> Waits;  // time-outs handed to WaitForSingleObject
    std::vector<INT_PTR> DialogEnds;

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    std::vector<std::string> captions_;
    std::map<std::string, HRESULT> failures_;
    std::map<std::string, std::function<void()>> hooks_;
};

inline HRESULT Step(const std::string& name) { return Script::Get().Step(name); }

// A scripted getter: logs the call and, when it succeeds, answers value in *out. value is read
// after the step, so a hook of the call may still change it.
template <class T, class V>
HRESULT StepAnswer(const std::string& name, T* out, const V& value) {
    HRESULT hr = Step(name);
    if (SUCCEEDED(hr)) *out = value;
    return hr;
}
