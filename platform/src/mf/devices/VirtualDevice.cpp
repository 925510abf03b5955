// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VirtualDevice.h"

#include <string>

// Implements a GstDevice that stands for a fake camera or microphone. TqVirtualDeviceNew creates
// the object with its name, caps and marker property, then sets the camera flag. When GStreamer
// later asks the device for an element, CreateElement reads that flag to choose between a video
// and an audio test source.
struct _TqVirtualDevice {
    GstDevice parent;
    gboolean camera;
};

G_DEFINE_TYPE(TqVirtualDevice, tq_virtual_device, GST_TYPE_DEVICE)

namespace {

// These caps are used twice, as what the device advertises and as the filter in its element, so
// the stream matches what enumeration reported.
const char* const kCameraCaps = "video/x-raw,format=BGRx,width=640,height=480,framerate=30/1";
const char* const kMicrophoneCaps = "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=48000";

GstElement* CreateElement(GstDevice* device, const gchar* name) {
    auto* self = reinterpret_cast<TqVirtualDevice*>(device);
    std::string description =
        self->camera
            ? std::string("videotestsrc is-live=true pattern=smpte100 ! capsfilter caps=\"") + kCameraCaps + "\""
            : std::string("audiotestsrc is-live=true wave=sine freq=440 ! capsfilter caps=\"") + kMicrophoneCaps + "\"";
    GError* error = nullptr;
    // TRUE turns the unlinked pad of the capsfilter into a ghost pad on the bin, which gives the
    // element its source pad.
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    // The parser can report a recoverable error and still return a bin, so the error is freed
    // without discarding the bin.
    if (error) g_error_free(error);
    if (bin && name) gst_object_set_name(GST_OBJECT(bin), name);
    return bin;
}

}  // namespace

static void tq_virtual_device_class_init(TqVirtualDeviceClass* klass) {
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
}

static void tq_virtual_device_init(TqVirtualDevice* self) { self->camera = FALSE; }

GstDevice* TqVirtualDeviceNew(bool camera, int number) {
    std::string name =
        std::string(camera ? "Tarquen Virtual Camera " : "Tarquen Virtual Microphone ") + std::to_string(number);
    // Published as device.path, the first key StableLink looks up, so camera 1 gets a link ending
    // in "camera:1" that stays the same from scan to scan.
    std::string path =
        std::string(camera ? "tarquen-virtual:camera:" : "tarquen-virtual:microphone:") + std::to_string(number);
    GstCaps* caps = gst_caps_from_string(camera ? kCameraCaps : kMicrophoneCaps);
    GstStructure* props = gst_structure_new("properties", "device.path", G_TYPE_STRING, path.c_str(),
                                            TQ_VIRTUAL_DEVICE_PROPERTY, G_TYPE_BOOLEAN, TRUE, nullptr);
    auto* device = static_cast<TqVirtualDevice*>(
        g_object_new(TQ_TYPE_VIRTUAL_DEVICE, "display-name", name.c_str(), "caps", caps, "device-class",
                     camera ? "Video/Source" : "Audio/Source", "properties", props, nullptr));
    // The flag is a plain field, not a GObject property, so it can only be set once the object
    // exists.
    device->camera = camera;
    // The device took its own hold on the caps and properties during construction, so the local
    // ones are released here.
    gst_caps_unref(caps);
    gst_structure_free(props);
    return GST_DEVICE(device);
}
