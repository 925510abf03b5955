// SPDX-License-Identifier: LGPL-2.1-or-later
// Linux: a caption reaches its window at once from any thread.
#include <CallbackCaption.h>

void WriteCaptionFromCallback(HWND window, LPCSTR text) { SetWindowTextA(window, text); }

bool WaitForCallbackCaptions(DWORD) { return true; }
