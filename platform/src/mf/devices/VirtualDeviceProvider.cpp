// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VirtualDeviceProvider.h"

#include "VirtualDevice.h"
#include "mf/startup/FrameworkStart.h"

#include <tq_testing.h>

#include <atomic>
#include <mutex>

// Offers a configurable number of virtual capture devices to GStreamer's device monitor.
// TqTestRegisterVirtualDevices stores the two counts and, the first time, registers a static
// plugin whose PluginInit registers the provider. Later probes read the counts and build that many
// devices, so a changed count shows up in the next scan without registering again.
struct _TqVirtualDeviceProvider {
    GstDeviceProvider parent;
};

G_DEFINE_TYPE(TqVirtualDeviceProvider, tq_virtual_device_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

// The counts the next probe offers; any thread may change them.
std::atomic<int> g_cameras{0};
std::atomic<int> g_microphones{0};

// Builds new device objects on each probe, numbered from 1, with cameras ahead of microphones.
// Counts of 2 and 1 give camera 1, camera 2, microphone 1; two zero counts give a null list, which
// is GLib's empty list.
GList* Probe(GstDeviceProvider*) {
    GList* devices = nullptr;
    for (int i = 1; i <= g_cameras.load(); ++i) devices = g_list_append(devices, TqVirtualDeviceNew(true, i));
    for (int i = 1; i <= g_microphones.load(); ++i) devices = g_list_append(devices, TqVirtualDeviceNew(false, i));
    return devices;
}

gboolean PluginInit(GstPlugin* plugin) {
    // One above GST_RANK_PRIMARY, so the provider outranks those registered at that rank.
    return gst_device_provider_register(plugin, "tarquenvirtualdevices", GST_RANK_PRIMARY + 1,
                                        TQ_TYPE_VIRTUAL_DEVICE_PROVIDER);
}

}  // namespace

static void tq_virtual_device_provider_class_init(TqVirtualDeviceProviderClass* klass) {
    // Only probe is set, with no start, so the device list is a snapshot and no later additions or
    // removals are announced.
    GST_DEVICE_PROVIDER_CLASS(klass)->probe = Probe;
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Tarquen virtual devices",
                                                  "Source/Video/Audio", "Virtual cameras and microphones for tests",
                                                  "Tarquen");
}

static void tq_virtual_device_provider_init(TqVirtualDeviceProvider*) {}

// Registers the provider on first call and sets how many devices of each kind it offers.
// Any thread.
void WINAPI TqTestRegisterVirtualDevices(int cameras, int microphones) {
    // Stored before registration and outside call_once, so the first probe already sees the counts
    // and later calls can change them. Negative counts become 0.
    g_cameras.store(cameras > 0 ? cameras : 0);
    g_microphones.store(microphones > 0 ? microphones : 0);
    static std::once_flag once;
    // Concurrent first callers wait here until the registration attempt has finished.
    std::call_once(once, [] {
        if (!EnsureGStreamer()) return;
        gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "tarquenvirtual",
                                   "Virtual capture devices for tests", PluginInit, "0.1", "LGPL", "tarquen", "tarquen",
                                   "https://example.invalid/tarquen");
    });
}
