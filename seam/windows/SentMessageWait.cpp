// SPDX-License-Identifier: LGPL-2.1-or-later
// Windows: SetWindowTextA on a window of another thread sends it WM_SETTEXT and waits for the
// answer, so the waiting thread answers sent messages (and leaves posted ones in its queue).
#include <SentMessageWait.h>

DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        // MWMO_INPUTAVAILABLE: a message sent before the wait, which the host's own look at its
        // queue (GetQueueStatus, PeekMessage) made old, wakes it too.
        const DWORD result = MsgWaitForMultipleObjectsEx(1, &handle, remaining, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (result != WAIT_OBJECT_0 + 1) return result;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

bool InsideSentMessage() { return (InSendMessageEx(nullptr) & ISMEX_SEND) != 0; }

// The event is made with CreateEventW, which the system calls nowhere else: the engine suite's
// script answers its CreateEventA, and this flag stays a real one there.
TAnsweringSignal::TAnsweringSignal() : FEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TAnsweringSignal::~TAnsweringSignal() {
    if (FEvent) CloseHandle(FEvent);
}

void TAnsweringSignal::Raise() { SetEvent(FEvent); }

void TAnsweringSignal::Lower() { ResetEvent(FEvent); }

bool TAnsweringSignal::Wait(DWORD timeoutMs) { return WaitAnsweringSentMessages(FEvent, timeoutMs) == WAIT_OBJECT_0; }
