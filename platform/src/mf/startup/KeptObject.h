// SPDX-License-Identifier: LGPL-2.1-or-later
// One GStreamer object kept from one use to the next, for objects whose second use skips work
// their first one does (a factory list built and sorted, a decoder bin made). At most one is kept;
// one handed back while another is kept is released.
//
// Thread safety: any thread.
#pragma once

#include <gst/gst.h>

#include <mutex>

class KeptObject {
public:
    // The kept object, its reference now the caller's, or null when none is kept.
    gpointer Take();
    // Takes the caller's reference to object: kept for the next Take, or released when one is
    // kept already.
    void Keep(gpointer object);

private:
    std::mutex mutex_;
    gpointer kept_ = nullptr;  // guarded by mutex_
};
