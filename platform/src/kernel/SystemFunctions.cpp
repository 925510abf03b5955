// SPDX-License-Identifier: LGPL-2.1-or-later
// The platform's version, the process pseudo handle and working-set trimming.
#include <windows.h>
#include <malloc.h>
#include <sys/utsname.h>

#include <cstdio>

// Fills `info` with the platform id VER_PLATFORM_WIN32_NT and the running kernel's version
// (major.minor.build from uname's release, e.g. 6.1.0). FALSE with ERROR_INVALID_PARAMETER when
// info is null or its dwOSVersionInfoSize is too small. Any thread.
TQ_PLATFORM_API BOOL WINAPI GetVersionExW(OSVERSIONINFOW* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    utsname name{};
    unsigned major = 0, minor = 0, build = 0;
    if (uname(&name) == 0) std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

// The pseudo handle of the current process; it needs no closing. Any thread.
TQ_PLATFORM_API HANDLE WINAPI GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

// With (SIZE_T)-1 for both sizes on the current process: gives the heap's free memory back to
// the operating system (malloc_trim). Other sizes are accepted and change nothing. FALSE with
// ERROR_INVALID_HANDLE for another process. Any thread.
TQ_PLATFORM_API BOOL WINAPI SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum) {
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (minimum == static_cast<SIZE_T>(-1) && maximum == static_cast<SIZE_T>(-1)) malloc_trim(0);
    return TRUE;
}
