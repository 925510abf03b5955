// SPDX-License-Identifier: LGPL-2.1-or-later
// A call into the framework that may not return, waited for a bounded time.
#pragma once

#include <windows.h>

#include <functional>

// Runs call on a thread of its own and waits for it at most timeoutMs, answering the messages
// sent to the calling thread meanwhile (SentMessageWait.h); whether it ended in time. A call that
// does not is left to its thread, which keeps whatever the call holds: its captures must own what
// they touch. Where no thread can be started, the call runs here, to its end.
bool CallWithin(DWORD timeoutMs, std::function<void()> call);
