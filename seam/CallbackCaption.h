// SPDX-License-Identifier: LGPL-2.1-or-later
// The captions that the player's callback writes from the framework's thread.
#pragma once

#include <windows.h>

// Writes text into the window's caption, in the order of the calls. On Windows a caption of a
// window of another thread is a message sent to that thread, which the writer waits for; a
// framework thread must never wait for the host's thread, which may itself wait for the framework
// (a host that loads the next file from its own window procedure, inside such a caption: the
// source it opens is made on the framework's threads). So there the caption goes to a thread of
// the library's that sends it. Elsewhere it is written at once. Any thread.
void WriteCaptionFromCallback(HWND window, LPCSTR text);

// Waits until every caption handed to WriteCaptionFromCallback so far is in its window, answering
// the messages sent to the calling thread meanwhile, at most timeoutMs; whether they all are.
bool WaitForCallbackCaptions(DWORD timeoutMs);
