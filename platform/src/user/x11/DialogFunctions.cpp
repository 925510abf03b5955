// SPDX-License-Identifier: LGPL-2.1-or-later
// The modal dialog box calls of the platform.
#include "user/x11/DialogBox.h"
#include "user/x11/DialogTemplate.h"
#include "user/x11/X11Access.h"
#include "user/x11/X11Window.h"

#include <windows.h>

using namespace tq::x11;

namespace {

// The RT_DIALOG resource templateName of instance, parsed. False when it is missing or unreadable.
bool LoadTemplate(HINSTANCE instance, LPCWSTR templateName, DialogTemplate& dialog) {
    HRSRC found = FindResourceW(instance, templateName, RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data && ParseDialogTemplate(data, SizeofResource(instance, found), dialog);
}

}  // namespace

// Shows the dialog box of template templateName (a resource of instance) owned by owner (0 for
// none) and runs it on the calling thread until proc calls EndDialog; returns EndDialog's result.
// 0 when owner is not a window; -1 without a display or when the template is missing or cannot
// be read. Any thread; proc runs on the calling thread.
TQ_PLATFORM_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                                               LPARAM initParam) {
    try {
        if (!SharedDisplay()) return -1;
        DialogTemplate dialog;
        if (!LoadTemplate(instance, templateName, dialog)) return -1;
        if (owner && !IsWindow(owner)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return DialogBox::Run(dialog, WindowOf(owner), proc, initParam);
    } catch (...) {
        // Exhausted memory, or a dialog procedure that threw: the box is gone already.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

// Ends the open dialog box dialog with result once its procedure returns. Any thread.
TQ_PLATFORM_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    try {
        if (!DialogBox::End(WindowOf(dialog), result)) return FailWindowCall();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
