/*
 * Asks glibc to return unused heap pages, with no extra padding kept.
 */
#include "MemoryGiveBack.h"

#include <malloc.h>

void GiveBackFreedMemory() { malloc_trim(0); }
