// SPDX-License-Identifier: LGPL-2.1-or-later
// Gives the heap's freed memory back to the system after a pipeline was disposed of.
//
// glibc keeps what a thread frees in that thread's malloc arena, and a pipeline's streaming and
// decoder threads leave most of a file's buffers there; without a trim the resident size grows
// with every file played until it holds the highest use of each arena. The trim runs on the
// thread that disposed of the pipeline, where nothing plays: its cost (about 10 ms) falls on no
// streaming thread, only on the close it belongs to.
#pragma once

// Any thread; call it where a pipeline was just set to NULL and released.
void GiveBackFreedMemory();
