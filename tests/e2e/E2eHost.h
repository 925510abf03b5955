// A host of the real library for the end-to-end suite: libtarquen.so opened from TQ_LIBRARY and
// its 24 exports looked up, two X11 windows (owner and video), and the owner's captions as the X
// server saw them change (recorded with the RECORD extension, so none is missed).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The exports, with the types of include/tarquen.h.
struct TarquenApi {
    int32_t (*Init)(uintptr_t, int32_t);
    int32_t (*Free)();
    int32_t (*MediaLoad)(uintptr_t, const char16_t*, int32_t);
    int32_t (*MediaState)(int32_t);
    int32_t (*SetVideoWindowResize)();
    int32_t (*SetVideoAspectRatioMode)(int32_t);
    int32_t (*SetVolumeChannels)(int32_t);
    int32_t (*SetPosition)(uint64_t);
    int32_t (*SetRate)(float);
    int32_t (*RepaintVideo)();
    int32_t (*SetPlayMode)(int32_t);
    uint8_t (*GetState)();
    int64_t (*GetPos)();
    uint64_t (*GetLength)();
    void (*GetTime)(uint8_t*, int32_t);
    uint32_t (*GetSoundChannels)();
    float (*GetMaxPlayRate)();
    float (*GetMinPlayRate)();
    int32_t (*SetVideoWindow)(uintptr_t, int32_t);
    int32_t (*ShowAboutBox)();
};

// The library, loaded once per process (it keeps one player per process).
const TarquenApi& Tarquen();
std::string LibraryPath();

// X11 ids and the connection, kept opaque here so that Xlib's macros stay out of the tests.
typedef unsigned long Window;
struct _XDisplay;
typedef struct _XDisplay Display;

// Records every WM_NAME the X server is asked to store on one window.
class CaptionRecorder {
public:
    explicit CaptionRecorder(Window window);
    ~CaptionRecorder();
    bool Recording() const { return context_ != 0; }
    std::vector<std::string> Captions();
    // Waits until the last caption is text, at most timeout; the captions seen by then.
    bool WaitForLast(const std::string& text, std::chrono::milliseconds timeout);
    void Clear();

private:
    static void Intercept(char* self, void* data);
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    unsigned long context_ = 0;
    Window window_;
    unsigned long wmName_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> captions_;
    bool started_ = false;
};

class E2e : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Fixture(const char* name) const;
    std::u16string Wide(const std::string& s) const { return std::u16string(s.begin(), s.end()); }
    int32_t Load(const std::string& path);
    // Waits until the player is in state, at most timeout.
    bool WaitForState(uint8_t state, std::chrono::milliseconds timeout);
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    std::pair<unsigned, unsigned> ClientSize(Window w);
    void Sync();

    // A test that expects GStreamer to log errors says so; any other error fails it.
    bool expectGstErrors_ = false;
    Display* display_ = nullptr;
    Window owner_ = 0, video_ = 0;
    std::unique_ptr<CaptionRecorder> recorder_;
};
