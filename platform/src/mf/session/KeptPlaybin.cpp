#include "KeptPlaybin.h"

#include <mutex>
#include <utility>

namespace {

std::mutex gKeptMutex;
GstElement* gKept = nullptr;  // guarded by gKeptMutex; lives until exit, as GStreamer's own objects

}  // namespace

GstElement* TakeKeptPlaybin() {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    return std::exchange(gKept, nullptr);
}

void KeepPlaybin(GstElement* playbin) {
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        if (!gKept) {
            gKept = playbin;
            return;
        }
    }
    gst_object_unref(playbin);
}
