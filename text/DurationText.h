// SPDX-License-Identifier: LGPL-2.1-or-later
// The clock text of a media time in 100-ns ticks: "hh:mm:ss" or "hh:mm:ss,mmm".
#pragma once

#include <windows.h>

#include <string>

std::string TicksToTimeText(UINT64 ticks, bool withMilliseconds);
