// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kernel/FileNames.h"

#include "kernel/Utf8Codec.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tq {

namespace {
// Converts names between the process code page and the file system's UTF-8, passing through UTF-16
// both ways, and maps the errno of a failed file call to a Windows error code. With a UTF-8 code
// page both conversions return the bytes unchanged. CodePageView chains the two, so a character
// lost on the way out stays lost on the way back.
constexpr DWORD kErrorFilenameExcedRange = 206;
constexpr DWORD kErrorDiskFull = 112;
constexpr DWORD kErrorTooManyOpenFiles = 4;
}  // namespace

std::string FileSystemName(const char* ansi) {
    const int length = static_cast<int>(std::strlen(ansi));
    if (length == 0 || GetACP() == CP_UTF8) return ansi;
    // This call only measures. The length leaves out the terminator, so the result has exactly the
    // name's units and no trailing NUL.
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi, length, nullptr, 0);
    if (units <= 0) return ansi;
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, length, &wide[0], units);
    return Utf8Codec::Encode(wide.data(), wide.size());
}

std::string AnsiName(const std::string& fileSystemName) {
    if (fileSystemName.empty() || GetACP() == CP_UTF8) return fileSystemName;
    const std::u16string wide = Utf8Codec::Decode(fileSystemName.data(), fileSystemName.size());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return fileSystemName;
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

std::string CodePageView(const std::string& fileSystemName) { return FileSystemName(AnsiName(fileSystemName).c_str()); }

DWORD ErrorOfFileCall(int error, const std::string& path) {
    switch (error) {
        case ENOENT: {
            // ENOENT does not say which part is missing, so the folder is looked up: for "/a/b" a
            // stat of "/a" decides between the two codes.
            const size_t slash = path.find_last_of('/');
            if (path.empty()) return ERROR_PATH_NOT_FOUND;
            if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
            // For "/x" the slash is at 0 and substr would give an empty name, so the root is
            // spelled out.
            const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
            struct stat st {};
            return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_FILE_EXISTS;
        case ENAMETOOLONG: return kErrorFilenameExcedRange;
        case ENOSPC:
        case EDQUOT: return kErrorDiskFull;
        case EMFILE:
        case ENFILE: return kErrorTooManyOpenFiles;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        default: return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace tq
