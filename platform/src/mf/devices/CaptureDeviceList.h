// SPDX-License-Identifier: LGPL-2.1-or-later
// A fresh scan of the capture devices of one kind with GStreamer's device monitor, in the
// monitor's order except that the test-only virtual devices come first.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

struct CaptureDevice {
    GstDevice* device = nullptr;  // owned reference
    std::string name;             // the display name
    std::string link;             // a stable id: the device's path, or one made from its class and name
};

class CaptureDeviceList {
public:
    // Scans "Video/Source" devices when video, "Audio/Source" ones otherwise. Host thread (any
    // thread but a GStreamer streaming thread).
    explicit CaptureDeviceList(bool video);
    ~CaptureDeviceList();
    CaptureDeviceList(const CaptureDeviceList&) = delete;
    CaptureDeviceList& operator=(const CaptureDeviceList&) = delete;

    const std::vector<CaptureDevice>& Devices() const { return devices_; }

private:
    std::vector<CaptureDevice> devices_;
};
