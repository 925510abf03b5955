// SPDX-License-Identifier: LGPL-2.1-or-later
// GStreamer's buffers under the started framework: large ones in pages of their own, outside
// malloc, small ones with GStreamer's system memory; a default the process chose stays its own.
#include "ChildTest.h"
#include "MfTestSupport.h"

#include <malloc.h>

#include <cstdint>

namespace {

// What malloc holds for its callers: in its arenas and in blocks it mapped on its own.
size_t MallocInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class BufferMemory : public testing::Test {
protected:
    void SetUp() override { ASSERT_HR(S_OK, MFStartup(MF_VERSION, 0)); }
    void TearDown() override { MFShutdown(); }
};

TEST_F(BufferMemory, AFrameSizedBufferIsNotTakenFromMalloc) {
    constexpr gsize kFrame = 1920 * 1088 * 3 / 2;
    const size_t before = MallocInUse();
    GstBuffer* frame = gst_buffer_new_allocate(nullptr, kFrame, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(MallocInUse(), before + kFrame / 4) << "the frame's bytes came from malloc";

    GstMapInfo map;
    ASSERT_TRUE(gst_buffer_map(frame, &map, GST_MAP_WRITE));
    for (gsize i = 0; i < kFrame; i += 4096) map.data[i] = static_cast<guint8>(i >> 12);
    guint8* const base = map.data;
    gst_buffer_unmap(frame, &map);

    // A region of it shares the pages (no copy) and cannot be written through.
    GstBuffer* region = gst_buffer_copy_region(frame, GST_BUFFER_COPY_MEMORY, 8192, 1 << 20);
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(gst_buffer_map(region, &map, GST_MAP_READ));
    EXPECT_EQ(map.data, base + 8192);
    EXPECT_EQ(map.size, gsize{1} << 20);
    EXPECT_EQ(map.data[4096], 3);
    gst_buffer_unmap(region, &map);
    GstMemory* shared = gst_buffer_peek_memory(region, 0);
    EXPECT_FALSE(gst_memory_map(shared, &map, GST_MAP_WRITE));
    gst_buffer_unref(region);
    gst_buffer_unref(frame);
}

TEST_F(BufferMemory, AlignmentAndZeroFlagsAreHonoured) {
    GstAllocationParams params;
    gst_allocation_params_init(&params);
    params.align = 16383;  // beyond a page
    params.prefix = 64;
    params.padding = 64;
    params.flags = static_cast<GstMemoryFlags>(GST_MEMORY_FLAG_ZERO_PREFIXED | GST_MEMORY_FLAG_ZERO_PADDED);
    GstMemory* mem = gst_allocator_alloc(nullptr, 1 << 20, &params);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(mem->offset, 64u);
    EXPECT_GE(mem->maxsize, (gsize{1} << 20) + 128);
    GstMapInfo map;
    ASSERT_TRUE(gst_memory_map(mem, &map, GST_MAP_READWRITE));
    EXPECT_EQ((reinterpret_cast<uintptr_t>(map.data) - 64) % 16384, 0u);
    EXPECT_EQ(map.data[-64], 0);
    EXPECT_EQ(map.data[map.size + 63], 0);
    gst_memory_unmap(mem, &map);
    gst_memory_unref(mem);
}

TEST_F(BufferMemory, SmallBuffersStayWithTheSystemAllocator) {
    GstBuffer* small = gst_buffer_new_allocate(nullptr, 4096, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(gst_memory_is_type(gst_buffer_peek_memory(small, 0), GST_ALLOCATOR_SYSMEM));
    gst_buffer_unref(small);
}

// Run in a child by the test below: GStreamer set up by the host, with a default of its own,
// before the framework starts.
TEST(BufferMemoryChild, DISABLED_KeepsTheHostsDefault) {
    gst_init(nullptr, nullptr);
    const GType sysmem = g_type_from_name("GstAllocatorSysmem");
    ASSERT_NE(sysmem, G_TYPE_INVALID);
    auto* own = GST_ALLOCATOR_CAST(gst_object_ref_sink(g_object_new(sysmem, nullptr)));
    gst_allocator_set_default(GST_ALLOCATOR_CAST(gst_object_ref(own)));
    ASSERT_HR(S_OK, MFStartup(MF_VERSION, 0));
    GstAllocator* current = gst_allocator_find(nullptr);
    EXPECT_EQ(current, own);
    gst_object_unref(current);
    MFShutdown();
    gst_object_unref(own);
}

TEST(BufferMemoryHost, ADefaultTheHostChoseStaysItsOwn) {
    EXPECT_CHILD_PASSES("BufferMemoryChild.DISABLED_KeepsTheHostsDefault", std::chrono::seconds(60));
}

}  // namespace
