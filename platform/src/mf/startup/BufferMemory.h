// SPDX-License-Identifier: LGPL-2.1-or-later
// GStreamer's large buffers in pages of their own, unmapped when they are freed.
//
// glibc maps a block of 128 KiB or more on its own, but the first time such a block is freed it
// raises that threshold to the block's size (to about 3 MB after one 1080p frame) and lets the
// thread arenas keep a free top of twice that. From then on frames and frame pools are carved
// from the arenas of the streaming and decoder threads; each file's threads leave several
// megabytes at the top of their arenas, which malloc_trim does not touch outside the main
// arena, and a process that played a few files holds them for good. Mapping GStreamer's large
// blocks keeps them out of malloc: they go back to the system as they are freed, and malloc's
// threshold stays where the decoders' own tables leave it.
#pragma once

// Makes such an allocator GStreamer's default, unless the process already chose one of its
// own. Call once, right after GStreamer is initialised.
void MapLargeBufferMemory();
