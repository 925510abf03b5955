// SPDX-License-Identifier: LGPL-2.1-or-later
// File search (a name, or wildcards in its last component), file creation and writing.
#include "kernel/FileNames.h"
#include "kernel/FileObject.h"
#include "kernel/FindObject.h"
#include "kernel/Guarded.h"
#include "kernel/HandleTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kOpenAlways = 4;
constexpr DWORD kTruncateExisting = 5;
constexpr DWORD kErrorAlreadyExists = 183;

// open(2) flags for an access mask and a disposition; -1 for a disposition we do not know.
int OpenFlags(DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC;
    const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW: return flags | O_CREAT | O_EXCL;
        case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
        case OPEN_EXISTING: return flags;
        case kOpenAlways: return flags | O_CREAT;
        case kTruncateExisting: return flags | O_TRUNC;
        default: return -1;
    }
}

HANDLE FailFile(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// Starts a search for `name` (a path in the process code page): '?' (one character) and '*' (any
// run) in its last component match the entries of its folder, by their names in the process code
// page, case-sensitive, in the order of their names; a name without wildcards finds that entry.
// Fills `data` with the first entry (see FindObject::Next). INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing is found (ERROR_PATH_NOT_FOUND when the folder is missing).
// Any thread; the caller ends the search with FindClose.
TQ_PLATFORM_API HANDLE WINAPI FindFirstFileA(LPCSTR name, WIN32_FIND_DATAA* data) {
    if (!name || !data) return FailFile(ERROR_INVALID_PARAMETER);
    if (!name[0]) return FailFile(ERROR_PATH_NOT_FOUND);
    return tq::CallGuarded<HANDLE>(INVALID_HANDLE_VALUE, [&] {
        std::shared_ptr<tq::FindObject> search;
        const DWORD error = tq::FindObject::Search(tq::FileSystemName(name), &search);
        if (error != ERROR_SUCCESS) return FailFile(error);
        if (!search->Next(data)) return FailFile(ERROR_FILE_NOT_FOUND);
        return tq::HandleTable::Instance().Add(std::move(search));
    });
}

// The next entry of a search of FindFirstFileA into `data`. FALSE with ERROR_NO_MORE_FILES after
// the last one, ERROR_INVALID_HANDLE for a handle that is no search. Any thread.
TQ_PLATFORM_API BOOL WINAPI FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    auto search = tq::FindHandle<tq::FindObject>(find);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (search->Next(data)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

// Ends a search of FindFirstFileA. FALSE with ERROR_INVALID_HANDLE for anything else. Any thread.
TQ_PLATFORM_API BOOL WINAPI FindClose(HANDLE find) {
    if (!tq::FindHandle<tq::FindObject>(find) || !tq::HandleTable::Instance().Remove(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Opens or creates the file `name` (a path in the process code page). GENERIC_READ and
// GENERIC_WRITE choose the access; CREATE_NEW, CREATE_ALWAYS (creates or truncates, last error
// ERROR_ALREADY_EXISTS when it existed), OPEN_EXISTING, OPEN_ALWAYS and TRUNCATE_EXISTING the
// disposition. New files get mode 0644 (less the umask). Share mode, security attributes, flags
// and template are ignored. INVALID_HANDLE_VALUE on failure: ERROR_PATH_NOT_FOUND for an empty
// name or a missing folder, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_FILE_EXISTS.
// Any thread; the caller closes the handle with CloseHandle.
TQ_PLATFORM_API HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                                          DWORD, HANDLE) {
    if (!name) return FailFile(ERROR_INVALID_PARAMETER);
    if (!name[0]) return FailFile(ERROR_PATH_NOT_FOUND);
    const int flags = OpenFlags(access, disposition);
    if (flags < 0) return FailFile(ERROR_INVALID_PARAMETER);
    return tq::CallGuarded<HANDLE>(INVALID_HANDLE_VALUE, [&] {
        const std::string path = tq::FileSystemName(name);
        struct stat st {};
        const bool existed = stat(path.c_str(), &st) == 0;
        const int fd = open(path.c_str(), flags, 0644);
        if (fd < 0) return FailFile(tq::ErrorOfFileCall(errno, path));
        auto file = std::make_shared<tq::FileObject>(fd);
        HANDLE handle = tq::HandleTable::Instance().Add(std::move(file));
        const bool reports = disposition == CREATE_ALWAYS || disposition == kOpenAlways;
        SetLastError(reports && existed ? kErrorAlreadyExists : ERROR_SUCCESS);
        return handle;
    });
}

// Writes all `bytes` to the file. TRUE only when every byte was written; *written (when given)
// says how many were. Overlapped writing is not supported (ERROR_INVALID_PARAMETER). FALSE with
// ERROR_INVALID_HANDLE for a handle that is not an open file. Any thread.
TQ_PLATFORM_API BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, DWORD* written, void* overlapped) {
    if (written) *written = 0;
    auto file = tq::FindHandle<tq::FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped || (!buffer && bytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* from = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < bytes) {
        const ssize_t n = write(file->fd(), from + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (written) *written = done;
            SetLastError(tq::ErrorOfFileCall(n < 0 ? errno : ENOSPC, std::string()));
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}
