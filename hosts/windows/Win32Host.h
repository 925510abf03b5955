// SPDX-License-Identifier: LGPL-2.1-or-later
// What every Win32 host of the library needs alike: UTF-8 from the library's wide texts, and a
// message pump that waits for a condition (the library's captions and timer arrive as messages to
// the thread that made the windows).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// UTF-8 of length wide characters of text; empty for null or none.
std::string Narrow(const wchar_t* text, size_t length);

// Handles this thread's messages until done() holds or timeoutMs has passed; whether done() held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
