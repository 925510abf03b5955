// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AboutBox.h"

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return -1;  // the system gives the focus to the OK button
        case WM_CLOSE: EndDialog(dialog, 1); return -1;
        case WM_COMMAND:
            // Only OK, clicked: Escape's IDCANCEL leaves the box open.
            if (wParam != IDOK) return 0;
            EndDialog(dialog, 1);
            return -1;
        default: return 0;
    }
}
