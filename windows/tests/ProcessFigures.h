// SPDX-License-Identifier: LGPL-2.1-or-later
// What loads may leave behind in a Windows process, as the Windows test programs read it: its
// handles, threads and commit charge.
#pragma once

#include <windows.h>

#include <string>

struct TProcessFigures {
    DWORD handles = 0;
    DWORD threads = 0;
    SIZE_T privateBytes = 0;
};

TProcessFigures ReadProcessFigures();

// "figures at WHEN: H handles, T threads, P bytes private", the line ParseProcessFigures reads.
std::string FiguresLine(const char* when, const TProcessFigures& figures);
// The figures of the first line of text that FiguresLine wrote for when; false when there is none.
bool ParseProcessFigures(const std::string& text, const char* when, TProcessFigures& figures);
