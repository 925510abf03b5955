// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DecoderPreload.h"

#include "DependencyPreload.h"

#include <dlfcn.h>
#include <gst/gst.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Loads one GStreamer plugin on a detached thread and lets other threads wait for the end. Both
// sides meet in g_loading, guarded by g_lock: the starter sets it, the worker clears it and
// signals g_done. A wait with no load under way returns at once.
constexpr const char* kDecoderPlugin = "libav";

std::mutex g_lock;
std::condition_variable g_done;
bool g_loading = false;

}  // namespace

void PreloadDecoders() {
    std::lock_guard<std::mutex> hold(g_lock);
    try {
        std::thread([] {
            if (GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), kDecoderPlugin)) {
                std::vector<void*> dependencies;
                if (const gchar* file = gst_plugin_get_filename(plugin)) dependencies = LoadDependenciesOneByOne(file);
                if (GstPlugin* loaded = gst_plugin_load(plugin)) gst_object_unref(loaded);
                for (void* handle : dependencies) dlclose(handle);
                gst_object_unref(plugin);
            }
            std::lock_guard<std::mutex> hold(g_lock);
            g_loading = false;
            g_done.notify_all();
        }).detach();
        // Set only once the thread exists, so a failed start leaves it false and no waiter hangs.
        // The worker cannot clear it too early: g_lock is held here until return.
        g_loading = true;
    } catch (const std::system_error&) {
        // No thread: the first file that needs the plugin loads it.
    }
}

void AwaitDecoderPreload() {
    std::unique_lock<std::mutex> hold(g_lock);
    g_done.wait(hold, [] { return !g_loading; });
}
