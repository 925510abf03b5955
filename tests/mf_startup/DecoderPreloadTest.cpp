// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoders' plugin is loaded when the framework starts, before any file asks for it, and its
// load is over once the framework's last stop returns.
#include "ChildTest.h"
#include "MfTestSupport.h"

namespace {

// Run in a child by the test below: a process that has loaded no plugin yet.
TEST(DecoderPreloadChild, DISABLED_LoadedByTheLastStop) {
    ASSERT_HR(S_OK, MFStartup(MF_VERSION, 0));
    ASSERT_HR(S_OK, MFShutdown());
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), "libav");
    ASSERT_NE(plugin, nullptr) << "gstreamer1.0-libav is missing";
    EXPECT_TRUE(gst_plugin_is_loaded(plugin));
    gst_object_unref(plugin);
}

TEST(DecoderPreload, TheDecodersAreLoadedWithoutAFile) {
    EXPECT_CHILD_PASSES("DecoderPreloadChild.DISABLED_LoadedByTheLastStop", std::chrono::seconds(60));
}

}  // namespace
