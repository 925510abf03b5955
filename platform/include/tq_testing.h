// SPDX-License-Identifier: LGPL-2.1-or-later
// Tarquen platform: hooks for tests only. A host never calls these.
#pragma once

#include <windows.h>

// --- Capture devices -------------------------------------------------------------------------
// Registers an in-process device provider offering `cameras` virtual cameras ("Tarquen Virtual
// Camera 1", ...: a live 640x480 BGRx colour-bar source at 30 fps) and `microphones` virtual
// microphones ("Tarquen Virtual Microphone 1", ...: a live sine tone). They come before any real
// device in MFEnumDeviceSources. A later call replaces the counts. Any thread; call it before
// enumerating.
TQ_PLATFORM_API void WINAPI TqTestRegisterVirtualDevices(int cameras, int microphones);

// --- Code pages ------------------------------------------------------------------------------
// Makes GetACP report `codePage` for the whole process (0 returns to the one derived from the
// locale). Call it between conversions, not while other threads convert.
TQ_PLATFORM_API void WINAPI TqTestSetCodePage(UINT codePage);

// --- Media types -----------------------------------------------------------------------------
// The media type the framework builds for caps given as a GStreamer caps string (for example
// "audio/mpeg, mpegversion=(int)4, channels=(int)2, rate=(int)48000"). E_INVALIDARG when the
// string does not parse. Any thread; the caller owns the returned reference.
struct IMFMediaType;
TQ_PLATFORM_API HRESULT WINAPI TqTestMediaTypeFromCaps(const char* caps, IMFMediaType** type);

// --- Stalled reads ---------------------------------------------------------------------------
// Plays the local file `path` to a sink that takes everything, its source under the watch of a
// file that was read and then stalls, with the process's threads taken to wait for a processor
// for 40 ms of every 50 (`machineStarved`) or not at all: TRUE when the watch refused the file
// within `watchMs`. Any thread.
TQ_PLATFORM_API BOOL WINAPI TqTestStalledReadRefused(const char* path, BOOL machineStarved, DWORD watchMs);

// --- Message queues --------------------------------------------------------------------------
// Blocks the calling thread until a message or a due timer is in its queue (TRUE), `fd` (when
// >= 0) is readable or `timeoutMs` passed (INFINITE allowed). Calling thread only.
TQ_PLATFORM_API BOOL WINAPI TqTestWaitForThreadMessage(int fd, DWORD timeoutMs);
// Makes DispatchMessageW hand messages for windows to `dispatcher` (null: the platform's own
// windows again). Any thread; call it while no other thread dispatches.
TQ_PLATFORM_API void WINAPI TqTestSetWindowDispatcher(LRESULT (*dispatcher)(const MSG&));
