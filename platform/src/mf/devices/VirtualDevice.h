// SPDX-License-Identifier: LGPL-2.1-or-later
// A device of the test-only virtual device provider: a GstDevice whose element is a live test
// source (colour bars or a sine tone) behind a bin with one "src" pad.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS
#define TQ_TYPE_VIRTUAL_DEVICE (tq_virtual_device_get_type())
G_DECLARE_FINAL_TYPE(TqVirtualDevice, tq_virtual_device, TQ, VIRTUAL_DEVICE, GstDevice)
G_END_DECLS

// The property that marks our devices, so that enumeration can put them first.
#define TQ_VIRTUAL_DEVICE_PROPERTY "tarquen.virtual"

// A new (floating) camera or microphone numbered from 1.
GstDevice* TqVirtualDeviceNew(bool camera, int number);
