// SPDX-License-Identifier: LGPL-2.1-or-later
// The About box's dialog procedure: closes the box with result 1 on OK and on Close.
#pragma once

#include <windows.h>

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The resource identifier of the About box's dialog template.
inline constexpr WORD kAboutDialogId = 20082;
