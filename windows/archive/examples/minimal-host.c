/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* The smallest Windows host of Tarquen.dll: an owner window whose caption the library keeps, a
 * video window inside it, a file played until the caption says "PLAYING...", the media
 * information report read and freed, and the player freed.
 *
 *   minimal-host.exe FILE
 *
 * Prints each caption as it arrives, the duration and the report; exit status 0 when the file
 * played and the player was freed. It calls the Win32 API alone (no C run-time function), so
 * the same file builds with MinGW, with Microsoft's compiler and with clang, against
 * libTarquen.dll.a or Tarquen.lib. */
#include <windows.h>
#include <shellapi.h>
#include <stdarg.h>

#include <tarquen.h>

/* printf's job, with user32's formatter: text to the standard output. */
static void Print(const char* format, ...) {
    char line[1100];
    va_list arguments;
    va_start(arguments, format);
    DWORD length = (DWORD)wvsprintfA(line, format, arguments);
    va_end(arguments);
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, length, &written, NULL);
}

/* Wide text as UTF-8, cut to fit the buffer. */
static const char* Utf8(const WCHAR* text, int length, char* buffer, int size) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, buffer, size - 1, NULL, NULL);
    buffer[n > 0 ? n : 0] = '\0';
    return buffer;
}

/* The library's captions arrive as WM_SETTEXT, sent to the owner window's thread while that
 * thread handles its messages. */
static LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && lParam) {
        char text[256];
        Print("caption: %s\r\n", Utf8((const WCHAR*)lParam, -1, text, sizeof text));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static int CaptionIs(HWND window, const WCHAR* expected) {
    WCHAR caption[64];
    GetWindowTextW(window, caption, 64);
    return lstrcmpW(caption, expected) == 0;
}

/* Handles this thread's messages until the owner's caption is `expected` or `milliseconds` pass. */
static int PumpUntilCaption(HWND owner, const WCHAR* expected, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!CaptionIs(owner, expected)) {
        if (GetTickCount() - start > milliseconds) return 0;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 1;
}

/* The report's 14 lines are BSTRs that the library allocates and the host frees. */
static void PrintReport(void) {
    BSTR slots[14] = {0};
    Tarquen_GetMediaInfo(slots);
    for (int i = 0; i < 14; ++i) {
        if (!slots[i]) continue;
        char text[1024];
        Print("report: %s\r\n", Utf8(slots[i], (int)SysStringLen(slots[i]), text, sizeof text));
        SysFreeString(slots[i]);
    }
}

int main(void) {
    int argc = 0;
    WCHAR** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        Print("usage: minimal-host.exe FILE\r\n");
        return 2;
    }

    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = OwnerProcedure;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TarquenMinimalHost";
    RegisterClassW(&windowClass);
    HWND owner = CreateWindowExW(0, L"TarquenMinimalHost", L"minimal host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 640, 480, NULL, NULL, windowClass.hInstance, NULL);
    HWND video = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, owner, NULL,
                                 windowClass.hInstance, NULL);
    ShowWindow(owner, SW_SHOW);

    if (Tarquen_Init(owner, 0) != -1) {
        Print("Tarquen_Init failed\r\n");
        return 1;
    }
    Tarquen_MediaLoad(video, argv[1], 0); /* plays by itself */
    const int playing = PumpUntilCaption(owner, L"PLAYING...", 20000);
    uint8_t duration[256] = {0};
    Tarquen_GetTime(duration, 1); /* duration[0] is the length of the text after it */
    duration[1 + (duration[0] < 254 ? duration[0] : 254)] = 0;
    Print("playing: %s, duration %s\r\n", playing ? "yes" : "no", (char*)duration + 1);
    if (playing) PrintReport();

    const int freed = Tarquen_Free() == -1 && Tarquen_GetState() == TARQUEN_ST_NO_PLAYER;
    Print("freed: %s\r\n", freed ? "yes" : "no");
    DestroyWindow(owner);
    LocalFree(argv);
    return playing && freed ? 0 : 1;
}
