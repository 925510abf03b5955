// SPDX-License-Identifier: LGPL-2.1-or-later
// Wide text of the system: UTF-16 code units in the platform's WCHAR, which is wchar_t on Windows
// and char16_t on Linux (where wchar_t is 32-bit). TQ_WIDE makes a literal of that type from a
// plain one: TQ_WIDE("ole32.dll"), TQ_WIDE('+').
#pragma once

#include <windows.h>

#include <string>

typedef WCHAR TqWideChar;
typedef std::basic_string<TqWideChar> TqWideString;

#ifdef _WIN32
#define TQ_WIDE_LITERAL(text) L##text
#else
#define TQ_WIDE_LITERAL(text) u##text
#endif
#define TQ_WIDE(text) TQ_WIDE_LITERAL(text)
