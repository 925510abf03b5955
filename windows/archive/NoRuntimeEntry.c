/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* The entry point of a host linked by lld-link with no C run-time library: Debian has none in
 * the format of Microsoft's linker (only MinGW's, whose start-up code needs GNU ld or lld's MinGW
 * mode). The host calls the Win32 API alone, so main() needs nothing of a run-time but its call.
 * The objects are clang's for the MinGW target, whose main() calls __main for the run-time's
 * constructors: there are none. */
#include <windows.h>

int main(void);

void __main(void) {}

void __stdcall HostEntry(void) { ExitProcess((UINT)main()); }
