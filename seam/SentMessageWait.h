// A wait of the host's thread for something the work-queue thread does.
#pragma once

#include <windows.h>

// Waits for the handle as WaitForSingleObject does, with the same results. The work-queue thread
// writes captions into the host's windows while the host's thread waits for it: where such a write
// is a message sent to the window's thread (Windows), the wait answers the sent messages, or both
// threads would wait out the time-out. Ends when the handle is signalled, at the time-out, or at
// once when the handle is not one (WAIT_FAILED).
DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs);
