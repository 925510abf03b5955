// SPDX-License-Identifier: LGPL-2.1-or-later
// GStreamer under the framework: initialised once per process, never deinitialised, so the
// framework's objects keep working after the start count has dropped to 0.
#pragma once

// Initialises GStreamer on first use (gst_init_check). True when GStreamer is usable. Any thread.
bool EnsureGStreamer();
