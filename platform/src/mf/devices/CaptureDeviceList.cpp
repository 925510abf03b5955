// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CaptureDeviceList.h"

#include "VirtualDevice.h"
#include "mf/startup/FrameworkStart.h"

#include <algorithm>

namespace {

std::string PropertyString(const GstStructure* props, const char* key) {
    const gchar* value = props ? gst_structure_get_string(props, key) : nullptr;
    return value ? value : "";
}

std::string StableLink(GstDevice* device, const std::string& name) {
    GstStructure* props = gst_device_get_properties(device);
    std::string link;
    for (const char* key : {"device.path", "api.v4l2.path", "object.path"}) {
        link = PropertyString(props, key);
        if (!link.empty()) break;
    }
    if (props) gst_structure_free(props);
    if (!link.empty()) return link;
    // Audio server devices have no path, but a name of their own that the server keeps unique
    // (several null sinks all show "Monitor of Null Output").
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* internal = nullptr;
        g_object_get(device, "internal-name", &internal, nullptr);
        if (internal && internal[0]) link = std::string("pulse:") + internal;
        g_free(internal);
        if (!link.empty()) return link;
    }
    gchar* klass = gst_device_get_device_class(device);
    link = std::string("device:") + (klass ? klass : "") + ":" + name;
    g_free(klass);
    return link;
}

bool IsVirtual(GstDevice* device) {
    GstStructure* props = gst_device_get_properties(device);
    gboolean marked = FALSE;
    if (props) gst_structure_get_boolean(props, TQ_VIRTUAL_DEVICE_PROPERTY, &marked);
    if (props) gst_structure_free(props);
    return marked;
}

}  // namespace

CaptureDeviceList::CaptureDeviceList(bool video) {
    if (!EnsureGStreamer()) return;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, video ? "Video/Source" : "Audio/Source", nullptr);
    // Started for the scan rather than asked to probe: the audio server provider's probe connects
    // a client that it never frees (about 86 KB a scan), while its start and stop release theirs.
    // A provider without a start of its own is probed once by the monitor's start. A monitor that
    // could start no provider has nothing to list, and asking it would probe them all again.
    const bool started = gst_device_monitor_start(monitor);
    GList* list = started ? gst_device_monitor_get_devices(monitor) : nullptr;
    for (GList* l = list; l; l = l->next) {
        auto* device = static_cast<GstDevice*>(l->data);
        gchar* name = gst_device_get_display_name(device);
        CaptureDevice entry;
        entry.device = static_cast<GstDevice*>(gst_object_ref(device));
        entry.name = name ? name : "";
        entry.link = StableLink(device, entry.name);
        g_free(name);
        devices_.push_back(std::move(entry));
    }
    g_list_free_full(list, gst_object_unref);
    if (started) gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
    std::stable_partition(devices_.begin(), devices_.end(), [](const CaptureDevice& d) { return IsVirtual(d.device); });
}

CaptureDeviceList::~CaptureDeviceList() {
    for (CaptureDevice& d : devices_) gst_object_unref(d.device);
}
