// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MemoryGiveBack.h"

#include <malloc.h>

// Asks glibc to return free heap memory, keeping no top padding.
void GiveBackFreedMemory() { malloc_trim(0); }
