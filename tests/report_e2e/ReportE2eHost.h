// SPDX-License-Identifier: LGPL-2.1-or-later
// What the report and capture suites share beside the library's exports (Tarquen()): the
// fixture path, the slot array and waits with a time-out.
#pragma once

#include "GstErrorWatch.h"
#include "TarquenLibrary.h"
#include "Waiting.h"

#include <windows.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "include/tarquen.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline std::string FixturePath(const char* name) { return tqtest::FixtureFile(name); }

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Polls until the condition holds or the time-out passes; true when it held.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return tqtest::WaitUntil(condition, timeout);
}

// The host's slot array of the report, every slot starting null.
class THostSlots {
public:
    ~THostSlots() {
        for (BSTR s : slots_) SysFreeString(s);
    }
    BSTR* Get() { return slots_.data(); }
    std::string Text(int i) const {
        if (!slots_[i]) return "<null>";
        std::u16string w(slots_[i], SysStringLen(slots_[i]));
        return std::string(w.begin(), w.end());  // the texts checked here are ASCII
    }
    std::u16string Wide(int i) const {
        return slots_[i] ? std::u16string(slots_[i], SysStringLen(slots_[i])) : std::u16string(u"<null>");
    }
    bool Null(int i) const { return slots_[i] == nullptr; }

private:
    std::array<BSTR, 14> slots_{};
};
