// The real library, loaded as a host loads it (TQ_LIBRARY), its exports looked up by name, plus
// what these suites share: the fixture path, the slot array, waits with a time-out and a watch on
// GStreamer's error log.
#pragma once

#include <windows.h>

#include "include/tarquen.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TTarquen {
    decltype(&Tarquen_Init) Init = nullptr;
    decltype(&Tarquen_Free) Free = nullptr;
    decltype(&Tarquen_MediaLoad) MediaLoad = nullptr;
    decltype(&Tarquen_SetPlayMode) SetPlayMode = nullptr;
    decltype(&Tarquen_GetState) GetState = nullptr;
    decltype(&Tarquen_GetLength) GetLength = nullptr;
    decltype(&Tarquen_GetSoundChannels) GetSoundChannels = nullptr;
    decltype(&Tarquen_GetCurrentFrame) GetCurrentFrame = nullptr;
    decltype(&Tarquen_GetEnumerateCaptureDevices) GetEnumerateCaptureDevices = nullptr;
    decltype(&Tarquen_GetMediaInfo) GetMediaInfo = nullptr;
    decltype(&Tarquen_SetMsgBoxTextLang) SetMsgBoxTextLang = nullptr;

    // Loaded once per process and kept: each test case runs in a process of its own.
    static const TTarquen& Get() {
        static TTarquen t = Load();
        return t;
    }

private:
    template <class F>
    static void Find(void* library, const char* name, F& f) {
        f = reinterpret_cast<F>(dlsym(library, name));
        if (!f) ADD_FAILURE() << "export not found: " << name;
    }
    static TTarquen Load() {
        TTarquen t;
        const char* path = std::getenv("TQ_LIBRARY");
        void* library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!library) {
            ADD_FAILURE() << "cannot load the library: " << (path ? dlerror() : "TQ_LIBRARY is not set");
            return t;
        }
        Find(library, "Tarquen_Init", t.Init);
        Find(library, "Tarquen_Free", t.Free);
        Find(library, "Tarquen_MediaLoad", t.MediaLoad);
        Find(library, "Tarquen_SetPlayMode", t.SetPlayMode);
        Find(library, "Tarquen_GetState", t.GetState);
        Find(library, "Tarquen_GetLength", t.GetLength);
        Find(library, "Tarquen_GetSoundChannels", t.GetSoundChannels);
        Find(library, "Tarquen_GetCurrentFrame", t.GetCurrentFrame);
        Find(library, "Tarquen_GetEnumerateCaptureDevices", t.GetEnumerateCaptureDevices);
        Find(library, "Tarquen_GetMediaInfo", t.GetMediaInfo);
        Find(library, "Tarquen_SetMsgBoxTextLang", t.SetMsgBoxTextLang);
        return t;
    }
};

inline std::string FixturePath(const char* name) {
    const char* dir = std::getenv("TQ_FIXTURES");
    return std::string(dir ? dir : "/tmp/tqfx") + "/" + name;
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Polls until the condition holds or the time-out passes; true when it held.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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

// GStreamer errors logged while a test runs; a test that expects none checks them at its end.
class TGstErrorWatch {
public:
    TGstErrorWatch() { gst_debug_add_log_function(&TGstErrorWatch::Log, this, nullptr); }
    ~TGstErrorWatch() { gst_debug_remove_log_function_by_data(this); }
    std::vector<std::string> Errors() {
        std::lock_guard<std::mutex> guard(lock_);
        return errors_;
    }

private:
    static void Log(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint, GObject*,
                    GstDebugMessage* message, gpointer self) {
        if (level != GST_LEVEL_ERROR) return;
        // wavparse probes every PCM WAV for DTS and logs the miss as an error: not a fault.
        const std::string text = gst_debug_message_get(message);
        if (text.find("Failed to typefind for caps: audio/x-dts") != std::string::npos) return;
        auto* watch = static_cast<TGstErrorWatch*>(self);
        std::lock_guard<std::mutex> guard(watch->lock_);
        watch->errors_.push_back(std::string(gst_debug_category_get_name(category)) + ": " + text);
    }
    std::mutex lock_;
    std::vector<std::string> errors_;
};
