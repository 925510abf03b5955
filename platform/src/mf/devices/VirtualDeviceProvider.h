// SPDX-License-Identifier: LGPL-2.1-or-later
// The test-only device provider behind TqTestRegisterVirtualDevices: registered once per
// process under a static plugin, it offers the counts of virtual cameras and microphones last
// asked for.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS
#define TQ_TYPE_VIRTUAL_DEVICE_PROVIDER (tq_virtual_device_provider_get_type())
G_DECLARE_FINAL_TYPE(TqVirtualDeviceProvider, tq_virtual_device_provider, TQ, VIRTUAL_DEVICE_PROVIDER,
                     GstDeviceProvider)
G_END_DECLS
