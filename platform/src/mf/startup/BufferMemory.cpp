// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BufferMemory.h"

#include <gst/gst.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// glibc's own threshold before it raises it: smaller blocks stay with malloc.
constexpr gsize kMappedFrom = 128 * 1024;

// A block of anonymous pages. A shared part of one (a sub-memory) maps nothing of its own: it
// holds its parent and reads the parent's pages.
struct PageMemory {
    GstMemory memory;
    guint8* data;   // the block's first byte, aligned as asked
    void* mapping;  // what mmap returned; null for a shared part
    gsize mappingSize;
};

struct TqPageAllocator {
    GstAllocator parent;
    GstAllocator* small;  // GStreamer's system memory allocator, for blocks below kMappedFrom
};

struct TqPageAllocatorClass {
    GstAllocatorClass parentClass;
};

G_DEFINE_TYPE(TqPageAllocator, tq_page_allocator, GST_TYPE_ALLOCATOR)

GstMemory* Alloc(GstAllocator* allocator, gsize size, GstAllocationParams* params) {
    const gsize maxsize = params->prefix + size + params->padding;
    if (maxsize < kMappedFrom)
        return gst_allocator_alloc(reinterpret_cast<TqPageAllocator*>(allocator)->small, size, params);
    // mmap's pages are aligned to the page and zeroed, which covers the usual alignment masks and
    // the zero-prefix and zero-padding flags; a larger mask is met by mapping that much more.
    const gsize pageMask = static_cast<gsize>(getpagesize()) - 1;
    const gsize extra = params->align > pageMask ? params->align : 0;
    const gsize mappingSize = maxsize + extra;
    void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* mem = g_new0(PageMemory, 1);
    mem->mapping = mapping;
    mem->mappingSize = mappingSize;
    mem->data = reinterpret_cast<guint8*>((reinterpret_cast<uintptr_t>(mapping) + extra) & ~uintptr_t{extra});
    gst_memory_init(GST_MEMORY_CAST(mem), static_cast<GstMemoryFlags>(params->flags), allocator, nullptr, maxsize,
                    params->align, params->prefix, size);
    return GST_MEMORY_CAST(mem);
}

void Free(GstAllocator*, GstMemory* memory) {
    auto* mem = reinterpret_cast<PageMemory*>(memory);
    if (mem->mapping) munmap(mem->mapping, mem->mappingSize);
    g_free(mem);
}

gpointer Map(GstMemory* memory, gsize, GstMapFlags) { return reinterpret_cast<PageMemory*>(memory)->data; }

void Unmap(GstMemory*) {}

GstMemory* Share(GstMemory* memory, gssize offset, gssize size) {
    GstMemory* parent = memory->parent ? memory->parent : memory;
    if (size == -1) size = memory->size > static_cast<gsize>(offset) ? memory->size - offset : 0;
    auto* sub = g_new0(PageMemory, 1);
    sub->data = reinterpret_cast<PageMemory*>(memory)->data;
    // gst_memory_init takes a reference to the parent; the generic free gives it back.
    gst_memory_init(GST_MEMORY_CAST(sub),
                    static_cast<GstMemoryFlags>(GST_MINI_OBJECT_FLAGS(parent) | GST_MINI_OBJECT_FLAG_LOCK_READONLY),
                    memory->allocator, parent, memory->maxsize, memory->align, memory->offset + offset, size);
    return GST_MEMORY_CAST(sub);
}

gboolean IsSpan(GstMemory* first, GstMemory* second, gsize* offset) {
    auto* a = reinterpret_cast<PageMemory*>(first);
    auto* b = reinterpret_cast<PageMemory*>(second);
    if (offset) *offset = first->offset - first->parent->offset;
    return a->data + first->offset + first->size == b->data + second->offset;
}

void tq_page_allocator_class_init(TqPageAllocatorClass* klass) {
    klass->parentClass.alloc = Alloc;
    klass->parentClass.free = Free;
}

void tq_page_allocator_init(TqPageAllocator* self) {
    GstAllocator* allocator = GST_ALLOCATOR_CAST(self);
    allocator->mem_type = "TqPages";
    allocator->mem_map = Map;
    allocator->mem_unmap = Unmap;
    allocator->mem_share = Share;
    allocator->mem_is_span = IsSpan;
}

}  // namespace

void MapLargeBufferMemory() {
    GstAllocator* current = gst_allocator_find(nullptr);
    GstAllocator* system = gst_allocator_find(GST_ALLOCATOR_SYSMEM);
    if (current && current == system) {
        auto* pages = reinterpret_cast<TqPageAllocator*>(
            gst_object_ref_sink(g_object_new(tq_page_allocator_get_type(), nullptr)));
        pages->small = GST_ALLOCATOR_CAST(gst_object_ref(system));
        // GStreamer keeps its allocators for the life of the process, and so this one: memory
        // made by it may be freed at any time until exit.
        gst_allocator_register("TqPages", GST_ALLOCATOR_CAST(gst_object_ref(pages)));
        gst_allocator_set_default(GST_ALLOCATOR_CAST(pages));
    }
    if (current) gst_object_unref(current);
    if (system) gst_object_unref(system);
}
